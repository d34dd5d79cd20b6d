# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX
# thread model, which C++ threads need). MORLEX_WINDOWS_LIBRARIES is the
# prefix that scripts/windows_libraries.sh builds SDL2, libpng and
# libsamplerate into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORLEX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MORLEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORLEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${MORLEX_MINGW}-windres)

set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORLEX_WINDOWS_LIBRARIES)
set(CMAKE_FIND_ROOT_PATH /usr/${MORLEX_MINGW} ${MORLEX_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the cross libraries alone, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR}
  "${MORLEX_WINDOWS_LIBRARIES}/lib/pkgconfig:/usr/${MORLEX_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
