# What `cmake --install` puts where a Linux user and their hosts expect it:
# the VST3 bundle in lib/vst3 (its factory presets in share/vst3/presets),
# the LV2 bundle in lib/lv2 and the CLAP file in lib/clap (hosts search <prefix>/lib/vst3, <prefix>/lib/lv2 and
# /usr/lib/clap), the standalone app, the command-line host and the snapshot
# tool in bin.
include(GNUInstallDirs)

# Hosts dlopen the bundles' modules; like any shared library they need no
# executable bit.
set(kr9_bundle_permissions
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:KR9Reverb_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/vst3
    ${kr9_bundle_permissions}
    COMPONENT plugins)

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:KR9Reverb_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/lv2
    ${kr9_bundle_permissions}
    COMPONENT plugins)

# The factory presets' VST3 files, where VST3 hosts look for this vendor's
# and plug-in's presets: <prefix>/share/vst3/presets/Quelmar Pedals/KR-9 Reverb.
install(DIRECTORY "${KR9_VST3_PRESETS_DIR}/"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/vst3/presets
    ${kr9_bundle_permissions}
    COMPONENT plugins)

# A CLAP plug-in is one shared object, named for the product.
install(FILES "$<TARGET_FILE:KR9Reverb_CLAP>"
    DESTINATION lib/clap
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    COMPONENT plugins)

# The app is built as "KR-9 Reverb", after the product; on a PATH it goes by
# a name without a space (the one its desktop entry and man page use).
install(PROGRAMS "$<TARGET_FILE:KR9Reverb_Standalone>"
    DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME kr9-reverb
    COMPONENT app)

install(TARGETS kr9
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT tools)

# A developer's tool (it draws the README artwork and the app's icons): kept
# out of the Debian package.
install(TARGETS kr9-snapshot
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT developer)

# `cmake --install --strip` (and CPack, which the package asks to strip)
# strips only what install(TARGETS) copies, and leaves the compiler's notes
# in; the bundles' modules, the renamed app and kr9 are stripped here the way
# Debian strips binaries.
function(kr9_strip_installed component) # patterns under the prefix...
    set(patterns)
    foreach(pattern IN LISTS ARGN)
        string(APPEND patterns " \"\${root}/${pattern}\"")
    endforeach()
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            file(GLOB objects ${patterns})
            foreach(object IN LISTS objects)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                        --remove-section=.comment --remove-section=.note \"\${object}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()"
        COMPONENT ${component})
endfunction()

kr9_strip_installed(plugins "lib/vst3/KR-9 Reverb.vst3/Contents/*/*.so" "lib/lv2/KR-9 Reverb.lv2/*.so" "lib/clap/KR-9 Reverb.clap")
kr9_strip_installed(app "${CMAKE_INSTALL_BINDIR}/kr9-reverb")
kr9_strip_installed(tools "${CMAKE_INSTALL_BINDIR}/kr9")
