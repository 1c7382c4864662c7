#pragma once

#include <juce_core/juce_core.h>

// The framework's LV2 hosting sets its world's search path to the standard
// locations itself, overriding the LV2_PATH environment variable. Programs
// linking kr9_host are linked with the framework's call to
// lilv_world_set_option routed through this file (the linker's --wrap, set
// in tools/CMakeLists.txt), so that, on a thread where one of these scopes
// lives, the path given here replaces the framework's.
namespace kr9host
{
class ScopedLv2SearchPath
{
public:
    explicit ScopedLv2SearchPath (const juce::String& path);
    ~ScopedLv2SearchPath();
    ScopedLv2SearchPath (const ScopedLv2SearchPath&) = delete;
    ScopedLv2SearchPath& operator= (const ScopedLv2SearchPath&) = delete;

    // How many times a world's search path was replaced while this scope
    // lived: zero means the framework set none, and searched where it likes.
    int replacements() const noexcept { return count; }

    // For the routing function only.
    static ScopedLv2SearchPath* activeOnThisThread() noexcept;
    const char* pathText() const noexcept { return path.toRawUTF8(); }
    void replaced() noexcept { ++count; }

private:
    juce::String path;
    int count = 0;
    ScopedLv2SearchPath* previous = nullptr;
};
} // namespace kr9host
