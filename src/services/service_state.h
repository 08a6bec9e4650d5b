#pragma once
// Each service's own reset, for install_backends: a run starts from a clean
// state. Not for the program's code.
namespace gyro::service_state {

void reset_text_console();
void reset_keys();
void reset_standard_input();
void reset_run_time();
void reset_picture_files();

}  // namespace gyro::service_state
