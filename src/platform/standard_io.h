#pragma once
// The standard stream services, under the names the program calls them by.
// Inside namespace gyro, scanf and printf stand in for the C library's on
// purpose.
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
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_error_line(const char* text);

}  // namespace gyro
