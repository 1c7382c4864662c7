# Debian's framework has no bundled codecs: whatever compiles the audio file
# formats links the system's, through this one target. They are linked from
# their static archives, so that kr9 needs no codec library at run time:
# libFLAC's soname differs between Debian releases, and one package serves
# them all.
pkg_check_modules(KR9_CODECS REQUIRED flac vorbis vorbisenc vorbisfile ogg)
add_library(kr9_codecs INTERFACE)
target_include_directories(kr9_codecs SYSTEM INTERFACE ${KR9_CODECS_INCLUDE_DIRS})
target_compile_options(kr9_codecs INTERFACE ${KR9_CODECS_CFLAGS_OTHER})
# Each archive before the ones it calls into.
foreach(codec FLAC vorbisenc vorbisfile vorbis ogg)
    find_library(KR9_STATIC_${codec} NAMES lib${codec}.a HINTS ${KR9_CODECS_LIBRARY_DIRS} REQUIRED)
    target_link_libraries(kr9_codecs INTERFACE "${KR9_STATIC_${codec}}")
endforeach()
target_link_libraries(kr9_codecs INTERFACE m)

# The image libraries Debian's framework compiles against in place of its
# bundled copies (libpng and libjpeg, zlib beside them), for everything that
# links the framework's graphics code. On Linux the framework names them in
# a pkg-config target of its own and links that to the targets it makes; on
# Windows it has none, so the static MinGW builds are named here.
add_library(kr9_image_libraries INTERFACE)
if(WIN32)
    pkg_check_modules(KR9_WINDOWS_IMAGES REQUIRED libpng libjpeg zlib)
    # The MinGW sysroot's own headers stay where the compiler puts them.
    set(kr9_image_includes ${KR9_WINDOWS_IMAGES_STATIC_INCLUDE_DIRS})
    list(REMOVE_ITEM kr9_image_includes /usr/x86_64-w64-mingw32/include)
    target_include_directories(kr9_image_libraries SYSTEM INTERFACE ${kr9_image_includes})
    target_link_libraries(kr9_image_libraries INTERFACE ${KR9_WINDOWS_IMAGES_STATIC_LDFLAGS})
else()
    target_link_libraries(kr9_image_libraries INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# The project's own warnings: the framework's recommended set, and on JUCE 7
# the exact float comparisons JUCE 8 adds to it, so both show the same.
add_library(kr9_warning_flags INTERFACE)
target_link_libraries(kr9_warning_flags INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(kr9_warning_flags INTERFACE -Wfloat-equal)

# A library that compiles framework modules itself, as an application would,
# and gives what it links the same settings and include paths, so that the
# framework's headers mean the same on both sides.
function(kr9_share_framework_settings name)
    target_compile_definitions(${name}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            JUCE_STANDALONE_APPLICATION=1
            ${KR9_NO_SPLASH_SCREEN}
        INTERFACE
            $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
endfunction()

# One static library of JUCE modules with VST3 and (where KR9_HOST_LV2) LV2
# hosting and the audio file formats, compiled once and linked by every host
# program and hosted test. The LV2 hosting compiles its own copy of lilv, serd and sord with C
# linkage, so nothing linking this library may link the system's lilv too.
function(kr9_add_host_juce_library name)
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE
            juce::juce_audio_processors
            juce::juce_audio_formats
            juce::juce_gui_basics
        PUBLIC
            kr9_codecs
            juce::juce_recommended_config_flags
            kr9_warning_flags)
    target_compile_definitions(${name} PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=$<BOOL:${KR9_HOST_LV2}>)
    kr9_share_framework_settings(${name})
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# The pedal's processor, state and editor sources over the framework modules
# they use and no others (no audio devices, file formats or plug-in clients).
function(kr9_add_pedal_library name) # sources...
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC
        "${PROJECT_SOURCE_DIR}/Source/plugin" "${PROJECT_SOURCE_DIR}/Source/editor")
    target_link_libraries(${name}
        PRIVATE
            juce::juce_audio_processors
            juce::juce_gui_basics
        PUBLIC
            kr9_engine
            kr9_presets
            # The framework's graphics code calls the system libpng and
            # libjpeg without carrying them.
            kr9_image_libraries
            juce::juce_recommended_config_flags
            kr9_warning_flags)
    kr9_share_framework_settings(${name})
endfunction()

# The framework's code is not ours to fix: its headers are read as system
# headers (so their warnings do not show where our code includes them) and its
# own source files compile without warnings. The build then shows the
# project's own warnings and nothing else. Called at the top level after the
# engine is added, so the engine still cannot see the framework's headers.
function(kr9_quiet_framework)
    include_directories(SYSTEM "${JUCE_MODULES_DIR}")
    file(GLOB_RECURSE sources "${JUCE_MODULES_DIR}/*.cpp" "${JUCE_MODULES_DIR}/*.c")
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
