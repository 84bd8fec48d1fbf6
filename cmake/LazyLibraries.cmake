# Libraries the executable opens at their first use rather than at start (platform/LazyLibrary.h): each one's
# exported functions become stubs of the same names in the static library quorlane_lazy_<id>, made at build time
# from the installed library (cmake/tools/lazy-bindings), so the code calls them as if linked. Off on other
# processors than x86_64 (the stubs are its assembly), where the libraries are linked as usual.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(lazy_default ON)
else()
  set(lazy_default OFF)
endif()
option(QUORLANE_LAZY_LIBRARIES "Open FFmpeg's libraries at their first call instead of linking them" ${lazy_default})
# The C++ libraries too (Qt's PDF, multimedia, SVG and chart modules, OpenCV, our charts module), except where
# UndefinedBehaviorSanitizer checks dynamic types: each member call then refers to its class's type information,
# data of the library that stubs cannot stand in for, so a sanitized build links them as usual.
if(QUORLANE_LAZY_LIBRARIES AND NOT "${CMAKE_CXX_FLAGS}" MATCHES "-fsanitize=[^ ]*(undefined|vptr)")
  set(QUORLANE_LAZY_CXX_LIBRARIES ON)
else()
  set(QUORLANE_LAZY_CXX_LIBRARIES OFF)
endif()

find_program(QUORLANE_DPKG_QUERY dpkg-query)

# The soname of a shared library file, read from its dynamic section.
function(quorlane_soname file result)
  execute_process(COMMAND objdump -p ${file} OUTPUT_VARIABLE headers ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" line "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "the soname of ${file} could not be read (objdump, package binutils)")
  endif()
  set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# The Debian package that installed a file, empty when there is none (or no dpkg).
function(quorlane_file_package file result)
  set(package "")
  if(QUORLANE_DPKG_QUERY)
    file(REAL_PATH ${file} real)
    execute_process(COMMAND ${QUORLANE_DPKG_QUERY} -S ${real} OUTPUT_VARIABLE owner
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX MATCH "^[^:,]+" package "${owner}")
  endif()
  set(${result} "${package}" PARENT_SCOPE)
endfunction()

# Packages of the libraries the application opens at run time: cmake/Install.cmake adds them to the Debian
# package's dependencies, which dpkg-shlibdeps cannot see.
set_property(GLOBAL PROPERTY QUORLANE_RUNTIME_PACKAGES "")
function(quorlane_runtime_package file)
  quorlane_file_package(${file} package)
  if(package)
    set_property(GLOBAL APPEND PROPERTY QUORLANE_RUNTIME_PACKAGES ${package})
  endif()
endfunction()

# quorlane_lazy_library(<id> <library file or target> <what dlopen is given> [package]): makes quorlane_lazy_<id>.
function(quorlane_lazy_library id library load)
  set(package "${ARGV3}")
  if(TARGET ${library})
    set(file $<TARGET_FILE:${library}>)
    set(depends ${library})
  else()
    set(file ${library})
    set(depends ${library})
    if(package STREQUAL "")
      quorlane_file_package(${library} package)
    endif()
  endif()
  if(package STREQUAL "")
    set(package "that provides ${load}")
  endif()
  set(output ${CMAKE_BINARY_DIR}/lazy/lazy_${id}.c)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/tools/lazy-bindings ${file} ${id} ${load} ${package} ${output}
    DEPENDS ${depends} ${CMAKE_SOURCE_DIR}/cmake/tools/lazy-bindings
    COMMENT "Lazy bindings of ${load}" VERBATIM)
  add_library(quorlane_lazy_${id} STATIC ${output})
  set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # C only: no moc step, and no empty moc file compiled.
  set_target_properties(quorlane_lazy_${id} PROPERTIES AUTOMOC OFF)
  target_include_directories(quorlane_lazy_${id} PRIVATE ${CMAKE_SOURCE_DIR})
  # The binder (platform/LazyLibrary.cpp) and dlopen.
  target_link_libraries(quorlane_lazy_${id} PUBLIC quorlane_platform ${CMAKE_DL_LIBS})
endfunction()

# quorlane_lazy_imported(<imported library target> <id> <result>): lazy bindings of a library found as an imported
# target (Qt modules, OpenCV's), in <result> an interface target with its headers and definitions and the stubs in
# place of the library itself. Only for libraries whose data (type information, meta-objects, vtables of classes
# the code derives from) the code never refers to: such a reference fails the link.
function(quorlane_lazy_imported target id result)
  get_target_property(file ${target} LOCATION)
  if(NOT file)
    message(FATAL_ERROR "the library file of ${target} is not known")
  endif()
  quorlane_soname(${file} soname)
  quorlane_lazy_library(${id} ${file} ${soname})
  quorlane_runtime_package(${file})
  add_library(quorlane_lazy_use_${id} INTERFACE)
  target_include_directories(quorlane_lazy_use_${id} SYSTEM INTERFACE
    $<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(quorlane_lazy_use_${id} INTERFACE
    $<TARGET_PROPERTY:${target},INTERFACE_COMPILE_DEFINITIONS>)
  target_link_libraries(quorlane_lazy_use_${id} INTERFACE quorlane_lazy_${id})
  set(${result} quorlane_lazy_use_${id} PARENT_SCOPE)
endfunction()

# quorlane_lazy_pkg_libraries(<pkg-config prefix> <result>): lazy bindings of each library a pkg-config module
# links (avahi-client names two), in <result> their stub libraries.
function(quorlane_lazy_pkg_libraries prefix result)
  set(stubs "")
  foreach(name IN LISTS ${prefix}_LIBRARIES)
    find_library(library_file NAMES ${name} HINTS ${${prefix}_LIBRARY_DIRS} NO_CACHE REQUIRED)
    quorlane_soname(${library_file} soname)
    string(MAKE_C_IDENTIFIER ${name} id)
    quorlane_lazy_library(${id} ${library_file} ${soname})
    quorlane_runtime_package(${library_file})
    list(APPEND stubs quorlane_lazy_${id})
    unset(library_file)
  endforeach()
  set(${result} ${stubs} PARENT_SCOPE)
endfunction()

# quorlane_lazy_module(<name> <layer> <sources> <libraries>...): the sources, taken out of <layer>, as a module of
# our own linking <libraries> (classes the code derives from, whose type information and meta-objects lazy bindings
# cannot stand in for), built beside the executable, installed in the library folder's "quorlane", and bound like
# the other libraries: <layer>'s callers call into it through stubs. Every executable that links <layer> exports
# to the module what it calls of the layers (a dynamic list made from the module's imports).
function(quorlane_lazy_module name layer sources)
  add_library(${name} SHARED ${sources})
  # Found by the executables' run path: the build folder (CMAKE_BUILD_RPATH), or where cmake/Install.cmake puts it.
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # The layer's headers and definitions, not its libraries: the module takes ours from the executable.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${layer},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${layer},INTERFACE_COMPILE_DEFINITIONS>)
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Widgets)
  string(MAKE_C_IDENTIFIER ${name} id)
  quorlane_lazy_library(${id} ${name} lib${name}.so quorlane)
  target_link_libraries(${layer} PUBLIC quorlane_lazy_${id})
  add_dependencies(${layer} ${name})

  # The layers' archives up to <layer>, which the module's imports come from.
  set(archives "")
  set(layers "")
  foreach(below IN LISTS QUORLANE_LAYERS)
    if(TARGET quorlane_${below})
      list(APPEND archives $<TARGET_FILE:quorlane_${below}>)
      list(APPEND layers quorlane_${below})
    endif()
    if(quorlane_${below} STREQUAL ${layer})
      break()
    endif()
  endforeach()
  set(exports ${CMAKE_BINARY_DIR}/lazy/${name}-exports.list)
  set(undefined ${CMAKE_BINARY_DIR}/lazy/${name}-imports.options)
  add_custom_command(OUTPUT ${exports} ${undefined}
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${name}> "-DARCHIVES=${archives}" -DEXPORTS=${exports}
      -DUNDEFINED=${undefined} -P ${CMAKE_SOURCE_DIR}/cmake/tools/module-exports.cmake
    DEPENDS ${name} ${layers} ${CMAKE_SOURCE_DIR}/cmake/tools/module-exports.cmake
    COMMENT "What the executables export to ${name}" VERBATIM)
  add_custom_target(${name}-exports ALL DEPENDS ${exports} ${undefined})
  target_link_options(${layer} INTERFACE "LINKER:--dynamic-list=${exports}" "LINKER:@${undefined}")
  set_property(TARGET ${layer} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${exports} ${undefined})
endfunction()
