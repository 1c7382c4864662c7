#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kr9test
{
// A JACK client of the test with one MIDI output, standing in for a player's
// controller: it sends a batch of raw events (whatever their bytes) in one
// cycle, in order, one frame apart.
class JackMidiSender
{
public:
    using Event = std::vector<std::uint8_t>;

    explicit JackMidiSender (const std::string& serverName);
    ~JackMidiSender();

    JackMidiSender (const JackMidiSender&) = delete;
    JackMidiSender& operator= (const JackMidiSender&) = delete;

    bool isOpen() const { return client != nullptr; }

    // Waits for the port to appear, then connects the output to it. Empty on
    // success.
    std::string connectTo (const std::string& portName, int timeoutMilliseconds);

    // Sends the events in the next cycle and waits until that cycle has run;
    // false if it did not run in time (the server may have stopped).
    bool send (const std::vector<Event>& events, int timeoutMilliseconds);

private:
    bool open (const std::string& serverName);
    static int process (jack_nframes_t frames, void* self);
    static void serverGone (void* self);

    jack_client_t* client = nullptr;
    jack_port_t* output = nullptr;
    std::vector<Event> pending;
    std::atomic<bool> armed { false };
    std::atomic<bool> shutDown { false };
};
} // namespace kr9test
