#pragma once
// The parameter dialogue on the text screen: banner, questions with their
// tests, the random number of arms, the colour chart and the background.

namespace gyro {

// Asks every question and leaves the answers in the picture parameters.
// Ends the program with status 2 when standard input ends first.
void dialogue();
// One line at the top of the screen: 0 to 15, each in its own colour.
void print_colors();

// What ends the program when standard input runs out before every answer.
inline constexpr int input_ended_status = 2;
inline constexpr const char* input_ended_message =
    "gyroglyphicon: standard input ended before every answer was given";

}  // namespace gyro
