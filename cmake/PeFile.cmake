# nemora_is_pe_file(FILE RESULT): whether FILE is a Windows program or
# library (a PE file), whatever its name says (the application library is
# data\app.so): "MZ", and at the offset that the DOS header gives, "PE\0\0".
function(nemora_is_pe_file file result)
  set(${result} FALSE PARENT_SCOPE)
  file(SIZE "${file}" size)
  if(size LESS 64)
    return()
  endif()
  file(READ "${file}" mz LIMIT 2 HEX)
  if(NOT mz STREQUAL "4d5a")
    return()
  endif()
  file(READ "${file}" offset_bytes OFFSET 60 LIMIT 4 HEX)
  # Little-endian: the last byte first.
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" offset_hex "${offset_bytes}")
  math(EXPR offset "0x${offset_hex}")
  math(EXPR end "${offset} + 4")
  if(end GREATER size)
    return()
  endif()
  file(READ "${file}" signature OFFSET ${offset} LIMIT 4 HEX)
  if(signature STREQUAL "50450000")
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()

# nemora_pe_timestamp(FILE RESULT): the time stamp in the COFF header of the
# PE file FILE, in seconds (0 where the linker was told to write none).
function(nemora_pe_timestamp file result)
  file(READ "${file}" offset_bytes OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" offset_hex "${offset_bytes}")
  math(EXPR at "0x${offset_hex} + 8")
  file(READ "${file}" stamp_bytes OFFSET ${at} LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" stamp_hex "${stamp_bytes}")
  math(EXPR stamp "0x${stamp_hex}")
  set(${result} ${stamp} PARENT_SCOPE)
endfunction()
