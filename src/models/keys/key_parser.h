#pragma once
// Turns the bytes a terminal sends into key codes (keyboard.h). Pure: the
// terminal backend reads the bytes and keeps the time. A lone ESC byte is
// also how escape sequences begin, so it stays pending until either more
// bytes decide what it was or the caller reports, through timeout(), that a
// short wait passed with nothing new; only then is it the Esc key. An ESC
// before a whole key (ESC ESC [ A, ESC ESC a) is Alt with that key, as many
// terminals send Alt, and never Esc; before a lone Esc, it is an Esc too.
// What a terminal sends of its own accord or in answer to a query (device
// attributes, window reports, APC, DCS and OSC strings) is consumed whole and
// makes no key.
#include <array>
#include <cstddef>

#include "models/int16.h"

namespace gyro {

// The keys one call completed, in order. One byte completes at most two: an
// unfinished sequence that the byte breaks off, then the byte's own key.
class ParsedKeys {
 public:
  void push(u16 code) { codes_[count_++] = code; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const u16* begin() const { return codes_.data(); }
  const u16* end() const { return codes_.data() + count_; }

 private:
  std::array<u16, 2> codes_{};
  std::size_t count_ = 0;
};

class KeyParser {
 public:
  // Longer sequences are consumed to their end and reported as keys::other,
  // so that the state stays bounded whatever arrives.
  static constexpr std::size_t longest_sequence = 32;

  ParsedKeys feed(unsigned char byte);
  // The wait after the last byte passed: a pending ESC is the Esc key, an
  // unfinished sequence is given up.
  ParsedKeys timeout();
  // True while bytes are held that only more bytes or timeout() can settle.
  bool pending() const { return state_ != State::ground; }

 private:
  enum class State {
    ground,
    escape,          // ESC seen
    csi,             // ESC [ and its parameter and intermediate bytes
    linux_function,  // ESC [ [ : the Linux console's F1 to F5
    ss3,             // ESC O
    string,          // ESC _, ESC P, ESC ], ESC ^ or ESC X: up to ST or BEL
    string_escape,   // ESC inside a string: ST when a backslash follows
  };

  // One byte in each state; each may complete keys and move to another.
  void ground_byte(unsigned char byte, ParsedKeys& keys);
  void byte_after_escape(unsigned char byte, ParsedKeys& keys);
  void sequence_byte(unsigned char byte, ParsedKeys& keys);  // csi and ss3
  void linux_function_byte(unsigned char byte, ParsedKeys& keys);
  void string_byte(unsigned char byte, ParsedKeys& keys);
  bool is_reply(unsigned char final_byte) const;
  u16 csi_key(unsigned char final_byte) const;
  u16 ss3_key(unsigned char final_byte) const;
  void begin_sequence(State state);
  // A key is complete: itself, or some key when an ESC came before it.
  void complete(u16 key, ParsedKeys& keys);
  // What came after an ESC made no key: that ESC was the Esc key.
  void settle_alt_as_esc(ParsedKeys& keys);

  State state_ = State::ground;
  // An ESC came before the one that began the sequence now being read: its
  // key is taken with Alt.
  bool alt_ = false;
  // The last byte was a CR: a LF right after it belongs to the same Enter
  // (pasted text with CR LF line ends).
  bool after_cr_ = false;
  // The parameter and intermediate bytes of the sequence so far.
  std::array<unsigned char, longest_sequence> body_{};
  std::size_t length_ = 0;
  bool overlong_ = false;
};

}  // namespace gyro
