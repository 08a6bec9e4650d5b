# The program's libraries, one per layer or backend; their sources are in
# sources.cmake, and what each folder may include is held by the test
# `includes` (check_includes.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)

add_library(gyro_core STATIC ${GYRO_CORE_SOURCES})
target_include_directories(gyro_core PUBLIC ${PROJECT_SOURCE_DIR}/src)

find_package(Threads REQUIRED)
add_library(gyro_posix STATIC ${GYRO_POSIX_SOURCES})
target_link_libraries(gyro_posix PUBLIC gyro_core Threads::Threads)

set(CURSES_NEED_NCURSES TRUE)
find_package(Curses REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SIXEL REQUIRED IMPORTED_TARGET libsixel)
add_library(gyro_terminal STATIC ${GYRO_TERMINAL_SOURCES})
target_include_directories(gyro_terminal PRIVATE ${CURSES_INCLUDE_DIRS})
target_link_libraries(gyro_terminal PUBLIC gyro_posix
                      PRIVATE ${CURSES_LIBRARIES} PNG::PNG ZLIB::ZLIB PkgConfig::SIXEL)

find_package(SDL2 REQUIRED)
add_library(gyro_sdl STATIC ${GYRO_SDL_SOURCES})
target_link_libraries(gyro_sdl PUBLIC gyro_posix PRIVATE SDL2::SDL2)


add_library(gyro_files STATIC ${GYRO_FILES_SOURCES})
# gyro_posix for the one write loop.
target_link_libraries(gyro_files PUBLIC gyro_core PRIVATE gyro_posix)

# The backends a user meets, together: what the programs' entries link.
add_library(gyro_native INTERFACE)
target_link_libraries(gyro_native INTERFACE gyro_terminal gyro_sdl gyro_files gyro_posix)

find_package(GIF REQUIRED)
add_library(gyro_replay STATIC ${GYRO_REPLAY_SOURCES})
# gyro_posix for the one write loop its worker processes write their pipes with;
# threads for the workers that draw one picture together.
target_link_libraries(gyro_replay PUBLIC gyro_core gyro_files Threads::Threads PRIVATE gyro_posix GIF::GIF)
target_compile_definitions(gyro_replay PRIVATE GYRO_VERSION="${PROJECT_VERSION}")
