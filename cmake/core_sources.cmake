# The sources of gyro_core: control, engine, the platform's models and
# services (the in-memory backends are header-only). None of them includes
# more than the C++ standard library; the real backends are gyro_native's.
# Included by the main project and by the fuzzer's (tests/fuzz).
get_filename_component(GYRO_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(GYRO_CORE_SOURCES
  src/control/command_line.cpp
  src/control/dialogue.cpp
  src/control/driver.cpp
  src/engine/arm_table.cpp
  src/engine/draw.cpp
  src/engine/program_state.cpp
  src/platform/display_choice.cpp
  src/platform/graphics.cpp
  src/platform/installed_backends.cpp
  src/platform/key_parser.cpp
  src/platform/key_wait.cpp
  src/platform/plain_text_view.cpp
  src/platform/reduce.cpp
  src/platform/keys.cpp
  src/platform/run_time.cpp
  src/platform/signals.cpp
  src/platform/standard_io.cpp
  src/platform/terminal_picture.cpp
  src/platform/terminal_replies.cpp
  src/platform/text_console.cpp
  src/platform/text_screen.cpp
  src/platform/video_choice.cpp
)
list(TRANSFORM GYRO_CORE_SOURCES PREPEND ${GYRO_ROOT}/)
