# The sources of each library, by folder. Included by the main project, the
# fuzzer's (tests/fuzz) and the web page's (web/), and read by the include
# check (check_includes.cmake).
get_filename_component(GYRO_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# gyro_core: the program (control, engine) on the platform's services and
# models, with the in-memory backends (header-only). The C++ standard
# library alone, so that any backend (and the fuzzer) can stand behind it.
set(GYRO_CORE_SOURCES
  src/control/command_line.cpp
  src/control/dialogue.cpp
  src/control/driver.cpp
  src/engine/arm_table.cpp
  src/engine/chain_at_pass.cpp
  src/engine/counter_orbit.cpp
  src/engine/draw.cpp
  src/engine/picture_ranges.cpp
  src/engine/program_state.cpp
  src/models/display/changed_region.cpp
  src/models/display/display_choice.cpp
  src/models/display/picture_title.cpp
  src/models/display/status_row.cpp
  src/models/display/terminal_picture.cpp
  src/models/display/terminal_replies.cpp
  src/models/display/video_choice.cpp
  src/models/files/indexed_png.cpp
  src/models/files/picture_name.cpp
  src/models/formatted.cpp
  src/models/keys/key_parser.cpp
  src/models/keys/key_wait.cpp
  src/models/text/plain_text_view.cpp
  src/models/reduce.cpp
  src/models/tempo.cpp
  src/models/text/text_screen.cpp
  src/models/whole_number.cpp
  src/services/graphics.cpp
  src/services/installed_backends.cpp
  src/services/keys.cpp
  src/services/picture_files.cpp
  src/services/run_time.cpp
  src/services/signals.cpp
  src/services/standard_io.cpp
  src/services/text_console.cpp
)

# gyro_posix: the process's standard streams, clocks and signals.
set(GYRO_POSIX_SOURCES
  src/backends/posix/ending_signals.cpp
  src/backends/posix/hold_until_enter.cpp
  src/backends/posix/posix_streams.cpp
  src/backends/posix/signal_actions.cpp
  src/backends/posix/signal_watchdog.cpp
  src/backends/posix/system_clock.cpp
  src/backends/posix/stop_and_resize_signals.cpp
  src/backends/posix/write_all.cpp
)

# gyro_terminal: the controlling terminal through ncurses, and the picture
# shown in it (kitty images as PNG or zlib data, sixel through libsixel).
set(GYRO_TERMINAL_SOURCES
  src/backends/terminal/curses_terminal.cpp
  src/backends/terminal/display_with_keys.cpp
  src/backends/terminal/image_encoders.cpp
  src/backends/terminal/key_reading.cpp
  src/backends/terminal/picture_writer.cpp
  src/backends/terminal/terminal_description.cpp
  src/backends/terminal/terminal_modes.cpp
  src/backends/terminal/terminal_picture_display.cpp
  src/backends/terminal/terminal_query.cpp
  src/backends/terminal/text_view_drawing.cpp
  src/backends/terminal/user_display.cpp
)

# gyro_sdl: the window.
set(GYRO_SDL_SOURCES
  src/backends/sdl/picture_texture.cpp
  src/backends/sdl/presenter_thread.cpp
  src/backends/sdl/sdl_display.cpp
  src/backends/sdl/sdl_keys.cpp
  src/backends/sdl/still_picture_sleep.cpp
  src/backends/sdl/video_start.cpp
  src/backends/sdl/window_and_renderer.cpp
  src/backends/sdl/window_events.cpp
  src/backends/sdl/window_title.cpp
  src/backends/sdl/x_connection.cpp
)

# gyro_files: the pictures the programs save, as indexed PNG files.
set(GYRO_FILES_SOURCES
  src/backends/files/indexed_png.cpp
  src/backends/files/picture_files.cpp
)

# gyro_replay: a summary line back into its picture, as a PNG or an animated
# GIF, headless on the core or in the program's window.
set(GYRO_REPLAY_SOURCES
  src/replay/explore_options.cpp
  src/replay/images/gallery.cpp
  src/replay/images/image_files.cpp
  src/replay/images/labels.cpp
  src/replay/lines/line_reader.cpp
  src/replay/jobs/lines_run.cpp
  src/replay/drawing/live_view.cpp
  src/replay/lines/made_lines.cpp
  src/replay/messages.cpp
  src/replay/options.cpp
  src/replay/images/output_file.cpp
  src/replay/jobs/parallel.cpp
  src/replay/images/picture_outputs.cpp
  src/replay/drawing/picture_render.cpp
  src/replay/drawing/picture_workers.cpp
  src/replay/images/pixel_font.cpp
  src/replay/progress.cpp
  src/replay/lines/random_lines.cpp
  src/replay/drawing/render.cpp
  src/replay/drawing/render_backends.cpp
  src/replay/images/sheet.cpp
  src/replay/lines/summary_line.cpp
  src/replay/images/temporary_files.cpp
  src/replay/tool.cpp
  src/replay/lines/vary.cpp
  src/replay/jobs/worker_messages.cpp
  src/replay/jobs/worker_processes.cpp
)

# The web page: the core, the replay's reading and drawing of a line (and
# its random lines, neighbours and thumbnails), the browser's backend and the
# page's entry.
set(GYRO_WEB_SOURCES
  src/backends/web/web_backends.cpp
  src/replay/lines/random_lines.cpp
  src/replay/drawing/render.cpp
  src/replay/images/sheet.cpp
  src/replay/lines/summary_line.cpp
  src/replay/lines/vary.cpp
  src/app/web_explore.cpp
  src/app/web_page.cpp
)

foreach(list CORE POSIX TERMINAL SDL FILES REPLAY WEB)
  list(TRANSFORM GYRO_${list}_SOURCES PREPEND ${GYRO_ROOT}/)
endforeach()
