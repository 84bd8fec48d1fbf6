# Finds every library of the stack. A missing one stops the configure step with the
# Debian package that provides it; scripts/install-deps installs them all.
find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package 'pkg-config' (scripts/install-deps)")
endif()

function(quorlane_missing what package)
  message(FATAL_ERROR "${what} not found: install the Debian package '${package}' (scripts/install-deps)")
endfunction()

add_library(quorlane_deps INTERFACE)
include(cmake/LazyLibraries.cmake)

# Qt 6
set(qt_modules Core:qt6-base-dev Gui:qt6-base-dev Widgets:qt6-base-dev Network:qt6-base-dev
  Concurrent:qt6-base-dev DBus:qt6-base-dev OpenGL:libqt6opengl6-dev Svg:qt6-svg-dev
  Charts:qt6-charts-dev Pdf:qt6-pdf-dev PdfWidgets:qt6-pdf-dev Multimedia:qt6-multimedia-dev)
# Opened at their first use (the help, the sound of playback): together some thirty libraries the first window
# does not need.
set(qt_lazy_modules Pdf PdfWidgets Multimedia Svg Charts)
foreach(entry IN LISTS qt_modules)
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 module)
  list(GET pair 1 package)
  find_package(Qt6 QUIET COMPONENTS ${module})
  if(NOT Qt6${module}_FOUND)
    quorlane_missing("Qt 6 ${module}" ${package})
  endif()
  if(QUORLANE_LAZY_CXX_LIBRARIES AND module IN_LIST qt_lazy_modules)
    quorlane_lazy_imported(Qt6::${module} qt6_${module} lazy)
    target_link_libraries(quorlane_deps INTERFACE ${lazy})
  else()
    target_link_libraries(quorlane_deps INTERFACE Qt6::${module})
  endif()
endforeach()

find_package(Qt6Keychain QUIET)
if(NOT Qt6Keychain_FOUND)
  quorlane_missing("QtKeychain for Qt 6" qtkeychain-qt6-dev)
endif()
if(QUORLANE_LAZY_CXX_LIBRARIES)
  # Opened when a secret is first read or written, which the first window never does.
  quorlane_lazy_imported(qt6keychain qt6keychain lazy)
  target_link_libraries(quorlane_deps INTERFACE ${lazy})
else()
  target_link_libraries(quorlane_deps INTERFACE qt6keychain)
endif()

# pkg-config modules: module name, Debian package. FFmpeg is the media layer's alone (quorlane_ffmpeg).
add_library(quorlane_ffmpeg INTERFACE)
set(pkg_modules
  libavformat:libavformat-dev libavcodec:libavcodec-dev libavutil:libavutil-dev
  libswscale:libswscale-dev libswresample:libswresample-dev libavfilter:libavfilter-dev
  libavdevice:libavdevice-dev srt:libsrt-gnutls-dev libnghttp2:libnghttp2-dev
  sqlite3:libsqlite3-dev libplist-2.0:libplist-dev avahi-client:libavahi-client-dev
  libzip:libzip-dev libudev:libudev-dev liburing:liburing-dev)
foreach(entry IN LISTS pkg_modules)
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 module)
  list(GET pair 1 package)
  string(MAKE_C_IDENTIFIER ${module} id)
  pkg_check_modules(${id} QUIET IMPORTED_TARGET ${module})
  if(NOT ${id}_FOUND)
    quorlane_missing("${module}" ${package})
  endif()
  if(module STREQUAL "libavdevice")
    # Loaded at run time when capture devices are first used (media/DeviceLibrary): only its headers here.
    target_include_directories(quorlane_ffmpeg SYSTEM INTERFACE ${${id}_INCLUDE_DIRS})
  elseif(QUORLANE_LAZY_LIBRARIES AND module MATCHES "^lib(av|sw)")
    # Opened at the first call of one of its functions: the distribution's FFmpeg brings in some hundred and
    # sixty libraries (codecs, sound, subtitles, OpenCL), none of which the first window needs.
    target_include_directories(quorlane_ffmpeg SYSTEM INTERFACE ${${id}_INCLUDE_DIRS})
    quorlane_lazy_pkg_libraries(${id} lazy)
    target_link_libraries(quorlane_ffmpeg INTERFACE ${lazy})
  elseif(QUORLANE_LAZY_LIBRARIES AND NOT module MATCHES "^(srt|libnghttp2)$")
    # The others too (but srt and nghttp2, which no code of ours calls), each opened when first called: libzip
    # brings libcrypto, avahi the D-Bus client, and what the first window does call is opened then.
    add_library(quorlane_lazy_use_${id} INTERFACE)
    target_include_directories(quorlane_lazy_use_${id} SYSTEM INTERFACE ${${id}_INCLUDE_DIRS})
    target_compile_options(quorlane_lazy_use_${id} INTERFACE ${${id}_CFLAGS_OTHER})
    quorlane_lazy_pkg_libraries(${id} lazy)
    target_link_libraries(quorlane_lazy_use_${id} INTERFACE ${lazy})
    target_link_libraries(quorlane_deps INTERFACE quorlane_lazy_use_${id})
  elseif(module MATCHES "^lib(av|sw)")
    target_link_libraries(quorlane_ffmpeg INTERFACE PkgConfig::${id})
  else()
    target_link_libraries(quorlane_deps INTERFACE PkgConfig::${id})
  endif()
endforeach()

# The soname of the libavdevice the build is made against, which the media layer opens.
find_library(quorlane_avdevice_file NAMES avdevice HINTS ${libavdevice_LIBRARY_DIRS} NO_CACHE)
quorlane_soname(${quorlane_avdevice_file} QUORLANE_AVDEVICE_SONAME)
quorlane_runtime_package(${quorlane_avdevice_file})
# Only the loader is compiled with it, so that every other object stays as the cache holds it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/media/DeviceLibrary.cpp
  PROPERTIES COMPILE_DEFINITIONS QUORLANE_AVDEVICE_SONAME="${QUORLANE_AVDEVICE_SONAME}")
target_link_libraries(quorlane_ffmpeg INTERFACE ${CMAKE_DL_LIBS})

# libcurl, opened at run time by the update download (platform/CurlLibrary): its header and its soname only.
pkg_check_modules(libcurl QUIET libcurl)
find_library(QUORLANE_CURL_FILE NAMES curl HINTS ${libcurl_LIBRARY_DIRS})
if(NOT libcurl_FOUND OR NOT QUORLANE_CURL_FILE)
  quorlane_missing("libcurl" libcurl4-openssl-dev)
endif()
target_include_directories(quorlane_deps SYSTEM INTERFACE ${libcurl_INCLUDE_DIRS})
quorlane_soname(${QUORLANE_CURL_FILE} QUORLANE_CURL_SONAME)
quorlane_runtime_package(${QUORLANE_CURL_FILE})
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/CurlLibrary.cpp
  PROPERTIES COMPILE_DEFINITIONS QUORLANE_CURL_SONAME="${QUORLANE_CURL_SONAME}")

find_package(OpenSSL 3 QUIET COMPONENTS Crypto)
if(NOT OpenSSL_FOUND)
  quorlane_missing("OpenSSL 3 libcrypto" libssl-dev)
endif()
if(QUORLANE_LAZY_LIBRARIES)
  # Opened at its first call (ciphers, signatures, the update's checks): nothing of the first window needs it.
  quorlane_lazy_imported(OpenSSL::Crypto crypto lazy)
  target_link_libraries(quorlane_deps INTERFACE ${lazy})
else()
  target_link_libraries(quorlane_deps INTERFACE OpenSSL::Crypto)
endif()

find_package(Boost 1.74 QUIET)
if(NOT Boost_FOUND)
  quorlane_missing("Boost headers" libboost-dev)
endif()
target_link_libraries(quorlane_deps INTERFACE Boost::headers)

# Only the modules detection uses, for the detection layer alone. OpenCV's imported targets bring their
# every dependency along (tracking alone names highgui, which loads Qt 5), and sanitizer builds link
# without --as-needed, so the modules' own files are linked instead of the targets.
set(opencv_modules core imgproc video tracking dnn saliency)
find_package(OpenCV 4 QUIET COMPONENTS ${opencv_modules})
if(NOT OpenCV_FOUND)
  quorlane_missing("OpenCV 4 with contrib (core imgproc video tracking dnn saliency)" "libopencv-dev libopencv-contrib-dev")
endif()
add_library(quorlane_opencv INTERFACE)
target_include_directories(quorlane_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
foreach(module IN LISTS opencv_modules)
  if(QUORLANE_LAZY_CXX_LIBRARIES)
    # Opened at the first detection or drawing filter: dnn alone brings protobuf and the linear algebra.
    quorlane_lazy_imported(opencv_${module} opencv_${module} lazy)
    target_link_libraries(quorlane_opencv INTERFACE quorlane_lazy_opencv_${module})
  else()
    target_link_libraries(quorlane_opencv INTERFACE $<TARGET_LINKER_FILE:opencv_${module}>)
  endif()
endforeach()

find_package(Threads REQUIRED)
target_link_libraries(quorlane_deps INTERFACE Threads::Threads)

if(QUORLANE_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    quorlane_missing("GoogleTest" "libgtest-dev libgmock-dev")
  endif()
  # Key and mouse events for the widget tests.
  find_package(Qt6 QUIET COMPONENTS Test)
  if(NOT Qt6Test_FOUND)
    quorlane_missing("Qt 6 Test" qt6-base-dev)
  endif()
endif()
if(QUORLANE_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    quorlane_missing("Google Benchmark" libbenchmark-dev)
  endif()
endif()
