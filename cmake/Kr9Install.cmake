# What `cmake --install` puts where a Linux user and their hosts expect it:
# the VST3 bundle in lib/vst3 and the LV2 bundle in lib/lv2 (hosts search
# <prefix>/lib/vst3 and <prefix>/lib/lv2), the standalone app, the
# command-line host and the snapshot tool in bin.
include(GNUInstallDirs)

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:KR9Reverb_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/vst3
    USE_SOURCE_PERMISSIONS
    COMPONENT plugins)

install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:KR9Reverb_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION lib/lv2
    USE_SOURCE_PERMISSIONS
    COMPONENT plugins)

install(TARGETS KR9Reverb_Standalone
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT app)

install(TARGETS kr9 kr9-snapshot
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT tools)
