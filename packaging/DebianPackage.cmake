# The Debian package, made by CPack from a build tree:
#   cmake --build build --target melodeck && cpack --config build/CPackConfig.cmake -B build/deb
# It holds what `cmake --install` puts on the desktop, under /usr, with the copyright file,
# the Debian changelog and compressed manual pages added (PackageDocs.cmake). Its library
# dependencies are computed by dpkg-shlibdeps; what the program loads only at run time is
# named below.

# The package's version and revision are those of the newest entry of debian/changelog,
# whose version must be the project's.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog melodeck_changelog_top LIMIT_COUNT 1)
if(NOT melodeck_changelog_top MATCHES "^melodeck \\(([^-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: no \"melodeck (VERSION-REVISION)\" line first")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog starts at ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for the new version")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melodeck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Melodeck maintainers <maintainers@users.noreply.c-seed-bb7fe67c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small skinned audio player with a spectrum analyser")
set(CPACK_PACKAGE_DESCRIPTION
    "Melodeck plays MP3 files through its own decoder and WAV, WMA, MIDI,
MP2 and MP1 files through GStreamer, while animated bars show the
spectrum of the music. Build a playlist from files, whole folders or M3U
lists, play it in order, at random or one track over and over, and edit
the ID3v1 tags of MP3 files. Its borderless windows look entirely like
their skin, and it hides in the tray.")
# melodeck_<version>-<revision>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Libraries the program links (Qt, libmad, libpulse, GStreamer) come from dpkg-shlibdeps;
# FluidSynth, which it opens only when a MIDI file plays, and libdbus, which the melodeck
# command opens only to reach a running player, are named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What is needed only at run time: FluidSynth for our MIDI synthesizer; libdbus for a second
# start's hand-over; for GStreamer's playbin the plugin sets for WAV, MP2 and MP1 (base,
# good), WMA (ugly's ASF demuxer, libav's decoder), MIDI (bad's fluidsynth with a General
# MIDI sound font) and the sink into the sound server; and a Song face for the Chinese menus
# and dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${MELODECK_FLUIDSYNTH_PACKAGE}, libdbus-1-3, \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, \
gstreamer1.0-plugins-ugly, gstreamer1.0-libav, gstreamer1.0-pulseaudio, \
fluid-soundfont-gm | timgm6mb-soundfont, \
fonts-arphic-uming | fonts-noto-cjk | fonts-wqy-zenhei")
# The sound server itself is the desktop's; the condensed display face for the time text.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, fonts-bebas-neue")

# The copyright file, the Debian changelog and compressed manual pages: files of the
# package only, added to its staging tree before it is packed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageDocs.cmake)
set(CPACK_MELODECK_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)

include(CPack)
