/*
 * Settles the source of the thread answers once, at construction, and both questions then use it.
 */
#include "ClapThreadRules.h"

ClapThreadRules::ClapThreadRules (const clap_host_t& hostIn)
    : host (hostIn),
      check (static_cast<const clap_host_thread_check_t*> (host.get_extension (&host, CLAP_EXT_THREAD_CHECK))),
      mainThread (std::this_thread::get_id())
{
    // A table lacking either function is dropped whole, so the two methods can call through it
    // without further tests.
    if (check != nullptr && (check->is_main_thread == nullptr || check->is_audio_thread == nullptr))
        check = nullptr;
}

bool ClapThreadRules::onMainThread() const
{
    if (check != nullptr)
        return check->is_main_thread (&host);
    return std::this_thread::get_id() == mainThread;
}

bool ClapThreadRules::onAudioThread() const
{
    if (check != nullptr)
        return check->is_audio_thread (&host);
    return true;
}
