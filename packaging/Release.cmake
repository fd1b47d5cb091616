# What a release carries besides the programs (packaging/release/): the
# licences folder, generated at build time from what was actually built and
# copied, and the inputs that scripts/package hands the same generator for
# the bill of materials.

set(NEMORA_PACKAGE_MAINTAINER "Nemora01 Firmware Updater maintainers <support@nemora.example>"
    CACHE STRING "The package's Maintainer field, the changelog's signature, and whom the notices name for a copy of the source")
find_program(NEMORA_PYTHON3 python3 REQUIRED DOC "Runs packaging/release/release.py")
set(NEMORA_RELEASE_TOOL ${PROJECT_SOURCE_DIR}/packaging/release/release.py)

# nemora_release_notices(KIND OUTPUT_FOLDER [COPYRIGHT FILE] INPUTS arg... DEPENDS file...)
# writes the licences folder of the package KIND (windows or linux) into
# OUTPUT_FOLDER, and with COPYRIGHT the Debian copyright file, whenever the
# generator or a file that it reads changes. The inputs are also left in
# <build>/release-inputs.txt for scripts/package.
function(nemora_release_notices kind folder)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "" "COPYRIGHT" "INPUTS;DEPENDS")
  set(_inputs --kind ${kind} --version ${PROJECT_VERSION} --maintainer ${NEMORA_PACKAGE_MAINTAINER}
              --font-file ${NEMORA_FONT_FILE} --font-license ${NEMORA_FONT_LICENSE} ${_arg_INPUTS})
  string(REPLACE ";" "\n" _lines "${_inputs}")
  # Rewritten only when it changes, so that an unchanged configuration
  # writes the notices no more.
  file(WRITE ${CMAKE_BINARY_DIR}/release-inputs.txt.new "${_lines}\n")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/release-inputs.txt.new ${CMAKE_BINARY_DIR}/release-inputs.txt
       ONLY_IF_DIFFERENT)
  file(REMOVE ${CMAKE_BINARY_DIR}/release-inputs.txt.new)
  set(_outputs ${CMAKE_BINARY_DIR}/licenses.stamp)
  set(_copyright "")
  if(_arg_COPYRIGHT)
    set(_copyright --copyright ${_arg_COPYRIGHT})
    list(APPEND _outputs ${_arg_COPYRIGHT})
  endif()
  file(GLOB _tool_files ${PROJECT_SOURCE_DIR}/packaging/release/*)
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND ${NEMORA_PYTHON3} ${NEMORA_RELEASE_TOOL} notices @${CMAKE_BINARY_DIR}/release-inputs.txt
            --out ${folder} ${_copyright} --stamp ${CMAKE_BINARY_DIR}/licenses.stamp
    DEPENDS ${_tool_files} ${CMAKE_BINARY_DIR}/release-inputs.txt ${NEMORA_FONT_FILE}
            ${NEMORA_FONT_LICENSE} ${_arg_DEPENDS}
    COMMENT "Writing the third-party notices (${kind})"
    VERBATIM)
  add_custom_target(release_notices ALL DEPENDS ${_outputs})
endfunction()
