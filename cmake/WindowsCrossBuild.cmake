# The Windows product: this same source tree, cross-built with mingw-w64
# against Qt for Windows as a project of its own (its top level is
# cmake/WindowsProduct.cmake), so that none of the native build's flags
# (sanitizers among them) reach it.
#
# What it needs from outside the tree is built once per machine into a cache
# by the scripts below; each setting defaults to what its script has built.

include(ExternalProject)

# Where a cache script puts its result, when it has built it. A setting made
# by hand stays. One in the script's cache folder follows the script, so that
# a tree takes the new build when the script's options (and with them its
# folder in the cache) change.
function(_nemora_cached_build variable script description)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/${script} --where
                  OUTPUT_VARIABLE where OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(NOT "${${variable}}" STREQUAL "")
    if(failed)
      return()
    endif()
    get_filename_component(cache "${where}" DIRECTORY)
    get_filename_component(cache "${cache}" DIRECTORY)
    string(FIND "${${variable}}" "${cache}/" at)
    if(NOT at EQUAL 0)
      return()
    endif()
  endif()
  if(failed OR NOT EXISTS "${where}/.complete")
    message(FATAL_ERROR "${description} is not built yet: run scripts/${script} (or set "
                        "${variable}), or configure with -DNEMORA_BUILD_WINDOWS=OFF.")
  endif()
  set(${variable} "${where}" CACHE PATH "${description}" FORCE)
endfunction()

set(NEMORA_QT_WINDOWS_PREFIX "" CACHE PATH "Qt for Windows (scripts/qt-windows)")
set(NEMORA_OPENSSL_WINDOWS_DIR "" CACHE PATH
    "OpenSSL's libcrypto DLL for Windows and its headers (scripts/openssl-windows)")
set(NEMORA_AVRDUDE_WINDOWS_DIR "" CACHE PATH
    "Folder of the avrdude.exe, avrdude.pdb and avrdude.conf that the Windows bundle carries")
set(NEMORA_SERIALPORT_DLL "" CACHE FILEPATH
    "serialport.dll that the Windows bundle carries instead of ours (serialport/); empty: ours")
set(NEMORA_APP_ICON_PNG ${CMAKE_SOURCE_DIR}/host/windows/resources/app_icon.png
    CACHE FILEPATH "48x48 32-bit PNG that the host's icon stores unchanged")
# Qt's own texts in Japanese, from Debian's qt6-translations-l10n (made for
# Qt 6.4.2, as Qt for Windows is): the bundle carries qtbase_ja.qm.
set(NEMORA_QT_TRANSLATIONS_DIR /usr/share/qt6/translations CACHE PATH
    "Folder of Qt's translations whose qtbase_ja.qm the Windows bundle carries")
_nemora_cached_build(NEMORA_QT_WINDOWS_PREFIX qt-windows "Qt for Windows")
_nemora_cached_build(NEMORA_OPENSSL_WINDOWS_DIR openssl-windows "libcrypto for Windows")
_nemora_cached_build(NEMORA_AVRDUDE_WINDOWS_DIR avrdude-windows "avrdude for Windows")
if(NOT NEMORA_SERIALPORT_DLL STREQUAL "")
  message(STATUS "Windows product: the bundle carries ${NEMORA_SERIALPORT_DLL} as serialport.dll")
endif()

set(NEMORA_WINDOWS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(nemora_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${NEMORA_WINDOWS_BINARY_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
    -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    -DNEMORA_BUILD_TESTS=${NEMORA_BUILD_TESTS}
    -DNEMORA_QT_WINDOWS_PREFIX=${NEMORA_QT_WINDOWS_PREFIX}
    -DNEMORA_OPENSSL_WINDOWS_DIR=${NEMORA_OPENSSL_WINDOWS_DIR}
    -DNEMORA_AVRDUDE_WINDOWS_DIR=${NEMORA_AVRDUDE_WINDOWS_DIR}
    -DNEMORA_SERIALPORT_DLL=${NEMORA_SERIALPORT_DLL}
    -DNEMORA_PAYLOAD_TOOL=$<TARGET_FILE:nemora_payload>
    -DNEMORA_ICU_DATA_FILE=${NEMORA_DATA_DIR}/icudtl.dat
    -DNEMORA_LIBSERIALPORT_HEADER=${LIBSERIALPORT_INCLUDE_DIR}/libserialport.h
    -DNEMORA_APP_ICON_PNG=${NEMORA_APP_ICON_PNG}
    -DNEMORA_QT_TRANSLATIONS_DIR=${NEMORA_QT_TRANSLATIONS_DIR}
  CMAKE_CACHE_ARGS
    # The product's keys: the Windows payloads are sealed with the same ones.
    -DNEMORA_PAYLOAD_PASS_PHRASE:STRING=${NEMORA_PAYLOAD_PASS_PHRASE}
    -DNEMORA_PAYLOAD_KEY_SUFFIX:STRING=${NEMORA_PAYLOAD_KEY_SUFFIX}
    -DNEMORA_PAYLOAD_IV_PREFIX:STRING=${NEMORA_PAYLOAD_IV_PREFIX}
    # Whom the notices name for a copy of the source.
    -DNEMORA_PACKAGE_MAINTAINER:STRING=${NEMORA_PACKAGE_MAINTAINER}
    -DCMAKE_C_FLAGS:STRING=
    -DCMAKE_CXX_FLAGS:STRING=
    -DCMAKE_RC_FLAGS:STRING=
    -DCMAKE_EXE_LINKER_FLAGS:STRING=
    -DCMAKE_SHARED_LINKER_FLAGS:STRING=
    -DCMAKE_MODULE_LINKER_FLAGS:STRING=
  INSTALL_COMMAND ""
  # The inner build knows its own dependencies; always ask it.
  BUILD_ALWAYS ON
  DEPENDS nemora_payload icu_data)
set_property(GLOBAL PROPERTY NEMORA_WINDOWS_BINARY_DIR ${NEMORA_WINDOWS_BINARY_DIR})
