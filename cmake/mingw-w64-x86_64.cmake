# Cross-compiles for 64-bit Windows with Debian's mingw-w64 toolchain
# (g++-mingw-w64-x86-64). The runtime is linked statically, so kesk.exe runs on its own,
# with no mingw DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESK_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KESK_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${KESK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KESK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
