# The dependencies that docs/architecture.md forbids, each a test that the
# compiler refuses it: a probe of the one include, compiled with the flags
# of the module's own sources, must fail on not finding the header. The
# first header of each module is one it may include, which proves that its
# flags compile at all.
#   MODULE  HEADER IT MAY INCLUDE  HEADERS IT MAY NOT
set(MORLEX_FORBIDDEN_INCLUDES
  # The game reaches the PC through the machine's interface alone.
  "morlex_game platform/machine.h platform/boot.h platform/devices/devices.h
    platform/devices/internal.h platform/dos/dos.h platform/host.h
    platform/session/session.h platform/sdl/sdl_host.h platform/headless/headless.h"
  # Devices and DOS never see each other, nor the machine put together.
  "morlex_devices platform/devices/internal.h platform/dos/dos.h
    platform/dos/dos_internal.h platform/boot.h"
  "morlex_dos platform/dos/dos_internal.h platform/devices/devices.h
    platform/devices/internal.h platform/boot.h"
  # The operating system's services know nothing of the machine.
  "morlex_system platform/system/system.h platform/dos/dos.h platform/host.h
    platform/devices/devices.h platform/machine.h"
  # Presentation works on the devices' picture, not on the host interface.
  "morlex_present platform/devices/devices.h platform/host.h
    platform/devices/internal.h platform/dos/dos.h"
  "morlex_replay platform/dos/dos.h platform/devices/internal.h platform/boot.h"
  "morlex_session platform/replay/script.h platform/devices/internal.h
    platform/sdl/sdl_host.h platform/web/web_host.h"
  "morlex_desktop platform/present/viewport.h platform/sdl/sdl_host.h
    platform/session/session.h"
  # No host includes another host's folder.
  "morlex_host_sdl platform/sdl/sdl_host.h platform/web/web_host.h
    platform/headless/headless.h platform/devices/internal.h platform/boot.h"
  "morlex_host_headless platform/headless/headless.h platform/sdl/sdl_host.h
    platform/web/web_host.h platform/session/session.h platform/boot.h")

foreach(entry ${MORLEX_FORBIDDEN_INCLUDES})
  string(REGEX REPLACE "[ \n]+" ";" entry "${entry}")
  list(POP_FRONT entry module allowed)
  morlex_module_flags(${module} flags)
  foreach(header ${entry})
    string(MAKE_C_IDENTIFIER ${header} name)
    add_test(NAME layering.${module}.${name} COMMAND ${CMAKE_COMMAND}
      -DCOMPILER=${CMAKE_CXX_COMPILER} -DFLAGS_FILE=${flags}
      -DALLOWED=${allowed} -DFORBIDDEN=${header} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/layering/${module}.${name}
      -P ${CMAKE_CURRENT_LIST_DIR}/compile_probe.cmake)
  endforeach()
endforeach()
