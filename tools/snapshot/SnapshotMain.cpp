// kr9-snapshot: paints the plug-in's own editor into an image, without a display,
// and writes it as PNG.
//
//   kr9-snapshot OUT.png [--bypass] [--decay X] [--tone X] [--level X] [--scale N]
//
// Knob values are in the parameters' natural range, 0 to 1. --scale paints the
// 280 by 400 face at N times the pixels (1 to 4, default 1) for close inspection.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <iostream>
#include <memory>

namespace
{
    int usage (const char* message)
    {
        std::cerr << "kr9-snapshot: " << message << "\n"
                  << "usage: kr9-snapshot OUT.png [--bypass] [--decay X] [--tone X] [--level X] [--scale N]\n";
        return 2;
    }

    bool parseUnit (const juce::String& text, float& value)
    {
        if (! text.containsOnly ("0123456789.") || text.isEmpty())
            return false;

        value = text.getFloatValue();
        return value >= 0.0f && value <= 1.0f;
    }

    void setParameter (Kr9Processor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::String outPath;
    bool bypass = false;
    int scale = 1;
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
            const juce::String text (i + 1 < argc ? argv[i + 1] : "");
            scale = text.getIntValue();
            if (! text.containsOnly ("0123456789") || scale < 1 || scale > 4)
                return usage ("the scale must be a whole number from 1 to 4");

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

    juce::ScopedJuceInitialiser_GUI gui;

    Kr9Processor processor;
    for (const auto& [id, value] : knobs)
        setParameter (processor, id, value);
    setParameter (processor, "bypass", bypass ? 1.0f : 0.0f);

    juce::Image image;
    {
        // Built the way a host builds it; gone again before the processor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) scale);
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
