# Adds every source of a folder (recursively, main.cpp excepted) to the library.
# Globbing keeps folder lists out of the build files; CONFIGURE_DEPENDS picks up new files.
function(quorlane_add_sources folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/${folder}/main\\.cpp$")
  target_sources(quorlane PRIVATE ${sources})
endfunction()

# Ninja's moc step reruns only for headers it already knows. When a reconfigure finds a
# changed list of sources, drop its timestamp so that new Q_OBJECT headers get their moc.
function(quorlane_autogen_on_new_sources target)
  get_target_property(sources ${target} SOURCES)
  set(list_file ${CMAKE_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
