#include "ClapLibrary.h"

#include <dlfcn.h>

namespace kr9clap::library
{
void* open (const std::string& path, std::string& reason)
{
    // Local symbols: the plug-in's own copy of any library stays its own.
    void* handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        const char* text = ::dlerror();
        reason = text != nullptr ? text : "";
    }

    return handle;
}

void* symbol (void* handle, const char* name) { return ::dlsym (handle, name); }

void close (void* handle) { ::dlclose (handle); }
} // namespace kr9clap::library
