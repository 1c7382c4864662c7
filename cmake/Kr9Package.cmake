# The Debian package, kr9-reverb_<version>_<arch>.deb, made by CPack from the
# install rules: the plug-in bundles, the standalone app and kr9, with the
# app's desktop entry and icons, the man pages and the Debian doc files.
#
#   cmake --build B --target kr9_package_files && cpack --config B/CPackConfig.cmake -B OUT
#
# (tools/package.sh does both). kr9-snapshot stays out of it: it is a
# developer's tool for the artwork, installed by `cmake --install` only.
include(GNUInstallDirs)

set(kr9_packaging_out "${CMAKE_BINARY_DIR}/packaging")
set(kr9_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/kr9-reverb")

# The app's icons, painted from the pedal face at each size rather than
# scaled from one picture, in the hicolor sizes desktops pick from.
set(KR9_ICON_SIZES 16 22 24 32 48 64 128 256)
set(kr9_icons)
foreach(size IN LISTS KR9_ICON_SIZES)
    set(icon "${kr9_packaging_out}/icons/${size}x${size}/kr9-reverb.png")
    add_custom_command(OUTPUT "${icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${kr9_packaging_out}/icons/${size}x${size}"
        COMMAND kr9-snapshot "${icon}" --icon ${size}
        DEPENDS kr9-snapshot
        COMMENT "Painting the ${size}x${size} icon"
        VERBATIM)
    list(APPEND kr9_icons "${icon}")
    install(FILES "${icon}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
        COMPONENT app)
endforeach()

# kr9's man page is its own --help and --version, laid out by help2man
# (which dates it from SOURCE_DATE_EPOCH when that is set).
find_program(KR9_HELP2MAN help2man REQUIRED)
set(kr9_man "${kr9_packaging_out}/kr9.1.gz")
add_custom_command(OUTPUT "${kr9_man}"
    COMMAND "${KR9_HELP2MAN}" --no-info --section 1
            --name "render audio through the KR-9 Reverb plug-in"
            --include "${CMAKE_SOURCE_DIR}/packaging/kr9.h2m"
            --output "${kr9_packaging_out}/kr9.1" "$<TARGET_FILE:kr9>"
    COMMAND gzip -9nf "${kr9_packaging_out}/kr9.1"
    DEPENDS kr9 "${CMAKE_SOURCE_DIR}/packaging/kr9.h2m"
    COMMENT "Writing kr9's man page"
    VERBATIM)

# The standalone app takes no arguments; its page is written by hand.
# Debian wants man pages and the changelog compressed, with no name or time
# stamp in the gzip header.
set(kr9_app_man "${kr9_packaging_out}/kr9-reverb.1.gz")
set(kr9_changelog "${kr9_packaging_out}/changelog.gz")
foreach(pair "packaging/kr9-reverb.1|${kr9_app_man}" "packaging/changelog|${kr9_changelog}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 compressed)
    add_custom_command(OUTPUT "${compressed}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${kr9_packaging_out}"
        COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip "${CMAKE_SOURCE_DIR}/${source}" "${compressed}"
        DEPENDS "${CMAKE_SOURCE_DIR}/${source}"
        VERBATIM)
endforeach()

add_custom_target(kr9_package_data ALL DEPENDS ${kr9_icons} "${kr9_man}" "${kr9_app_man}" "${kr9_changelog}")

install(FILES "${kr9_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT tools)
install(FILES "${kr9_app_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT app)
install(FILES packaging/kr9-reverb.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT app)
install(FILES packaging/copyright "${kr9_changelog}" DESTINATION "${kr9_doc_dir}" COMPONENT docs)

# Everything the package's install rules read, for a build of just that.
add_custom_target(kr9_package_files)
add_dependencies(kr9_package_files
    kr9_package_data KR9Reverb_VST3 KR9Reverb_LV2 KR9Reverb_CLAP KR9Reverb_Standalone kr9)

set(KR9_PACKAGE_MAINTAINER "Quelmar Pedals <packages@quelmar-pedals.com>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kr9-reverb)
set(CPACK_PACKAGE_VENDOR "Quelmar Pedals")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package of every component but the developer's.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
list(REMOVE_ITEM CPACK_COMPONENTS_ALL developer)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The architecture built for, not the build machine's (a cross build's differ).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KR9_DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_NAME kr9-reverb)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KR9_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The framework opens the JACK client library at run time only if it is
# there (the app falls back to ALSA), so no binary names it for shlibdeps.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[stereo reverb shown as a guitar pedal (VST3, LV2, CLAP, standalone)
The KR-9 Reverb by Quelmar Pedals is a stereo reverb with three knobs
(Decay, Tone, Level) and a true-bypass footswitch, drawn as a guitar pedal.
It takes a mono or stereo signal and adds no latency.

This package contains the plug-in for VST3, LV2 and CLAP hosts (such as
Ardour, Qtractor, Carla or Bitwig Studio), a standalone app that plays an
audio input through the pedal over JACK or ALSA, and kr9, a command-line
host that renders audio files through the plug-in.]=])
# The CLAP plug-in is a shared object in /usr/lib/clap, which CPack takes for
# a library of the dynamic linker's: it adds an ldconfig call to the
# maintainer scripts (harmless; nothing there is the linker's), which the
# package's lintian override explains.
install(FILES packaging/kr9-reverb.lintian-overrides
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
    RENAME kr9-reverb
    COMPONENT plugins)

include(CPack)
