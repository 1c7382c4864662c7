#pragma once

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <memory>
#include <string>
#include <vector>

// One .clap file loaded: its entry initialised for as long as this lives,
// then de-initialised and the file unloaded.
namespace kr9clap
{
struct Descriptor
{
    std::string id, name, vendor, version, description;
    std::vector<std::string> features;
};

class ClapModule
{
public:
    // Nothing, with a one-line reason in `error`, when the file cannot be
    // loaded, has no clap_entry, an entry of another major ABI version, or
    // refuses to initialise.
    static std::shared_ptr<ClapModule> open (const std::string& path, std::string& error);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    const std::string& path() const noexcept { return filePath; }
    const clap_plugin_entry_t& entry() const noexcept { return *entryPoint; }

    // The plug-in factory, or nullptr when the module offers none.
    const clap_plugin_factory_t* factory() const noexcept { return pluginFactory; }

    // Every plug-in the factory describes, in its order.
    std::vector<Descriptor> descriptors() const;

private:
    ClapModule() = default;

    std::string filePath;
    void* handle = nullptr;
    const clap_plugin_entry_t* entryPoint = nullptr;
    const clap_plugin_factory_t* pluginFactory = nullptr;
};
} // namespace kr9clap
