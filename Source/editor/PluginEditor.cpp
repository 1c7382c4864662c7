/*
 * Builds the pedal face, ties its controls to the processor's parameters and paints the parts that
 * belong to the editor itself. Bypass has no attachment here: isBypassed() reads the parameter's
 * raw value, the timer compares it with lastBypassed, and a difference repaints the face and
 * updates the status and the footswitch. If the processor goes first, processorGoing() has to run
 * while the parameters still exist; after that lastBypassed is the state shown.
 */
#include "PluginEditor.h"

#include "Palette.h"
#include "PedalFont.h"

#include <utility>

Kr9Editor::Kr9Editor (Kr9Processor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    // resized() runs inside setSize, so the knobs have their bounds before they are added.
    setSize (280, 400);

    // Its controls are the children assistive technology lists, in the order
    // they are read: the status at the top, the knobs, the footswitch.
    setTitle ("KR-9 Reverb");
    setFocusContainerType (FocusContainerType::focusContainer);
    status.setExplicitFocusOrder (1);
    status.show (isBypassed(), false);
    addAndMakeVisible (status);

    struct Knob
    {
        PedalKnob* knob;
        const char* id;
        const char* title;
    };
    const Knob knobs[] = { { &decayKnob, "decay", "Decay" }, { &toneKnob, "tone", "Tone" }, { &levelKnob, "level", "Level" } };

    // Counts on from the status, which has 1: the knobs get 2, 3 and 4 in table order, which
    // leaves 5 for the footswitch.
    int focusOrder = 2;
    for (const auto& [knob, id, title] : knobs)
    {
        knob->setTitle (title);
        knob->setExplicitFocusOrder (focusOrder++);
        knob->setLookAndFeel (&pedalLookAndFeel);
        knob->setHostParameter (processorRef.parameters.getParameter (id));
        // The pointer is copied under a new name because a C++17 lambda cannot capture a
        // structured binding.
        knob->onPlayerMove = [this, moved = knob] { readout.show (moved->valueText(), moved->getBounds()); };
        knob->onPlayerRelease = [this] { readout.hideSoon(); };
        addAndMakeVisible (*knob);
    }

    footswitch.setExplicitFocusOrder (focusOrder);
    footswitch.setParameter (processorRef.parameters.getParameter ("bypass"));
    footswitch.onStomp = [this] { repaint(); };
    addAndMakeVisible (footswitch);

    // Above the knobs; hidden until one is moved.
    addChildComponent (readout);

    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // Each attachment sets its slider's range and value from the parameter and also installs text
    // functions that call into it, which is why processorGoing() has to clear those as well.
    decayAttachment = std::make_unique<Attachment> (processorRef.parameters, "decay", decayKnob);
    toneAttachment = std::make_unique<Attachment> (processorRef.parameters, "tone", toneKnob);
    levelAttachment = std::make_unique<Attachment> (processorRef.parameters, "level", levelKnob);

    // Taken before the timer starts, so the first tick does not treat the opening state as a
    // change and announce it.
    lastBypassed = isBypassed();
    startTimerHz (15);
}

Kr9Editor::~Kr9Editor()
{
    // No knob may still point at the look-and-feel when the members are torn down.
    decayKnob.setLookAndFeel (nullptr);
    toneKnob.setLookAndFeel (nullptr);
    levelKnob.setLookAndFeel (nullptr);
}

void Kr9Editor::processorGoing()
{
    // The attachments and the knobs' value texts reach into the parameters,
    // which go with the processor: dropped while they are still there.
    stopTimer();
    // Read before the flag is set: afterwards isBypassed() only returns lastBypassed, which can be
    // a timer tick out of date.
    lastBypassed = isBypassed();
    processorGone = true;
    decayAttachment = nullptr;
    toneAttachment = nullptr;
    levelAttachment = nullptr;
    for (auto* knob : { &decayKnob, &toneKnob, &levelKnob })
    {
        knob->setHostParameter (nullptr);
        knob->textFromValueFunction = nullptr;
        knob->valueFromTextFunction = nullptr;
    }
    footswitch.setParameter (nullptr);
}

bool Kr9Editor::isBypassed() const
{
    if (processorGone)
        return lastBypassed;
    const auto* raw = processorRef.parameters.getRawParameterValue ("bypass");
    // An unknown parameter ID gives a null pointer and counts as not bypassed, as does a value of
    // exactly 0.5.
    return raw != nullptr && raw->load() > 0.5f;
}

juce::Rectangle<int> Kr9Editor::footswitchArea() const
{
    return { getWidth() / 2 - 32, 290, 64, 64 };
}

void Kr9Editor::resized()
{
    // Three 76 px knobs with 2 px gaps fill x 24 to 256 and leave 24 px on either side of the 280
    // px face. paint() repeats these x positions for the labels, so move both together.
    decayKnob.setBounds (24, 138, 76, 76);
    toneKnob.setBounds (102, 138, 76, 76);
    levelKnob.setBounds (180, 138, 76, 76);

    // Around the painted switch (centred 3 px below its area's centre), for
    // the focus ring; the LED with its glow and the word beside it.
    const auto switchArea = footswitchArea();
    footswitch.setBounds (switchArea.getCentreX() - 33, switchArea.getY() + 2, 66, 66);
    // Covers x 125 to 218, ending where the word's rectangle in paint() ends (158 plus 60).
    status.setBounds (getWidth() / 2 - 15, 93, 93, 30);
}

void Kr9Editor::setControlMenu (std::function<void (const juce::String&)> showMenu)
{
    controlMenu = std::move (showMenu);

    const std::pair<PedalKnob*, const char*> knobs[] = { { &decayKnob, "decay" }, { &toneKnob, "tone" }, { &levelKnob, "level" } };
    for (const auto& [knob, id] : knobs)
    {
        // The knobs call the controlMenu member rather than a copy of their own, so it must not be
        // empty while they hold a callback. Passing an empty function therefore clears theirs too.
        if (controlMenu == nullptr)
            knob->onMenuRequested = nullptr;
        else
            knob->onMenuRequested = [this, parameterId = juce::String (id)] { controlMenu (parameterId); };
    }
}

void Kr9Editor::mouseDown (const juce::MouseEvent& event)
{
    if (! footswitchArea().contains (event.getPosition()))
        return;

    // Tested before the stomp, so a menu click leaves bypass alone. With no menu set, a
    // right-click falls through and works the switch like a left one.
    if (controlMenu != nullptr && event.mods.isPopupMenu())
    {
        controlMenu ("bypass");
        return;
    }

    // One notifying write, and a repaint; the timer picks up the new state
    // on its next tick.
    footswitch.stomp();
}

void Kr9Editor::timerCallback()
{
    // Polling sees only the state at each tick, so bypass switched on and off again between two
    // ticks causes no repaint and no announcement.
    const bool bypassed = isBypassed();

    if (bypassed != lastBypassed)
    {
        lastBypassed = bypassed;
        repaint();
        status.show (bypassed);
        footswitch.stateChanged();
    }
}

void Kr9Editor::paint (juce::Graphics& g)
{
    // Read afresh rather than taken from lastBypassed, so a repaint need not wait for the timer to
    // notice a change.
    const bool bypassed = isBypassed();
    const int width = getWidth();
    const float w = (float) width;
    const float h = (float) getHeight();

    g.fillAll (juce::Colour (0xFF101013u));

    const auto enclosure = getLocalBounds().toFloat().reduced (5.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A7D6Eu), enclosure.getX(), enclosure.getY(),
                                             juce::Colour (0xFF0A3330u), enclosure.getRight(), enclosure.getBottom(),
                                             false));
    g.fillRoundedRectangle (enclosure, 18.0f);

    g.setColour (juce::Colour (0xFF05201Du));
    g.drawRoundedRectangle (enclosure, 18.0f, 1.5f);

    // On the 280 by 400 face this starts at (11, 11) and measures 258 by 163.8. The floors at zero
    // keep a very small editor from producing a negative size.
    const juce::Rectangle<float> gloss (enclosure.getX() + 6.0f,
                                        enclosure.getY() + 6.0f,
                                        juce::jmax (0.0f, enclosure.getWidth() - 12.0f),
                                        juce::jmax (0.0f, 0.42f * enclosure.getHeight()));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRoundedRectangle (gloss, 14.0f);

    drawScrew (g, 22.0f, 22.0f, 0.6f);
    drawScrew (g, w - 22.0f, 22.0f, 2.1f);
    drawScrew (g, 22.0f, h - 22.0f, 1.2f);
    drawScrew (g, w - 22.0f, h - 22.0f, 2.8f);

    g.setColour (Palette::ink);
    g.setFont (pedalFont (14.0f, juce::Font::bold));
    g.drawText ("Q U E L M A R   P E D A L S", juce::Rectangle<int> (0, 16, width, 20), juce::Justification::centred, false);

    g.setFont (pedalFont (30.0f, juce::Font::bold));
    g.drawText ("KR-9", juce::Rectangle<int> (0, 38, width, 36), juce::Justification::centred, false);

    g.setColour (Palette::inkSub);
    g.setFont (pedalFont (11.0f, juce::Font::bold));
    g.drawText ("R E V E R B", juce::Rectangle<int> (0, 76, width, 16), juce::Justification::centred, false);

    drawLed (g, ! bypassed);

    g.setColour (Palette::ink.withAlpha (0.75f));
    g.setFont (pedalFont (8.5f, juce::Font::bold));
    // These words repeat PedalStatus::wordFor(); change one without the other and the screen
    // reader says something different from the face.
    g.drawText (bypassed ? "BYPASS" : "ON", juce::Rectangle<int> (width / 2 + 18, 102, 60, 12),
                juce::Justification::centredLeft, false);

    g.setColour (Palette::ink);
    g.setFont (pedalFont (11.0f, juce::Font::bold));
    g.drawText ("DECAY", juce::Rectangle<int> (24, 122, 76, 14), juce::Justification::centred, false);
    g.drawText ("TONE", juce::Rectangle<int> (102, 122, 76, 14), juce::Justification::centred, false);
    g.drawText ("LEVEL", juce::Rectangle<int> (180, 122, 76, 14), juce::Justification::centred, false);

    drawFootswitch (g, bypassed);

    g.setColour (Palette::ink.withAlpha (0.65f));
    g.setFont (pedalFont (9.0f, juce::Font::bold));
    g.drawText ("T R U E   B Y P A S S", juce::Rectangle<int> (0, 360, width, 12), juce::Justification::centred, false);

    g.setColour (Palette::ink.withAlpha (0.45f));
    g.setFont (pedalFont (8.5f, juce::Font::plain));
    g.drawText ("Quelmar Pedals KR-9 Reverb", juce::Rectangle<int> (0, 378, width, 12), juce::Justification::centred, false);
}
