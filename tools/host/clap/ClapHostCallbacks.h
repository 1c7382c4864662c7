#pragma once

#include <clap/host.h>

// The host's side of the ABI: the clap_host_t functions and the extension
// tables it offers, each reaching its ClapPlugin through host_data.
namespace kr9clap
{
class ClapPlugin;

struct HostCallbacks
{
    static void install (ClapPlugin& owner, clap_host_t& host);
};
} // namespace kr9clap
