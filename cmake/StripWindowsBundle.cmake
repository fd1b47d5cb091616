# Run at install time, after the Windows delivered folder is installed and
# before it is signed: removes the symbols and debug sections from our
# programs and libraries, Qt's and the mingw runtime's, which a user's copy
# never needs (libstdc++ alone shrinks from 23 MB to 2 MB). The bundled
# uploader in data/tessel_assets/ stays as the vendor made it, beside the
# avrdude.pdb that describes it. NEMORA_STRIP is mingw's strip.
#
# Then every PE file gets the size and checksum that signing and unsigning
# give back (packaging/release/pe_for_signing.py), so that a signed zip,
# its signatures removed, is the unsigned zip. NEMORA_PYTHON3 runs it.

include(${CMAKE_CURRENT_LIST_DIR}/PeFile.cmake)
if(NOT EXISTS "${NEMORA_STRIP}")
  message(FATAL_ERROR "Stripping: no strip program (${NEMORA_STRIP})")
endif()

set(_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${_folder}/*")
set(_stripped 0)
set(_pe_files "")
foreach(_file IN LISTS _files)
  nemora_is_pe_file("${_file}" _is_pe)
  if(NOT _is_pe)
    continue()
  endif()
  list(APPEND _pe_files "${_file}")
  if(_file MATCHES "/data/tessel_assets/")
    continue()
  endif()
  # strip writes a time stamp of its own (SOURCE_DATE_EPOCH, or the time of
  # day); it keeps the link's, so that every install gives the same bytes.
  nemora_pe_timestamp("${_file}" _stamp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${_stamp}
                          ${NEMORA_STRIP} --strip-all ${_file}
                  RESULT_VARIABLE _failed ERROR_VARIABLE _output)
  if(_failed)
    message(FATAL_ERROR "Stripping ${_file} failed:\n${_output}")
  endif()
  math(EXPR _stripped "${_stripped} + 1")
endforeach()
message(STATUS "Stripped ${_stripped} Windows programs and libraries in ${_folder}")
execute_process(COMMAND ${NEMORA_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/../packaging/release/pe_for_signing.py
                        ${_pe_files}
                RESULT_VARIABLE _failed ERROR_VARIABLE _output)
if(_failed)
  message(FATAL_ERROR "Preparing the PE files for signing failed:\n${_output}")
endif()
