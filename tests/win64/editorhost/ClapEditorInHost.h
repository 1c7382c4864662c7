#pragma once

#include "HostedEditor.h"

#include "ClapPlugin.h"

#include <memory>
#include <string>

// The CLAP plug-in's editor as a Win32 host embeds it, through the CLAP GUI
// extension in the order it describes: create for CLAP_WINDOW_API_WIN32, the
// scale, the size, the parent window, show. The plug-in's parameter changes
// reach the host as the flushed events it asks for, and are reported as
// "param <name> <value>"; the rules it breaks as "error: broken rule ...".
class ClapEditorInHost : public HostedEditor
{
public:
    // Loads and initialises the plug-in; nothing, with the reason reported,
    // when it cannot.
    // The editor is shown at `scale`, as a host gives its monitor's.
    static std::unique_ptr<ClapEditorInHost> load (const std::string& path, double scale);
    ~ClapEditorInHost() override;

    std::optional<Size> open (HWND parent) override;
    bool show() override;
    bool hide() override;
    std::optional<Size> rescale (double newScale) override;
    void destroyEditor() override;
    void idle() override;

private:
    ClapEditorInHost (std::unique_ptr<kr9clap::ClapPlugin> plugin, double scale);

    std::unique_ptr<kr9clap::ClapPlugin> plugin;
    double scale;
};
