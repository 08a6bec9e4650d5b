# The program's libraries.
#
# gyro_core: control and engine on the platform's services and models, with
# the in-memory backends. Builds with the C++ standard library alone, so that
# any backend (and the fuzzer) can stand behind it.
include(${CMAKE_CURRENT_LIST_DIR}/core_sources.cmake)
add_library(gyro_core STATIC ${GYRO_CORE_SOURCES})
target_include_directories(gyro_core PUBLIC ${PROJECT_SOURCE_DIR}/src)

# gyro_native: the backends a user meets (platform/real_backends.h): the SDL
# window, the terminal through ncurses, the picture in the terminal (kitty
# images as PNG or zlib data, sixel through libsixel), the POSIX standard
# streams, clocks and signal handlers.
find_package(SDL2 REQUIRED)
set(CURSES_NEED_NCURSES TRUE)
find_package(Curses REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SIXEL REQUIRED IMPORTED_TARGET libsixel)
add_library(gyro_native STATIC
  src/platform/curses_terminal.cpp
  src/platform/ending_signals.cpp
  src/platform/image_encoders.cpp
  src/platform/posix_streams.cpp
  src/platform/sdl_display.cpp
  src/platform/sdl_keys.cpp
  src/platform/signal_actions.cpp
  src/platform/signal_watchdog.cpp
  src/platform/system_clock.cpp
  src/platform/terminal_display.cpp
  src/platform/terminal_signals.cpp
)
target_include_directories(gyro_native PRIVATE ${CURSES_INCLUDE_DIRS})
target_link_libraries(gyro_native PUBLIC gyro_core Threads::Threads
                      PRIVATE SDL2::SDL2 ${CURSES_LIBRARIES} PNG::PNG ZLIB::ZLIB PkgConfig::SIXEL)

# gyro_replay: a summary line back into its picture, as a PNG or an animated
# GIF, headless on the core or in the program's window.
find_package(GIF REQUIRED)
add_library(gyro_replay STATIC
  src/replay/image_files.cpp
  src/replay/options.cpp
  src/replay/output_file.cpp
  src/replay/parallel.cpp
  src/replay/progress.cpp
  src/replay/render.cpp
  src/replay/sheet.cpp
  src/replay/summary_line.cpp
  src/replay/tool.cpp
)
target_link_libraries(gyro_replay PUBLIC gyro_core PRIVATE PNG::PNG GIF::GIF)
target_compile_definitions(gyro_replay PRIVATE GYRO_VERSION="${PROJECT_VERSION}")
