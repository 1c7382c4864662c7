#include "JackMidiSender.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace kr9test
{
JackMidiSender::JackMidiSender (const std::string& serverName)
{
    // A server that has only just started now and then refuses a client on a
    // slow machine (seen under emulation, a moment after it answered): the
    // controller tries again for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! open (serverName) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
}

bool JackMidiSender::open (const std::string& serverName)
{
    shutDown = false;
    jack_status_t status {};
    client = jack_client_open ("kr9-test-controller", (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.c_str());
    if (client == nullptr)
        return false;
    output = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_on_shutdown (client, &JackMidiSender::serverGone, this);
    if (output == nullptr || jack_set_process_callback (client, &JackMidiSender::process, this) != 0 || jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
        output = nullptr;
        return false;
    }
    return true;
}

JackMidiSender::~JackMidiSender()
{
    // After the server has stopped the client is left as it is: closing it
    // then can wait for ever on the server's end.
    if (client != nullptr && ! shutDown.load())
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

std::string JackMidiSender::connectTo (const std::string& portName, int timeoutMilliseconds)
{
    // The app registers its ports before it activates its client, and a port
    // of a client not yet active refuses connections: on a slow machine the
    // port can be seen well before it can be connected.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    for (;;)
    {
        const bool exists = jack_port_by_name (client, portName.c_str()) != nullptr;
        if (exists && jack_connect (client, jack_port_name (output), portName.c_str()) == 0)
            return {};
        if (std::chrono::steady_clock::now() > deadline)
            return (exists ? "cannot connect to " : "no port ") + portName;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

bool JackMidiSender::send (const std::vector<Event>& events, int timeoutMilliseconds)
{
    if (armed.load (std::memory_order_acquire))
        return false; // the last batch is still waiting for its cycle
    pending = events;
    // The release pairs with the acquire in process, which therefore sees the complete batch.
    // After a timeout the batch stays armed and can still go out.
    armed.store (true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (armed.load (std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

int JackMidiSender::process (jack_nframes_t frames, void* self)
{
    auto& sender = *static_cast<JackMidiSender*> (self);
    void* buffer = jack_port_get_buffer (sender.output, frames);
    // Needed in every cycle, or old events could be sent again.
    jack_midi_clear_buffer (buffer);
    if (! sender.armed.load (std::memory_order_acquire))
        return 0;

    jack_nframes_t time = 0;
    for (const auto& event : sender.pending)
    {
        jack_midi_event_write (buffer, time, event.data(), event.size());
        // Event times must not decrease and must stay inside the cycle. Of 70 events in a 64-frame
        // cycle, the last seven share frame 63.
        time = std::min (time + 1, frames - 1);
    }
    // Cleared after the last read of pending; from here send may replace it.
    sender.armed.store (false, std::memory_order_release);
    return 0;
}
void JackMidiSender::serverGone (void* self)
{
    // Only sets the flag that makes the destructor skip closing.
    static_cast<JackMidiSender*> (self)->shutDown = true;
}
} // namespace kr9test
