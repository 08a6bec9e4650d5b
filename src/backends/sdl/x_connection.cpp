// Xlib's own Display is named ::Display here, always: nothing of gyro's
// display is included in this file.
#include "backends/sdl/x_connection.h"

#include <poll.h>

#include <atomic>
#include <chrono>

// Last: on X these bring in Xlib's macros.
#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/keysym.h>
#endif

namespace gyro {

#ifdef POLLRDHUP
const short hangup_events = POLLIN | POLLRDHUP;
#else
const short hangup_events = POLLIN;
#endif

bool is_hangup(short revents) {
#ifdef POLLRDHUP
  if ((revents & POLLRDHUP) != 0) return true;
#endif
  return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

namespace {

// More X events than this waiting at a pump is a flood of keys (an XTest
// storm, a key held on a slow link): see drop_flooding_keys.
constexpr int flood_events = 256;
// Xlib's QueuedAfterReading: what the server has sent so far, read in.
constexpr int queued_after_reading = 1;

std::atomic<bool> server_lost = false;

// A few Xlib calls that SDL does not wrap, taken from the libX11 that SDL
// itself loaded: no link of our own against it, and nothing on Wayland.
struct XlibCalls {
  using ListExtensions = char** (*)(::Display*, int*);
  using FreeExtensionList = int (*)(char**);
  using EventsQueued = int (*)(::Display*, int);
  using Predicate = int (*)(::Display*, XEvent*, char*);
  using CheckIfEvent = int (*)(::Display*, XEvent*, Predicate, char*);
  using KeysymToKeycode = unsigned char (*)(::Display*, unsigned long);
  using InternAtom = unsigned long (*)(::Display*, const char*, int);
  using IoErrorHandler = int (*)(::Display*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  using ChangeProperty = int (*)(::Display*, unsigned long, unsigned long, unsigned long, int, int,
                                 const unsigned char*, int);
  ListExtensions list_extensions = nullptr;
  FreeExtensionList free_extension_list = nullptr;
  EventsQueued events_queued = nullptr;
  CheckIfEvent check_if_event = nullptr;
  KeysymToKeycode keysym_to_keycode = nullptr;
  InternAtom intern_atom = nullptr;
  ChangeProperty change_property = nullptr;
  SetIoErrorHandler set_io_error_handler = nullptr;
  bool loaded() const {
    return list_extensions && free_extension_list && events_queued && check_if_event && keysym_to_keycode &&
           intern_atom && change_property && set_io_error_handler;
  }
};

template <typename Function>
void load_function(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
}

const XlibCalls& xlib() {
  static const XlibCalls calls = [] {
    XlibCalls found;
    void* library = SDL_LoadObject("libX11.so.6");
    if (library == nullptr) return found;
    load_function(library, "XListExtensions", found.list_extensions);
    load_function(library, "XFreeExtensionList", found.free_extension_list);
    load_function(library, "XEventsQueued", found.events_queued);
    load_function(library, "XCheckIfEvent", found.check_if_event);
    load_function(library, "XKeysymToKeycode", found.keysym_to_keycode);
    load_function(library, "XInternAtom", found.intern_atom);
    load_function(library, "XChangeProperty", found.change_property);
    load_function(library, "XSetIOErrorHandler", found.set_io_error_handler);
    return found;  // the library stays loaded: SDL holds it anyway
  }();
  return calls;
}

// What SDL knows of the window on X: its server and its X window.
struct XWindow {
  ::Display* display = nullptr;
  unsigned long window = 0;
};

// The one question to SDL about the window's X side.
std::optional<XWindow> x_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return XWindow{info.info.x11.display, info.info.x11.window};
  }
#else
  (void)window;
#endif
  return std::nullopt;
}

// Xlib ends the process when a call finds the server gone. On the main
// thread that stands (the exit handler that main installs restores the
// terminal and writes the summary line); on the presenter's it would race
// the main thread, which could set the terminal's key mode again after the
// exit handler restored it. The presenter is held there instead, and the
// main thread finds the connection hung up at its next look.
std::atomic<std::thread::id> presenter_thread{};
XlibCalls::IoErrorHandler xlib_io_error_handler = nullptr;

int on_x_connection_lost(::Display* display) {
  if (std::this_thread::get_id() == presenter_thread.load()) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return xlib_io_error_handler != nullptr ? xlib_io_error_handler(display) : 0;
}

// Key events the program can do without in a flood: every release (it reads
// presses only) and every press but Escape's.
int is_droppable_key(::Display*, XEvent* event, char* escape_keycode) {
  if (event->type == KeyRelease) return 1;
  return event->type == KeyPress && event->xkey.keycode != *reinterpret_cast<unsigned char*>(escape_keycode);
}

// SDL converts a title through the C library's locale, and in the "C"
// locale leaves the UTF-8 name as it was and mangles the old one: the old
// one is given in plain ASCII.
std::string ascii_title(const std::string& title) {
  std::string ascii;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title.compare(i, 3, "\u2014") == 0 || title.compare(i, 3, "\u2212") == 0) {
      ascii += '-';
      i += 2;
    } else {
      ascii += title[i];
    }
  }
  return ascii;
}

}  // namespace

bool x_server_lost() { return server_lost; }

std::optional<std::vector<std::string>> x_extensions(SDL_Window* window) {
  const std::optional<XWindow> x = x_window(window);
  if (!x || x->display == nullptr || !xlib().loaded()) return std::nullopt;
  int count = 0;
  char** names = xlib().list_extensions(x->display, &count);
  std::vector<std::string> extensions;
  for (int i = 0; i < count; ++i) extensions.emplace_back(names[i]);
  if (names != nullptr) xlib().free_extension_list(names);
  return extensions;
}

struct XConnection::Server {
  XWindow x;
  unsigned char escape_keycode = 0;
};

XConnection::XConnection() = default;
XConnection::~XConnection() = default;

void XConnection::find(SDL_Window* window) {
  forget();
  const std::optional<XWindow> x = x_window(window);
  if (!x || x->display == nullptr) return;
  server_ = std::make_unique<Server>();
  server_->x = *x;
  if (xlib().loaded()) server_->escape_keycode = xlib().keysym_to_keycode(x->display, XK_Escape);
  fd_ = ConnectionNumber(x->display);
}

void XConnection::forget() {
  server_.reset();
  fd_ = -1;
}

// Xlib ends the process as soon as any call finds the server gone. Looking
// at the socket first, before each present and pump, turns a server that
// went away between two frames into a close request instead, and no SDL
// call follows. (It can still go while SDL is inside a call; then Xlib's
// exit stands, and the exit handler that main installs restores the
// terminal and writes the summary line.)
bool XConnection::check_lost() {
  if (server_lost) return true;
  if (fd_ < 0) return false;
  pollfd connection{fd_, hangup_events, 0};
  if (::poll(&connection, 1, 0) > 0 && is_hangup(connection.revents)) lose();
  return server_lost;
}

// From now on no SDL call: freeing SDL's objects would talk to the dead
// server.
void XConnection::lose() {
  server_lost = true;
  fd_ = -1;
}

// SDL looks, at each key release, through every X event queued for a press
// that would make it a repeat: a flood of tens of thousands of keys then
// takes minutes to pump. In a flood the program could only keep a buffer's
// worth of its keys anyway, and reads none but Esc while the window is
// open; so before SDL sees them, key events other than Escape's presses are
// taken out of the queue, in one pass.
void XConnection::drop_flooding_keys() {
  if (!on_x() || !xlib().loaded()) return;
  ::Display* const display = server_->x.display;
  if (xlib().events_queued(display, queued_after_reading) < flood_events) return;
  XEvent event;
  auto* escape = reinterpret_cast<char*>(&server_->escape_keycode);
  while (xlib().check_if_event(display, &event, is_droppable_key, escape) != 0) {
  }
}

// Events read off the connection but not yet taken by SDL, which the
// connection's readiness no longer shows: libxcb keeps those that came
// while a reply was awaited. QueuedAfterReading moves them into Xlib's
// queue, reading only what is already there.
bool XConnection::events_read_in() const {
  if (!on_x() || !xlib().loaded() || server_lost) return false;
  return xlib().events_queued(server_->x.display, queued_after_reading) > 0;
}

bool XConnection::set_title(const std::string& title) {
  if (!on_x() || !xlib().loaded()) return false;
  ::Display* const display = server_->x.display;
  const auto set = [&](const char* property, const char* type, const std::string& text) {
    const unsigned long name = xlib().intern_atom(display, property, 0);
    const unsigned long encoding = xlib().intern_atom(display, type, 0);
    xlib().change_property(display, server_->x.window, name, encoding, 8, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  };
  set("_NET_WM_NAME", "UTF8_STRING", title);
  set("WM_NAME", "STRING", ascii_title(title));
  return true;
}

void XConnection::catch_loss_off_the_main_thread() {
  if (xlib().loaded() && on_x() && xlib_io_error_handler == nullptr) {
    xlib_io_error_handler = xlib().set_io_error_handler(on_x_connection_lost);
  }
}

void XConnection::hold_presenter_on_loss(std::thread::id presenter) { presenter_thread = presenter; }

}  // namespace gyro
