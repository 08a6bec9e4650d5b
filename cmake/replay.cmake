# gyroglyphicon-render: a summary line back into its picture, headless or in
# the program's window, as a PNG or an animated GIF.
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)

add_library(gyro_replay STATIC
  src/replay/image_files.cpp
  src/replay/output_file.cpp
  src/replay/progress.cpp
  src/replay/render.cpp
  src/replay/summary_line.cpp
  src/replay/tool.cpp
)
target_link_libraries(gyro_replay PUBLIC gyro PNG::PNG GIF::GIF)

add_executable(gyroglyphicon-render src/replay/main.cpp)
target_link_libraries(gyroglyphicon-render PRIVATE gyro_replay)

install(TARGETS gyroglyphicon-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/gyroglyphicon-render.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

if(GYRO_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB GYRO_REPLAY_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/replay/*_test.cpp)
  add_executable(replay_tests ${GYRO_REPLAY_TEST_SOURCES} tests/replay/replay_support.cpp tests/harness.cpp)
  target_link_libraries(replay_tests PRIVATE gyro_replay GTest::gtest GTest::gtest_main)
  target_include_directories(replay_tests PRIVATE tests)
  gtest_discover_tests(replay_tests PROPERTIES TIMEOUT 120 DISCOVERY_TIMEOUT 30)
endif()

if(GYRO_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(render_bench bench/replay/render_bench.cpp)
  target_link_libraries(render_bench PRIVATE gyro_replay benchmark::benchmark)
  target_include_directories(render_bench PRIVATE bench)
endif()
