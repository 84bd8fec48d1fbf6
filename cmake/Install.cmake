# The Linux desktop's parts of the application: its icons (rendered at build time from dist/linux/icons), the
# thumbnailer, `cmake --install` rules and the Debian package (`cpack -G DEB`).
include(GNUInstallDirs)
set(QUORLANE_DIST ${CMAKE_SOURCE_DIR}/dist/linux)
set(QUORLANE_APP_ID com.quorlane.Quorlane)
set(QUORLANE_RELEASE_DATE 2026-12-28 CACHE STRING "Release date of the project's version, for the AppStream entry")

# Icons: one SVG for the application and one per document type, as hicolor PNGs of every size and as scalable.
add_executable(quorlane-render-icons cmake/tools/RenderIcons.cpp)
target_link_libraries(quorlane-render-icons PRIVATE Qt6::Gui Qt6::Svg)
set(QUORLANE_ICON_SIZES 16 24 32 48 64 128 256 512)
set(QUORLANE_ICON_NAMES ${QUORLANE_APP_ID} application-x-quorlane-project application-x-quorlane-standalone-playlist
  application-x-quorlane-report application-x-quorlane-highlightscheme application-x-quorlane-multiproject-report)
set(rendered "")
foreach(name IN LISTS QUORLANE_ICON_NAMES)
  if(name STREQUAL QUORLANE_APP_ID)
    set(context apps)
  else()
    set(context mimetypes)
  endif()
  set(svg ${QUORLANE_DIST}/icons/${name}.svg)
  # An icon drawn for the small sizes ("<name>-small.svg", on the 16-pixel grid) gives them, since the large
  # picture's details vanish there.
  set(small ${QUORLANE_DIST}/icons/${name}-small.svg)
  foreach(picture IN ITEMS ${svg} ${small})
    if(NOT EXISTS ${picture})
      continue()
    endif()
    set(arguments "")
    set(outputs "")
    foreach(size IN LISTS QUORLANE_ICON_SIZES)
      if(EXISTS ${small})
        if(size LESS_EQUAL 24 AND picture STREQUAL svg)
          continue()
        elseif(size GREATER 24 AND picture STREQUAL small)
          continue()
        endif()
      endif()
      set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/${context}/${name}.png)
      list(APPEND arguments ${size} ${png})
      list(APPEND outputs ${png})
    endforeach()
    # A sanitized build's tool must not fail the build over Qt's allocations at exit.
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:quorlane-render-icons> ${picture}
        ${arguments}
      DEPENDS quorlane-render-icons ${picture} VERBATIM)
    list(APPEND rendered ${outputs})
  endforeach()
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${context})
endforeach()
add_custom_target(quorlane-icons ALL DEPENDS ${rendered})
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The window icon comes from the same picture, found among the resources.
configure_file(${QUORLANE_DIST}/icons/${QUORLANE_APP_ID}.svg ${CMAKE_BINARY_DIR}/resources/${QUORLANE_APP_ID}.svg COPYONLY)
configure_file(${QUORLANE_DIST}/icons/${QUORLANE_APP_ID}-small.svg ${CMAKE_BINARY_DIR}/resources/${QUORLANE_APP_ID}-small.svg
  COPYONLY)

# The thumbnailer links none of the application's layers.
add_executable(quorlane-thumbnailer thumbnails/main.cpp)

configure_file(${QUORLANE_DIST}/${QUORLANE_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/dist/${QUORLANE_APP_ID}.metainfo.xml
  @ONLY)
# The session bus starts the application by its name (the desktop entry is D-Bus activatable): the service names the
# packaged executable, whose first start takes that name (platform/SingleInstance).
set(QUORLANE_PACKAGE_PREFIX /usr)
set(QUORLANE_INSTALLED_EXECUTABLE ${QUORLANE_PACKAGE_PREFIX}/${CMAKE_INSTALL_BINDIR}/Quorlane)
configure_file(${QUORLANE_DIST}/${QUORLANE_APP_ID}.service.in ${CMAKE_BINARY_DIR}/dist/${QUORLANE_APP_ID}.service @ONLY)

install(TARGETS Quorlane quorlane-thumbnailer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Everything the package installs that the build makes: scripts/run builds it, and packaging builds it first where a
# program is missing, as cpack installs without building.
add_custom_target(quorlane-package)
add_dependencies(quorlane-package Quorlane quorlane-thumbnailer quorlane-help quorlane-icons)
if(TARGET quorlane-charts)
  add_dependencies(quorlane-package quorlane-charts)
endif()
# The modules the application opens at run time (cmake/LazyLibraries.cmake), found by its run path.
if(TARGET quorlane-charts)
  install(TARGETS quorlane-charts LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorlane)
  set_target_properties(Quorlane PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/quorlane")
endif()
# Images, sound and the manuals, which Bundle finds in ../share/quorlane beside the executable.
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorlane)
install(FILES ${QUORLANE_DIST}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorlane)
install(FILES ${QUORLANE_DIST}/${QUORLANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${QUORLANE_APP_ID}.service DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
install(FILES ${CMAKE_BINARY_DIR}/dist/${QUORLANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUORLANE_DIST}/quorlane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${QUORLANE_DIST}/quorlane.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

# The Debian package: dependencies from dpkg-shlibdeps (cmake/DebianDependencies.cmake.in, at packaging time), and
# the packages of the libraries the application opens at run time (libavdevice, FFmpeg's lazily bound libraries:
# cmake/LazyLibraries.cmake), so that they are there whether the executable links them or opens them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Analyse the video of team sports matches")
set(CPACK_PACKAGE_CONTACT "The Quorlane developers <developers@quorlane.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QUORLANE_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# A sanitized build's package is made only for the install test, which unpacks it: zstd packs its executable of
# several hundred megabytes in about a sixth of gzip's CPU time. The package of the builds users run keeps gzip.
if("${CMAKE_CXX_FLAGS}" MATCHES "-fsanitize=")
  set(CPACK_DEBIAN_COMPRESSION_TYPE zstd)
endif()
# What xdg-open needs to open the login page, mail and file-type defaults, and the image formats Qt reads by plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-image-formats-plugins")
get_property(QUORLANE_RUNTIME_PACKAGES GLOBAL PROPERTY QUORLANE_RUNTIME_PACKAGES)
set(QUORLANE_PACKAGE_BINARIES $<TARGET_FILE:Quorlane> $<TARGET_FILE:quorlane-thumbnailer>
  $<$<TARGET_EXISTS:quorlane-charts>:$<TARGET_FILE:quorlane-charts>>)
configure_file(cmake/DebianDependencies.cmake.in ${CMAKE_BINARY_DIR}/dist/DebianDependencies.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/dist/DebianDependencies.cmake
  INPUT ${CMAKE_BINARY_DIR}/dist/DebianDependencies.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/dist/DebianDependencies.cmake)
include(CPack)
