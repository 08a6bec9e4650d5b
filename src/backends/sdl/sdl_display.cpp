// The window: an SDL renderer showing the surface with sharp pixels, opened
// at a whole-number scale and kept 4:3 with black bars when resized, and the
// window's keys turned into keyboard codes.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "models/keyboard_buffer.h"
#include "services/keys.h"
#include "backends/sdl/sdl_display.h"
#include "backends/sdl/sdl_keys.h"
#include "backends/posix/signal_actions.h"
#include "backends/posix/signal_watchdog.h"
#include "services/signals.h"
#include "models/surface.h"
#include "models/terminal_picture.h"
#include "backends/posix/stop_and_resize_signals.h"
#include "models/video_choice.h"

// Last: on X these bring in Xlib's macros.
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/keysym.h>
#endif

namespace gyro {
namespace {

constexpr const char* window_title = "GYROGLYPHICON";
constexpr Uint64 min_pump_interval_ms = 2;
constexpr Uint64 safety_pump_ms = 100;
// The title's count is redrawn this often at most: a title change costs the
// server a property change and the window manager a redraw.
constexpr Uint64 title_interval_ms = 250;
// After drawing or anything that woke it, the still picture wakes at its
// usual pace for this long before it sleeps without limit: the terminal
// may hold a lone ESC byte, which becomes the Esc key only after a pause.
constexpr Uint64 settle_ms = 200;
// More X events than this waiting at a pump is a flood of keys (an XTest
// storm, a key held on a slow link): see drop_flooding_keys.
constexpr int flood_events = 256;

// Remembered so that later windows in the same process skip the probe.
GlVerdict gl_verdict = GlVerdict::unknown;

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string{value};
}

VideoEnvironment video_environment() {
  VideoEnvironment environment;
  environment.sdl_videodriver = environment_value("SDL_VIDEODRIVER");
  environment.wayland_socket = environment_value("WAYLAND_SOCKET");
  environment.wayland_display = environment_value("WAYLAND_DISPLAY");
  environment.xdg_runtime_dir = environment_value("XDG_RUNTIME_DIR");
  environment.display = environment_value("DISPLAY");
  return environment;
}

std::vector<std::string> available_video_drivers() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (const char* name = SDL_GetVideoDriver(i)) drivers.emplace_back(name);
  }
  return drivers;
}

void choose_video_drivers(const VideoEnvironment& environment) {
  if (const auto drivers = video_drivers_to_try(available_video_drivers(), environment)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers->c_str());
  }
}

// The name the current GL context gives for its renderer; null when there
// is none or it cannot be asked.
const char* current_gl_renderer_name() {
  if (SDL_GL_GetCurrentContext() == nullptr) return nullptr;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  void* const address = SDL_GL_GetProcAddress("glGetString");
  if (address == nullptr) return nullptr;
  const auto get_string = reinterpret_cast<GetString>(address);
  return reinterpret_cast<const char*>(get_string(GL_RENDERER));
}

#ifdef POLLRDHUP
constexpr short hangup_events = POLLIN | POLLRDHUP;
#else
constexpr short hangup_events = POLLIN;
#endif

bool is_hangup(short revents) {
#ifdef POLLRDHUP
  if ((revents & POLLRDHUP) != 0) return true;
#endif
  return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The socket to the X server, to sleep on; -1 elsewhere.
int x_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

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

// The X display of the window; null elsewhere.
::Display* x_display(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return info.info.x11.display;
  }
#else
  (void)window;
#endif
  return nullptr;
}

std::optional<std::vector<std::string>> x_extensions(::Display* display) {
  if (display == nullptr || !xlib().loaded()) return std::nullopt;
  int count = 0;
  char** names = xlib().list_extensions(display, &count);
  std::vector<std::string> extensions;
  for (int i = 0; i < count; ++i) extensions.emplace_back(names[i]);
  if (names != nullptr) xlib().free_extension_list(names);
  return extensions;
}

GlFacts gl_facts(SDL_Window* window) {
  return {environment_value("LIBGL_ALWAYS_SOFTWARE"), environment_value("GALLIUM_DRIVER"),
          x_extensions(x_display(window))};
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

// Mesa's llvmpipe starts a thread per core unless told otherwise; a hardware
// driver ignores the setting. Only for as long as the GL probe lasts.
class FewerMesaThreads {
 public:
  explicit FewerMesaThreads(bool wanted) : set_(wanted) {
    if (set_) ::setenv("LP_NUM_THREADS", "0", 0);
  }
  ~FewerMesaThreads() {
    if (set_) ::unsetenv("LP_NUM_THREADS");
  }
  FewerMesaThreads(const FewerMesaThreads&) = delete;
  FewerMesaThreads& operator=(const FewerMesaThreads&) = delete;

 private:
  bool set_;
};

int software_renderer_index() {
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

// The largest whole-number scale of the surface that fits the desktop's
// usable area, less the window frame when it is known.
int fitting_scale(int frame_width, int frame_height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int across = (usable.w - frame_width) / Surface::width;
  const int down = (usable.h - frame_height) / Surface::height;
  return std::max(1, std::min(across, down));
}

// Set once the X server went away under a window: SDL cannot be shut down
// or started again without talking to it, which would end the process.
std::atomic<bool> display_lost = false;

// Blocks every signal on the thread it is made on, for as long as it lives:
// threads started meanwhile inherit the mask, so that the ending signals
// always interrupt the main thread's waits.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

using Frame = std::array<std::uint8_t, Surface::width * Surface::height>;

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override { close(); }

  std::optional<std::string> open() override {
    if (window_ != nullptr) return std::nullopt;
    const InsideDisplay inside;
    if (display_lost) return "the display went away";
    trouble_.clear();
    failure_.clear();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program handles them
    // A pattern left drawing for hours should not keep the screen awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Should the software renderer draw, plain shared-memory images: without
    // this SDL would put its framebuffer through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const VideoEnvironment environment = video_environment();
    choose_video_drivers(environment);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no_video_reason(environment, SDL_GetError());
    video_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || is_invisible_driver(driver)) {
      close();
      return std::string{"no video driver that shows a window (SDL has "} + (driver ? driver : "none") + ")";
    }
    if (!create_window_and_renderer()) return opening_failed();
    frame_->fill(0);
    colours_.fill(0);  // black until the first present
    colours_background_ = -1;
    map_colours();
    if (!upload()) return opening_failed();
    // Keys are read as key presses; text input would only wake the input
    // method on every pump, and releases are of no use.
    SDL_StopTextInput();
    SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_EventState(SDL_KEYUP, SDL_IGNORE);
    x_display_ = x_display(window_);
    if (x_display_ != nullptr && xlib().loaded()) escape_keycode_ = xlib().keysym_to_keycode(x_display_, XK_Escape);
    SDL_ShowWindow(window_);
    fit_to_frame();
    redraw();
    x_fd_ = x_connection(window_);
    // An ending signal that came while the window opened: drawing has not
    // begun, so the run ends here, with no summary line.
    if (pending_signal() != 0) {
      if (signal_watchdog_running()) wait_for_the_watchdog();
      close();
      return "interrupted while the window opened";
    }
    start_presenter();
    return std::nullopt;
  }

  // With a presenter, texture_ is the presenter's: the main thread asks
  // window_ alone, which only it changes.
  void present(const Surface& surface) override {
    if (window_ == nullptr || check_display_lost()) return;
    settled_after_ms_ = SDL_GetTicks64() + settle_ms;
    if (!presenter_.joinable()) {
      if (texture_ == nullptr) return;
      const InsideDisplay inside;
      *frame_ = surface.pixels();
      if (surface.background() != colours_background_) take_colours(surface);
      if (!upload()) note_trouble();
      redraw();
      return;
    }
    // This frame's pump, while the presenter is most likely idle: Esc is
    // seen within a frame and the gathering of keys just after only takes
    // what is queued.
    pump_if_free(SDL_GetTicks64());
    {
      const std::lock_guard lock(frame_mutex_);
      *pending_ = surface.pixels();
      if (surface.background() != pending_background_) {
        for (std::uint8_t c = 0; c < 16; ++c) pending_colours_[c] = surface.rgb(c);
        pending_background_ = surface.background();
      }
      frame_pending_ = true;
    }
    frame_ready_.notify_one();
  }

  // A pump costs a dozen system calls on X, and the still picture pumps and
  // waits every few milliseconds. Right after a wait that found the window
  // quiet there is nothing new, so a pump then only takes what is queued.
  void pump_events(Keyboard& keyboard) override {
    const Uint64 now = SDL_GetTicks64();
    if (x_touched_ || now - quiet_since_ms_ >= min_pump_interval_ms) pump_if_free(now);
    update_title(now);
    take_queued(keyboard);
  }

  // The still picture sleeps until the X server, the terminal, the
  // presenter or a signal has something: on X it wakes only for events.
  // (SDL's own wait pumps first every time, and cannot wait on the
  // terminal.) Xlib may hold events already read after anything else talked
  // to the server, and SDL defers some work to later pumps, hence the pump
  // before sleeping.
  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    if (display_lost) {
      keyboard.request_close();
      return;
    }
    Uint64 now = SDL_GetTicks64();
    update_title(now);
    if (x_fd_ < 0 || x_touched_ || now - last_pump_ms_ >= safety_pump_ms) pump_waiting(now);
    // SDL itself may read events off the connection after its pump's loop:
    // those would never wake the sleep below.
    if (x_events_read_in()) pump_waiting(now);
    if (!display_lost && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE && !x_events_read_in()) {
      // Without the X connection, window events can only be seen by pumping.
      const bool blocking = x_fd_ >= 0 && now >= settled_after_ms_;
      const Wake wake = sleep_on_descriptors(blocking ? -1 : timeout_ms);
      now = SDL_GetTicks64();
      if (wake.display || wake.terminal) settled_after_ms_ = now + settle_ms;
      if (wake.display_hung_up) {
        forget_lost_display();
      } else if (wake.display || x_fd_ < 0) {
        pump_waiting(now);
      } else if (!wake.terminal) {
        quiet_since_ms_ = now;
      }  // a signal: the caller looks at it
    }
    take_queued(keyboard);
  }

  bool lost() const override { return display_lost; }
  std::string trouble() const override { return trouble_; }

  void close() override {
    const InsideDisplay inside;
    stop_presenter();
    if (display_lost) forget_sdl_objects();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    needs_redraw_ = false;
    device_reset_ = false;
    x_fd_ = -1;
    x_display_ = nullptr;
    title_.clear();
    if (video_) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
      video_ = false;
    }
  }

 private:
  // Notes why an SDL call failed, in SDL's own words after what was asked;
  // false, to be returned.
  bool sdl_failed(const char* what) {
    failure_ = std::string{what} + ": " + SDL_GetError();
    return false;
  }

  // Nothing left open, and why.
  std::string opening_failed() {
    close();
    return failure_.empty() ? "the window could not be made" : failure_;
  }

  // The texture could not be made or filled again: the run goes on with
  // the window as it is, and the user hears why at its end (the first
  // failure: those after it mostly follow from it).
  void note_trouble() {
    if (trouble_.empty()) trouble_ = failure_;
  }

  // Hidden until the renderer is settled, since SDL may recreate the window
  // underneath a GL renderer.
  SDL_Window* new_window() {
    const int scale = fitting_scale(0, 0);
    return SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Surface::width * scale,
                            Surface::height * scale,
                            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  }

  bool create_window_and_renderer() {
    const bool user_chose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    window_ = new_window();
    if (window_ == nullptr) return sdl_failed("cannot create the window");
    if (gl_verdict == GlVerdict::unknown) gl_verdict = gl_verdict_before_probe(gl_facts(window_));
    const FirstRenderer first = first_renderer(gl_verdict, user_chose, std::getenv("LP_NUM_THREADS") != nullptr);
    if (first.sdl_choice) {
      {
        // Should the probe meet llvmpipe, let it render on this thread
        // rather than start one per core that would idle on to the end.
        const FewerMesaThreads fewer(first.fewer_mesa_threads);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
      }
      SDL_RendererInfo info;
      if (renderer_ != nullptr && !user_chose && SDL_GetRendererInfo(renderer_, &info) == 0 &&
          is_opengl_renderer(info.name)) {
        // The renderer's context is current right after its creation.
        gl_verdict = judge_gl(current_gl_renderer_name());
      }
      if (renderer_ != nullptr && keep_sdl_choice(gl_verdict, user_chose)) return finish_renderer();
      // A window that had a GL renderer stays a GL window: a new one.
      if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
      renderer_ = nullptr;
      window_ = new_window();
      if (window_ == nullptr) return sdl_failed("cannot create the window");
    }
    const int index = software_renderer_index();
    if (index < 0) {
      failure_ = "SDL has no software renderer";
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return sdl_failed("cannot create the renderer");
    return finish_renderer();
  }

  bool finish_renderer() {
    if (SDL_RenderSetLogicalSize(renderer_, Surface::width, Surface::height) != 0) {
      return sdl_failed("cannot scale the renderer");
    }
    format_ = texture_format();
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") == 0;
    return make_texture();
  }

  // The software renderer stretches a texture pixel by pixel through a
  // general scaler; at a whole-number scale the upload widens each pixel
  // itself, far cheaper, and the renderer then copies row by row. A GPU
  // stretches for free, so its texture stays at the surface's size.
  int wanted_texture_scale() const {
    if (!software_) return 1;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return 1;
    return std::max(1, std::min(w / Surface::width, h / Surface::height));
  }

  bool make_texture() {
    texture_scale_ = wanted_texture_scale();
    texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, Surface::width * texture_scale_,
                                 Surface::height * texture_scale_);
    if (texture_ == nullptr) return sdl_failed("cannot create the texture");
    map_colours();
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
  }

  // The window's own 32-bit format when the renderer takes it: the software
  // renderer then stretches without converting, a third faster under X.
  Uint32 texture_format() const {
    const Uint32 native = SDL_GetWindowPixelFormat(window_);
    SDL_RendererInfo info;
    if (native != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(native) == 4 && !SDL_ISPIXELFORMAT_INDEXED(native) &&
        SDL_GetRendererInfo(renderer_, &info) == 0) {
      for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == native) return native;
      }
    }
    return SDL_PIXELFORMAT_ARGB8888;
  }

  // The sixteen colours as texture pixels: remade when the background
  // changes, so that a present is a plain table lookup per pixel.
  void take_colours(const Surface& surface) {
    for (std::uint8_t c = 0; c < 16; ++c) colours_[c] = surface.rgb(c);
    colours_background_ = surface.background();
    map_colours();
  }
  void map_colours() {
    SDL_PixelFormat* format = SDL_AllocFormat(format_);
    for (std::size_t c = 0; c < 16; ++c) {
      const Rgb rgb = channels(colours_[c]);
      lut_[c] = format != nullptr ? SDL_MapRGBA(format, rgb.red, rgb.green, rgb.blue, 255) : 0xFF000000u | colours_[c];
    }
    if (format != nullptr) SDL_FreeFormat(format);
  }

  // Once the frame is known, shrink so that frame and picture both fit.
  void fit_to_frame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;
    const int scale = fitting_scale(left + right, top + bottom);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (Surface::width * scale < w) {
      SDL_SetWindowSize(window_, Surface::width * scale, Surface::height * scale);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }

  // The kept colour numbers through the palette table into the texture.
  bool upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return sdl_failed("cannot lock the texture");
    const std::uint8_t* from = frame_->data();
    auto* row = static_cast<unsigned char*>(pixels);
    const auto row_bytes = static_cast<std::size_t>(Surface::width * texture_scale_) * sizeof(std::uint32_t);
    for (int y = 0; y < Surface::height; ++y) {
      auto* to = reinterpret_cast<std::uint32_t*>(row);
      if (texture_scale_ == 1) {
        for (int x = 0; x < Surface::width; ++x) to[x] = lut_[from[x] & 0x0Fu];
      } else {
        for (int x = 0; x < Surface::width; ++x) {
          std::fill_n(to + x * texture_scale_, texture_scale_, lut_[from[x] & 0x0Fu]);
        }
      }
      for (int copy = 1; copy < texture_scale_; ++copy) std::memcpy(row + copy * pitch, row, row_bytes);
      row += pitch * texture_scale_;
      from += Surface::width;
    }
    SDL_UnlockTexture(texture_);
    return true;
  }

  // After a resize, a texture of the new whole-number scale.
  bool fit_texture() {
    if (wanted_texture_scale() == texture_scale_) return true;
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    return make_texture() && upload();
  }

  void redraw() {
    x_touched_ = true;
    // Bars only where the picture leaves room: clearing a window that the
    // picture covers whole would be one more full-window write per frame.
    if (!picture_fills_window()) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool picture_fills_window() const {
    int w = 0, h = 0;
    return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == Surface::width * texture_scale_ &&
           h == Surface::height * texture_scale_;
  }

  void handle(const SDL_Event& event, Keyboard& keyboard) {
    switch (event.type) {
      case SDL_QUIT: keyboard.request_close(); break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: keyboard.request_close(); break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN: needs_redraw_ = true; break;
          default: break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET: needs_redraw_ = true; break;
      case SDL_RENDER_DEVICE_RESET: device_reset_ = true; break;
      case SDL_KEYDOWN: {
        if (is_modifier_only(event.key.keysym.sym)) break;
        // A frame can bring more keys than the buffer holds: the buffer
        // itself makes room for an Esc among them.
        keyboard.push(key_code(event.key.keysym));
        break;
      }
      default: break;
    }
  }

  // Xlib ends the process as soon as any call finds the server gone. Looking
  // at the socket first, before each present and pump, turns a server that
  // went away between two frames into a close request instead, and no SDL
  // call follows. (It can still go while SDL is inside a call; then Xlib's
  // exit stands, and the exit handler that main installs restores the
  // terminal and writes the summary line.)
  bool check_display_lost() {
    if (display_lost) return true;
    if (x_fd_ < 0) return false;
    pollfd connection{x_fd_, hangup_events, 0};
    if (::poll(&connection, 1, 0) > 0 && is_hangup(connection.revents)) forget_lost_display();
    return display_lost;
  }

  // From now on no SDL call: freeing SDL's objects would talk to the dead
  // server. They are forgotten once the presenter has stopped.
  void forget_lost_display() {
    display_lost = true;
    x_fd_ = -1;
  }
  void forget_sdl_objects() {
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    video_ = false;
    x_fd_ = -1;
    x_display_ = nullptr;
  }

  // Holds the lock that keeps the two threads' SDL calls apart.
  void pump(Uint64 now) {
    if (check_display_lost()) return;
    const InsideDisplay inside;
    drop_flooding_keys();
    SDL_PumpEvents();
    x_touched_ = false;
    last_pump_ms_ = quiet_since_ms_ = now;
  }
  // While drawing, a presenter at work is not waited for: the pump is
  // tried again at the next look.
  void pump_if_free(Uint64 now) {
    const std::unique_lock lock(sdl_mutex_, std::try_to_lock);
    if (lock.owns_lock()) pump(now);
  }
  void pump_waiting(Uint64 now) {
    // A presenter held for good by a lost server keeps the lock.
    if (check_display_lost()) return;
    const InsideDisplay inside;  // the presenter may be stuck on the server
    const std::lock_guard lock(sdl_mutex_);
    pump(now);
  }

  // SDL looks, at each key release, through every X event queued for a
  // press that would make it a repeat: a flood of tens of thousands of keys
  // then takes minutes to pump. In a flood the program could only keep a
  // buffer's worth of its keys anyway, and reads none but Esc while the
  // window is open; so before SDL sees them, key events other than Escape's
  // presses are taken out of the queue, in one pass.
  void drop_flooding_keys() {
    if (x_display_ == nullptr || !xlib().loaded()) return;
    // QueuedAfterReading (1): what the server has sent so far, read in.
    if (xlib().events_queued(x_display_, 1) < flood_events) return;
    XEvent event;
    auto* escape = reinterpret_cast<char*>(&escape_keycode_);
    while (xlib().check_if_event(x_display_, &event, is_droppable_key, escape) != 0) {
    }
  }

  // Events read off the connection but not yet taken by SDL, which the
  // connection's readiness no longer shows: libxcb keeps those that came
  // while a reply was awaited. QueuedAfterReading (1) moves them into
  // Xlib's queue, reading only what is already there.
  bool x_events_read_in() const {
    return x_display_ != nullptr && xlib().loaded() && !display_lost && xlib().events_queued(x_display_, 1) > 0;
  }

  // The window's title says how many passes the picture has.
  void update_title(Uint64 now) {
    if (window_ == nullptr || display_lost) return;
    const PassCount count = passes_drawn();
    // A still title changes only at a key, and is shown at once.
    if (!count.stopped && !title_stopped_ && now - title_ms_ < title_interval_ms) return;
    std::string title = picture_title(count.passes, count.stopped, count.tempo, count.note);
    if (title == title_) return;
    const std::unique_lock lock(sdl_mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const InsideDisplay inside;
    set_window_title(title);
    title_ = std::move(title);
    title_ms_ = now;
    title_stopped_ = count.stopped;
    x_touched_ = true;
  }

  // SDL converts a title through the C library's locale, and in the "C"
  // locale leaves the UTF-8 name as it was and mangles the old one; on X
  // both are set here, the old one in plain ASCII.
  void set_window_title(const std::string& title) {
    if (x_display_ == nullptr || !xlib().loaded()) {
      SDL_SetWindowTitle(window_, title.c_str());
      return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    const unsigned long window = info.info.x11.window;
    const auto set = [&](const char* property, const char* type, const std::string& text) {
      const unsigned long name = xlib().intern_atom(x_display_, property, 0);
      const unsigned long encoding = xlib().intern_atom(x_display_, type, 0);
      xlib().change_property(x_display_, window, name, encoding, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    };
    set("_NET_WM_NAME", "UTF8_STRING", title);
    std::string ascii;
    for (std::size_t i = 0; i < title.size(); ++i) {
      if (title.compare(i, 3, "\u2014") == 0 || title.compare(i, 3, "\u2212") == 0) {
        ascii += '-';
        i += 2;
      } else {
        ascii += title[i];
      }
    }
    set("WM_NAME", "STRING", ascii);
  }

  struct Wake {
    bool display = false;  // the X server or the presenter has something
    bool display_hung_up = false;
    bool terminal = false;
  };

  // Sleeps until the X connection, the presenter, the terminal or an ending
  // signal wakes it, or timeout_ms (negative: no limit). The signals that
  // the terminal and the ending need are let in only while asleep, and a
  // note they left just before is seen first, so none is slept through.
  Wake sleep_on_descriptors(int timeout_ms) {
    std::array<pollfd, 4> fds{};
    nfds_t n = 0;
    const int terminal = terminal_signals.fd >= 0 && !terminal_hung_up_ ? terminal_signals.fd : -1;
    for (const int fd : {x_fd_, wake_fd_, terminal, ending_signal_descriptor()}) {
      fds[n++] = pollfd{fd, fd == x_fd_ ? hangup_events : short{POLLIN}, 0};
    }
    const sigset_t previous =
        block_on_this_thread({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH});
    Wake wake;
    if (pending_signal() == 0 && terminal_signals.resized == 0 && terminal_signals.stopped_in_view == 0) {
      timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
      if (::ppoll(fds.data(), n, timeout_ms < 0 ? nullptr : &limit, &previous) > 0) {
        wake.display_hung_up = x_fd_ >= 0 && is_hangup(fds[0].revents);
        wake.display = fds[0].revents != 0 || fds[1].revents != 0;
        if (fds[1].revents != 0) {
          std::uint64_t count = 0;
          [[maybe_unused]] const ssize_t got = ::read(wake_fd_, &count, sizeof count);  // emptied, nothing more
        }
        wake.terminal = fds[2].revents != 0;
        // A terminal that hung up stays readable: the look finds it gone.
        if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminal_hung_up_ = true;
      }
    }
    restore_thread_mask(previous);
    return wake;
  }

  // The presenter: a thread of its own uploads the frames and shows them,
  // so that the drawing thread only copies the surface's colour numbers,
  // once a frame. Only behind the software renderer: a GL context belongs
  // to the thread that made it, and a GPU's present is cheap anyway. The
  // lock sdl_mutex_ keeps its SDL calls apart from the main thread's pumps,
  // which SDL wants on the thread that made the window.
  void start_presenter() {
    if (!software_ || presenter_.joinable()) return;
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pending_background_ = colours_background_;
    pending_colours_ = colours_;
    stop_ = false;
    const AllSignalsBlocked blocked;
    if (xlib().loaded() && x_display_ != nullptr && xlib_io_error_handler == nullptr) {
      xlib_io_error_handler = xlib().set_io_error_handler(on_x_connection_lost);
    }
    presenter_ = std::thread([this] { present_frames(); });
    presenter_thread = presenter_.get_id();
  }

  void stop_presenter() {
    if (!presenter_.joinable()) return;
    {
      const std::lock_guard lock(frame_mutex_);
      stop_ = true;
    }
    frame_ready_.notify_one();
    // Held for good in Xlib, perhaps, when the server went away: then it
    // is left there, the process ending soon.
    for (int i = 0; display_lost && !presenter_done_ && i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (display_lost && !presenter_done_) {
      presenter_.detach();
    } else {
      presenter_.join();
    }
    presenter_done_ = false;
    if (wake_fd_ >= 0) ::close(wake_fd_);
    wake_fd_ = -1;
  }

  void present_frames() {
    present_each_frame();
    presenter_done_ = true;
  }

  void present_each_frame() {
    for (;;) {
      bool new_frame = false;
      bool redraw_asked = false;
      bool reset_asked = false;
      int background = 0;
      {
        std::unique_lock lock(frame_mutex_);
        frame_ready_.wait(lock, [this] { return stop_ || frame_pending_ || redraw_asked_ || reset_asked_; });
        if (stop_) return;
        new_frame = std::exchange(frame_pending_, false);
        if (new_frame) std::swap(pending_, frame_);
        redraw_asked = std::exchange(redraw_asked_, false);
        reset_asked = std::exchange(reset_asked_, false);
        background = pending_background_;
        if (background != colours_background_) colours_ = pending_colours_;
      }
      const std::lock_guard lock(sdl_mutex_);
      if (display_lost || texture_ == nullptr) continue;
      if (background != colours_background_) {
        colours_background_ = background;
        map_colours();
      }
      if (reset_asked && !reset_texture()) continue;
      if ((reset_asked || redraw_asked) && !fit_texture()) {
        note_trouble();
        continue;
      }
      if (new_frame && !upload()) note_trouble();
      redraw();
      // Xlib may have read events while presenting: the main thread, should
      // it sleep, pumps them.
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t put = ::write(wake_fd_, &one, sizeof one);  // full: it wakes anyway
    }
  }

  // After a lost device: a texture made anew from the kept colour numbers.
  bool reset_texture() {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (!finish_renderer() || !upload()) {
      note_trouble();
      return false;
    }
    return true;
  }

  void take_queued(Keyboard& keyboard) {
    if (display_lost) {
      keyboard.request_close();
      return;
    }
    // SDL's queue has a lock of its own.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event, keyboard);
    finish_events();
  }

  // The still picture is shown again after the window was uncovered or
  // resized; after a lost device, from the kept copy of its colour numbers.
  void finish_events() {
    if (window_ == nullptr) return;
    if (presenter_.joinable()) {
      if (!device_reset_ && !needs_redraw_) return;
      {
        const std::lock_guard lock(frame_mutex_);
        reset_asked_ = reset_asked_ || device_reset_;
        redraw_asked_ = redraw_asked_ || needs_redraw_;
      }
      device_reset_ = needs_redraw_ = false;
      frame_ready_.notify_one();
      return;
    }
    if (texture_ == nullptr) return;
    const InsideDisplay inside;
    if (device_reset_) {
      device_reset_ = false;
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      if (!finish_renderer() || !upload()) {
        note_trouble();
        return;
      }
      needs_redraw_ = true;
    }
    if (!needs_redraw_) return;
    needs_redraw_ = false;
    if (fit_texture()) {
      redraw();
    } else {
      note_trouble();
    }
  }

  std::string failure_;  // why the last step failed
  std::string trouble_;  // why the picture stopped being shown
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
  int x_fd_ = -1;  // the X connection, when the window is on X
  ::Display* x_display_ = nullptr;
  unsigned char escape_keycode_ = 0;
  // SDL talked to the server since the last pump (on either thread).
  std::atomic<bool> x_touched_ = false;
  std::string title_;
  Uint64 title_ms_ = 0;
  bool title_stopped_ = false;
  Uint64 settled_after_ms_ = 0;
  bool terminal_hung_up_ = false;
  Uint64 last_pump_ms_ = 0;
  Uint64 quiet_since_ms_ = 0;
  bool video_ = false;
  bool needs_redraw_ = false;
  bool device_reset_ = false;
  bool software_ = false;
  int texture_scale_ = 1;  // texture pixels per surface pixel, each way
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();  // shown, or being shown
  std::array<std::uint32_t, 16> colours_{};  // 0xRRGGBB
  int colours_background_ = -1;
  std::array<std::uint32_t, 16> lut_{};  // in the texture's format

  // Between the drawing thread and the presenter.
  std::thread presenter_;
  std::mutex sdl_mutex_;
  std::mutex frame_mutex_;  // guards what follows
  std::condition_variable frame_ready_;
  std::unique_ptr<Frame> pending_ = std::make_unique<Frame>();
  std::array<std::uint32_t, 16> pending_colours_{};
  int pending_background_ = -1;
  bool frame_pending_ = false;
  bool redraw_asked_ = false;
  bool reset_asked_ = false;
  bool stop_ = false;
  std::atomic<bool> presenter_done_ = false;
  int wake_fd_ = -1;  // written by the presenter after each present
};

}  // namespace

std::unique_ptr<Display> make_sdl_display() { return std::make_unique<SdlDisplay>(); }

}  // namespace gyro
