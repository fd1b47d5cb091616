# Top level of the Windows product's cross build, which
# cmake/WindowsCrossBuild.cmake starts with the mingw-w64 toolchain. It builds
# the same parts as the native build, with Windows names, into a bundle folder
# that is the Windows delivered folder.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "Configure the Windows product with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake")
endif()
enable_language(RC)

foreach(setting NEMORA_QT_WINDOWS_PREFIX NEMORA_OPENSSL_WINDOWS_DIR NEMORA_AVRDUDE_WINDOWS_DIR
                NEMORA_PAYLOAD_TOOL NEMORA_ICU_DATA_FILE NEMORA_LIBSERIALPORT_HEADER)
  if(NOT EXISTS "${${setting}}")
    message(FATAL_ERROR "${setting} (${${setting}}) does not exist")
  endif()
endforeach()

# A tree configured before against another Qt for Windows (its build options
# changed, and with them its cache folder) finds Qt's packages again.
get_cmake_property(_cached CACHE_VARIABLES)
foreach(_variable IN LISTS _cached)
  if(_variable MATCHES "^Qt6[A-Za-z]*_DIR$")
    string(FIND "${${_variable}}" "${NEMORA_QT_WINDOWS_PREFIX}/" _at)
    if(NOT _at EQUAL 0)
      unset(${_variable} CACHE)
    endif()
  endif()
endforeach()

# Qt for Windows lies outside the toolchain's find root; its build tools are
# Debian's host Qt of the same version.
list(APPEND CMAKE_FIND_ROOT_PATH ${NEMORA_QT_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${NEMORA_QT_WINDOWS_PREFIX})
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test)
set(CMAKE_AUTOMOC ON)

add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00)
add_compile_options(-Wall -Wextra)

set(NEMORA_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
set(NEMORA_DATA_DIR ${NEMORA_BUNDLE_DIR}/data)
set(NEMORA_ASSETS_DIR ${NEMORA_DATA_DIR}/tessel_assets)
set(NEMORA_TOOLS_DIR ${CMAKE_BINARY_DIR}/tools)
# Programs and DLLs land in the bundle, where each finds the DLLs it binds to
# beside itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${NEMORA_BUNDLE_DIR})

# The libcrypto DLL's own headers; only its declarations are used, the DLL is
# loaded at run time.
set(OPENSSL_INCLUDE_DIR ${NEMORA_OPENSSL_WINDOWS_DIR}/include)
set(OPENSSL_VERSION 3)
# libserialport is loaded at run time as well; its header is Debian's, in a
# folder of its own so that no other Linux header comes along.
configure_file(${NEMORA_LIBSERIALPORT_HEADER} ${CMAKE_BINARY_DIR}/libserialport/libserialport.h
               COPYONLY)
set(LIBSERIALPORT_INCLUDE_DIR ${CMAKE_BINARY_DIR}/libserialport CACHE PATH
    "Folder of libserialport.h" FORCE)

include(cmake/PayloadKeys.cmake)
# The payloads are sealed by the native build's tool.
add_executable(nemora_payload IMPORTED)
set_target_properties(nemora_payload PROPERTIES IMPORTED_LOCATION ${NEMORA_PAYLOAD_TOOL})

if(NEMORA_BUILD_TESTS)
  enable_testing()
endif()

include(cmake/SharedParts.cmake)
add_subdirectory(host/windows)
add_subdirectory(assets)

# Our serialport.dll, which the bundle carries unless NEMORA_SERIALPORT_DLL
# names another (upstream libserialport, for one).
add_subdirectory(serialport)

# What the program needs beside it at run time: Qt and its windows platform
# and style plug-ins and Japanese texts, the mingw runtime that Qt and our DLLs
# share, libcrypto, and serialport.dll.
set(_runtime_files
  ${NEMORA_QT_WINDOWS_PREFIX}/bin/Qt6Core.dll
  ${NEMORA_QT_WINDOWS_PREFIX}/bin/Qt6Gui.dll
  ${NEMORA_QT_WINDOWS_PREFIX}/bin/Qt6Widgets.dll
  ${NEMORA_QT_WINDOWS_PREFIX}/bin/libstdc++-6.dll
  ${NEMORA_QT_WINDOWS_PREFIX}/bin/libgcc_s_seh-1.dll
  ${NEMORA_QT_WINDOWS_PREFIX}/bin/libwinpthread-1.dll
  ${NEMORA_OPENSSL_WINDOWS_DIR}/libcrypto-3-x64.dll)
set(_runtime_outputs "")
foreach(_file IN LISTS _runtime_files)
  get_filename_component(_name ${_file} NAME)
  add_custom_command(OUTPUT ${NEMORA_BUNDLE_DIR}/${_name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${NEMORA_BUNDLE_DIR}/${_name}
                     DEPENDS ${_file})
  list(APPEND _runtime_outputs ${NEMORA_BUNDLE_DIR}/${_name})
endforeach()
if(NEMORA_SERIALPORT_DLL STREQUAL "")
  set(_serialport_dll $<TARGET_FILE:serialport>)
  set(_serialport_depends serialport)
else()
  set(_serialport_dll ${NEMORA_SERIALPORT_DLL})
  set(_serialport_depends ${NEMORA_SERIALPORT_DLL})
endif()
# Under the name the updater loads, whatever the named file is called.
add_custom_command(OUTPUT ${NEMORA_BUNDLE_DIR}/serialport.dll
                   COMMAND ${CMAKE_COMMAND} -E copy ${_serialport_dll}
                           ${NEMORA_BUNDLE_DIR}/serialport.dll
                   DEPENDS ${_serialport_depends})
list(APPEND _runtime_outputs ${NEMORA_BUNDLE_DIR}/serialport.dll)
foreach(_plugin platforms/qwindows.dll styles/qwindowsvistastyle.dll)
  add_custom_command(OUTPUT ${NEMORA_BUNDLE_DIR}/${_plugin}
                     COMMAND ${CMAKE_COMMAND} -E copy ${NEMORA_QT_WINDOWS_PREFIX}/plugins/${_plugin}
                             ${NEMORA_BUNDLE_DIR}/${_plugin}
                     DEPENDS ${NEMORA_QT_WINDOWS_PREFIX}/plugins/${_plugin})
  list(APPEND _runtime_outputs ${NEMORA_BUNDLE_DIR}/${_plugin})
endforeach()
# Qt's Japanese texts in a translations folder beside Qt's DLLs: where the
# program looks first, beside itself, and where Qt for Windows, relocatable
# and next to the program, has its own translations folder too.
set(_qt_japanese ${NEMORA_QT_TRANSLATIONS_DIR}/qtbase_ja.qm)
if(NOT EXISTS ${_qt_japanese})
  message(FATAL_ERROR "${_qt_japanese} does not exist: install Debian's qt6-translations-l10n "
                      "(scripts/setup lists it) or set NEMORA_QT_TRANSLATIONS_DIR")
endif()
add_custom_command(OUTPUT ${NEMORA_BUNDLE_DIR}/translations/qtbase_ja.qm
                   COMMAND ${CMAKE_COMMAND} -E copy ${_qt_japanese}
                           ${NEMORA_BUNDLE_DIR}/translations/qtbase_ja.qm
                   DEPENDS ${_qt_japanese})
list(APPEND _runtime_outputs ${NEMORA_BUNDLE_DIR}/translations/qtbase_ja.qm)
add_custom_command(OUTPUT ${NEMORA_DATA_DIR}/icudtl.dat
                   COMMAND ${CMAKE_COMMAND} -E copy ${NEMORA_ICU_DATA_FILE} ${NEMORA_DATA_DIR}/icudtl.dat
                   DEPENDS ${NEMORA_ICU_DATA_FILE})
add_custom_target(windows_runtime ALL DEPENDS ${_runtime_outputs} ${NEMORA_DATA_DIR}/icudtl.dat)

# The notices of every third-party component in the bundle, and the texts
# of their licences, in licenses/ at the top of the delivered folder.
include(packaging/Release.cmake)
set(_serialport_input "")
if(NOT NEMORA_SERIALPORT_DLL STREQUAL "")
  set(_serialport_input --serialport-dll ${NEMORA_SERIALPORT_DLL})
endif()
nemora_release_notices(windows ${NEMORA_BUNDLE_DIR}/licenses
  INPUTS --qt-prefix ${NEMORA_QT_WINDOWS_PREFIX} --openssl-dir ${NEMORA_OPENSSL_WINDOWS_DIR}
         --avrdude-dir ${NEMORA_AVRDUDE_WINDOWS_DIR} --qt-translation ${_qt_japanese} ${_serialport_input}
  DEPENDS ${NEMORA_QT_WINDOWS_PREFIX}/.complete ${NEMORA_OPENSSL_WINDOWS_DIR}/.complete
          ${NEMORA_AVRDUDE_WINDOWS_DIR}/.complete ${_qt_japanese})

# The plain Qt window that the Windows start-up benchmark compares with.
add_executable(minimal_qt_window tools/bench/minimal_qt_window.cpp)
target_link_libraries(minimal_qt_window PRIVATE Qt6::Widgets)
set_target_properties(minimal_qt_window PROPERTIES WIN32_EXECUTABLE ON
                      RUNTIME_OUTPUT_DIRECTORY ${NEMORA_TOOLS_DIR})

if(NEMORA_BUILD_TESTS)
  add_subdirectory(tests/windows/win32)
  add_subdirectory(tests/windows/cross)
  add_subdirectory(tools/device-sim/serial_sim)
endif()

install(DIRECTORY ${NEMORA_BUNDLE_DIR}/ DESTINATION .)
# The zip is made from the installed copy, which is stripped and then, when
# the environment names a certificate, signed; the build's own folder keeps
# its symbols for debugging.
install(CODE "set(NEMORA_STRIP \"${CMAKE_STRIP}\")\nset(NEMORA_PYTHON3 \"${NEMORA_PYTHON3}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/StripWindowsBundle.cmake)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/SignWindowsBundle.cmake)

# The portable zip: the delivered folder at its top. The program is thrown
# away after use, so there is no installer.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Nemora01FirmwareUpdater)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Nemora01FirmwareUpdater-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
