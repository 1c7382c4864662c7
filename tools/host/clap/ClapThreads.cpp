/*
 * Keeps one flag per thread; each scope restores the value it found, so nested scopes unwind
 * correctly.
 */
#include "ClapThreads.h"

namespace kr9clap
{
namespace
{
thread_local bool insideAudioCall = false;
}

AudioThreadScope::AudioThreadScope() noexcept : wasActive (insideAudioCall) { insideAudioCall = true; }
AudioThreadScope::~AudioThreadScope() { insideAudioCall = wasActive; }
bool AudioThreadScope::active() noexcept { return insideAudioCall; }
} // namespace kr9clap
