#pragma once
// The standard stream services, under the names the program calls them by.
// Inside namespace gyro, scanf and printf stand in for the C library's on
// purpose.
#include <optional>
#include <string_view>

#include "services/backends.h"

namespace gyro {

// Standard input: scanf reads "%d" into an i16 (its low 16 bits) or "%c"
// into a char, with C's results: 1 stored, 0 nothing stored, EOF at the end.
int scanf(const char* format, ...);
// The next character of standard input without taking it; EOF at the end.
int peek_input();
int get_input();
// True when the next character read starts a line of standard input.
bool input_at_line_start();

// Standard output and error.
// printf gives a negative count, as C's does, when the text was not written.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes text whole; nothing when it was, else why not.
[[nodiscard]] std::optional<WriteFailure> write_output(std::string_view text);
void write_error_line(const char* text);

}  // namespace gyro
