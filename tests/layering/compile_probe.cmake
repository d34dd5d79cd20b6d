# Compiles, as one module's own sources are compiled (FLAGS_FILE, one flag a
# line), a probe that includes ALLOWED and then a probe that includes
# FORBIDDEN. Passes when the first compiles and the second fails on not
# finding FORBIDDEN, which must lie in the include/ or internal/ folder of
# some module under SOURCE_DIR/src/platform, so that a stale entry never
# passes for want of its header.
#   cmake -DCOMPILER=... -DFLAGS_FILE=... -DALLOWED=... -DFORBIDDEN=...
#         -DSOURCE_DIR=... -DWORK_DIR=... -P compile_probe.cmake
file(GLOB homes ${SOURCE_DIR}/src/platform/*/include/${FORBIDDEN}
  ${SOURCE_DIR}/src/platform/*/internal/${FORBIDDEN})
if(NOT homes)
  message(FATAL_ERROR "${FORBIDDEN} is the header of no module")
endif()

file(STRINGS ${FLAGS_FILE} flags)
file(MAKE_DIRECTORY ${WORK_DIR})

function(compile header result output)
  string(MAKE_C_IDENTIFIER ${header} name)
  set(probe ${WORK_DIR}/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} ${flags} -fsyntax-only ${probe}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile(${ALLOWED} status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe of ${ALLOWED}, which the module may "
    "include, does not compile:\n${out}")
endif()

compile(${FORBIDDEN} status out)
string(REPLACE "." "\\." pattern ${FORBIDDEN})
if(status EQUAL 0)
  message(FATAL_ERROR "${FORBIDDEN} compiles: the module sees it")
elseif(NOT out MATCHES "${pattern}'?:? (No such file|file not found)")
  message(FATAL_ERROR "the probe of ${FORBIDDEN} fails for another "
    "reason than its include:\n${out}")
endif()
message(STATUS "refused: ${FORBIDDEN}")
