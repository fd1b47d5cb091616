# Writes the sample firmware image Nemora01_V1100.hex, byte for byte the same
# on every run:
#
#   cmake -P make_sample_firmware.cmake            (writes beside this script)
#   cmake -DOUTPUT=/some/file.hex -P make_sample_firmware.cmake
#
# The image is an Intel HEX application for the ATmega3208: it starts at
# 0x200, because the first 0x200 bytes of flash hold the bootloader, and it is
# 30000 bytes long, so that its last 128-byte flash page is only partly
# filled. The content is a name tag followed by pseudo-random bytes from a
# fixed linear congruential generator; it is meant to be written and read
# back, not run.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED OUTPUT)
  set(OUTPUT ${CMAKE_CURRENT_LIST_DIR}/Nemora01_V1100.hex)
endif()

set(start 0x0200)
set(length 30000)
set(bytes_per_record 16)
set(tag "NEMORA01 SAMPLE FIRMWARE V1.1.00")

set(digits 0 1 2 3 4 5 6 7 8 9 A B C D E F)
set(hex_byte "")
foreach(high IN LISTS digits)
  foreach(low IN LISTS digits)
    list(APPEND hex_byte "${high}${low}")
  endforeach()
endforeach()

string(LENGTH "${tag}" tag_length)
set(tag_bytes "")
math(EXPR last "${tag_length} - 1")
foreach(i RANGE ${last})
  string(SUBSTRING "${tag}" ${i} 1 char)
  string(HEX "${char}" code)
  math(EXPR code "0x${code}")
  list(APPEND tag_bytes ${code})
endforeach()

set(state 20240901)
set(text "")
math(EXPR address "${start}")
set(offset 0)
while(offset LESS length)
  math(EXPR count "${length} - ${offset}")
  if(count GREATER bytes_per_record)
    set(count ${bytes_per_record})
  endif()
  math(EXPR address_high "(${address} >> 8) & 0xFF")
  math(EXPR address_low "${address} & 0xFF")
  math(EXPR sum "${count} + ${address_high} + ${address_low}")
  list(GET hex_byte ${count} c)
  list(GET hex_byte ${address_high} ah)
  list(GET hex_byte ${address_low} al)
  set(record ":${c}${ah}${al}00")
  foreach(i RANGE 1 ${count})
    if(offset LESS tag_length)
      list(GET tag_bytes ${offset} value)
    else()
      math(EXPR state "(${state} * 1103515245 + 12345) & 0x7FFFFFFF")
      math(EXPR value "(${state} >> 16) & 0xFF")
    endif()
    list(GET hex_byte ${value} v)
    string(APPEND record "${v}")
    math(EXPR sum "${sum} + ${value}")
    math(EXPR offset "${offset} + 1")
  endforeach()
  math(EXPR checksum "(0x100 - (${sum} & 0xFF)) & 0xFF")
  list(GET hex_byte ${checksum} s)
  string(APPEND text "${record}${s}\n")
  math(EXPR address "${address} + ${count}")
endwhile()
string(APPEND text ":00000001FF\n")

file(WRITE "${OUTPUT}" "${text}")
