# The same commit builds the same bytes in any checkout, at any time and as
# any user (scripts/check-reproducible compares two builds): in a Release
# build, what scripts/package ships, the paths of the source tree, and of the
# build tree inside it, are mapped out of whatever the compiler writes down
# (__FILE__, debug information). ccache hands the compiler the paths relative
# to the build tree, so that form is mapped too. Other builds keep their
# absolute paths, for debuggers and the sanitizers' reports. Dates come from
# SOURCE_DATE_EPOCH, which scripts/package takes from the commit.
file(RELATIVE_PATH _nemora_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_compile_options("$<$<CONFIG:Release>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
                    "$<$<CONFIG:Release>:-ffile-prefix-map=${_nemora_source_from_build}/=>")
if(WIN32)
  # GNU ld writes the link's time into every PE file unless told otherwise.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
