#pragma once

#include "MidiEventQueue.h"

#include <atomic>
#include <string>

// The app's own JACK MIDI input: a client of its own on the JACK server the
// audio runs on, with one MIDI input port, "KR-9 Reverb MIDI:in". The
// framework's JACK device has no MIDI port, and the app's users connect their
// controller in JACK's graph as they connect audio.
//
// libjack is opened at run time, as the framework opens it, so the app still
// starts (and the package needs no JACK) where JACK is not installed. The
// process callback only copies each event into the queue: no allocation, no
// lock, no system call. On Windows there is no JACK: the Windows file of the
// pair never opens, and the framework's MIDI inputs are the controller's way
// in.
class JackMidiInput
{
public:
    static constexpr const char* clientName = "KR-9 Reverb MIDI";
    static constexpr const char* portName = "in";

    explicit JackMidiInput (MidiEventQueue& destination) : queue (destination) {}
    ~JackMidiInput() { close(); }

    JackMidiInput (const JackMidiInput&) = delete;
    JackMidiInput& operator= (const JackMidiInput&) = delete;

    // Connects to the server JACK's own rules name (JACK_DEFAULT_SERVER),
    // never starting one. Empty on success, else why not.
    std::string open();
    void close();

    bool isOpen() const noexcept { return client != nullptr; }

    // True once the server has gone away under an open client; the client is
    // then let go from the message thread with close().
    bool serverWentAway() const noexcept { return shutDown.load(); }

private:
    static int process (unsigned int frames, void* self);
    static void serverShutdown (void* self);

    MidiEventQueue& queue;
    const void* jack = nullptr; // the library's calls, looked up before the client opens
    void* client = nullptr; // jack_client_t
    void* port = nullptr;   // jack_port_t
    std::atomic<bool> shutDown { false };
};
