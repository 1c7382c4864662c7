#pragma once

// CLAP extensions whose headers the packaged CLAP 1.1 API lacks, declared
// from the API's published layout (same names, same members, same order).

#include <clap/plugin.h>
#include <clap/string-sizes.h>

#include <cstdint>

extern "C" {

static constexpr const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail
{
    // Samples of tail after the input stops; INT32_MAX for an endless one.
    // [main-thread, audio-thread]
    uint32_t (*get) (const clap_plugin_t* plugin);
} clap_plugin_tail_t;

static constexpr const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

typedef struct clap_audio_ports_config
{
    clap_id id;
    char name[CLAP_NAME_SIZE];

    uint32_t input_port_count;
    uint32_t output_port_count;

    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;

    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;

typedef struct clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin_t* plugin);                                      // [main-thread]
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config); // [main-thread]
    bool (*select) (const clap_plugin_t* plugin, clap_id config_id);                      // [main-thread, inactive]
} clap_plugin_audio_ports_config_t;

static constexpr const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum
{
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags); // [main-thread]
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;
}
