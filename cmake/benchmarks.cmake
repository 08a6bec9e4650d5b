# Google Benchmark programs: every bench/*_bench.cpp, and the replay tool's.
find_package(benchmark REQUIRED)
file(GLOB GYRO_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_bench.cpp)
foreach(source ${GYRO_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE gyro_core gyro_native benchmark::benchmark)
endforeach()
# Beside today's stepping loop, the loop as it stood before, for ratios
# measured in the same run.
target_sources(draw_bench PRIVATE bench/baseline/draw_baseline.cpp)
target_include_directories(draw_bench PRIVATE bench)

add_executable(render_bench bench/replay/render_bench.cpp)
target_link_libraries(render_bench PRIVATE gyro_replay gyro_core benchmark::benchmark)
target_include_directories(render_bench PRIVATE bench)

# One picture on 1, 2, 4, 8 and all cores, and the merge of its ranges.
add_executable(workers_bench bench/replay/workers_bench.cpp)
target_link_libraries(workers_bench PRIVATE gyro_replay gyro_core benchmark::benchmark)
