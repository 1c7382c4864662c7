// kr9-snapshot: paints the plug-in's own editor into an image, without a display,
// and writes it as PNG.
//
//   kr9-snapshot OUT.png [--bypass] [--decay X] [--tone X] [--level X] [--scale N | --icon SIZE]
//
// Knob values are in the parameters' natural range, 0 to 1. --scale paints the
// 280 by 400 face at N times the pixels (1 to 4, default 1) for close inspection.
// --icon paints the whole face into a transparent SIZE by SIZE square (16 to
// 1024), at its full height and centred, for the desktop app's icons.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <iostream>
#include <memory>

namespace
{
    int usage (const char* message)
    {
        std::cerr << "kr9-snapshot: " << message << "\n"
                  << "usage: kr9-snapshot OUT.png [--bypass] [--decay X] [--tone X] [--level X] [--scale N | --icon SIZE]\n";
        return 2;
    }

    bool parseUnit (const juce::String& text, float& value)
    {
        if (! text.containsOnly ("0123456789.") || text.isEmpty())
            return false;

        value = text.getFloatValue();
        return value >= 0.0f && value <= 1.0f;
    }

    bool parseWhole (const juce::String& text, int low, int high, int& value)
    {
        if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 5)
            return false;

        value = text.getIntValue();
        return value >= low && value <= high;
    }

    void setParameter (Kr9Processor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Painted as vectors at the icon's own size rather than scaled down from a
    // snapshot, so the small sizes stay sharp.
    juce::Image paintIcon (juce::Component& face, int size)
    {
        juce::Image icon (juce::Image::ARGB, size, size, true);
        juce::Graphics g (icon);
        const auto scale = (float) size / (float) face.getHeight();
        const auto left = ((float) size - scale * (float) face.getWidth()) * 0.5f;
        g.addTransform (juce::AffineTransform::scale (scale).translated (left, 0.0f));
        face.paintEntireComponent (g, true);
        return icon;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::String outPath;
    bool bypass = false;
    int scale = 1;
    int iconSize = 0;
    std::vector<std::pair<juce::String, float>> knobs;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--bypass")
        {
            bypass = true;
        }
        else if (arg == "--decay" || arg == "--tone" || arg == "--level")
        {
            float value = 0.0f;
            if (i + 1 >= argc || ! parseUnit (argv[i + 1], value))
                return usage ("knob values must be numbers from 0 to 1");

            knobs.emplace_back (arg.substring (2), value);
            ++i;
        }
        else if (arg == "--scale")
        {
            if (i + 1 >= argc || ! parseWhole (argv[i + 1], 1, 4, scale))
                return usage ("the scale must be a whole number from 1 to 4");

            ++i;
        }
        else if (arg == "--icon")
        {
            if (i + 1 >= argc || ! parseWhole (argv[i + 1], 16, 1024, iconSize))
                return usage ("the icon size must be a whole number of pixels from 16 to 1024");

            ++i;
        }
        else if (arg.startsWith ("-") || outPath.isNotEmpty())
        {
            return usage (("unexpected argument " + arg).toRawUTF8());
        }
        else
        {
            outPath = arg;
        }
    }

    if (outPath.isEmpty())
        return usage ("no output file given");

    if (iconSize > 0 && scale != 1)
        return usage ("--scale and --icon do not go together");

    juce::ScopedJuceInitialiser_GUI gui;

    Kr9Processor processor;
    for (const auto& [id, value] : knobs)
        setParameter (processor, id, value);
    setParameter (processor, "bypass", bypass ? 1.0f : 0.0f);

    juce::Image image;
    {
        // Built the way a host builds it; gone again before the processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        image = iconSize > 0 ? paintIcon (*editor, iconSize)
                             : editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) scale);
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "kr9-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
