#include "EntryHooks.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{
constexpr std::size_t stubSize = 64;
constexpr std::size_t jumpSize = 5; // jmp rel32, written over each entry

std::uint32_t read32 (const unsigned char* bytes)
{
    std::uint32_t value;
    std::memcpy (&value, bytes, sizeof value);
    return value;
}

std::vector<unsigned char> moduleFile (HMODULE module)
{
    std::vector<wchar_t> path (32768);
    if (::GetModuleFileNameW (module, path.data(), (DWORD) path.size()) == 0)
        return {};

    const HANDLE file = ::CreateFileW (path.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};

    LARGE_INTEGER size {};
    std::vector<unsigned char> bytes;
    DWORD read = 0;
    if (::GetFileSizeEx (file, &size) && size.QuadPart < 0x7fffffff)
    {
        bytes.resize ((std::size_t) size.QuadPart);
        if (! ::ReadFile (file, bytes.data(), (DWORD) bytes.size(), &read, nullptr) || read != bytes.size())
            bytes.clear();
    }
    ::CloseHandle (file);
    return bytes;
}

// A symbol record's name. Short names sit in the record itself, unterminated
// at eight characters; longer ones in the string table after the records.
std::string symbolName (const unsigned char* symbol, const unsigned char* strings, std::uint32_t stringsSize)
{
    if (read32 (symbol) != 0)
        return { reinterpret_cast<const char*> (symbol), strnlen (reinterpret_cast<const char*> (symbol), 8) };

    const std::uint32_t offset = read32 (symbol + 4);
    if (offset >= stringsSize)
        return {};
    const auto* text = reinterpret_cast<const char*> (strings + offset);
    return { text, strnlen (text, stringsSize - offset) };
}

// The functions of `wanted` that the module's symbol table places in its
// code, with their addresses in the loaded module.
std::vector<std::pair<const char*, unsigned char*>> findFunctions (HMODULE module, const std::vector<const char*>& wanted,
                                                                   std::string& whyNot)
{
    auto* const base = reinterpret_cast<unsigned char*> (module);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + reinterpret_cast<const IMAGE_DOS_HEADER*> (base)->e_lfanew);
    const auto* sections = IMAGE_FIRST_SECTION (headers);
    const std::uint32_t table = headers->FileHeader.PointerToSymbolTable;
    const std::uint32_t count = headers->FileHeader.NumberOfSymbols;
    if (table == 0 || count == 0)
    {
        whyNot += "the module's file has no symbol table (stripped?), so its own pthread calls cannot be found; ";
        return {};
    }

    const auto file = moduleFile (module);
    constexpr std::size_t symbolSize = 18; // IMAGE_SIZEOF_SYMBOL
    const std::size_t strings = table + (std::size_t) count * symbolSize;
    if (file.size() < strings + 4 || file.size() < strings + read32 (&file[strings]))
    {
        whyNot += "the module's file cannot be read, or its symbol table is cut short; ";
        return {};
    }

    const std::uint32_t stringsSize = read32 (&file[strings]);
    std::vector<std::pair<const char*, unsigned char*>> found;
    for (std::size_t index = 0; index < count; index += 1u + file[table + index * symbolSize + 17])
    {
        const unsigned char* symbol = &file[table + index * symbolSize];
        std::int16_t section;
        std::memcpy (&section, symbol + 12, sizeof section);
        if (section <= 0 || section > headers->FileHeader.NumberOfSections
            || (sections[section - 1].Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0)
            continue;

        const std::string name = symbolName (symbol, &file[strings], stringsSize);
        unsigned char* const address = base + sections[section - 1].VirtualAddress + read32 (symbol + 8);
        // A function may have more than one symbol: its entry is patched once.
        const auto wantedName = std::find_if (wanted.begin(), wanted.end(), [&name] (const char* function) { return name == function; });
        if (wantedName != wanted.end()
            && std::none_of (found.begin(), found.end(), [address] (const auto& function) { return function.second == address; }))
            found.emplace_back (*wantedName, address);
    }
    return found;
}

// The length of the instruction at `code` if it is one that a function's
// prologue opens with and that runs the same at any address (no operand
// relative to the instruction pointer), else 0.
std::size_t movableLength (const unsigned char* code)
{
    if (code[0] >= 0x50 && code[0] <= 0x57)
        return 1; // push r64
    if (code[0] == 0x41 && code[1] >= 0x50 && code[1] <= 0x57)
        return 2; // push r8-r15
    if ((code[0] == 0x31 || code[0] == 0x33) && code[1] >= 0xc0)
        return 2; // xor r32, r32
    if (code[0] >= 0x48 && code[0] <= 0x4f)
    {
        if (code[0] == 0x48 && code[1] == 0x83 && code[2] == 0xec)
            return 4; // sub rsp, imm8
        if (code[0] == 0x48 && code[1] == 0x81 && code[2] == 0xec)
            return 7; // sub rsp, imm32
        if ((code[1] == 0x89 || code[1] == 0x8b) && code[2] >= 0xc0)
            return 3; // mov r64, r64
    }
    return 0;
}

unsigned char* allocateNear (const unsigned char* target, std::size_t size)
{
    SYSTEM_INFO system {};
    ::GetSystemInfo (&system);
    const std::uintptr_t granularity = system.dwAllocationGranularity;
    const std::uintptr_t origin = reinterpret_cast<std::uintptr_t> (target) & ~(granularity - 1);
    // Within a gigabyte, so a jump of 32 bits reaches every stub from every
    // function of the module.
    const auto at = [size] (std::uintptr_t address)
    { return static_cast<unsigned char*> (::VirtualAlloc (reinterpret_cast<void*> (address), size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE)); };
    for (std::uintptr_t distance = granularity; distance < 0x40000000u; distance += granularity)
    {
        if (distance < origin)
            if (auto* block = at (origin - distance))
                return block;
        if (auto* block = at (origin + distance))
            return block;
    }
    return nullptr;
}

// Writes the first eight bytes of a function as one aligned store where the
// entry allows it, so a thread entering it meanwhile runs the old
// instructions or the new ones, never a mix.
void writeEntry (unsigned char* entry, const unsigned char (&bytes)[8])
{
    DWORD protection = 0;
    ::VirtualProtect (entry, 8, PAGE_EXECUTE_READWRITE, &protection);
    if (reinterpret_cast<std::uintptr_t> (entry) % 8 == 0)
    {
        LONG64 value;
        std::memcpy (&value, bytes, sizeof value);
        ::InterlockedExchange64 (reinterpret_cast<LONG64*> (entry), value);
    }
    else
        std::memcpy (entry, bytes, 8);
    ::VirtualProtect (entry, 8, protection, &protection);
    ::FlushInstructionCache (::GetCurrentProcess(), entry, 8);
}

void put64 (unsigned char*& at, std::uint64_t value)
{
    std::memcpy (at, &value, sizeof value);
    at += sizeof value;
}

void put (unsigned char*& at, std::initializer_list<unsigned char> bytes)
{
    for (const unsigned char byte : bytes)
        *at++ = byte;
}
} // namespace

EntryHooks::EntryHooks (HMODULE module, const std::vector<const char*>& functions, void (*count)())
{
    const auto found = findFunctions (module, functions, whyNot);
    if (found.empty())
        return;

    stubs = allocateNear (found.front().second, stubSize * found.size());
    if (stubs == nullptr)
    {
        whyNot += "no memory for the counting stubs within reach of the module's code; ";
        return;
    }

    for (const auto& [name, entry] : found)
        hook (name, entry, count);
}

void EntryHooks::hook (const char* name, unsigned char* entry, void (*count)())
{
    std::size_t moved = 0;
    while (moved < jumpSize)
    {
        const std::size_t length = movableLength (entry + moved);
        if (length == 0)
        {
            whyNot += std::string (name) + " opens with an instruction that cannot be moved; ";
            return;
        }
        moved += length;
    }

    unsigned char* const stub = stubs + stubSize * patches.size();
    const std::int64_t distance = stub - (entry + jumpSize);
    if (distance != (std::int32_t) distance)
    {
        whyNot += std::string (name) + " is out of the stubs' reach; ";
        return;
    }

    // Keeps the argument registers around the count, called with the stack
    // aligned and its shadow space given, then runs the moved instructions
    // and jumps back after them.
    unsigned char* at = stub;
    put (at, { 0x51, 0x52, 0x41, 0x50, 0x41, 0x51 }); // push rcx, rdx, r8, r9
    put (at, { 0x48, 0x83, 0xec, 0x28 });             // sub rsp, 40
    put (at, { 0x48, 0xb8 });                         // mov rax, count
    put64 (at, reinterpret_cast<std::uintptr_t> (count));
    put (at, { 0xff, 0xd0 });                         // call rax
    put (at, { 0x48, 0x83, 0xc4, 0x28 });             // add rsp, 40
    put (at, { 0x41, 0x59, 0x41, 0x58, 0x5a, 0x59 }); // pop r9, r8, rdx, rcx
    std::memcpy (at, entry, moved);
    at += moved;
    put (at, { 0xff, 0x25, 0, 0, 0, 0 });             // jmp [rip]: the address below
    put64 (at, reinterpret_cast<std::uintptr_t> (entry + moved));
    ::FlushInstructionCache (::GetCurrentProcess(), stub, stubSize);

    Patch patch { entry, {} };
    std::memcpy (patch.original, entry, sizeof patch.original);
    unsigned char jump[8];
    std::memcpy (jump, entry, sizeof jump);
    jump[0] = 0xe9; // jmp rel32
    const auto relative = (std::int32_t) distance;
    std::memcpy (jump + 1, &relative, sizeof relative);
    writeEntry (entry, jump);
    patches.push_back (patch);
}

EntryHooks::~EntryHooks()
{
    // The stubs stay: a thread may still be inside one, on its way back into
    // the function.
    for (const auto& patch : patches)
        writeEntry (patch.entry, patch.original);
}
