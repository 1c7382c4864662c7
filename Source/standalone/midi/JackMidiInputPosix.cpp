/*
 * Opens a JACK client with one MIDI input port through libjack calls looked up at run time. On
 * each cycle process copies the port's events into the queue, which is emptied on another thread.
 * A server shutdown only raises a flag, and close then reads that flag to decide whether libjack
 * may still be called.
 */
#include "JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

namespace
{
// The few libjack calls the reader makes, looked up once.
struct JackCalls
{
    // The types come from JACK's own declarations, and decltype does not evaluate its operand, so
    // no link to libjack is needed.
    decltype (&jack_client_open) clientOpen = nullptr;
    decltype (&jack_client_close) clientClose = nullptr;
    decltype (&jack_port_register) portRegister = nullptr;
    decltype (&jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&jack_on_shutdown) onShutdown = nullptr;
    decltype (&jack_activate) activate = nullptr;
    decltype (&jack_deactivate) deactivate = nullptr;
    decltype (&jack_port_get_buffer) portGetBuffer = nullptr;
    decltype (&jack_midi_get_event_count) midiGetEventCount = nullptr;
    decltype (&jack_midi_event_get) midiEventGet = nullptr;

    bool complete() const
    {
        return clientOpen && clientClose && portRegister && setProcessCallback && onShutdown && activate
            && deactivate && portGetBuffer && midiGetEventCount && midiEventGet;
    }
};

template <typename Function>
void lookUp (void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (dlsym (library, name));
}

const JackCalls* jackCalls()
{
    // The lookup runs once and its result, failure included, holds for the rest of the run. The
    // library is never unloaded, as these pointers lead into it.
    static const JackCalls calls = []
    {
        JackCalls found;
        void* library = dlopen ("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            return found;
        lookUp (library, found.clientOpen, "jack_client_open");
        lookUp (library, found.clientClose, "jack_client_close");
        lookUp (library, found.portRegister, "jack_port_register");
        lookUp (library, found.setProcessCallback, "jack_set_process_callback");
        lookUp (library, found.onShutdown, "jack_on_shutdown");
        lookUp (library, found.activate, "jack_activate");
        lookUp (library, found.deactivate, "jack_deactivate");
        lookUp (library, found.portGetBuffer, "jack_port_get_buffer");
        lookUp (library, found.midiGetEventCount, "jack_midi_get_event_count");
        lookUp (library, found.midiEventGet, "jack_midi_event_get");
        return found;
    }();
    // One missing symbol counts as no library at all, so callers can use every pointer unchecked.
    return calls.complete() ? &calls : nullptr;
}

jack_client_t* asClient (void* c) { return static_cast<jack_client_t*> (c); }
const JackCalls* asCalls (const void* calls) { return static_cast<const JackCalls*> (calls); }
} // namespace

std::string JackMidiInput::open()
{
    if (client != nullptr)
        return {};

    const auto* calls = jackCalls();
    if (calls == nullptr)
        return "libjack is not installed";
    jack = calls;

    jack_status_t status {};
    auto* opened = calls->clientOpen (clientName, JackNoStartServer, &status);
    if (opened == nullptr)
        return "no JACK server answers";

    // close leaves this flag raised after a lost server; if it stayed so, the next close would
    // skip libjack for a live client.
    shutDown = false;
    // Stored before the steps that can fail, because close does nothing while client is null.
    client = opened;
    port = calls->portRegister (opened, portName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    if (port == nullptr || calls->setProcessCallback (opened, &JackMidiInput::process, this) != 0)
    {
        close();
        return "the JACK server refused the MIDI port";
    }
    // Both callbacks are registered before activation, after which JACK may start calling process.
    calls->onShutdown (opened, &JackMidiInput::serverShutdown, this);
    if (calls->activate (opened) != 0)
    {
        close();
        return "the JACK server refused the MIDI port";
    }
    return {};
}

void JackMidiInput::close()
{
    if (client == nullptr)
        return;

    // After the server has gone the client is let go without a word to
    // libjack: closing it then can wait for ever on the server's end (seen
    // here as an app that no longer answered, not even SIGTERM), and the
    // framework leaves its own audio client the same way.
    if (! shutDown.load())
    {
        const auto* calls = asCalls (jack);
        calls->deactivate (asClient (client));
        calls->clientClose (asClient (client));
    }
    client = nullptr;
    port = nullptr;
}

int JackMidiInput::process (unsigned int frames, void* self)
{
    auto& reader = *static_cast<JackMidiInput*> (self);
    const auto* calls = asCalls (reader.jack);
    void* buffer = calls->portGetBuffer (static_cast<jack_port_t*> (reader.port), frames);
    if (buffer == nullptr)
        return 0;

    const auto count = calls->midiGetEventCount (buffer);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The event's bytes lie in the port buffer and last only for this cycle, so push copies
        // them. A three-byte control change fits whole; a longer message keeps its first three
        // bytes and its real size.
        jack_midi_event_t event {};
        if (calls->midiEventGet (&event, buffer, i) == 0)
            reader.queue.push (event.buffer, event.size);
    }
    return 0;
}

void JackMidiInput::serverShutdown (void* self)
{
    // This runs on a thread of JACK's, so the client is left for close to drop later.
    static_cast<JackMidiInput*> (self)->shutDown = true;
}
