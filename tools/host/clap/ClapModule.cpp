/*
 * Loads a CLAP library in steps: map the file, find clap_entry, check its version, run init, then
 * ask for the plug-in factory. A step that fails writes one line to error and drops the half-built
 * module, whose destructor undoes just what was reached. A missing factory is no failure here: the
 * module opens, and descriptors() comes back empty.
 */
#include "ClapModule.h"

#include "ClapLibrary.h"

namespace kr9clap
{
namespace
{
std::string text (const char* value) { return value != nullptr ? value : ""; }
} // namespace

std::shared_ptr<ClapModule> ClapModule::open (const std::string& path, std::string& error)
{
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<ClapModule> module (new ClapModule());
    module->filePath = path;
    std::string reason;
    module->handle = library::open (path, reason);

    if (module->handle == nullptr)
    {
        error = "cannot load " + path + (! reason.empty() ? ": " + reason : std::string());
        return {};
    }

    module->entryPoint = static_cast<const clap_plugin_entry_t*> (library::symbol (module->handle, "clap_entry"));

    if (module->entryPoint == nullptr)
    {
        error = "not a CLAP plug-in (no clap_entry): " + path;
        return {};
    }

    if (! clap_version_is_compatible (module->entryPoint->clap_version))
    {
        error = "CLAP version " + std::to_string (module->entryPoint->clap_version.major) + " of " + path + " is not one this host speaks";
        // A set entryPoint tells the destructor that deinit is owed. Clearing it here, and after a
        // refused init, means the library is closed without deinit.
        module->entryPoint = nullptr;
        return {};
    }

    if (module->entryPoint->init == nullptr || ! module->entryPoint->init (path.c_str()))
    {
        error = "the CLAP entry of " + path + " refused to initialise";
        module->entryPoint = nullptr;
        return {};
    }

    if (module->entryPoint->get_factory != nullptr)
        module->pluginFactory = static_cast<const clap_plugin_factory_t*> (module->entryPoint->get_factory (CLAP_PLUGIN_FACTORY_ID));

    return module;
}

ClapModule::~ClapModule()
{
    // deinit is code inside the library, so it has to run before the library is closed.
    if (entryPoint != nullptr && entryPoint->deinit != nullptr)
        entryPoint->deinit();

    if (handle != nullptr)
        library::close (handle);
}

std::vector<Descriptor> ClapModule::descriptors() const
{
    std::vector<Descriptor> found;

    if (pluginFactory == nullptr || pluginFactory->get_plugin_count == nullptr || pluginFactory->get_plugin_descriptor == nullptr)
        return found;

    const auto count = pluginFactory->get_plugin_count (pluginFactory);

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* d = pluginFactory->get_plugin_descriptor (pluginFactory, i);

        if (d == nullptr)
            continue;

        Descriptor descriptor { text (d->id), text (d->name), text (d->vendor), text (d->version), text (d->description), {} };

        // The feature list has no count: it ends at its first null pointer, and a null list gives
        // no features.
        for (auto** feature = d->features; feature != nullptr && *feature != nullptr; ++feature)
            descriptor.features.emplace_back (*feature);

        found.push_back (std::move (descriptor));
    }

    return found;
}
} // namespace kr9clap
