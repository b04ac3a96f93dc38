# The game, by subsystem: one list for the native and the browser build.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/foundation/*.cpp ${CMAKE_SOURCE_DIR}/src/gameplay/*.cpp ${CMAKE_SOURCE_DIR}/src/sound/*.cpp
  ${CMAKE_SOURCE_DIR}/src/screens/*.cpp ${CMAKE_SOURCE_DIR}/src/rooms/*.cpp ${CMAKE_SOURCE_DIR}/src/shop/*.cpp
  ${CMAKE_SOURCE_DIR}/src/services/*.cpp ${CMAKE_SOURCE_DIR}/src/mixes/*.cpp
  ${CMAKE_SOURCE_DIR}/src/progression/*.cpp ${CMAKE_SOURCE_DIR}/src/layout/*.cpp
  ${CMAKE_SOURCE_DIR}/src/teaching/*.cpp ${CMAKE_SOURCE_DIR}/src/navigation/*.cpp
  ${CMAKE_SOURCE_DIR}/src/locale/*.cpp ${CMAKE_SOURCE_DIR}/src/access/*.cpp
  ${CMAKE_SOURCE_DIR}/src/sync/*.cpp)
