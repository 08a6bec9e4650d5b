#pragma once
// What a terminal makes of the bytes it is sent, as far as the tests need:
// whether it is in its ground state or inside an escape sequence or a
// control string (APC, DCS, OSC...), whether the alternate screen is on and
// the cursor shown, and whether anything was drawn on the shell's own screen
// once the picture had begun. A control string ends only at ST (ESC \), or
// BEL for OSC: a terminal like kitty takes an ESC followed by anything else
// as part of the string, so the strict reading is the one to pass.
// kitty's chunked images are followed too: once a chunk says more are to
// come (m=1), kitty takes the next command that transmits (a=t, T or q, or
// no action named) as the next chunk, whatever else it says, until one says
// m=0; other commands, a delete among them, leave the upload open.
#include <string>
#include <string_view>

namespace gyro::pty {

class ScreenModel {
 public:
  void feed(std::string_view bytes) {
    for (const char c : bytes) feed(static_cast<unsigned char>(c));
  }

  bool in_ground_state() const { return state_ == State::ground; }
  bool alternate_screen() const { return alternate_; }
  bool cursor_shown() const { return cursor_shown_; }
  // Text or an image drawn while the alternate screen was off, after it had
  // first been entered: picture left on the shell's screen.
  bool drew_on_shell_screen() const { return drew_on_shell_screen_; }
  // A kitty image begun in chunks and never finished.
  bool kitty_upload_open() const { return kitty_upload_open_; }

 private:
  enum class State { ground, escape, escape_intermediate, csi, string, string_escape };

  void feed(unsigned char c) {
    switch (state_) {
      case State::ground:
        if (c == 0x1b) {
          state_ = State::escape;
        } else if (c >= 0x20) {
          drawn();
        }
        return;
      case State::escape: return after_escape(c);
      case State::escape_intermediate:
        if (c == 0x1b) {
          state_ = State::escape;
        } else if (c >= 0x30) {
          state_ = State::ground;
        }
        return;
      case State::csi: return in_csi(c);
      case State::string:
        if (c == 0x1b) {
          state_ = State::string_escape;
        } else if (c == 0x07 && osc_) {
          state_ = State::ground;
        } else if (apc_ && control_.size() < 256) {
          control_ += static_cast<char>(c);
        }
        return;
      case State::string_escape:
        if (c == '\\') {
          state_ = State::ground;
          if (apc_) end_apc();
        } else if (c != 0x1b) {
          state_ = State::string;
        }
        return;
    }
  }

  void after_escape(unsigned char c) {
    if (c == '[') {
      state_ = State::csi;
      parameter_length_ = 0;
    } else if (c == '_' || c == 'P' || c == ']' || c == '^' || c == 'X') {
      state_ = State::string;
      osc_ = c == ']';
      apc_ = c == '_';
      control_.clear();
      drawn();
    } else if (c >= 0x20 && c <= 0x2f) {
      state_ = State::escape_intermediate;
    } else if (c != 0x1b) {
      state_ = State::ground;
    }
  }

  void in_csi(unsigned char c) {
    if (c == 0x1b) {
      state_ = State::escape;
    } else if (c >= 0x40 && c <= 0x7e) {
      state_ = State::ground;
      apply(std::string_view(parameters_, parameter_length_), c);
    } else if (parameter_length_ < sizeof parameters_) {
      parameters_[parameter_length_++] = static_cast<char>(c);
    }
  }

  void apply(std::string_view parameters, unsigned char final_byte) {
    if (final_byte != 'h' && final_byte != 'l') return;
    const bool on = final_byte == 'h';
    if (parameters == "?1049" || parameters == "?1047" || parameters == "?47") {
      alternate_ = on;
      entered_once_ = entered_once_ || on;
    } else if (parameters == "?25") {
      cursor_shown_ = on;
    }
  }

  // A graphics command's keys, up to its payload.
  void end_apc() {
    if (!control_.starts_with('G')) return;
    const std::string keys = "," + control_.substr(1, control_.find(';') - 1) + ",";
    const bool transmits = keys.find(",a=") == std::string::npos || keys.find(",a=t,") != std::string::npos ||
                           keys.find(",a=T,") != std::string::npos || keys.find(",a=q,") != std::string::npos;
    if (transmits) kitty_upload_open_ = keys.find(",m=1,") != std::string::npos;
  }

  void drawn() {
    if (entered_once_ && !alternate_) drew_on_shell_screen_ = true;
  }

  State state_ = State::ground;
  bool osc_ = false;
  bool apc_ = false;
  // An APC string's text so far, enough of it for a graphics command's keys.
  std::string control_;
  bool kitty_upload_open_ = false;
  char parameters_[32] = {};
  std::size_t parameter_length_ = 0;
  bool alternate_ = false;
  bool entered_once_ = false;
  bool cursor_shown_ = true;
  bool drew_on_shell_screen_ = false;
};

}  // namespace gyro::pty
