// The plug-in's state through clap.state: a round trip through streams that
// move a few bytes a call, a load telling the host to rescan, and damaged or
// foreign bytes refused with the values kept. (The saved states of this
// version are restored in tests/fixtures.)

#include "ClapFixture.h"

#include "../fixtures/StateFixtures.h"

#include <atomic>
#include <cstring>

using namespace kr9claptest;
using kr9test::firstDifference;

namespace
{
// Sends all values in one flush, so the plug-in need not be activated. A failed ASSERT here marks
// the test failed but returns only from this helper; the caller runs on.
void setPlain (kr9clap::ClapPlugin& plugin, const std::vector<std::pair<clap_id, double>>& values)
{
    kr9clap::InputEvents events;
    for (const auto& [id, value] : values)
        events.addParamValue (0, id, value);
    kr9clap::OutputEvents out;
    ASSERT_TRUE (plugin.flush (events, out));
}

// Expected lists have to follow this order: decay, tone, level, bypass. A refused id puts a NaN in
// the list, which then compares unequal even to itself.
std::vector<float> valuesOf (const kr9clap::ClapPlugin& plugin)
{
    std::vector<float> values;
    for (const auto id : { decayId, toneId, levelId, bypassId })
        values.push_back (valueOf (plugin, id));
    return values;
}

std::vector<uint8_t> bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return { static_cast<const uint8_t*> (block.getData()), static_cast<const uint8_t*> (block.getData()) + block.getSize() };
}
} // namespace

TEST (ClapState, RoundTripsThroughStreamsOfOneAndThreeBytes)
{
    auto source = createPedal();
    ASSERT_NE (source, nullptr);
    setPlain (*source, { { decayId, 0.8123 }, { toneId, 0.25 }, { levelId, 0.9 }, { bypassId, 1.0 } });

    for (const size_t chunk : { size_t (1), size_t (3), size_t (4096) })
    {
        SCOPED_TRACE (chunk);
        const auto saved = source->saveState (chunk);
        ASSERT_TRUE (saved.has_value());
        ASSERT_FALSE (saved->empty());
        EXPECT_EQ (saved, source->saveState()) << "the same bytes whatever the stream takes a call";

        // A fresh instance each time, so the values checked below can only have come from the
        // loaded bytes, read back in the same chunk size.
        auto restored = createPedal();
        ASSERT_NE (restored, nullptr);
        ASSERT_TRUE (restored->loadState (saved->data(), saved->size(), chunk));
        EXPECT_EQ (valuesOf (*restored), (std::vector<float> { heldValue (decayId, 0.8123), heldValue (toneId, 0.25), heldValue (levelId, 0.9), 1.0f }));
    }
}

TEST (ClapState, LoadingAsksTheHostToRescanValues)
{
    // Declared before the plug-in, and so destroyed after it, because the callback writes here
    // through a reference.
    std::atomic<uint32_t> flags { 0 };
    kr9clap::HostOptions options;
    options.onParamsRescan = [&] (uint32_t f) { flags.store (f); };
    auto plugin = createPedal (options);
    ASSERT_NE (plugin, nullptr);
    const auto blob = bytesOf (kr9fixtures::fixtureFile (kr9fixtures::settings[1], ".kr9state"));
    ASSERT_TRUE (plugin->loadState (blob.data(), blob.size()));
    // Only the values bit is tested, so the plug-in may ask for other rescans in the same call.
    EXPECT_NE (flags.load() & CLAP_PARAM_RESCAN_VALUES, 0u);
}

namespace
{
struct DamagedCase
{
    const char* name;
    // A plain function pointer, so the makers capture nothing, and the fixture files are read when
    // a case runs, not while the table is being built.
    std::vector<uint8_t> (*make)();
};

// Found by GoogleTest through the argument's namespace; failures then show the case's name instead
// of its raw bytes.
void PrintTo (const DamagedCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> goodBlob() { return bytesOf (kr9fixtures::fixtureFile (kr9fixtures::settings[3], ".kr9state")); }

const DamagedCase damagedCases[] {
    { "Empty", [] { return std::vector<uint8_t>(); } },
    { "CutInHalf", [] { auto b = goodBlob(); b.resize (b.size() / 2); return b; } },
    // The document's closing tag cut off.
    { "CutInsideTheDocument", [] { auto b = goodBlob(); b.resize (b.size() - 12); return b; } },
    { "Garbage", [] { std::vector<uint8_t> b (300); for (size_t i = 0; i < b.size(); ++i) b[i] = (uint8_t) (i * 37 + 11); return b; } },
    { "AVst3Preset", [] { return bytesOf (kr9fixtures::fixtureFile (kr9fixtures::settings[3], ".vstpreset")); } },
    { "AnLv2State", [] { return bytesOf (kr9fixtures::fixtureFile (kr9fixtures::settings[3], ".lv2state.ttl")); } },
};

class ClapDamagedState : public ::testing::TestWithParam<DamagedCase> {};
} // namespace

// The values are set first, so that a load which fell back to defaults would show: Decay is at
// 0.3, not its default 0.5. Comparing the saved bytes as well catches a change in the state that
// the four values would not reveal.
TEST_P (ClapDamagedState, IsRefusedWithTheValuesKept)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    setPlain (*plugin, { { decayId, 0.3 }, { toneId, 0.4 }, { levelId, 0.7 } });
    const auto before = valuesOf (*plugin);
    const auto savedBefore = plugin->saveState();

    const auto bytes = GetParam().make();
    // Seven bytes a call, so a refusal has to hold for bytes that arrive in pieces.
    EXPECT_FALSE (plugin->loadState (bytes.data(), bytes.size(), 7));
    EXPECT_EQ (valuesOf (*plugin), before);
    EXPECT_EQ (plugin->saveState(), savedBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, ClapDamagedState, ::testing::ValuesIn (damagedCases),
                          [] (const auto& entry) { return std::string (entry.param.name); });

TEST (ClapState, AStreamThatFailsIsRefused)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    const auto before = valuesOf (*plugin);

    // A read error (-1) partway, as from a file on a failing disk.
    const auto blob = goodBlob();
    // The stream's read position, reached through ctx because the callback is a captureless
    // lambda. It borrows the blob, which has to outlive the load.
    struct Failing
    {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } failing { &blob };
    const clap_istream_t stream { &failing, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& f = *static_cast<Failing*> (s->ctx);
        // Fails once half the bytes are out. With a 100-byte blob and reads of 8, seven calls
        // deliver 56 bytes and the eighth returns -1, so the plug-in has already received good
        // data when the error comes.
        if (f.at >= f.bytes->size() / 2)
            return -1;
        // Never more than was asked for, as the caller's buffer holds only size bytes; a short
        // read is allowed and the plug-in has to ask again.
        const auto n = std::min<uint64_t> (size, 8);
        std::memcpy (buffer, f.bytes->data() + f.at, (size_t) n);
        f.at += (size_t) n;
        return (int64_t) n;
    } };
    // The extension is called directly, since loadState takes bytes and a chunk size and has no
    // way to pass in a stream that fails.
    const auto* state = static_cast<const clap_plugin_state_t*> (plugin->extension (CLAP_EXT_STATE));
    ASSERT_NE (state, nullptr);
    EXPECT_FALSE (state->load (plugin->raw(), &stream));
    EXPECT_EQ (valuesOf (*plugin), before);

    // A save into a stream that takes nothing fails rather than spins.
    const clap_ostream_t full { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (state->save (plugin->raw(), &full));
}
