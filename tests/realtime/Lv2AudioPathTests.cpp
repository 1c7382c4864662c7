// The LV2 module's run, stereo and mono: with the knobs' ports moving every
// block (off the grid, out of range, not a number), the footswitch and the
// host's bypass worked and non-finite input, it neither allocates nor takes a
// lock, down to one frame a call. The built module is loaded the way a host
// loads it, so the counters see its own code and its copy of the framework.

#include "AllocationCounter.h"
#include "LockCounter.h"

#include <lv2/core/lv2.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <dlfcn.h>
#include <limits>
#include <vector>

namespace
{
class Lv2Module
{
public:
    Lv2Module()
    {
        handle = dlopen (KR9_LV2_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr)
            descriptors = reinterpret_cast<LV2_Descriptor_Function> (dlsym (handle, "lv2_descriptor"));
    }

    ~Lv2Module()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    LV2_Descriptor_Function descriptors = nullptr;

private:
    void* handle = nullptr;
};
} // namespace

TEST (Lv2AudioPathTest, RunNeitherAllocatesNorLocks)
{
    Lv2Module module;
    ASSERT_NE (module.descriptors, nullptr) << "cannot load " << KR9_LV2_MODULE << ": " << dlerror();

    struct Case
    {
        uint32_t plugin; // 0 stereo, 1 mono
        double rate;
        uint32_t blockSize;
    };
    const Case cases[] = { { 0, 44100.0, 512 }, { 0, 96000.0, 4096 }, { 1, 8000.0, 7 }, { 0, 192000.0, 1 }, { 1, 48000.0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "plug-in " << c.plugin << ", rate " << c.rate << ", blocks of " << c.blockSize);
        const auto* descriptor = module.descriptors (c.plugin);
        ASSERT_NE (descriptor, nullptr);
        const int channels = c.plugin == 0 ? 2 : 1;

        // Instantiating allocates the delay lines: seen, so the counter
        // reaches the module. No host features, as lv2apply offers none.
        const long allocationsBefore = allocationCount();
        const LV2_Feature* noFeatures[] { nullptr };
        LV2_Handle instance = descriptor->instantiate (descriptor, c.rate, "", noFeatures);
        ASSERT_NE (instance, nullptr);
        ASSERT_GT (allocationCount(), allocationsBefore);

        std::array<float, 5> controls { 0.5f, 0.6f, 0.5f, 0.0f, 1.0f };
        std::vector<std::vector<float>> audio ((size_t) channels, std::vector<float> (c.blockSize));
        for (uint32_t port = 0; port < 5; ++port)
            descriptor->connect_port (instance, port, &controls[port]);
        for (int ch = 0; ch < channels; ++ch)
        {
            // In place: each channel's input is its output.
            descriptor->connect_port (instance, 5u + (uint32_t) ch, audio[(size_t) ch].data());
            descriptor->connect_port (instance, 5u + (uint32_t) (channels + ch), audio[(size_t) ch].data());
        }
        descriptor->activate (instance);

        long allocations = 0, locks = 0;
        for (uint32_t block = 0; block < 60; ++block)
        {
            controls[0] = (float) (block % 7) / 6.0f + 0.00037f;
            controls[1] = block % 4 == 0 ? 2.5f : (float) (block % 5) / 4.0f;
            controls[2] = block % 9 == 0 ? std::numeric_limits<float>::quiet_NaN()
                        : block % 11 == 0 ? std::numeric_limits<float>::infinity() : (float) (block % 3) / 2.0f;
            controls[3] = block % 10 == 4 ? 1.0f : 0.0f;
            controls[4] = block % 13 == 6 ? 0.0f : 1.0f;
            for (uint32_t i = 0; i < c.blockSize; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    audio[(size_t) ch][i] = (ch == 0 ? 1.0f : -1.0f) * std::sin ((float) (block * c.blockSize + i) * 0.01f);
            if (block == 20)
                audio[0][0] = std::numeric_limits<float>::infinity();

            const long allocationsBeforeRun = allocationCount(), locksBeforeRun = lockCount();
            descriptor->run (instance, c.blockSize);
            descriptor->run (instance, 0);
            allocations += allocationCount() - allocationsBeforeRun;
            locks += lockCount() - locksBeforeRun;
        }

        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);

        descriptor->deactivate (instance);
        descriptor->cleanup (instance);
    }
}
