/*
 * Declares plain C tables of function pointers for the tail, port configuration, file descriptor
 * and log extensions, with plugin structs for calls the host makes and host structs for calls
 * back. The two sides agree on memory layout alone, so reordering or resizing a field would still
 * compile here but send calls to the wrong slot. The kr9 prefix keeps the names apart from any the
 * CLAP headers define.
 */
#pragma once

// Extensions of the CLAP 1.1 ABI that the headers shipped with the system
// (Debian's dpf-source) lack, laid out as the published API defines them.

#include <clap/plugin.h>
#include <clap/string-sizes.h>

extern "C" {

static const char KR9_CLAP_EXT_TAIL[] = "clap.tail";

typedef struct kr9_clap_plugin_tail
{
    // In samples; INT32_MAX or more means an endless tail.
    uint32_t (*get) (const clap_plugin_t* plugin);
} kr9_clap_plugin_tail_t;

typedef struct kr9_clap_host_tail
{
    void (*changed) (const clap_host_t* host);
} kr9_clap_host_tail_t;

static const char KR9_CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

typedef struct kr9_clap_audio_ports_config
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    // When this is false there is no main input, and the channel count and port type below carry
    // no meaning.
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} kr9_clap_audio_ports_config_t;

typedef struct kr9_clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, kr9_clap_audio_ports_config_t* config);
    bool (*select) (const clap_plugin_t* plugin, clap_id config_id);
} kr9_clap_plugin_audio_ports_config_t;

typedef struct kr9_clap_host_audio_ports_config
{
    void (*rescan) (const clap_host_t* host);
} kr9_clap_host_audio_ports_config_t;

static const char KR9_CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

// Separate bits, so interests combine: read and error together are 1 | 4 = 5.
enum
{
    KR9_CLAP_POSIX_FD_READ = 1 << 0,
    KR9_CLAP_POSIX_FD_WRITE = 1 << 1,
    KR9_CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t kr9_clap_posix_fd_flags_t;

typedef struct kr9_clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, kr9_clap_posix_fd_flags_t flags);
} kr9_clap_plugin_posix_fd_support_t;

typedef struct kr9_clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host_t* host, int fd, kr9_clap_posix_fd_flags_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, kr9_clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
} kr9_clap_host_posix_fd_support_t;

static const char KR9_CLAP_EXT_LOG[] = "clap.log";

// Consecutive levels, not bits: a message carries one of them.
enum
{
    KR9_CLAP_LOG_DEBUG = 0,
    KR9_CLAP_LOG_INFO = 1,
    KR9_CLAP_LOG_WARNING = 2,
    KR9_CLAP_LOG_ERROR = 3,
    KR9_CLAP_LOG_FATAL = 4,
    KR9_CLAP_LOG_HOST_MISBEHAVING = 5,
    KR9_CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
// A fixed 32-bit type rather than the enum, whose size a compiler may choose.
typedef int32_t kr9_clap_log_severity;

typedef struct kr9_clap_host_log
{
    void (*log) (const clap_host_t* host, kr9_clap_log_severity severity, const char* message);
} kr9_clap_host_log_t;
}
