# Run by CPack on the staged package (CPACK_PRE_BUILD_SCRIPTS), to do what
# dh_strip and dh_fixperms would: strip the ELF files that still carry
# symbols (the bundled avrdude comes stripped from Debian and is left as it
# is), make shared objects 0644, and take write permission away from all but
# root, whatever the umask of the checkout and the build was.
find_program(_file file REQUIRED)
find_program(_strip strip REQUIRED)
file(GLOB_RECURSE _staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(_path IN LISTS _staged)
  if(IS_SYMLINK "${_path}")
    continue()
  endif()
  execute_process(COMMAND chmod go-w "${_path}" COMMAND_ERROR_IS_FATAL ANY)
  if(IS_DIRECTORY "${_path}")
    continue()
  endif()
  execute_process(COMMAND ${_file} -b "${_path}" OUTPUT_VARIABLE _type
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT _type MATCHES "^ELF")
    continue()
  endif()
  # Shared objects are not run, and keep the symbols that other objects link
  # against.
  set(_how --strip-all)
  if(_type MATCHES "shared object")
    execute_process(COMMAND chmod 0644 "${_path}" COMMAND_ERROR_IS_FATAL ANY)
    set(_how --strip-unneeded)
  endif()
  if(NOT _type MATCHES "not stripped")
    continue()
  endif()
  execute_process(COMMAND ${_strip} ${_how} --remove-section=.comment --remove-section=.note
                          "${_path}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
