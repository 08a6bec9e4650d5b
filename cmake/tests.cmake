# Unit and whole-program tests on the in-memory backends: every tests/*_test.cpp.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB GYRO_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*_test.cpp)
add_executable(gyro_tests ${GYRO_TEST_SOURCES} tests/harness.cpp tests/picture_diff.cpp)
target_link_libraries(gyro_tests PRIVATE gyro_core GTest::gtest GTest::gtest_main)
target_include_directories(gyro_tests PRIVATE tests)
gtest_discover_tests(gyro_tests PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 30)

# The replay tool's tests: every tests/replay/*_test.cpp.
file(GLOB GYRO_REPLAY_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/replay/*_test.cpp)
add_executable(replay_tests ${GYRO_REPLAY_TEST_SOURCES} tests/replay/replay_support.cpp tests/harness.cpp
                            tests/picture_diff.cpp)
target_link_libraries(replay_tests PRIVATE gyro_replay gyro_core PNG::PNG GIF::GIF GTest::gtest GTest::gtest_main)
target_include_directories(replay_tests PRIVATE tests)
gtest_discover_tests(replay_tests PROPERTIES TIMEOUT 120 DISCOVERY_TIMEOUT 30)
# The built tool under limits that only a process of its own can have.
add_test(NAME replay.file_size_limit
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/replay/file_size_limit.sh $<TARGET_FILE:gyroglyphicon-render>)
set_tests_properties(replay.file_size_limit PROPERTIES TIMEOUT 60)
add_test(NAME replay.killed_jobs
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/replay/killed_jobs.sh $<TARGET_FILE:gyroglyphicon-render>)
set_tests_properties(replay.killed_jobs PROPERTIES TIMEOUT 120)

# A gallery's index as a browser reads it (Python's html.parser).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME replay.gallery_index COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/replay/gallery_index.py
                                           $<TARGET_FILE:gyroglyphicon-render>)
set_tests_properties(replay.gallery_index PROPERTIES TIMEOUT 120)

# The real backends' decisions that need their libraries' own types: every
# tests/native/*_test.cpp.
file(GLOB GYRO_NATIVE_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/native/*_test.cpp)
add_executable(native_tests ${GYRO_NATIVE_TEST_SOURCES})
target_link_libraries(native_tests PRIVATE gyro_native SDL2::SDL2 PNG::PNG ZLIB::ZLIB PkgConfig::SIXEL GTest::gtest
                                           GTest::gtest_main)
gtest_discover_tests(native_tests PROPERTIES TIMEOUT 60 DISCOVERY_TIMEOUT 30)

# The built program in a pseudo-terminal whose other end each test reads as
# it chooses (or not at all): every tests/pty/*_test.cpp. One at a time with
# the other end-to-end tests, as they are as heavy.
file(GLOB GYRO_PTY_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/pty/*_test.cpp)
add_executable(pty_tests ${GYRO_PTY_TEST_SOURCES} tests/pty/program_in_pty.cpp)
target_link_libraries(pty_tests PRIVATE GTest::gtest GTest::gtest_main util Threads::Threads)
target_compile_definitions(pty_tests PRIVATE GYRO_PROGRAM="$<TARGET_FILE:gyroglyphicon>")
add_dependencies(pty_tests gyroglyphicon)
gtest_discover_tests(pty_tests PROPERTIES TIMEOUT 180 LABELS e2e RESOURCE_LOCK e2e DISCOVERY_TIMEOUT 30)

# Every folder includes only what its layer may, and every library is made
# of its layers' sources.
add_test(NAME includes
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)

# End-to-end tests of the built program in a real window and a real terminal.
file(GLOB GYRO_E2E_SCRIPTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*.sh)
foreach(script ${GYRO_E2E_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e.${name} COMMAND bash ${script} $<TARGET_FILE:gyroglyphicon>)
  # One at a time: each starts its own X server and terminal, and a machine
  # of two cores is slow enough without several at once.
  set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 180 LABELS e2e RESOURCE_LOCK e2e)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/fuzz.cmake)
