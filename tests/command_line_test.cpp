// The program's two arguments.
#include <gtest/gtest.h>

#include <vector>

#include "control/command_line.h"

namespace gyro {
namespace {

TEST(CommandLine, OnlyHelpAndVersionAreReadAndTheFirstOfThemWins) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLineRequest request;
  };
  const Case cases[] = {
      {{"gyroglyphicon"}, CommandLineRequest::run},
      {{"gyroglyphicon", "--help"}, CommandLineRequest::help},
      {{"gyroglyphicon", "--version"}, CommandLineRequest::version},
      {{"gyroglyphicon", "-h", "--verbose", "help", "--help=x"}, CommandLineRequest::run},
      {{"gyroglyphicon", "3", "--version", "--help"}, CommandLineRequest::version},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_line_request(static_cast<int>(c.arguments.size()), c.arguments.data()), c.request)
        << c.arguments.size() << " arguments";
  }
}

TEST(CommandLine, TheUsagePointsAtTheManualPage) {
  EXPECT_NE(usage_text().find("man 6 gyroglyphicon"), std::string::npos);
  EXPECT_EQ(version_text("1.0"), "gyroglyphicon 1.0\n");
}

}  // namespace
}  // namespace gyro
