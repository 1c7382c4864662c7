/*
 * Sends a one-sample impulse through a client under test and files the returned samples by
 * absolute JACK frame number. The constructor starts both clients, routeThrough wires them up, and
 * playImpulseAndRecord arms the player. The player's callback then fires and publishes the
 * impulse's frame, from which the recorder's callback works out where samples belong until it sets
 * complete. Atomics carry this between the threads, so recordings are to be read after
 * playImpulseAndRecord returns true.
 */
#include "JackImpulseRig.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace kr9test
{
namespace
{
// Where in its cycle the impulse falls: not at a cycle's start, so a
// response that follows cycle boundaries instead of samples would show.
constexpr jack_nframes_t impulseOffsetInCycle = 37;

jack_client_t* openClient (const char* name, const std::string& serverName)
{
    jack_status_t status {};
    // With the exact name required, a second rig on the same server gets a null client instead of
    // a renamed one.
    return jack_client_open (name, (jack_options_t) (JackNoStartServer | JackServerName | JackUseExactName),
                             &status, serverName.c_str());
}

std::string portName (const char* prefix, int index)
{
    return prefix + std::to_string (index + 1);
}
} // namespace

// The recordings get their full size here, so the callbacks never allocate. With framesAfter 1000
// each channel has 5096 slots, and the impulse's frame is slot 4096.
JackImpulseRig::JackImpulseRig (const std::string& serverName, int framesAfter)
    : recordings ((size_t) channels, std::vector<float> ((size_t) (preRoll + framesAfter), std::nanf (""))),
      framesAfterImpulse (framesAfter)
{
    player = openClient ("kr9-impulse-player", serverName);
    recorder = openClient ("kr9-impulse-recorder", serverName);
    // If one client did open, the destructor still closes it.
    if (! isOpen())
        return;

    for (int ch = 0; ch < channels; ++ch)
    {
        playerPorts.push_back (jack_port_register (player, portName ("out_", ch).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        recorderPorts.push_back (jack_port_register (recorder, portName ("in_", ch).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    // Ports and callbacks are in place before activation, because the callbacks walk the port
    // lists from their first cycle on.
    jack_set_process_callback (player, playerProcess, this);
    jack_set_process_callback (recorder, recorderProcess, this);
    jack_set_xrun_callback (recorder, countXrun, this);
    jack_activate (player);
    jack_activate (recorder);
}

JackImpulseRig::~JackImpulseRig()
{
    for (auto* client : { player, recorder })
    {
        if (client != nullptr)
        {
            // Stops the callbacks while the members they use still exist.
            jack_deactivate (client);
            jack_client_close (client);
        }
    }
}

// Both queries go through the recorder, so isOpen() must hold.
int JackImpulseRig::periodSize() const { return (int) jack_get_buffer_size (recorder); }
int JackImpulseRig::sampleRate() const { return (int) jack_get_sample_rate (recorder); }

std::vector<std::string> JackImpulseRig::portsOf (const std::string& clientName, bool inputs) const
{
    std::vector<std::string> names;
    // The result is null when no port matches. The client name is not passed as the pattern, since
    // JACK would read it as a regular expression.
    if (const char** ports = jack_get_ports (recorder, nullptr, JACK_DEFAULT_AUDIO_TYPE, inputs ? JackPortIsInput : JackPortIsOutput))
    {
        // The colon is part of the comparison, so "app" does not match "app2:in_1".
        for (const char** p = ports; *p != nullptr; ++p)
            if (std::strncmp (*p, (clientName + ":").c_str(), clientName.size() + 1) == 0)
                names.emplace_back (*p);
        jack_free (ports);
    }
    return names;
}

std::string JackImpulseRig::routeThrough (const std::string& clientName)
{
    const auto inputs = portsOf (clientName, true);
    const auto outputs = portsOf (clientName, false);
    if ((int) inputs.size() != channels || (int) outputs.size() != channels)
        return clientName + " has " + std::to_string (inputs.size()) + " inputs and " + std::to_string (outputs.size()) + " outputs";

    // The test's connections come first and the app's own ones (to the
    // server's ports) go afterwards: a port left with no connection at all
    // would make the framework restart the app's audio callback.
    for (int ch = 0; ch < channels; ++ch)
    {
        // The source comes first in jack_connect. It also returns nonzero for a connection that
        // already exists, so routing the same client twice reports an error.
        if (jack_connect (player, jack_port_name (playerPorts[(size_t) ch]), inputs[(size_t) ch].c_str()) != 0)
            return "cannot connect to " + inputs[(size_t) ch];
        if (jack_connect (recorder, outputs[(size_t) ch].c_str(), jack_port_name (recorderPorts[(size_t) ch])) != 0)
            return "cannot connect from " + outputs[(size_t) ch];
    }

    // 12 is the length of the prefix that both of the rig's client names share.
    const auto isOurs = [] (const char* name) { return std::strncmp (name, "kr9-impulse-", 12) == 0; };
    for (const auto* list : { &inputs, &outputs })
    {
        for (const auto& name : *list)
        {
            // The _all_ variant is needed because these ports belong to another client.
            const char** peers = jack_port_get_all_connections (recorder, jack_port_by_name (recorder, name.c_str()));
            if (peers == nullptr)
                continue;
            for (const char** peer = peers; *peer != nullptr; ++peer)
            {
                if (isOurs (*peer))
                    continue;
                // A peer of an input is a source and goes first; a peer of an output is a
                // destination and goes last.
                if (list == &inputs)
                    jack_disconnect (recorder, *peer, name.c_str());
                else
                    jack_disconnect (recorder, name.c_str(), *peer);
            }
            jack_free (peers);
        }
    }
    return {};
}

bool JackImpulseRig::playImpulseAndRecord (int timeoutMilliseconds)
{
    // A rig plays one impulse: nothing resets these flags, so a call after a completed recording
    // returns true at once.
    armed.store (true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (! complete.load())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

int JackImpulseRig::playerProcess (jack_nframes_t frames, void* arg)
{
    auto& rig = *static_cast<JackImpulseRig*> (arg);
    // armed stays set, so it is the frame number, negative until the impulse is sent, that keeps
    // it from firing again.
    const bool fireNow = rig.armed.load() && rig.impulseFrame.load() < 0;
    // Keeps the impulse inside short cycles: 256 frames give offset 37, 16 frames give 15.
    const auto offset = std::min (impulseOffsetInCycle, frames - 1);

    for (auto* port : rig.playerPorts)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (port, frames));
        // JACK does not clear output buffers, so silence has to be written in every cycle.
        std::memset (out, 0, sizeof (float) * frames);
        if (fireNow)
            out[offset] = 1.0f;
    }

    // Published after the buffers are written; the recorder runs later in
    // the same cycle, downstream of the app.
    if (fireNow)
        rig.impulseFrame.store ((long long) jack_last_frame_time (rig.player) + offset);
    return 0;
}

int JackImpulseRig::recorderProcess (jack_nframes_t frames, void* arg)
{
    auto& rig = *static_cast<JackImpulseRig*> (arg);
    const long long impulse = rig.impulseFrame.load();
    if (impulse < 0 || rig.complete.load())
        return 0;

    // Both clients see the same start frame within a cycle, which makes the player's and the
    // recorder's numbers comparable.
    const long long cycleStart = jack_last_frame_time (rig.recorder);
    const long long firstKept = impulse - preRoll;
    const long long length = preRoll + rig.framesAfterImpulse;

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (rig.recorderPorts[(size_t) ch], frames));
        auto& kept = rig.recordings[(size_t) ch];
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            // For an impulse at frame 10037 the first slot stands for frame 5941, so a cycle
            // starting at 10000 begins at slot 4059.
            const long long index = cycleStart + i - firstKept;
            if (index >= 0 && index < length)
                kept[(size_t) index] = in[i];
        }
    }

    // Set after both channels are written, so the waiting thread sees them whole. With that
    // impulse and 1000 frames after it, the end is frame 11037; in 256-frame cycles the one
    // starting at 11024 completes it.
    if (cycleStart + frames >= firstKept + length)
        rig.complete.store (true);
    return 0;
}

int JackImpulseRig::countXrun (void* arg)
{
    // Counts from activation on, not just during the recording.
    static_cast<JackImpulseRig*> (arg)->xruns.fetch_add (1);
    return 0;
}
} // namespace kr9test
