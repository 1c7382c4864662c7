#pragma once

// The CLAP window API the platform's hosts embed editors in, and one they
// do not have (X11 and Win32 on Linux, the other way round on Windows): one
// implementation per platform, chosen by the build.
namespace kr9claptest
{
struct WindowApis
{
    const char* native;
    const char* foreign;
};

WindowApis platformWindowApis();
} // namespace kr9claptest
