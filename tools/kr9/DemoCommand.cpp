#include "AudioFiles.h"
#include "Commands.h"
#include "Errors.h"
#include "PluckedDemo.h"

namespace kr9cli
{
int runDemo (const Options& options)
{
    const auto output = resolvePath (options.positionals[0]);
    const double rate = options.sampleRate.value_or (defaultSampleRate);

    const auto demo = makePluckedDemo (rate);
    SafeOutput destination (output, rate, demo.getNumChannels());
    destination.write (demo, demo.getNumSamples());
    destination.commit();
    return exitOk;
}
} // namespace kr9cli
