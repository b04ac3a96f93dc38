# The engine (src/platform) and the host (src/host) keep a native (Linux desktop) and a browser
# (WebAssembly) implementation of a service side by side: a back-end file ends in Native.cpp or
# Browser.cpp, and each build drops the other kind. Every other file is shared.
#   engine_sources(<var> <folder> <kind to drop: Native|Browser>)
function(engine_sources var folder drop)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "${drop}\\.cpp$")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# The engine's own include root holds only platform/, so an engine file that includes a game, host or
# stand-in header does not compile. (A link in the build tree: the files stay where everyone edits them.)
set(ENGINE_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/engine-include)
file(MAKE_DIRECTORY ${ENGINE_INCLUDE_ROOT})
if(NOT EXISTS ${ENGINE_INCLUDE_ROOT}/platform)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/platform ${ENGINE_INCLUDE_ROOT}/platform SYMBOLIC)
endif()
