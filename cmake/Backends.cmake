# The two sets of platform back-ends: native (Linux desktop) and browser (WebAssembly). Every other
# file under src/platform is shared.
set(PLATFORM_NATIVE_BACKENDS
  ${CMAKE_SOURCE_DIR}/src/platform/render/SvgRasterLibrsvg.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/net/WebClientCurl.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/video/VideoDecoderFFmpeg.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/video/FFmpegLibrary.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/LazyLibrary.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/SystemLinux.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/ChildProcessPosix.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/video/Mp4WriterFFmpeg.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/content/ContentPacksNative.cpp)
set(PLATFORM_BROWSER_BACKENDS
  ${CMAKE_SOURCE_DIR}/src/platform/render/SvgRasterBaked.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/net/WebClientFetch.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/video/VideoDecoderBrowser.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/SystemBrowser.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/device/ChildProcessBrowser.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/video/Mp4WriterBrowser.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/host/BrowserHost.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/content/ContentPacksBrowser.cpp)
