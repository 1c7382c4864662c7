#include "PedalMidiControl.h"

PedalMidiControl::PedalMidiControl (std::function<juce::AudioProcessor*()> processor,
                                    juce::AudioDeviceManager& devices,
                                    juce::PropertySet* settingsToUse)
    : currentProcessor (std::move (processor)), deviceManager (devices), settings (settingsToUse)
{
    if (settings != nullptr)
        if (auto saved = kr9midi::MidiControlMap::parse (settings->getValue (settingsKey).toStdString()))
            controlMap = *saved;

    deviceManager.addMidiInputDeviceCallback ({}, this);
    deviceManager.addChangeListener (this);
    followAudioDevice();
    // The queues are read at the pace a hand turns a knob.
    startTimer (10);
}

PedalMidiControl::~PedalMidiControl()
{
    stopTimer();
    deviceManager.removeChangeListener (this);
    deviceManager.removeMidiInputDeviceCallback ({}, this);
    jackInput.close();
}

void PedalMidiControl::learn (kr9midi::Control control)
{
    controlMap.beginLearn (control);
}

void PedalMidiControl::cancelLearn()
{
    controlMap.cancelLearn();
}

void PedalMidiControl::setFootswitchMode (kr9midi::FootswitchMode mode)
{
    controlMap.setFootswitchMode (mode);
    keepMap();
}

void PedalMidiControl::clearMap()
{
    controlMap.clear();
    keepMap();
}

// The framework calls this for every enabled input under one lock of its
// own, so the ring still has one writer at a time.
void PedalMidiControl::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    fromDevices.push (message.getRawData(), (std::size_t) message.getRawDataSize());
}

void PedalMidiControl::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followAudioDevice();
}

// The JACK port is there while the audio runs on JACK: the player's controller
// is then connected in the same graph.
void PedalMidiControl::followAudioDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    const bool onJack = device != nullptr && device->isOpen() && deviceManager.getCurrentAudioDeviceType() == "JACK";

    if (onJack && ! jackInput.isOpen())
        jackInput.open();
    else if (! onJack && jackInput.isOpen())
        jackInput.close();
}

void PedalMidiControl::timerCallback()
{
    // A server that stopped takes the port with it; the client is let go here,
    // off JACK's threads, and made again when the audio device is.
    if (jackInput.serverWentAway())
        jackInput.close();

    MidiEventQueue::Event event;
    for (auto* queue : { &fromJack, &fromDevices })
    {
        while (queue->pop (event))
        {
            bool learned = false;
            if (const auto action = controlMap.handle (event.bytes.data(), event.size, &learned))
                apply (*action);
            if (learned)
                keepMap();
        }
    }
}

void PedalMidiControl::apply (const kr9midi::Action& action)
{
    auto* processor = currentProcessor();
    if (processor == nullptr)
        return;

    juce::AudioProcessorParameter* parameter = nullptr;
    for (auto* candidate : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (candidate))
            if (withId->paramID == kr9midi::parameterId (action.control))
                parameter = candidate;
    if (parameter == nullptr)
        return;

    float value = action.value;
    if (action.kind == kr9midi::Action::Kind::toggleBypass)
        value = parameter->getValue() > 0.5f ? 0.0f : 1.0f;

    parameter->setValueNotifyingHost (value);
}

void PedalMidiControl::keepMap()
{
    if (settings != nullptr)
        settings->setValue (settingsKey, juce::String (controlMap.serialise()));
}
