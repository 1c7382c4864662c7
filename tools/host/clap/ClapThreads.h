#pragma once

// Which thread the host treats as its audio thread: the one inside a
// process call or a start/stop of processing, for as long as it is there.
namespace kr9clap
{
class AudioThreadScope
{
public:
    AudioThreadScope() noexcept;
    ~AudioThreadScope();
    AudioThreadScope (const AudioThreadScope&) = delete;
    AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    static bool active() noexcept;

private:
    bool wasActive;
};
} // namespace kr9clap
