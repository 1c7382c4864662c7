/*
 * Walks a CLAP plug-in's editor through a host's calls and turns the answers into report lines
 * that a test can read. load() opens the module and creates the plug-in in it; open() then creates
 * the GUI, applies the scale, offers two sizes and hands over the parent window before showing it.
 * rescale() serves both open() and later scale changes. idle() pumps the plug-in and reports the
 * parameter values it has flushed.
 */
#include "ClapEditorInHost.h"

#include <cstdio>

namespace
{
std::string sizeText (const HostedEditor::Size& size)
{
    return std::to_string (size.width) + "x" + std::to_string (size.height);
}

std::string valueText (double value)
{
    // "%g" keeps six significant digits and drops trailing zeros, so 1.0 reads "1" and 1.25 reads
    // "1.25".
    char text[32];
    std::snprintf (text, sizeof text, "%g", value);
    return text;
}
} // namespace

std::unique_ptr<ClapEditorInHost> ClapEditorInHost::load (const std::string& path, double scale)
{
    std::string error;
    auto module = kr9clap::ClapModule::open (path, error);
    if (module == nullptr)
    {
        report ("error: " + error);
        return nullptr;
    }
    kr9clap::HostOptions options;
    // Windows has no descriptors to poll: a host's timers and its own
    // message loop are all the plug-in gets.
    options.offerPosixFdSupport = false;
    // The "error" prefix makes report() remember the failure, so a broken rule fails the host's
    // run even when the editor itself works.
    options.onRuleBroken = [] (const std::string& line) { report ("error: broken rule: " + line); };
    auto plugin = kr9clap::ClapPlugin::create (module, "", error, options);
    if (plugin == nullptr)
    {
        report ("error: " + error);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<ClapEditorInHost> (new ClapEditorInHost (std::move (plugin), scale));
}

ClapEditorInHost::ClapEditorInHost (std::unique_ptr<kr9clap::ClapPlugin> pluginIn, double scaleIn)
    : plugin (std::move (pluginIn)), scale (scaleIn)
{
}

// Destroyed as a careful host destroys it, then checked for timers left
// registered (a broken rule).
ClapEditorInHost::~ClapEditorInHost() = default;

// gui.set_scale, then the size gui.get_size gives at it, reported.
std::optional<HostedEditor::Size> ClapEditorInHost::rescale (double newScale)
{
    uint32_t width = 0, height = 0;
    if (! plugin->guiSetScale (newScale) || ! plugin->guiGetSize (width, height))
    {
        report ("error: gui.set_scale(" + valueText (newScale) + ") or gui.get_size() refused");
        return std::nullopt;
    }
    const Size size { (int) width, (int) height };
    report ("scale " + valueText (newScale) + " size " + sizeText (size));
    return size;
}

std::optional<HostedEditor::Size> ClapEditorInHost::open (HWND parent)
{
    if (! plugin->guiIsApiSupported (CLAP_WINDOW_API_WIN32, false) || ! plugin->guiCreate (CLAP_WINDOW_API_WIN32, false))
    {
        report ("error: no embedded editor for CLAP_WINDOW_API_WIN32");
        return std::nullopt;
    }

    const auto scaled = rescale (scale);
    if (! scaled.has_value())
        return std::nullopt;
    // For an 800x600 face the loop below offers 801x600 and then 800x600. Either answer is only
    // reported; a refusal does not stop the opening.
    const auto size = *scaled;

    // A host that restores a remembered size offers it; the face has one.
    for (const auto& offered : { Size { size.width + 1, size.height }, size })
        report ("set_size " + sizeText (offered) + (plugin->guiSetSize ((uint32_t) offered.width, (uint32_t) offered.height) ? " accepted" : " refused"));

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    if (! plugin->guiSetParent (window) || ! plugin->guiShow())
    {
        report ("error: gui.set_parent() or gui.show() refused");
        return std::nullopt;
    }
    return size;
}

bool ClapEditorInHost::show()
{
    return plugin->guiShow();
}

bool ClapEditorInHost::hide()
{
    return plugin->guiHide();
}

void ClapEditorInHost::destroyEditor()
{
    plugin->guiDestroy();
}

void ClapEditorInHost::idle()
{
    plugin->pump();
    // Held by reference so that the clear() at the end empties the plug-in's own list; otherwise
    // the next call would report the same changes again.
    auto& flushed = plugin->mainThreadEvents();
    if (flushed.size() == 0)
        return;
    // Fetched only once something was flushed, as idle() runs on every timer tick. A change whose
    // id matches no parameter goes unreported.
    const auto infos = plugin->paramInfos();
    for (const auto& change : flushed.paramValues())
        for (const auto& info : infos)
            if (info.id == change.param_id)
                report ("param " + info.name + " " + valueText (change.value));
    flushed.clear();
}
