// The factory presets through CLAP as a host's preset browser meets them:
// crawled from the preset discovery factory (one location, the plug-in
// itself), then loaded by location and key with the host told, to the
// table's values and sound; a location or key the plug-in does not have is
// refused with the host told why and nothing changed.

#include "ClapFixture.h"

#include "../common/CaseName.h"

#include "FactoryPresets.h"

#include <ClapMissingExtensions.h>
#include <ClapPresetCrawl.h>

#include <algorithm>
#include <thread>

using namespace kr9claptest;
using kr9test::firstDifference;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The pointer leads into the crawl's own list, so the crawl has to outlive it; null when no preset
// has the key.
const kr9clap::DiscoveredPreset* discovered (const kr9clap::PresetCrawl& crawl, const std::string& key)
{
    const auto found = std::find_if (crawl.presets.begin(), crawl.presets.end(), [&] (const auto& p) { return p.loadKey == key; });
    return found != crawl.presets.end() ? &*found : nullptr;
}

class ClapFactoryPreset : public ::testing::TestWithParam<kr9::FactoryPreset> {};
} // namespace

// Presets are compared by index, so the crawl has to report them in the table's order as well as
// completely.
TEST (ClapPresetDiscovery, OffersEveryFactoryPresetInThePluginItself)
{
    const auto crawl = kr9clap::crawlPresets (*builtModule());
    ASSERT_TRUE (crawl.hasFactory);
    EXPECT_EQ (crawl.problems, std::vector<std::string>());

    ASSERT_EQ (crawl.locations.size(), 1u);
    EXPECT_EQ (crawl.locations[0].kind, (uint32_t) KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
    EXPECT_FALSE (crawl.locations[0].hasPath);
    EXPECT_EQ (crawl.locations[0].flags, (uint32_t) KR9_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);

    // Stops the test on a different count, as the loop uses the crawl's index to read the table.
    ASSERT_EQ (crawl.presets.size(), std::size (kr9::factoryPresets));
    for (size_t i = 0; i < crawl.presets.size(); ++i)
    {
        const auto& got = crawl.presets[i];
        const auto& want = kr9::factoryPresets[i];
        SCOPED_TRACE (want.key);
        EXPECT_EQ (got.name, want.name);
        EXPECT_EQ (got.loadKey, want.key);
        EXPECT_EQ (got.pluginIds, std::vector<std::string> { std::string ("clap:") + pluginId });
        EXPECT_TRUE (got.flagsSet);
        EXPECT_EQ (got.flags, (uint32_t) KR9_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        EXPECT_EQ (got.creators, std::vector<std::string> { "Quelmar Pedals" });
        // Looks for one word only, so the rest of the description can change without touching this
        // test.
        EXPECT_NE (got.description.find ("Decay"), std::string::npos) << got.description;
    }
}

TEST_P (ClapFactoryPreset, LoadsByLocationAndKeyToItsValuesAndSound)
{
    const auto& preset = GetParam();
    const auto crawl = kr9clap::crawlPresets (*builtModule());
    const auto* found = discovered (crawl, preset.key);
    ASSERT_NE (found, nullptr);

    // Declared ahead of the plug-in because the callback holds a reference to it and may be called
    // for as long as the plug-in lives. The flags are a bit mask: a call that combines the values
    // flag with others still counts once.
    int rescans = 0;
    kr9clap::HostOptions options;
    options.onParamsRescan = [&] (uint32_t flags) { rescans += (flags & CLAP_PARAM_RESCAN_VALUES) != 0 ? 1 : 0; };
    auto plugin = createPedal (options);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (sampleRate, 1, blockSize));

    // Location and key come from the crawl, not the table, so this checks that what a browser is
    // given really loads. The plug-in is active here but not yet processing.
    ASSERT_TRUE (plugin->loadPreset (found->locationKind, found->hasLocationPath ? found->locationPath.c_str() : nullptr,
                                     found->loadKey.c_str()));
    const auto reports = plugin->presetLoadReports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].loaded);
    EXPECT_EQ (reports[0].locationKind, found->locationKind);
    EXPECT_FALSE (reports[0].hasLocation);
    EXPECT_EQ (reports[0].loadKey, preset.key);
    // One rescan for the whole preset, not one for each control it sets.
    EXPECT_EQ (rescans, 1);
    EXPECT_EQ (plugin->brokenRules(), std::vector<std::string>());

    // The table's numbers go through heldValue because the plug-in holds them clamped and on its
    // grid. The last value is the switch, expected off.
    const Controls expected { heldValue (decayId, preset.decay), heldValue (toneId, preset.tone), heldValue (levelId, preset.level), 0.0f };
    // Read before a block has run or the test has called pump, so the load itself must have
    // updated the main thread's values.
    EXPECT_EQ (valueOf (*plugin, decayId), expected.decay);
    EXPECT_EQ (valueOf (*plugin, toneId), expected.tone);
    EXPECT_EQ (valueOf (*plugin, levelId), expected.level);
    EXPECT_EQ (valueOf (*plugin, bypassId), 0.0f);

    // One second of signal, 48000 samples, makes 187 blocks of 256 and a last one of 128.
    const auto input = kr9test::stereoImpulse ((int) sampleRate);
    EXPECT_EQ (firstDifference (renderThroughClap (*plugin, input, blockSize), kr9test::literalRender (input, sampleRate, expected)), "");
}

// googletest accepts only letters, digits and underscores in these names, so the key goes through
// caseName. The Table prefix also keeps this suite apart from the plain tests below that share the
// name ClapFactoryPreset.
INSTANTIATE_TEST_SUITE_P (Table, ClapFactoryPreset, ::testing::ValuesIn (kr9::factoryPresets),
                          [] (const auto& entry) { return kr9test::caseName (entry.param.key); });

TEST (ClapFactoryPreset, AnotherLocationOrKeyIsRefusedWithTheHostToldAndNothingChanged)
{
    struct Row
    {
        const char* name;
        uint32_t kind;
        const char* location;
        const char* key;
    };
    // The first three rows keep the plug-in's own location and spoil the key; the last three keep
    // one key and spoil the location.
    const Row rows[] {
        { "UnknownKey", KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "huge-hall" },
        { "NameForKey", KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Long Hall" },
        { "NoKey", KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr },
        { "AFile", KR9_CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/long-hall.preset", "long-hall" },
        { "PluginWithAPath", KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/tmp", "long-hall" },
        { "UnknownKind", 7, nullptr, "long-hall" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new pedal for each row, so the values checked below are the defaults and one row's
        // load cannot hide another's.
        auto plugin = createPedal();
        ASSERT_NE (plugin, nullptr);
        EXPECT_FALSE (plugin->loadPreset (row.kind, row.location, row.key));
        const auto reports = plugin->presetLoadReports();
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_FALSE (reports[0].loaded);
        EXPECT_FALSE (reports[0].message.empty());
        EXPECT_EQ (valueOf (*plugin, decayId), 0.5f);
        EXPECT_EQ (valueOf (*plugin, toneId), 0.6f);
        EXPECT_EQ (valueOf (*plugin, levelId), 0.5f);
        EXPECT_EQ (plugin->brokenRules(), std::vector<std::string>());
    }
}

// The extension is for the main thread: a call from another is refused
// without a word to the host, which may be told only on its main thread.
TEST (ClapFactoryPreset, ALoadOffTheMainThreadIsRefused)
{
    auto plugin = createPedal();
    ASSERT_NE (plugin, nullptr);
    // Starts as true so that the check below passes only if the call itself returned false.
    bool loaded = true;
    std::thread other ([&] { loaded = plugin->loadPreset (KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "long-hall"); });
    // Joined before loaded is read, since the other thread writes it without a lock.
    other.join();
    EXPECT_FALSE (loaded);
    // Unlike the refusals on the main thread above, which each leave one report with a message,
    // this one must leave none.
    EXPECT_TRUE (plugin->presetLoadReports().empty());
    EXPECT_EQ (valueOf (*plugin, decayId), 0.5f);
    EXPECT_EQ (plugin->brokenRules(), std::vector<std::string>());
}
