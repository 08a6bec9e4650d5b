// What the user is told of the picture they stopped and how it is kept: the
// count line after the summary line, on standard error when it is a
// terminal; s in the still picture saves it under a name made of the line
// and the count, never over another file.
#include <gtest/gtest.h>

#include <string>

#include "control/driver.h"
#include "harness.h"
#include "models/files/picture_name.h"
#include "picture_diff.h"

namespace gyro::testing {
namespace {

// Plays scripted sessions through the whole program and reads back what each one left: exit
// status, output and error text, saved files and the title's note. These answers draw the picture,
// a first Esc stops it, and later keys reach the still picture until a second Esc ends the run.
// The expected messages and file names are built from the printed summary line, so output, count
// line and file name have to agree.
const char* const answers = "2\nn\n2\n2\n1\n1\n40\n2\n0\n";

TEST(CountLine, SaysThePassesAndTheReplayCommand) {
  EXPECT_EQ(count_line(12345, "3 n 2 2 3 40 7 12 0"),
            "gyroglyphicon: stopped at 12345 passes; gyroglyphicon-render --passes 12345 '3 n 2 2 3 40 7 12 0' "
            "draws it again");
}

TEST(CountLine, FollowsTheSummaryLineOnATerminalOnly) {
  Script script = Script::piped(answers).escape_after(777);
  script.error_is_terminal = true;
  const Outcome on_terminal = run(script);
  ASSERT_EQ(on_terminal.result.status, 1);
  // The summary line without its line end, since the count line quotes it between apostrophes.
  const std::string line = on_terminal.out.substr(0, on_terminal.out.size() - 1);
  EXPECT_EQ(on_terminal.err, "gyroglyphicon: stopped at 777 passes; gyroglyphicon-render --passes 777 '" + line +
                                 "' draws it again\n");

  // Only this flag differs from the run above, so equal output shows that the count line touches
  // nothing but standard error.
  script.error_is_terminal = false;
  const Outcome in_a_log = run(script);
  EXPECT_EQ(in_a_log.out, on_terminal.out) << "the summary line is unchanged";
  EXPECT_EQ(in_a_log.err, "");
}

TEST(CountLine, IsNotWrittenWhenTheSummaryLineIsLost) {
  Script script = Script::piped(answers).escape_after(5);
  script.error_is_terminal = true;
  // Standard error still counts as a terminal here, so the exact match below also shows that no
  // count line is written.
  script.output_failure = WriteFailure{"No space left on device"};
  const Outcome o = run(script);
  EXPECT_EQ(o.result.status, summary_lost_status);
  EXPECT_EQ(o.err, std::string{summary_lost_prefix} + "No space left on device\n");
}

TEST(SavedPictureName, IsTheLineWithBlanksAsUnderscoresAndTheCount) {
  EXPECT_EQ(saved_picture_name("3 n 2 2 3 40 7 12 0", 12345), "gyroglyphicon-3_n_2_2_3_40_7_12_0-12345.png");
  EXPECT_EQ(saved_picture_name("1 y -5 2 -3 1 40 15", 0), "gyroglyphicon-1_y_-5_2_-3_1_40_15-0.png");
  // A third argument goes after the count as a further number; without one the name ends at the
  // count.
  EXPECT_EQ(saved_picture_name("3 n 2 2 1 40 0", 7, 2), "gyroglyphicon-3_n_2_2_1_40_0-7-2.png");
  EXPECT_EQ(saved_picture_name("3 n 2 2 1 40 0", 7, 13), "gyroglyphicon-3_n_2_2_1_40_0-7-13.png");
}

// Esc at pass 300, then the keys at the next polls of the still picture,
// then Esc.
Script stopped_then(std::vector<u16> still_keys) {
  Script script = Script::piped(answers);
  script.keys[300] = {ESC};
  unsigned poll = 301;
  // One key for each poll: {'s', 'x'} puts s at 301 and x at 302, which leaves 303 for the closing
  // Esc. With no keys that Esc comes at 301.
  for (const u16 key : still_keys) script.keys[poll++] = {key};
  script.keys[poll] = {ESC};
  return script;
}

std::string line_of(const Outcome& o) { return o.out.substr(0, o.out.size() - 1); }

TEST(SavingThePicture, SInTheStillPictureSavesWhatIsShownAndSaysSo) {
  const Outcome o = run(stopped_then({'s'}));
  ASSERT_EQ(o.result.status, 1);
  // Ends the test if nothing was saved, because begin() of an empty container must not be
  // dereferenced.
  ASSERT_EQ(o.saved.size(), 1u);
  ASSERT_EQ(o.saved.begin()->first, saved_picture_name(line_of(o), 300));
  EXPECT_TRUE(same_picture(o.saved.begin()->second.pixels, o.surface.pixels()));
  EXPECT_EQ(o.saved.begin()->second.background, o.surface.background());
  EXPECT_EQ(o.note, "saved " + saved_picture_name(line_of(o), 300)) << "for the title";
  EXPECT_EQ(o.err, "gyroglyphicon: saved " + saved_picture_name(line_of(o), 300) + "\n");
  // Two blank pictures would compare equal as well.
  EXPECT_GT(lit_pixels(o.surface.pixels()), 0u) << "a picture worth comparing";
}

TEST(SavingThePicture, SWhileDrawingIsJustAKey) {
  Script script = Script::piped(answers);
  script.keys = {{100, {'s', 'S'}}, {300, {ESC}}, {301, {ESC}}};
  const Outcome o = run(script);
  EXPECT_TRUE(o.saved.empty());
  EXPECT_EQ(o.passes.passes, 300u);
  EXPECT_EQ(o.err, "");
}

TEST(SavingThePicture, ANameTakenIsNeverReplacedTheNextNumberIsUsed) {
  Script script = stopped_then({'s', 'S'});
  // The name of the picture, from a run without saving.
  const Outcome plain = run(stopped_then({}));
  const std::string first = saved_picture_name(line_of(plain), 300);
  // The unnumbered name is taken from the start, so s gets number 2; that file then stands in the
  // way of S, which gets 3.
  script.existing_files = {first};
  const Outcome o = run(script);
  ASSERT_EQ(o.saved.size(), 2u);
  EXPECT_TRUE(o.saved.contains(saved_picture_name(line_of(o), 300, 2)));
  EXPECT_TRUE(o.saved.contains(saved_picture_name(line_of(o), 300, 3)));
  EXPECT_EQ(o.err, "gyroglyphicon: saved " + saved_picture_name(line_of(o), 300, 2) + "\ngyroglyphicon: saved " +
                       saved_picture_name(line_of(o), 300, 3) + "\n");
}

TEST(SavingThePicture, AFailureIsSaidAndThePictureWaitsForEscAsBefore) {
  Script script = stopped_then({'s', 'x'});
  script.save_failure = "Read-only file system";
  script.error_is_terminal = true;
  const Outcome o = run(script);
  EXPECT_EQ(o.result.status, 1);
  EXPECT_TRUE(o.saved.empty());
  EXPECT_EQ(o.note, "not saved: Read-only file system");
  const std::string line = line_of(o);
  // The count line is written when the picture stops, so it comes before the failed save.
  EXPECT_EQ(o.err, count_line(300, line) + "\ngyroglyphicon: could not save " + saved_picture_name(line, 300) +
                       ": Read-only file system\n");
  EXPECT_EQ(o.polls, 303u) << "the still picture polled on until the second Esc";
}

}  // namespace
}  // namespace gyro::testing
