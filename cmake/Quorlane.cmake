# The sources of one layer (main.cpp excepted): a source folder without its ui/ subfolder, or for "ui" every
# folder's ui/ and thumbnails/. Globbing keeps folder lists out of the build files; CONFIGURE_DEPENDS picks up new
# files.
# The folder of a layer: its name, but for layers that sit in a folder of another one.
function(quorlane_layer_folder layer result)
  if(layer STREQUAL "subvideo")
    set(${result} video/subvideo PARENT_SCOPE)
  else()
    set(${result} ${layer} PARENT_SCOPE)
  endif()
endfunction()

function(quorlane_layer_sources layer result)
  if(layer STREQUAL "ui")
    set(sources "")
    foreach(folder_layer IN LISTS QUORLANE_LAYERS)
      quorlane_layer_folder(${folder_layer} folder)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/ui/*.h)
      list(APPEND sources ${found})
    endforeach()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/thumbnails/*.cpp ${CMAKE_SOURCE_DIR}/thumbnails/*.h)
    list(APPEND sources ${found})
  else()
    quorlane_layer_folder(${layer} folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/ui/")
    list(FILTER sources EXCLUDE REGEX "/${folder}/main\\.cpp$")
    if(layer STREQUAL "video")
      list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/video/subvideo/")
    endif()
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
