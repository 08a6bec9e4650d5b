#pragma once
// What the window says to its X server past SDL: the connection, asked of
// SDL once the window is settled; the title in both its properties; the key
// flood taken out before SDL sees it; and the server's hang-up. Xlib's
// headers stay in x_connection.cpp, away from gyro's own Display.
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL_video.h>

namespace gyro {

// Poll events that show a connection hung up, and the test of what poll gave.
extern const short hangup_events;
bool is_hangup(short revents);

// True once the X server went away under a window: SDL can then be neither
// shut down nor started again without talking to it, which would end the
// process. For the whole process, as SDL's own state is.
bool x_server_lost();

// The X server's extensions, when the window is on X: for the GL verdict.
std::optional<std::vector<std::string>> x_extensions(SDL_Window* window);

class XConnection {
 public:
  XConnection();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  // Asked once the window will not be made again; nothing is found when it
  // is not on X.
  void find(SDL_Window* window);
  void forget();
  bool on_x() const { return server_ != nullptr; }
  // The socket to sleep on; -1 when not on X, or once the server went away.
  int descriptor() const { return fd_; }

  // Looks at the socket without waiting: a server gone since the last look
  // turns into x_server_lost(), before any SDL call could meet it.
  bool check_lost();
  // The server found gone by a wait on the socket.
  void lose();

  // Before SDL pumps: see the .cpp.
  void drop_flooding_keys();
  // Events Xlib read off the socket that SDL has not taken yet.
  bool events_read_in() const;
  // Both title properties set; false when not on X, for SDL to set it.
  bool set_title(const std::string& title);
  // Xlib's exit on a lost server kept off the presenter's thread: the first
  // before it starts, the second with its id.
  void catch_loss_off_the_main_thread();
  void hold_presenter_on_loss(std::thread::id presenter);

 private:
  struct Server;
  std::unique_ptr<Server> server_;
  int fd_ = -1;
};

}  // namespace gyro
