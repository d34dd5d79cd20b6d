# The browser build (emcmake cmake): the same game, machine and modules as on
# the desktop, the web host instead of SDL (src/CMakeLists.txt), and a
# static folder `site` with index.html, morlex.js, morlex.wasm, the packed
# data, the web app manifest, the service worker and the icons that a
# desktop build drew (MORLEX_ICON_DIR, that build's icons/).
set(MORLEX_ICON_DIR "" CACHE PATH "The icons a desktop build drew (its build's icons/)")

add_subdirectory(src)

set(MORLEX_SITE ${CMAKE_BINARY_DIR}/site)
set(MORLEX_WEB_SOURCE ${CMAKE_SOURCE_DIR}/src/platform/web)

# The files the game reads, packed into the page's file system.
file(GLOB MORLEX_DATA_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/data/*.FNT ${CMAKE_SOURCE_DIR}/data/*.DSC
  ${CMAKE_SOURCE_DIR}/data/*.mrx)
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

set_target_properties(morlex PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${MORLEX_SITE} SUFFIX ".js")
add_dependencies(morlex morlex_web_data)
# Every host wait hands control back to the page through Asyncify; only
# the page's sleeps (EM_ASYNC_JS) unwind.
target_link_options(morlex PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sINCOMING_MODULE_JS_API=[preRun,arguments,print,printErr]
  # CMake folds repeated options into one unless each is a SHELL: group.
  "SHELL:--pre-js ${MORLEX_WEB_SOURCE}/touch.js"
  "SHELL:--pre-js ${MORLEX_WEB_SOURCE}/page.js"
  "SHELL:--pre-js ${MORLEX_WEB_SOURCE}/storage.js"
  "SHELL:--pre-js ${MORLEX_WEB_SOURCE}/recordings.js"
  --preload-file ${MORLEX_WEB_DATA}@/morlex)
set_property(TARGET morlex APPEND PROPERTY LINK_DEPENDS
  ${MORLEX_WEB_SOURCE}/page.js ${MORLEX_WEB_SOURCE}/touch.js
  ${MORLEX_WEB_SOURCE}/storage.js ${MORLEX_WEB_SOURCE}/recordings.js
  ${MORLEX_WEB_DATA_COPIES})

# The page, its manifest and service worker, and the icons; then the
# folder is stamped: the build's files written down for the service worker,
# the game's size for the loading line, a compressed copy beside each file.
set(MORLEX_SITE_SOURCES ${MORLEX_WEB_SOURCE}/index.html
  ${MORLEX_WEB_SOURCE}/manifest.webmanifest ${MORLEX_WEB_SOURCE}/sw.js)
set(MORLEX_SITE_ICONS)
if(MORLEX_ICON_DIR)
  foreach(size 16 32 192 512)
    add_custom_command(OUTPUT ${MORLEX_SITE}/icon-${size}.png
      COMMAND ${CMAKE_COMMAND} -E copy ${MORLEX_ICON_DIR}/${size}.png ${MORLEX_SITE}/icon-${size}.png
      DEPENDS ${MORLEX_ICON_DIR}/${size}.png)
    list(APPEND MORLEX_SITE_ICONS ${MORLEX_SITE}/icon-${size}.png)
  endforeach()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site.stamp
  COMMAND ${CMAKE_COMMAND} -E copy ${MORLEX_SITE_SOURCES} ${MORLEX_SITE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/stamp_site.py ${MORLEX_SITE}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site.stamp
  DEPENDS ${MORLEX_SITE_SOURCES} ${MORLEX_SITE_ICONS} morlex
    ${CMAKE_SOURCE_DIR}/scripts/stamp_site.py)
add_custom_target(morlex_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site.stamp)
