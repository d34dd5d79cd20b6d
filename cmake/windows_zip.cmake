# The zip a player unpacks and runs: the program (without its debugging
# information), the game's data beside it, the licence and a short README,
# all in one folder.
set(MORLEX_ZIP_FOLDER morlex-${PROJECT_VERSION})
set(MORLEX_ZIP ${CMAKE_BINARY_DIR}/morlex-${PROJECT_VERSION}-windows.zip)
set(MORLEX_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt
  ${MORLEX_ZIP_STAGE}/${MORLEX_ZIP_FOLDER}/README.txt NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE
  ${MORLEX_ZIP_STAGE}/${MORLEX_ZIP_FOLDER}/LICENSE.txt NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${MORLEX_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MORLEX_ZIP_FOLDER}/data ${MORLEX_ZIP_FOLDER}/morlex.exe
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MORLEX_ZIP_FOLDER}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${MORLEX_DATA_OUT} ${MORLEX_ZIP_FOLDER}/data
  COMMAND ${CMAKE_STRIP} -o ${MORLEX_ZIP_FOLDER}/morlex.exe $<TARGET_FILE:morlex>
  COMMAND ${CMAKE_COMMAND} -E rm -f ${MORLEX_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${MORLEX_ZIP} --format=zip ${MORLEX_ZIP_FOLDER}
  WORKING_DIRECTORY ${MORLEX_ZIP_STAGE}
  DEPENDS morlex morlex_data ${MORLEX_DATA_OUT}
    ${MORLEX_ZIP_STAGE}/${MORLEX_ZIP_FOLDER}/README.txt
    ${MORLEX_ZIP_STAGE}/${MORLEX_ZIP_FOLDER}/LICENSE.txt
  VERBATIM)
add_custom_target(morlex_zip ALL DEPENDS ${MORLEX_ZIP})
