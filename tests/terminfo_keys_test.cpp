// Every key string of every terminal description installed here (toe -a,
// infocmp -1 -x, the capabilities whose names begin with k), fed to the key
// parser on its own and followed by the escape wait: none of them is Esc,
// so that no key of any terminal ends the drawing. Debian's ncurses-term
// holds the descriptions (tools/install-deps test installs it).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "models/keys/key_parser.h"
#include "models/keys/keyboard_buffer.h"

namespace gyro {
namespace {

// What the shell command prints; empty when it cannot run.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  pclose(pipe);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// A string capability's value as terminfo(5) writes it, as the bytes the
// terminal sends: \E, ^X, \r and the like, and octal (\0 is stored as \200).
std::string terminfo_bytes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      const char next = text[++i];
      out.push_back(next == '?' ? '\x7f' : static_cast<char>(next & 0x1F));
    } else if (c == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      if (is_octal(next)) {
        int value = 0;
        int digits = 0;
        for (; digits < 3 && i < text.size() && is_octal(text[i]); ++digits, ++i) value = value * 8 + (text[i] - '0');
        --i;
        out.push_back(static_cast<char>(value == 0 ? 0x80 : value));
        continue;
      }
      switch (next) {
        case 'E': case 'e': out.push_back('\x1b'); break;
        case 'n': case 'l': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 's': out.push_back(' '); break;
        case 'a': out.push_back('\a'); break;
        default: out.push_back(next); break;  // \^ \\ \, \:
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

TEST(TerminfoKeys, TerminfoBytesReadsItsEscapes) {
  EXPECT_EQ(terminfo_bytes("\\E[A"), "\x1b[A");
  EXPECT_EQ(terminfo_bytes("\\E\\EE"), "\x1b\x1b" "E");
  EXPECT_EQ(terminfo_bytes("^H^?^^"), "\x08\x7f\x1e");
  EXPECT_EQ(terminfo_bytes("\\233A\\0\\r\\s\\,\\^\\\\"), "\x9b" "A\x80\r ,^\\");
}

// Each distinct key string, with the first description and capability that
// send it.
std::map<std::string, std::string> installed_key_strings(std::size_t& descriptions) {
  const std::string listing = output_of(
      "toe -a 2>/dev/null | cut -f1 | sort -u | "
      "while read -r name; do echo \"#entry $name\"; infocmp -1 -x \"$name\" 2>/dev/null; done");
  std::map<std::string, std::string> strings;
  std::string entry;
  descriptions = 0;
  for (const std::string_view line : lines_of(listing)) {
    if (line.starts_with("#entry ")) {
      entry = line.substr(7);
      ++descriptions;
      continue;
    }
    // "\tkcuu1=\EOA," : a string capability, one a line.
    if (!line.starts_with("\tk") || !line.ends_with(',')) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.substr(0, equals).find('#') != std::string_view::npos) continue;
    const std::string_view name = line.substr(1, equals - 1);
    const std::string_view value = line.substr(equals + 1, line.size() - equals - 2);
    strings.emplace(terminfo_bytes(value), entry + " " + std::string{name} + "=" + std::string{value});
  }
  return strings;
}

TEST(TerminfoKeys, NoKeyOfAnyInstalledTerminalIsEsc) {
  std::size_t descriptions = 0;
  const std::map<std::string, std::string> strings = installed_key_strings(descriptions);
  // ncurses-base alone has a few dozen.
  ASSERT_GT(descriptions, 1000u) << "only " << descriptions
                                 << " terminal descriptions: is ncurses-term installed (tools/install-deps test)?";
  ASSERT_GT(strings.size(), 1000u);
  std::string taken_for_esc;
  for (const auto& [bytes, where] : strings) {
    KeyParser parser;
    std::vector<u16> keys;
    for (const char b : bytes) {
      for (const u16 key : parser.feed(static_cast<unsigned char>(b))) keys.push_back(key);
    }
    for (const u16 key : parser.timeout()) keys.push_back(key);
    for (const u16 key : keys) {
      if (key == ESC) {
        taken_for_esc += "\n  " + where;
        break;
      }
    }
  }
  EXPECT_EQ(taken_for_esc, "") << "of " << strings.size() << " key strings in " << descriptions << " descriptions";
}

}  // namespace
}  // namespace gyro
