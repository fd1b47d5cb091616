# Run at install time, after the Windows delivered folder is installed (CPack
# installs it into its staging folder before it makes the zip). Signs every
# Windows program and library in it with Authenticode (SHA-256) through
# osslsigncode, when the environment names a certificate:
#
#   NEMORA_SIGNING_PKCS12          the PKCS#12 file with the certificate and its key
#   NEMORA_SIGNING_PASSWORD_FILE   a file whose first line is that file's password
#   NEMORA_SIGNING_TIMESTAMP_URL   optional: an RFC 3161 time-stamping service
#
# The password is handed over as a file, so that it never stands on a
# command line that other users can read. Without the first two settings
# nothing is signed.

set(_pkcs12 "$ENV{NEMORA_SIGNING_PKCS12}")
set(_password_file "$ENV{NEMORA_SIGNING_PASSWORD_FILE}")
if(_pkcs12 STREQUAL "" AND _password_file STREQUAL "")
  return()
endif()
foreach(_setting NEMORA_SIGNING_PKCS12 NEMORA_SIGNING_PASSWORD_FILE)
  if("$ENV{${_setting}}" STREQUAL "" OR NOT EXISTS "$ENV{${_setting}}")
    message(FATAL_ERROR "Signing: ${_setting} must name an existing file "
                        "(NEMORA_SIGNING_PKCS12 and NEMORA_SIGNING_PASSWORD_FILE go together)")
  endif()
endforeach()
find_program(_osslsigncode osslsigncode)
if(NOT _osslsigncode)
  message(FATAL_ERROR "Signing: osslsigncode is missing (scripts/setup installs it)")
endif()
set(_timestamp "")
if(NOT "$ENV{NEMORA_SIGNING_TIMESTAMP_URL}" STREQUAL "")
  set(_timestamp -ts "$ENV{NEMORA_SIGNING_TIMESTAMP_URL}")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PeFile.cmake)

set(_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${_folder}/*")
set(_signed 0)
foreach(_file IN LISTS _files)
  nemora_is_pe_file("${_file}" _is_pe)
  if(NOT _is_pe)
    continue()
  endif()
  execute_process(
    COMMAND ${_osslsigncode} sign -pkcs12 ${_pkcs12} -readpass ${_password_file} -h sha256
            -n "Nemora01 Firmware Updater" ${_timestamp} -in ${_file} -out ${_file}.signed
    RESULT_VARIABLE _failed OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
  if(_failed)
    file(REMOVE "${_file}.signed")
    message(FATAL_ERROR "Signing ${_file} failed:\n${_output}")
  endif()
  file(RENAME "${_file}.signed" "${_file}")
  math(EXPR _signed "${_signed} + 1")
endforeach()
message(STATUS "Signed ${_signed} Windows programs and libraries in ${_folder}")
