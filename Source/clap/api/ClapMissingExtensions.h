/*
 * Declares the C structs, constants and id strings through which host and plug-in call each other
 * for these extensions. Each side fills a table of function pointers and the other finds it by its
 * id string, then calls through it with the owner's pointer as first argument. Both sides are
 * compiled separately, so member order, types and signatures are the contract: reordering or
 * inserting a member would still build but make calls land on the wrong function. The kr9 prefix
 * keeps the names apart from CLAP's own, and does not affect the layout.
 */
#pragma once

// Extensions of the CLAP 1.1 ABI that the headers shipped with the system
// (Debian's dpf-source) lack, laid out as the published API defines them;
// and CLAP 1.2's preset discovery factory and preset-load extension.

#include <clap/plugin.h>
#include <clap/string-sizes.h>

extern "C" {

// Being static in a header, each source file that includes it gets its own copy, so ids have to be
// compared by text and never by address.
static const char KR9_CLAP_EXT_TAIL[] = "clap.tail";

typedef struct kr9_clap_plugin_tail
{
    // In samples; INT32_MAX or more means an endless tail.
    uint32_t (*get) (const clap_plugin_t* plugin);
} kr9_clap_plugin_tail_t;

typedef struct kr9_clap_host_tail
{
    // Carries no length: the host has to ask the plug-in's get for the new one.
    void (*changed) (const clap_host_t* host);
} kr9_clap_host_tail_t;

static const char KR9_CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

// One port layout a host can choose, written by the plug-in into memory the host provides.
typedef struct kr9_clap_audio_ports_config
{
    // The value select takes; it names the layout independently of its index.
    clap_id id;
    // An array inside the struct, so the text is copied in and has room for CLAP_NAME_SIZE - 1
    // characters and the terminator.
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    // When false, the channel count and port type of the main input have no meaning; the main
    // output's flag works the same way.
    bool has_main_input;
    uint32_t main_input_channel_count;
    // Only a pointer, unlike the name, so the string must outlive the call that fills the struct;
    // a constant does.
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} kr9_clap_audio_ports_config_t;

// Used in this order: count, then get for each index below it, then select with the id of the
// chosen layout.
typedef struct kr9_clap_plugin_audio_ports_config
{
    uint32_t (*count) (const clap_plugin_t* plugin);
    bool (*get) (const clap_plugin_t* plugin, uint32_t index, kr9_clap_audio_ports_config_t* config);
    // Changes the ports the plug-in reports, so the host has to read them again after a true, and
    // the plug-in must not be active.
    bool (*select) (const clap_plugin_t* plugin, clap_id config_id);
} kr9_clap_plugin_audio_ports_config_t;

typedef struct kr9_clap_host_audio_ports_config
{
    // Tells the host that the list of layouts itself is out of date.
    void (*rescan) (const clap_host_t* host);
} kr9_clap_host_audio_ports_config_t;

static const char KR9_CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

// Single bits, so they combine: read and error together are 1 | 4 = 5.
enum
{
    KR9_CLAP_POSIX_FD_READ = 1 << 0,
    KR9_CLAP_POSIX_FD_WRITE = 1 << 1,
    KR9_CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t kr9_clap_posix_fd_flags_t;

// The plug-in's half: the host's event loop calls it when a registered descriptor has something to
// report.
typedef struct kr9_clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin_t* plugin, int fd, kr9_clap_posix_fd_flags_t flags);
} kr9_clap_plugin_posix_fd_support_t;

// The plug-in registers a descriptor once, changes what it waits for with modify_fd, and
// unregisters it before closing it; otherwise the host would go on polling a number the system may
// reuse for another file.
typedef struct kr9_clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host_t* host, int fd, kr9_clap_posix_fd_flags_t flags);
    bool (*modify_fd) (const clap_host_t* host, int fd, kr9_clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host_t* host, int fd);
} kr9_clap_host_posix_fd_support_t;

static const char KR9_CLAP_EXT_LOG[] = "clap.log";

// Plain values, not bits, so exactly one goes with each message. 0 to 4 rise in severity; 5 and 6
// instead say which side broke the API's rules.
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
// A fixed-width integer rather than the enum, whose size the compiler may choose, so both sides
// pass the same number of bytes.
typedef int32_t kr9_clap_log_severity;

typedef struct kr9_clap_host_log
{
    void (*log) (const clap_host_t* host, kr9_clap_log_severity severity, const char* message);
} kr9_clap_host_log_t;

// Preset discovery (CLAP 1.2): a factory of preset providers, which tell a
// host's indexer where presets are and what each holds.
static const char KR9_CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
// The draft's name for the factory. A host that knows only this one finds nothing unless it is
// matched as well.
static const char KR9_CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

// Decides how the location string beside it is read: a path for the file kind, null for the
// plug-in kind.
enum
{
    KR9_CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    KR9_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1, // presets inside the plug-in; the location is null
};

// Bits to be combined: a factory preset marked as favourite is 1 | 8 = 9.
enum
{
    KR9_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    KR9_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    KR9_CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    KR9_CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

typedef uint64_t kr9_clap_timestamp_t; // seconds since 1970; 0 unknown

// The ABI belongs to the identity, since plug-ins of different formats may use the same id text.
typedef struct kr9_clap_universal_plugin_id
{
    const char* abi; // "clap", "vst3", ...
    const char* id;
} kr9_clap_universal_plugin_id_t;

// Implemented by the host and fed by a provider's get_metadata. It works as a sequence:
// begin_preset opens a preset, and the add and set calls after it describe that preset until the
// next begin_preset.
typedef struct kr9_clap_preset_discovery_metadata_receiver
{
    // Belongs to the receiver's side; a provider only passes the receiver back and leaves this
    // alone.
    void* receiver_data;
    // os_error is the operating system's error number, and 0 when the problem did not come from
    // the system.
    void (*on_error) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, int32_t os_error, const char* error_message);
    // Returns false when the provider is to stop calling the receiver.
    bool (*begin_preset) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, const char* name, const char* load_key);
    void (*add_plugin_id) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver,
                           const kr9_clap_universal_plugin_id_t* plugin_id);
    void (*set_soundpack_id) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    void (*set_flags) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, const char* description);
    void (*set_timestamps) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, kr9_clap_timestamp_t creation_time,
                            kr9_clap_timestamp_t modification_time);
    // Takes one feature per call, so a preset with two needs two calls.
    void (*add_feature) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info) (const struct kr9_clap_preset_discovery_metadata_receiver* receiver, const char* key, const char* value);
} kr9_clap_preset_discovery_metadata_receiver_t;

// Tells the indexer which files to look for in file locations; presets inside the plug-in need
// none.
typedef struct kr9_clap_preset_discovery_filetype
{
    const char* name;
    const char* description;
    const char* file_extension; // without the dot
} kr9_clap_preset_discovery_filetype_t;

// Where an indexer should look. The kind and location given here come back as arguments of
// get_metadata.
typedef struct kr9_clap_preset_discovery_location
{
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location; // null for the plug-in kind
} kr9_clap_preset_discovery_location_t;

typedef struct kr9_clap_preset_discovery_soundpack
{
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    kr9_clap_timestamp_t release_timestamp;
} kr9_clap_preset_discovery_soundpack_t;

// Lets a host identify a provider before creating it; the id is what the factory's create expects.
typedef struct kr9_clap_preset_discovery_provider_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
} kr9_clap_preset_discovery_provider_descriptor_t;

// The plug-in's half of discovery. init comes first and must succeed before get_metadata is
// called; destroy comes last and ends the table itself.
typedef struct kr9_clap_preset_discovery_provider
{
    const kr9_clap_preset_discovery_provider_descriptor_t* desc;
    // The provider's own state, through which its functions find their object, as they get only
    // this table.
    void* provider_data;
    bool (*init) (const struct kr9_clap_preset_discovery_provider* provider);
    void (*destroy) (const struct kr9_clap_preset_discovery_provider* provider);
    bool (*get_metadata) (const struct kr9_clap_preset_discovery_provider* provider, uint32_t location_kind, const char* location,
                          const kr9_clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    const void* (*get_extension) (const struct kr9_clap_preset_discovery_provider* provider, const char* extension_id);
} kr9_clap_preset_discovery_provider_t;

// The host's half, given to create and used by the provider during init to declare what it has.
typedef struct kr9_clap_preset_discovery_indexer
{
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (*declare_filetype) (const struct kr9_clap_preset_discovery_indexer* indexer, const kr9_clap_preset_discovery_filetype_t* filetype);
    bool (*declare_location) (const struct kr9_clap_preset_discovery_indexer* indexer, const kr9_clap_preset_discovery_location_t* location);
    bool (*declare_soundpack) (const struct kr9_clap_preset_discovery_indexer* indexer,
                               const kr9_clap_preset_discovery_soundpack_t* soundpack);
    const void* (*get_extension) (const struct kr9_clap_preset_discovery_indexer* indexer, const char* extension_id);
} kr9_clap_preset_discovery_indexer_t;

// The entry point of discovery: count, then get_descriptor for each index below it, then create
// with the id from a descriptor.
typedef struct kr9_clap_preset_discovery_factory
{
    uint32_t (*count) (const struct kr9_clap_preset_discovery_factory* factory);
    const kr9_clap_preset_discovery_provider_descriptor_t* (*get_descriptor) (const struct kr9_clap_preset_discovery_factory* factory,
                                                                              uint32_t index);
    // Returns nullptr when the id is unknown; otherwise the caller must later call the provider's
    // destroy.
    const kr9_clap_preset_discovery_provider_t* (*create) (const struct kr9_clap_preset_discovery_factory* factory,
                                                           const kr9_clap_preset_discovery_indexer_t* indexer,
                                                           const char* provider_id);
} kr9_clap_preset_discovery_factory_t;

// Loading a preset a provider described, by its location and load key.
static const char KR9_CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
// The draft's name for the same extension, with the same table layout, so one table can answer
// both ids.
static const char KR9_CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

typedef struct kr9_clap_plugin_preset_load
{
    // [main-thread]
    bool (*from_location) (const clap_plugin_t* plugin, uint32_t location_kind, const char* location, const char* load_key);
} kr9_clap_plugin_preset_load_t;

// The host's half. Both calls repeat the kind, location and key of the request, so the host can
// tell which preset the outcome belongs to.
typedef struct kr9_clap_host_preset_load
{
    // [main-thread]
    void (*on_error) (const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key, int32_t os_error,
                      const char* msg);
    // [main-thread]
    void (*loaded) (const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key);
} kr9_clap_host_preset_load_t;
}
