#pragma once

#include <clap/ext/thread-check.h>
#include <clap/host.h>

#include <thread>

// Which thread a callback runs on, as the CLAP rules name them. The host's
// thread-check answers where it offers one; otherwise the main thread is the
// one that initialised the plug-in, and the audio thread cannot be told apart
// (so audio-thread calls are taken on trust).
class ClapThreadRules
{
public:
    explicit ClapThreadRules (const clap_host_t& host);

    bool onMainThread() const;
    bool onAudioThread() const;

private:
    const clap_host_t& host;
    const clap_host_thread_check_t* check = nullptr;
    std::thread::id mainThread;
};
