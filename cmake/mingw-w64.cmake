# Shared by the toolchain files: cross-compiles for Windows with the mingw-w64
# posix-thread compilers of PIECEFILE_TRIPLE (GoogleTest needs std::mutex, which the
# win32-thread variants lack).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${PIECEFILE_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIECEFILE_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PIECEFILE_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${PIECEFILE_TRIPLE}-dlltool)
set(PIECEFILE_OBJDUMP ${PIECEFILE_TRIPLE}-objdump)
set(PIECEFILE_OBJCOPY ${PIECEFILE_TRIPLE}-objcopy)

set(CMAKE_FIND_ROOT_PATH /usr/${PIECEFILE_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# BOTH: a package installed anywhere (CMAKE_PREFIX_PATH) is found, not only in the mingw root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
