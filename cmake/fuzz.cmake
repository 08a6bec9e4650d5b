# The dialogue fuzzer. Its kept corpus is replayed by the unit tests in every
# build; a short fuzzing run is a test of the plain build (it makes its own
# sanitized build with clang, so the sanitizer build need not run it again).
# `make fuzz` runs it for long.
target_compile_definitions(gyro_tests PRIVATE GYRO_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/tests/fuzz/corpus")

if(NOT GYRO_SANITIZE)
  set(GYRO_FUZZ_SECONDS 45 CACHE STRING "How long the fuzzing test runs the dialogue fuzzer")
  add_test(NAME fuzz.dialogue
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz ${GYRO_FUZZ_SECONDS})
  # Building the fuzzer takes a few minutes on a loaded machine.
  math(EXPR fuzz_timeout "${GYRO_FUZZ_SECONDS} + 555")
  set_tests_properties(fuzz.dialogue PROPERTIES TIMEOUT ${fuzz_timeout} LABELS fuzz)
endif()
