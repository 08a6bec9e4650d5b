#include "models/keys/key_parser.h"

#include "models/keys/keyboard_buffer.h"

namespace gyro {
namespace {

constexpr unsigned char escape_byte = 0x1B;

// The byte classes of ECMA-48 control sequences.
constexpr bool is_sequence_body(unsigned char b) { return b >= 0x20 && b <= 0x3F; }
constexpr bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// The numbers of a sequence's parameter bytes, separated by ';' (an empty
// one reads 0). False when the body holds anything else: a private marker,
// a sub-parameter, an intermediate byte, or more numbers than a key uses.
struct Parameters {
  static constexpr std::size_t most = 2;
  unsigned values[most] = {0, 0};
  std::size_t count = 0;
};

bool parse_parameters(const unsigned char* body, std::size_t length, Parameters& out) {
  out = Parameters{};
  if (length == 0) return true;
  out.count = 1;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char b = body[i];
    if (b == ';') {
      if (out.count == Parameters::most) return false;
      ++out.count;
    } else if (b >= '0' && b <= '9') {
      unsigned& value = out.values[out.count - 1];
      // Saturate: no key number is this large, so it just names no key.
      value = value > 1000 ? value : value * 10 + (b - '0');
    } else {
      return false;
    }
  }
  return true;
}

// Cursor keys, Home, End and F1 to F4 by their final letter, shared by the
// CSI and SS3 forms; 0 when the letter names none of them.
u16 letter_key(unsigned char final_byte) {
  switch (final_byte) {
    case 'A': return keys::up;
    case 'B': return keys::down;
    case 'C': return keys::right;
    case 'D': return keys::left;
    case 'H': return keys::home;
    case 'F': return keys::end;
    case 'P': return keys::function(1);
    case 'Q': return keys::function(2);
    case 'R': return keys::function(3);
    case 'S': return keys::function(4);
    default: return 0;
  }
}

// ESC [ n ~ as xterm, rxvt, tmux, screen and the Linux console number them.
u16 tilde_key(unsigned n) {
  switch (n) {
    case 1: case 7: return keys::home;
    case 2: return keys::insert;
    case 3: return keys::del;
    case 4: case 8: return keys::end;
    case 5: return keys::page_up;
    case 6: return keys::page_down;
    case 11: case 12: case 13: case 14: case 15: return keys::function(static_cast<int>(n) - 10);
    case 17: case 18: case 19: case 20: case 21: return keys::function(static_cast<int>(n) - 11);
    case 23: return keys::function(11);
    case 24: return keys::function(12);
    default: return keys::other;
  }
}

}  // namespace

void KeyParser::begin_sequence(State state) {
  state_ = state;
  length_ = 0;
  overlong_ = false;
}

void KeyParser::complete(u16 key, ParsedKeys& keys) {
  keys.push(alt_ ? keys::other : key);
  alt_ = false;
}

void KeyParser::settle_alt_as_esc(ParsedKeys& keys) {
  if (alt_) keys.push(ESC);
  alt_ = false;
}

void KeyParser::ground_byte(unsigned char byte, ParsedKeys& keys) {
  if (byte == '\n' && after_cr_) {
    after_cr_ = false;
    return;
  }
  after_cr_ = byte == '\r';
  switch (byte) {
    case escape_byte: state_ = State::escape; return;
    case '\r': case '\n': keys.push(keys::enter); return;
    case 0x7F: case 0x08: keys.push(keys::backspace); return;
    case '\t': keys.push(keys::tab); return;
    default: keys.push(keys::character(byte)); return;
  }
}

u16 KeyParser::csi_key(unsigned char final_byte) const {
  Parameters p;
  if (overlong_ || !parse_parameters(body_.data(), length_, p)) return keys::other;
  if (final_byte == '~') return p.count == 0 ? keys::other : tilde_key(p.values[0]);
  // ESC [ A, or ESC [ 1 ; modifier A for a key held with Shift, Ctrl or Alt.
  const bool plain_or_modified = p.count == 0 || p.values[0] <= 1;
  const u16 key = letter_key(final_byte);
  return key != 0 && plain_or_modified ? key : keys::other;
}

u16 KeyParser::ss3_key(unsigned char final_byte) const {
  Parameters p;
  if (overlong_ || !parse_parameters(body_.data(), length_, p)) return keys::other;
  if (const u16 key = letter_key(final_byte)) return key;
  // The keypad in application mode: Enter, and j to y for * + , - . / 0-9.
  if (final_byte == 'M') return keys::enter;
  if (final_byte >= 'j' && final_byte <= 'y') return keys::character(static_cast<unsigned char>(final_byte - 0x40));
  return keys::other;
}

void KeyParser::byte_after_escape(unsigned char byte, ParsedKeys& keys) {
  if (byte == escape_byte) {
    if (alt_) {
      // A third: the second was a lone Esc, and the first an Esc before it.
      keys.push(ESC);
      keys.push(ESC);
    }
    // The first ESC waits for what the second begins.
    alt_ = !alt_;
  } else if (byte == '[') {
    begin_sequence(State::csi);
  } else if (byte == 'O') {
    begin_sequence(State::ss3);
  } else if (byte == '_' || byte == 'P' || byte == ']' || byte == '^' || byte == 'X') {
    state_ = State::string;
  } else {
    state_ = State::ground;
    // Alt with a printable character; with anything else still some key,
    // and never a bare Esc.
    complete(byte >= 0x20 && byte <= 0x7E ? keys::alt(byte) : keys::other, keys);
  }
}

void KeyParser::sequence_byte(unsigned char byte, ParsedKeys& keys) {
  if (state_ == State::csi && length_ == 0 && byte == '[') {
    state_ = State::linux_function;
  } else if (is_sequence_body(byte)) {
    if (length_ < longest_sequence) {
      body_[length_++] = byte;
    } else {
      overlong_ = true;
    }
  } else if (is_final(byte)) {
    if (state_ == State::ss3) {
      complete(ss3_key(byte), keys);
    } else if (is_reply(byte)) {
      settle_alt_as_esc(keys);
    } else {
      complete(csi_key(byte), keys);
    }
    state_ = State::ground;
  } else {
    // A byte that cannot belong to a sequence breaks it off: a bare
    // introducer was Alt with it, anything longer some unnamed key.
    const unsigned char introducer = state_ == State::csi ? '[' : 'O';
    complete(length_ == 0 && !overlong_ ? keys::alt(introducer) : keys::other, keys);
    state_ = State::ground;
    ground_byte(byte, keys);
  }
}

// Device attributes (ESC [ ? ... c, ESC [ > ... c) and window reports
// (ESC [ 4 ; height ; width t and the like): no key sends these.
bool KeyParser::is_reply(unsigned char final_byte) const {
  if (final_byte == 't') return true;
  return final_byte == 'c' && length_ > 0 && (body_[0] == '?' || body_[0] == '>');
}

void KeyParser::string_byte(unsigned char byte, ParsedKeys& keys) {
  if (state_ == State::string) {
    if (byte == escape_byte) state_ = State::string_escape;
    if (byte == 0x07) {
      state_ = State::ground;
      settle_alt_as_esc(keys);
    }
    return;
  }
  // ESC \ ends the string; any other ESC broke it off and begins anew.
  state_ = State::ground;
  settle_alt_as_esc(keys);
  if (byte == '\\') return;
  state_ = State::escape;
  byte_after_escape(byte, keys);
}

void KeyParser::linux_function_byte(unsigned char byte, ParsedKeys& keys) {
  state_ = State::ground;
  if (byte >= 'A' && byte <= 'E') {
    complete(keys::function(byte - 'A' + 1), keys);
  } else {
    complete(keys::other, keys);
    if (!is_final(byte)) ground_byte(byte, keys);
  }
}

ParsedKeys KeyParser::feed(unsigned char byte) {
  ParsedKeys keys;
  switch (state_) {
    case State::ground: ground_byte(byte, keys); break;
    case State::escape: byte_after_escape(byte, keys); break;
    case State::csi:
    case State::ss3: sequence_byte(byte, keys); break;
    case State::linux_function: linux_function_byte(byte, keys); break;
    case State::string:
    case State::string_escape: string_byte(byte, keys); break;
  }
  return keys;
}

ParsedKeys KeyParser::timeout() {
  ParsedKeys keys;
  switch (state_) {
    case State::ground: break;
    case State::escape:
      settle_alt_as_esc(keys);
      keys.push(ESC);
      break;
    case State::csi: complete(length_ == 0 && !overlong_ ? keys::alt('[') : keys::other, keys); break;
    case State::ss3: complete(length_ == 0 && !overlong_ ? keys::alt('O') : keys::other, keys); break;
    case State::linux_function: complete(keys::other, keys); break;
    // A string that stops short was no reply: given up without a key.
    case State::string: settle_alt_as_esc(keys); break;
    // The ESC it ended with was a key of its own.
    case State::string_escape:
      settle_alt_as_esc(keys);
      keys.push(ESC);
      break;
  }
  state_ = State::ground;
  alt_ = false;
  after_cr_ = false;
  return keys;
}

}  // namespace gyro
