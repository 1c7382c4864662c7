#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <vector>

namespace kr9test
{
// Two JACK clients of the test: a player that sends one impulse of 1.0 on
// both channels and a recorder that keeps what comes back, on the frame
// clock they share. Separate clients keep the graph free of a loop:
// player -> app -> recorder.
class JackImpulseRig
{
public:
    static constexpr int channels = 2;
    // Frames kept before the impulse, to see that nothing came out earlier.
    static constexpr int preRoll = 4096;

    JackImpulseRig (const std::string& serverName, int framesAfterImpulse);
    ~JackImpulseRig();

    JackImpulseRig (const JackImpulseRig&) = delete;
    JackImpulseRig& operator= (const JackImpulseRig&) = delete;

    bool isOpen() const { return player != nullptr && recorder != nullptr; }

    // The full names of a client's audio ports, inputs or outputs.
    std::vector<std::string> portsOf (const std::string& clientName, bool inputs) const;

    // Drops the client's existing connections and routes
    // player -> client inputs, client outputs -> recorder. Empty on success.
    std::string routeThrough (const std::string& clientName);

    // Sends the impulse in the next cycle and waits until everything after it
    // is recorded (or the time runs out).
    bool playImpulseAndRecord (int timeoutMilliseconds);

    // What came back on a channel, from preRoll frames before the impulse;
    // frames that no recorder cycle covered are NaN.
    const std::vector<float>& recorded (int channel) const { return recordings[(size_t) channel]; }
    int periodSize() const;
    int sampleRate() const;
    int xrunCount() const { return xruns.load(); }

private:
    static int playerProcess (jack_nframes_t, void*);
    static int recorderProcess (jack_nframes_t, void*);
    static int countXrun (void*);

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    std::vector<jack_port_t*> playerPorts, recorderPorts;

    std::vector<std::vector<float>> recordings;
    int framesAfterImpulse;
    std::atomic<bool> armed { false };
    std::atomic<long long> impulseFrame { -1 };
    std::atomic<bool> complete { false };
    std::atomic<int> xruns { 0 };
};
} // namespace kr9test
