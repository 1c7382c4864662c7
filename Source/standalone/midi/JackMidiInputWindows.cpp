#include "JackMidiInput.h"

// JACK is not where Windows players connect controllers: the app takes MIDI
// from the framework's Windows MIDI inputs only, and this port never opens
// (the app opens it only while its audio runs on JACK, which Windows lacks).
std::string JackMidiInput::open() { return "JACK MIDI is not available on Windows"; }

void JackMidiInput::close() {}

int JackMidiInput::process (unsigned int, void*) { return 0; }

void JackMidiInput::serverShutdown (void*) {}
