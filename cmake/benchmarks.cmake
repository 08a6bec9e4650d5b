# Google Benchmark programs: every bench/*_bench.cpp.
find_package(benchmark REQUIRED)
file(GLOB GYRO_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_bench.cpp)
foreach(source ${GYRO_BENCH_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE gyro benchmark::benchmark)
endforeach()
