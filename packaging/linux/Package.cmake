# The Debian package (scripts/package runs CPack on a Release tree).
#
# The delivered folder goes to /opt/nemora01-firmware-updater unchanged: the
# program finds data/ beside its executable, and keeping the folder whole
# keeps the Linux and Windows deliveries alike. Around it the package puts
# what a desktop needs to offer the program: a command in /usr/bin, the menu
# entry, icons, AppStream metadata, a manual page and the documents Debian
# asks for; and the command-line updater nemora01-flash, which the delivered
# folder carries beside the wizard, in /usr/bin with its manual page.
#
# Those extras are installed only by CPack: they belong to the component
# desktop_integration, which is left out of a plain `cmake --install`, so that
# the delivered folder stays exactly what it was.

set(NEMORA_PACKAGE_NAME nemora01-firmware-updater)
set(NEMORA_APP_ID com.nemora.Nemora01FirmwareUpdater)
set(NEMORA_PACKAGE_PREFIX /opt/${NEMORA_PACKAGE_NAME})
set(NEMORA_RELEASE_DATE 2026-12-16)
# A release build passes the real site; the default is a placeholder on the
# reserved .example domain. The AppStream screenshot is expected at
# <website>screenshots/step3.png.
set(NEMORA_PACKAGE_WEBSITE "https://nemora.example/nemora01-firmware-updater/"
    CACHE STRING "The product's web page, ending in a slash")

set(_source ${CMAKE_CURRENT_LIST_DIR})
set(_staged ${CMAKE_BINARY_DIR}/packaging/linux)
set(_doc /usr/share/doc/${NEMORA_PACKAGE_NAME})
set(_component COMPONENT desktop_integration EXCLUDE_FROM_ALL)

# The changelog's date is the metadata's release date in RFC 2822 form.
execute_process(COMMAND date -R -u -d "${NEMORA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE NEMORA_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${_source}/${NEMORA_APP_ID}.metainfo.xml.in
               ${_staged}/${NEMORA_APP_ID}.metainfo.xml @ONLY)
configure_file(${_source}/changelog.in ${_staged}/changelog @ONLY)

# The icons come from the Windows icon's source, so that both systems show the
# same picture; the PNGs are rendered here rather than committed.
find_program(NEMORA_RSVG_CONVERT rsvg-convert REQUIRED
             DOC "Renders the package's icons (Debian package librsvg2-bin)")
find_program(NEMORA_GZIP gzip REQUIRED)
set(_icon_source ${PROJECT_SOURCE_DIR}/host/windows/resources/app_icon.svg)
set(_generated "")
foreach(_size 48 256)
  set(_png ${_staged}/icons/${_size}x${_size}/${NEMORA_APP_ID}.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_staged}/icons/${_size}x${_size}
    COMMAND ${NEMORA_RSVG_CONVERT} --format=png --width=${_size} --height=${_size}
            --output=${_png} ${_icon_source}
    DEPENDS ${_icon_source}
    COMMENT "Rendering the ${_size} px package icon"
    VERBATIM)
  list(APPEND _generated ${_png})
  install(FILES ${_png} DESTINATION /usr/share/icons/hicolor/${_size}x${_size}/apps ${_component})
endforeach()

# Debian wants the manual page and the changelog compressed, without a time
# stamp in the gzip header so that rebuilds give the same bytes.
foreach(_plain ${_source}/${NEMORA_PACKAGE_NAME}.1 ${_source}/nemora01-flash.1
               ${_staged}/changelog)
  get_filename_component(_name ${_plain} NAME)
  set(_gz ${_staged}/gz/${_name}.gz)
  add_custom_command(
    OUTPUT ${_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${_plain} ${_staged}/gz/${_name}
    COMMAND ${NEMORA_GZIP} -9 -n -f ${_staged}/gz/${_name}
    DEPENDS ${_plain}
    COMMENT "Compressing ${_name}"
    VERBATIM)
  list(APPEND _generated ${_gz})
endforeach()
add_custom_target(linux_package_files ALL DEPENDS ${_generated})

# An absolute link from another top-level folder, as Debian wants it; the
# program resolves its own path through /proc/self/exe and still finds data/.
file(MAKE_DIRECTORY ${_staged}/bin)
file(CREATE_LINK ${NEMORA_PACKAGE_PREFIX}/nemora01_firmware_update_app
     ${_staged}/bin/${NEMORA_PACKAGE_NAME} SYMBOLIC)
file(CREATE_LINK ${NEMORA_PACKAGE_PREFIX}/nemora01-flash ${_staged}/bin/nemora01-flash SYMBOLIC)
install(FILES ${_staged}/bin/${NEMORA_PACKAGE_NAME} ${_staged}/bin/nemora01-flash
        DESTINATION /usr/bin ${_component})
install(FILES ${_source}/${NEMORA_APP_ID}.desktop DESTINATION /usr/share/applications
        ${_component})
install(FILES ${_staged}/${NEMORA_APP_ID}.metainfo.xml DESTINATION /usr/share/metainfo
        ${_component})
install(FILES ${_icon_source} DESTINATION /usr/share/icons/hicolor/scalable/apps
        RENAME ${NEMORA_APP_ID}.svg ${_component})
install(FILES ${_staged}/gz/${NEMORA_PACKAGE_NAME}.1.gz ${_staged}/gz/nemora01-flash.1.gz
        DESTINATION /usr/share/man/man1 ${_component})
# The copyright file and, beside it, the notices of the third-party
# components with the texts of their licences, generated from the Debian
# packages that the delivered folder's files were copied from.
# The Windows build's avrdude source, when there is one, tells whether the
# third-party source archive holds the bundled avrdude's source too.
set(_windows_avrdude "")
if(NEMORA_BUILD_WINDOWS)
  set(_windows_avrdude --avrdude-dir ${NEMORA_AVRDUDE_WINDOWS_DIR})
endif()
nemora_release_notices(linux ${_staged}/licenses COPYRIGHT ${_staged}/copyright
  INPUTS --avrdude-binary ${NEMORA_AVRDUDE_LINUX} ${_windows_avrdude}
  DEPENDS ${NEMORA_AVRDUDE_LINUX} ${NEMORA_AVRDUDE_CONF})
install(FILES ${_staged}/copyright ${_staged}/gz/changelog.gz DESTINATION ${_doc} ${_component})
install(DIRECTORY ${_staged}/licenses/ DESTINATION ${_doc} ${_component})
install(FILES ${_source}/lintian-overrides DESTINATION /usr/share/lintian/overrides
        RENAME ${NEMORA_PACKAGE_NAME} ${_component})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NEMORA_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Nemora")
set(CPACK_PACKAGE_CONTACT "${NEMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for Nemora01 smart glasses")
set(CPACK_PACKAGE_DESCRIPTION
    "A six-step wizard (in Japanese) that writes new firmware into Nemora01 smart
glasses connected over USB. It finds the glasses' serial port by itself and
writes the firmware it carries with its own copy of avrdude. Its command-line
form, nemora01-flash, writes many glasses at once, for service desks and
production lines.")
# The absolute destinations above (/usr/...) need DESTDIR; the delivered
# folder itself is installed relative to the prefix, which with DESTDIR is
# CPACK_INSTALL_PREFIX.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${NEMORA_PACKAGE_PREFIX})
# Both components, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified desktop_integration)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${NEMORA_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NEMORA_PACKAGE_WEBSITE}")
# dpkg-shlibdeps reads every ELF file in the package, and so also the bundled
# avrdude, which the updater stages and runs: its libraries (libusb, libftdi,
# libelf, libreadline, hidapi) end up in Depends with those of the updater.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries do not name: libserialport and libcrypto are opened at run
# time, Qt finds its X11 platform plug-in at run time (libqt6gui6 only
# recommends it), and the program loads Qt's Japanese texts (qtbase_ja.qm)
# from Qt's translations folder. No font package: the delivered folder
# carries the Japanese font of the screens.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libserialport0, libssl3, qt6-qpa-plugins, qt6-translations-l10n")
# The build leaves symbols in, and CPACK_STRIP_FILES strips only what
# install(TARGETS) installs, not the delivered folder: the staged files are
# stripped (and their permissions made Debian's) before they are packed.
set(CPACK_PRE_BUILD_SCRIPTS ${_source}/tidy_staged_files.cmake)

include(CPack)
