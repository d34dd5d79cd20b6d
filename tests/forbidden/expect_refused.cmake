# Compiles the probe of game code as the game's own sources are compiled
# (FLAGS_FILE, one flag a line) with -DPROBE_${WAY}. Passes when the
# compiler refuses it with MESSAGE; with no WAY, when it compiles, which
# proves that the flags and the probe's own lines are sound.
#   cmake -DCOMPILER=... -DFLAGS_FILE=... -DPROBE=... [-DWAY=... -DMESSAGE=...]
#         -P expect_refused.cmake
file(STRINGS ${FLAGS_FILE} flags)
if(WAY)
  list(APPEND flags -DPROBE_${WAY})
endif()
execute_process(COMMAND ${COMPILER} ${flags} -fsyntax-only ${PROBE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT WAY)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the probe without a way out does not compile:\n${out}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "${WAY}: the probe compiles; game code may take it")
endif()
string(FIND "${out}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${WAY}: refused without saying \"${MESSAGE}\":\n${out}")
endif()
message(STATUS "refused: ${WAY}")
