#include "ImportHooks.h"

#include <cstring>

namespace
{
// A pointer-sized, aligned store: a thread calling through the slot at that
// moment sees the old function or the new one, never half of each.
void writeSlot (void** slot, void* value)
{
    DWORD protection = 0;
    ::VirtualProtect (slot, sizeof (void*), PAGE_READWRITE, &protection);
    ::InterlockedExchangePointer (slot, value);
    ::VirtualProtect (slot, sizeof (void*), protection, &protection);
}
} // namespace

ImportHooks::ImportHooks (HMODULE module, const std::vector<ImportHook>& hooks)
{
    auto* const base = reinterpret_cast<unsigned char*> (module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + dos->e_lfanew);
    const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;

    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress); library->Name != 0; ++library)
    {
        const char* libraryName = reinterpret_cast<const char*> (base + library->Name);
        // Once loaded, the address table holds addresses only: the names are
        // in the lookup table beside it, which MinGW's linker always writes.
        if (library->OriginalFirstThunk == 0)
        {
            whyNot += std::string ("the imports from ") + libraryName + " carry no names; ";
            continue;
        }

        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*> (base + library->OriginalFirstThunk);
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA64*> (base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses)
        {
            if (IMAGE_SNAP_BY_ORDINAL64 (names->u1.Ordinal))
                continue;

            const char* function = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData)->Name;
            for (const auto& hook : hooks)
            {
                if (::_stricmp (libraryName, hook.library) != 0 || std::strcmp (function, hook.function) != 0)
                    continue;

                auto** slot = reinterpret_cast<void**> (&addresses->u1.Function);
                // One stand-in serves every module, so each must have bound
                // the import to the same function.
                if (*hook.original == nullptr)
                    *hook.original = *slot;
                else if (*hook.original != *slot)
                {
                    whyNot += std::string (libraryName) + "'s " + function + " is bound elsewhere than in the modules patched before; ";
                    continue;
                }

                slots.push_back ({ slot, *slot });
                writeSlot (slot, hook.countingCall);
            }
        }
    }
}

ImportHooks::~ImportHooks()
{
    for (const auto& slot : slots)
        writeSlot (slot.address, slot.previous);
}
