# The browser build: the engine and the game on the browser back-ends (cmake/Backends.cmake),
# linked against the libraries scripts/web.sh compiles from Debian's sources, into a page in
# ${CMAKE_BINARY_DIR}/dist. The art comes baked and the music rendered from a native build's
# generated folder (LOOPROOM_NATIVE_GENERATED_DIR), since librsvg and FluidSynth stay native.
set(LOOPROOM_NATIVE_GENERATED_DIR "" CACHE PATH "generated/ of a native build (baked art, rendered audio)")
if(NOT IS_DIRECTORY "${LOOPROOM_NATIVE_GENERATED_DIR}/BakedArt")
  message(FATAL_ERROR "LOOPROOM_NATIVE_GENERATED_DIR must name a native build's generated/ with BakedArt")
endif()

find_package(SDL2 CONFIG REQUIRED)
# SDL2_image decodes PNG with its own stb_image here, yet its config asks for libpng all the same.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(SndFile CONFIG REQUIRED)
find_package(Vorbis CONFIG REQUIRED)
find_path(SQLITE3_INCLUDE_DIR sqlite3.h REQUIRED)
find_library(SQLITE3_LIBRARY sqlite3 REQUIRED)

# Threads in the page: the game's worker threads (clip decoding, service jobs) become web workers.
set(WEB_FLAGS -pthread -fwasm-exceptions)
add_compile_options(${WEB_FLAGS})
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
add_link_options(${WEB_FLAGS})
# The address-sanitized page (bash scripts/web.sh build-asan): every access of the game's module is
# checked, and a thread that runs past its stack stops with a message instead of writing over memory.
option(LOOPROOM_SANITIZE "Build the page with AddressSanitizer" OFF)
if(LOOPROOM_SANITIZE)
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address -sSTACK_OVERFLOW_CHECK=2 -sASSERTIONS=1)
endif()

# Function names kept in the module (LOOPROOM_WEB_PROFILE=1 bash scripts/web.sh build): a profile or
# a stack from the page then names the game's functions. Only the link changes.
option(LOOPROOM_WEB_PROFILING "Keep function names in the page's module" OFF)
if(LOOPROOM_WEB_PROFILING)
  add_link_options(--profiling-funcs)
endif()

include(cmake/Backends.cmake)
engine_sources(PLATFORM_SOURCES src/platform Native)
add_library(lr_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(lr_platform PRIVATE ${ENGINE_INCLUDE_ROOT} INTERFACE src PUBLIC ${SQLITE3_INCLUDE_DIR})
# The page's file system: resources and generated files are packed in at these paths.
target_compile_definitions(lr_platform PUBLIC LOOPROOM_RESOURCES_DIR="/resources" LOOPROOM_GENERATED_DIR="/generated")
target_link_libraries(lr_platform PUBLIC SDL2::SDL2-static SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
  box2d::box2d ${SQLITE3_LIBRARY} nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt SndFile::sndfile Vorbis::vorbisfile)

file(GLOB_RECURSE STANDINS_SOURCES CONFIGURE_DEPENDS src/standins/*.cpp)
add_library(lr_standins STATIC ${STANDINS_SOURCES})
target_link_libraries(lr_standins PUBLIC lr_platform)

include(cmake/GameSources.cmake)
add_library(lr_game STATIC ${GAME_SOURCES})
target_link_libraries(lr_game PUBLIC lr_platform lr_standins)

engine_sources(HOST_SOURCES src/host Native)
add_library(lr_host STATIC ${HOST_SOURCES})
target_link_libraries(lr_host PUBLIC lr_platform lr_standins)

set(DIST ${CMAKE_BINARY_DIR}/dist)
add_executable(looproom src/app/MainBrowser.cpp src/app/HostOptions.cpp src/app/RenderCommand.cpp src/app/StartLink.cpp)
set_target_properties(looproom PROPERTIES OUTPUT_NAME looproom SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DIST})
# What the page's file system holds at start: the resources and the rendered audio but the levels'. The baked art comes in
# packages of its own, one a screen size (scripts/web.sh), of which the page loads one.
# (each option whole: CMake would fold the repeated --preload-file words into one)
set(PACKED
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/resources@/resources"
  "SHELL:--preload-file ${LOOPROOM_NATIVE_GENERATED_DIR}/Audio@/generated/Audio"
  # The Japanese, Korean and Chinese faces, cut to the catalogues (tools/locale/catalogue.py fonts).
  "SHELL:--preload-file ${LOOPROOM_NATIVE_GENERATED_DIR}/Fonts@/generated/Fonts"
  "SHELL:--exclude-file *.chars"
  # The fonts at the paths the text renderer looks in, as on Debian.
  "SHELL:--preload-file /usr/share/fonts/truetype/quicksand@/usr/share/fonts/truetype/quicksand"
  "SHELL:--exclude-file *.part"
  # Each level's sound and art come in a pack of their own, fetched when wanted (scripts/web_packs.py).
  "SHELL:--exclude-file */Audio/Level[0-9]*"
  "SHELL:--exclude-file */Art/Cards/Portraits/L[0-9]_*"
  "SHELL:--exclude-file */Art/Level/L[0-9]_Stage*"
  "SHELL:--exclude-file */Art/Level/L[0-9]_Tray*"
  "SHELL:--exclude-file */Art/Level/L[2-9]_Spot*")
target_link_options(looproom PRIVATE
  -sUSE_PTHREADS=1 -sPTHREAD_POOL_SIZE=24 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1 -sFULL_ES2=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToNewUTF8,setValue,ccall -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker -sTOTAL_STACK=8388608 -sMALLOC=dlmalloc
  # What SDL's audio and callbacks call in the page (the emscripten SDL port would add them).
  --js-library ${CMAKE_SOURCE_DIR}/cmake/web-sdl-deps.js -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=lr_sdl_page_deps
  # The page's halves of browser back-ends (whole: CMake drops a repeated --js-library word).
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/video/VideoDecoderBrowser.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/content/ContentPacksBrowser.js"
  ${PACKED})
set_property(TARGET looproom APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/video/VideoDecoderBrowser.js
  ${CMAKE_SOURCE_DIR}/src/platform/content/ContentPacksBrowser.js)
# Components register themselves from static initialisers: keep every object file.
target_link_libraries(looproom PRIVATE -Wl,--whole-archive lr_game lr_platform -Wl,--no-whole-archive lr_host lr_standins)

# The page around the game.
file(GLOB PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(TARGET looproom POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PAGE_FILES} ${DIST}
  VERBATIM)
