# The browser build (emcmake cmake): the same game and devices as on the
# desktop, the web host instead of SDL, and a static folder `site` with
# index.html, morlex.js, morlex.wasm, the packed data and the icons that
# the desktop build drew (MORLEX_ICON_DIR, its build's icons/).
set(MORLEX_ICON_DIR "" CACHE PATH "The icons a desktop build drew (its build's icons/)")

file(GLOB MORLEX_GAME_SOURCES CONFIGURE_DEPENDS
  src/app/*.cpp src/game/*.cpp src/gfx/*.cpp src/ui/*.cpp
  src/scores/*.cpp src/input/*.cpp src/sound/*.cpp)
list(FILTER MORLEX_GAME_SOURCES EXCLUDE REGEX "src/app/main\\.cpp$")
add_library(morlex_game STATIC ${MORLEX_GAME_SOURCES})
target_include_directories(morlex_game PUBLIC src)
target_compile_options(morlex_game PRIVATE -include ${CMAKE_SOURCE_DIR}/src/app/forbidden.h)

# The devices without the desktop's audio resampler and PNG writer: the
# browser resamples, and the page has no screenshots of its own.
file(GLOB MORLEX_PC_SOURCES CONFIGURE_DEPENDS src/platform/pc/*.cpp)
list(FILTER MORLEX_PC_SOURCES EXCLUDE REGEX "/(audio_stream|screenshot)\\.cpp$")
add_library(morlex_pc STATIC ${MORLEX_PC_SOURCES})
target_include_directories(morlex_pc PUBLIC src)

file(GLOB MORLEX_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(morlex_host_web STATIC ${MORLEX_WEB_SOURCES})
target_include_directories(morlex_host_web PUBLIC src)
target_compile_definitions(morlex_host_web PRIVATE MORLEX_VERSION="${PROJECT_VERSION}")

set(MORLEX_SITE ${CMAKE_BINARY_DIR}/site)
set(MORLEX_PAGE_JS ${CMAKE_SOURCE_DIR}/src/platform/web/page.js)
file(GLOB MORLEX_DATA_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/*.FNT ${CMAKE_SOURCE_DIR}/data/*.DSC
  ${CMAKE_SOURCE_DIR}/data/*.mrx)
# Only the files the game reads go into the packed folder.
set(MORLEX_WEB_DATA ${CMAKE_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${MORLEX_WEB_DATA})
set(MORLEX_WEB_DATA_COPIES)
foreach(f ${MORLEX_DATA_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${MORLEX_WEB_DATA}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${MORLEX_WEB_DATA}/${name}
    DEPENDS ${f})
  list(APPEND MORLEX_WEB_DATA_COPIES ${MORLEX_WEB_DATA}/${name})
endforeach()
add_custom_target(morlex_web_data DEPENDS ${MORLEX_WEB_DATA_COPIES})

add_executable(morlex src/app/main.cpp)
set_target_properties(morlex PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${MORLEX_SITE} SUFFIX ".js")
target_compile_options(morlex PRIVATE -include ${CMAKE_SOURCE_DIR}/src/app/forbidden.h)
# wasm-ld, like lld, finds symbols in any of the archives, in any order.
target_link_libraries(morlex PRIVATE morlex_game morlex_pc morlex_host_web)
add_dependencies(morlex morlex_web_data)
# Every host wait hands control back to the page through Asyncify; only
# the page's sleeps (EM_ASYNC_JS) unwind.
target_link_options(morlex PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sINCOMING_MODULE_JS_API=[preRun,arguments,print,printErr]
  -lidbfs.js
  --pre-js ${MORLEX_PAGE_JS}
  --preload-file ${MORLEX_WEB_DATA}@/morlex)
set_property(TARGET morlex APPEND PROPERTY LINK_DEPENDS ${MORLEX_PAGE_JS} ${MORLEX_WEB_DATA_COPIES})

set(MORLEX_SITE_FILES ${MORLEX_SITE}/index.html)
add_custom_command(OUTPUT ${MORLEX_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/platform/web/index.html ${MORLEX_SITE}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/index.html)
if(MORLEX_ICON_DIR)
  foreach(size 16 32 128)
    add_custom_command(OUTPUT ${MORLEX_SITE}/icon-${size}.png
      COMMAND ${CMAKE_COMMAND} -E copy ${MORLEX_ICON_DIR}/${size}.png ${MORLEX_SITE}/icon-${size}.png
      DEPENDS ${MORLEX_ICON_DIR}/${size}.png)
    list(APPEND MORLEX_SITE_FILES ${MORLEX_SITE}/icon-${size}.png)
  endforeach()
endif()
add_custom_target(morlex_site ALL DEPENDS ${MORLEX_SITE_FILES} morlex)
