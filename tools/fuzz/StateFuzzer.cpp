// libFuzzer target for state restore: every input is handed to
// setStateInformation and must meet kr9fuzz::checkRestore.
#include "StateRestoreCheck.h"

#include <cstdint>

namespace
{
struct Session
{
    // The parameter state's timers and listeners need the message machinery.
    juce::ScopedJuceInitialiser_GUI juce;
    Kr9Processor processor;
};

Session& session()
{
    static Session instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    auto& processor = session().processor;

    // Move one parameter away from where the last input left it, so that
    // "changed nothing" is checked against varied values.
    if (size > 0)
        processor.getParameters()[data[0] % 4]->setValueNotifyingHost ((float) data[size - 1] / 255.0f);

    const auto problem = kr9fuzz::checkRestore (processor, data, (int) size);

    if (! problem.empty())
        kr9fuzz::fail ("state restore", problem);
    return 0;
}
