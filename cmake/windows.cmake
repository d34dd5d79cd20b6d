# The Windows edition's libraries (scripts/windows_libraries.sh builds them
# for cmake/mingw-w64.cmake), linked statically with the compiler's own
# runtime, so that the program needs no DLL but the system's.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(SDL2 CONFIG REQUIRED)
find_package(SampleRate CONFIG REQUIRED)
add_library(morlex_sdl2 ALIAS SDL2::SDL2-static)
add_library(morlex_samplerate ALIAS SampleRate::samplerate)
target_link_options(morlex_flags INTERFACE -static)
# UTF-16 for the system's calls that take names; the narrow ones would
# lose what the player's code page lacks.
target_compile_definitions(morlex_flags INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
  NOMINMAX _WIN32_WINNT=0x0601)

# The program's icon is the one a desktop build drew (its build's icons/),
# as the browser page's are.
set(MORLEX_ICON_DIR "" CACHE PATH "The icons a desktop build drew (its build's icons/)")
if(NOT EXISTS "${MORLEX_ICON_DIR}/morlex.ico")
  message(FATAL_ERROR "MORLEX_ICON_DIR must name a desktop build's icons/ with morlex.ico")
endif()
set(MORLEX_ICON_FILE ${MORLEX_ICON_DIR}/morlex.ico)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/morlex.rc.in ${CMAKE_BINARY_DIR}/morlex.rc @ONLY)
set(MORLEX_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/morlex.rc)
set_property(SOURCE ${MORLEX_WINDOWS_RESOURCES} APPEND PROPERTY OBJECT_DEPENDS ${MORLEX_ICON_FILE})

# The tests run under Wine (tests/support/wine.sh keeps its server).
if(BUILD_TESTING)
  find_program(MORLEX_WINE wine REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORLEX_WINE})
endif()
