# The sources of one layer (main.cpp excepted): a source folder without its ui/ subfolder, or for "ui" every
# folder's ui/. Globbing keeps folder lists out of the build files; CONFIGURE_DEPENDS picks up new
# files.
function(quorlane_layer_sources layer result)
  if(layer STREQUAL "ui")
    set(sources "")
    foreach(folder IN LISTS QUORLANE_LAYERS)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/ui/*.h)
      list(APPEND sources ${found})
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${layer}/*.cpp ${CMAKE_SOURCE_DIR}/${layer}/*.h)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${layer}/ui/")
    list(FILTER sources EXCLUDE REGEX "/${layer}/main\\.cpp$")
  endif()
  set(${result} ${sources} PARENT_SCOPE)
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
