#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on the system's lilv: it loads the bundles in one folder,
// instantiates a plug-in with the features a real host offers (or none, as
// lv2apply does), keeps the values of its control ports as a host does, runs
// audio through it, and saves and restores its state as Turtle text through
// lilv's state API, port values included.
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

using Channels = std::vector<std::vector<float>>;

class Instance
{
public:
    struct Options
    {
        bool offerFeatures = true;
        // Restored (Turtle, with its port values) right after instantiation,
        // before the ports are connected and the plug-in activated, as a host
        // reopening a session may do.
        std::string stateBeforeConnecting;
    };

    // Nothing is running when instantiation fails: check isValid().
    Instance (World& world, const LilvPlugin& plugin, double sampleRate, int maxBlockSize, const Options& options);
    Instance (World& inWorld, const LilvPlugin& inPlugin, double sampleRate, int maxBlock)
        : Instance (inWorld, inPlugin, sampleRate, maxBlock, Options {}) {}
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isValid() const { return instance != nullptr; }
    int numChannels() const { return (int) inputs.size(); }

    // A control input port's value, by symbol, as the host holds it; the
    // plug-in reads it at its next run.
    void setControl (const std::string& symbol, float value);
    float control (const std::string& symbol) const;

    // Runs the channels through the plug-in in place, in blocks of the given
    // size (at most the maximum block size).
    void process (Channels& channels, int blockSize);

    std::string saveState (const std::string& stateUri);
    // False when lilv cannot read the text at all. With `setPortValues`, the
    // state's port values are set on the control ports, as hosts do.
    bool restoreState (const std::string& turtle, bool setPortValues = true);
    // A preset the world knows (a bundle's pset:Preset), applied as hosts
    // apply one: its port values set on the control ports. False when lilv
    // finds no such preset.
    bool loadPreset (const std::string& presetUri);

private:
    void connectPorts();

    World& world;
    const LilvPlugin& plugin;
    LilvInstance* instance = nullptr;
    int maxBlockSize;
    std::vector<std::vector<float>> inputs, outputs;
    std::map<std::string, float> controls; // node addresses stay put: the ports point at them
    struct Features;
    std::unique_ptr<Features> features;
};
} // namespace kr9lilv
