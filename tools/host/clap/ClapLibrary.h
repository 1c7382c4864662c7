#pragma once

#include <string>

// Loading a plug-in's shared library, the one thing about it each platform
// does its own way (dlopen here, LoadLibrary on Windows): one implementation
// per platform, chosen by the build.
namespace kr9clap::library
{
// The library at `path` (UTF-8), with its symbols kept to itself, or nullptr
// with the system's reason in `reason`.
void* open (const std::string& path, std::string& reason);

// The exported symbol `name`, or nullptr.
void* symbol (void* handle, const char* name);

void close (void* handle);
} // namespace kr9clap::library
