# Key settings of the encrypted payloads.
#
# The three settings are the product's secrets: a release build passes its own
# values with -D on the cmake command line. The values below are the
# development defaults and the only place where any value is written down.
# Nothing here prints a value: the messages name the setting, never its text.
#
# The values reach the code through one generated header, payload_keys.h, which
# only the target `payload_keys` can see. They are written into it as byte
# lists, not as string literals, so that they stay out of compile command
# lines and out of casual greps of the build tree.

set(_nemora_dev_pass_phrase "nemora01-dev-pass-phrase-0123456")
set(_nemora_dev_key_suffix "dvKsx")
set(_nemora_dev_iv_prefix "dvIvp")

set(NEMORA_PAYLOAD_PASS_PHRASE "${_nemora_dev_pass_phrase}" CACHE STRING
    "Payload pass phrase: 32 printable ASCII characters, no spaces")
set(NEMORA_PAYLOAD_KEY_SUFFIX "${_nemora_dev_key_suffix}" CACHE STRING
    "Payload key suffix: 5 printable ASCII characters, no spaces")
set(NEMORA_PAYLOAD_IV_PREFIX "${_nemora_dev_iv_prefix}" CACHE STRING
    "Payload IV prefix: 5 printable ASCII characters, no spaces")
mark_as_advanced(NEMORA_PAYLOAD_PASS_PHRASE NEMORA_PAYLOAD_KEY_SUFFIX NEMORA_PAYLOAD_IV_PREFIX)

# Fails the configuration unless value is exactly `length` characters from
# "!" to "~" (printable ASCII without the space).
function(_nemora_check_payload_setting name length)
  set(value "${${name}}")
  string(LENGTH "${value}" actual)
  string(REGEX MATCH "^[!-~]*$" printable "${value}")
  if(NOT actual EQUAL length OR NOT printable STREQUAL value)
    message(FATAL_ERROR
      "${name} must be exactly ${length} printable ASCII characters without spaces. "
      "Pass a value of that form with -D${name}=... (the value is not shown here).")
  endif()
endfunction()

_nemora_check_payload_setting(NEMORA_PAYLOAD_PASS_PHRASE 32)
_nemora_check_payload_setting(NEMORA_PAYLOAD_KEY_SUFFIX 5)
_nemora_check_payload_setting(NEMORA_PAYLOAD_IV_PREFIX 5)

# A hint without the values, so that a release build made with the
# development keys does not go unnoticed.
if(NEMORA_PAYLOAD_PASS_PHRASE STREQUAL _nemora_dev_pass_phrase
   OR NEMORA_PAYLOAD_KEY_SUFFIX STREQUAL _nemora_dev_key_suffix
   OR NEMORA_PAYLOAD_IV_PREFIX STREQUAL _nemora_dev_iv_prefix)
  message(STATUS "Payload keys: development defaults in use (pass your own for a release)")
else()
  message(STATUS "Payload keys: given by the build settings")
endif()

function(_nemora_byte_list out value)
  string(HEX "${value}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
  set(${out} "${bytes}0x00" PARENT_SCOPE)
endfunction()

_nemora_byte_list(NEMORA_PAYLOAD_PASS_PHRASE_BYTES "${NEMORA_PAYLOAD_PASS_PHRASE}")
_nemora_byte_list(NEMORA_PAYLOAD_KEY_SUFFIX_BYTES "${NEMORA_PAYLOAD_KEY_SUFFIX}")
_nemora_byte_list(NEMORA_PAYLOAD_IV_PREFIX_BYTES "${NEMORA_PAYLOAD_IV_PREFIX}")

set(NEMORA_PAYLOAD_KEYS_DIR ${CMAKE_BINARY_DIR}/generated/payload_keys)
# file(CONFIGURE) rewrites the header only when its content changes, so an
# unchanged configuration does not rebuild the cryptor.
file(CONFIGURE OUTPUT ${NEMORA_PAYLOAD_KEYS_DIR}/payload_keys.h CONTENT [[
// Generated from the build's payload key settings. Never commit or publish.
#pragma once

namespace nemora::payload_keys {

inline constexpr char passPhrase[] = {@NEMORA_PAYLOAD_PASS_PHRASE_BYTES@};
inline constexpr char keySuffix[] = {@NEMORA_PAYLOAD_KEY_SUFFIX_BYTES@};
inline constexpr char ivPrefix[] = {@NEMORA_PAYLOAD_IV_PREFIX_BYTES@};

}  // namespace nemora::payload_keys
]] @ONLY)
file(CHMOD ${NEMORA_PAYLOAD_KEYS_DIR}/payload_keys.h PERMISSIONS OWNER_READ OWNER_WRITE)

unset(_nemora_dev_pass_phrase)
unset(_nemora_dev_key_suffix)
unset(_nemora_dev_iv_prefix)
unset(NEMORA_PAYLOAD_PASS_PHRASE_BYTES)
unset(NEMORA_PAYLOAD_KEY_SUFFIX_BYTES)
unset(NEMORA_PAYLOAD_IV_PREFIX_BYTES)

add_library(payload_keys INTERFACE)
target_include_directories(payload_keys INTERFACE ${NEMORA_PAYLOAD_KEYS_DIR})
