# Adds every source of a folder (recursively, main.cpp excepted) to the library.
# Globbing keeps folder lists out of the build files; CONFIGURE_DEPENDS picks up new files.
function(quorlane_add_sources folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/${folder}/main\\.cpp$")
  target_sources(quorlane PRIVATE ${sources})
endfunction()
