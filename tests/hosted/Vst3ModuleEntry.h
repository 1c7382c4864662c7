#pragma once

// What a host calls in a VST3 module after loading it and before unloading
// it, which each platform names and types its own way (ModuleEntry and
// ModuleExit on Linux, InitDll and ExitDll on Windows): one implementation
// per platform, chosen by the build. `handle` is the loaded library's.
namespace kr9test::vst3module
{
// Calls the module's entry function where it exports one (`entered` then
// true); false only when that call fails.
bool enter (void* handle, bool& entered);

// Calls the module's exit function, where it exports one.
void leave (void* handle);
} // namespace kr9test::vst3module
