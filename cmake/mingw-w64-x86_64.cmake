# Cross toolchain for the Windows host: 64-bit Windows with mingw-w64.
# The posix thread model is the one whose C++ runtime has std::thread and
# std::mutex; the Debian packages install it under the "-posix" names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NEMORA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NEMORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NEMORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NEMORA_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NEMORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
