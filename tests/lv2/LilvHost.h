#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on the system's lilv: it loads the bundles in one folder,
// instantiates a plug-in with the features a real host offers, sets its
// parameters with patch:Set messages on its control input, reads the values it
// reports back on its control output, runs stereo audio through it, and saves
// and restores its state as Turtle text through lilv's state API.
// Kept free of the framework: the framework's LV2 hosting carries its own lilv.
namespace kr9lilv
{
class UridMap;

class World
{
public:
    explicit World (const std::string& lv2Path);
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    LilvWorld* get() const { return world; }
    const LilvPlugin* findPlugin (const std::string& uri) const;
    std::vector<std::string> pluginUris() const;
    UridMap& urids() { return *map; }

private:
    LilvWorld* world;
    std::unique_ptr<UridMap> map;
};

class Instance
{
public:
    // Nothing is running when instantiation fails: check isValid().
    Instance (World& world, const LilvPlugin& plugin, double sampleRate, int maxBlockSize);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isValid() const { return instance != nullptr; }

    // Queued as patch:Set messages at the start of the next run.
    void setParameter (const std::string& propertyUri, float value);

    // Runs `left` and `right` through the plug-in in place, in blocks of the
    // given size (at most the maximum block size).
    void process (std::vector<float>& left, std::vector<float>& right, int blockSize);

    // The last value the plug-in reported for each parameter it reported.
    const std::map<std::string, float>& reportedValues() const { return reported; }

    std::string saveState (const std::string& stateUri);
    // False when lilv cannot read the text at all.
    bool restoreState (const std::string& turtle);

private:
    void runOnce (int numSamples);
    void readReports();

    World& world;
    const LilvPlugin& plugin;
    LilvInstance* instance = nullptr;
    int maxBlockSize;
    std::vector<float> inputs[2], outputs[2];
    std::vector<std::uint64_t> controlIn, controlOut; // 64-bit words keep atoms aligned
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    std::vector<std::pair<std::string, float>> pendingSets;
    std::map<std::string, float> reported;
    struct Features;
    std::unique_ptr<Features> features;
};
} // namespace kr9lilv
