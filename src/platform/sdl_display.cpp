// The window: an SDL renderer showing the surface with sharp pixels, opened
// at a whole-number scale and kept 4:3 with black bars when resized, and the
// window's keys turned into keyboard codes.
#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/real_backends.h"
#include "platform/sdl_keys.h"
#include "platform/surface.h"
#include "platform/video_choice.h"

// Last: on X these bring in Xlib's macros.
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

namespace gyro {
namespace {

constexpr const char* window_title = "GYROGLYPHICON";
constexpr Uint64 min_pump_interval_ms = 2;
constexpr Uint64 safety_pump_ms = 100;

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
bool display_lost = false;

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override { close(); }

  std::optional<std::string> open() override {
    if (window_ != nullptr) return std::nullopt;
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
    frame_.fill(0);
    colours_.fill(0);  // black until the first present
    colours_background_ = -1;
    map_colours();
    if (!upload()) return opening_failed();
    // Keys are read as key presses; text input would only wake the input
    // method on every pump.
    SDL_StopTextInput();
    SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_ShowWindow(window_);
    fit_to_frame();
    redraw();
    x_fd_ = x_connection(window_);
    return std::nullopt;
  }

  void present(const Surface& surface) override {
    if (texture_ == nullptr || check_display_lost()) return;
    frame_ = surface.pixels();
    if (surface.background() != colours_background_) take_colours(surface);
    if (!upload()) note_trouble();
    redraw();
  }

  // A pump costs a dozen system calls on X, and the still picture pumps and
  // waits every few milliseconds. Right after a wait that found the window
  // quiet there is nothing new, so a pump then only takes what is queued.
  void pump_events(Keyboard& keyboard) override {
    const Uint64 now = SDL_GetTicks64();
    if (x_touched_ || now - quiet_since_ms_ >= min_pump_interval_ms) pump(now);
    take_queued(keyboard);
  }

  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    if (display_lost) {
      keyboard.request_close();
      return;
    }
    if (x_fd_ < 0) {
      // It pumps on entry and on waking, so the queue is current afterwards.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout_ms) == 1) handle(event, keyboard);
      quiet_since_ms_ = SDL_GetTicks64();
    } else {
      // On X, sleep on the connection itself: SDL's own wait pumps first
      // every time, which doubles the cost of each idle wake. Xlib may hold
      // events already read after anything else talked to the server, and
      // SDL defers some work to later pumps, hence the pumps before sleeping.
      const Uint64 now = SDL_GetTicks64();
      if (x_touched_ || now - last_pump_ms_ >= safety_pump_ms) pump(now);
      if (!display_lost && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE) {
        pollfd connection{x_fd_, hangup_events, 0};
        const int ready = ::poll(&connection, 1, timeout_ms);
        if (ready > 0 && is_hangup(connection.revents)) {
          forget_lost_display();
        } else if (ready > 0) {
          pump(SDL_GetTicks64());
        } else if (ready == 0) {
          quiet_since_ms_ = SDL_GetTicks64();
        }  // else a signal came: the caller looks at it
      }
    }
    take_queued(keyboard);
  }

  bool lost() const override { return display_lost; }
  std::string trouble() const override { return trouble_; }

  void close() override {
    if (display_lost) forget_lost_display();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    needs_redraw_ = false;
    device_reset_ = false;
    x_fd_ = -1;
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
    const FirstRenderer first = first_renderer(gl_verdict, user_chose, std::getenv("LP_NUM_THREADS") != nullptr);
    if (first.sdl_choice) {
      window_ = new_window();
      if (window_ == nullptr) return sdl_failed("cannot create the window");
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
      if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
      renderer_ = nullptr;
      window_ = nullptr;
    }
    const int index = software_renderer_index();
    if (index < 0) {
      failure_ = "SDL has no software renderer";
      return false;
    }
    window_ = new_window();
    if (window_ == nullptr) return sdl_failed("cannot create the window");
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
    const std::uint8_t* from = frame_.data();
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
    needs_redraw_ = false;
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
      case SDL_KEYDOWN:
        if (!is_modifier_only(event.key.keysym.sym)) keyboard.push(key_code(event.key.keysym));
        break;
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

  // Leaves SDL's objects alone: freeing them would talk to the dead server.
  void forget_lost_display() {
    display_lost = true;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    video_ = false;
    x_fd_ = -1;
  }

  void pump(Uint64 now) {
    if (check_display_lost()) return;
    SDL_PumpEvents();
    x_touched_ = false;
    last_pump_ms_ = quiet_since_ms_ = now;
  }

  void take_queued(Keyboard& keyboard) {
    if (display_lost) {
      keyboard.request_close();
      return;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event, keyboard);
    finish_events();
  }

  // The still picture is shown again after the window was uncovered or
  // resized; after a lost device, from the kept copy of its colour numbers.
  void finish_events() {
    if (texture_ == nullptr) return;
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
  bool x_touched_ = false;  // SDL talked to the server since the last pump
  Uint64 last_pump_ms_ = 0;
  Uint64 quiet_since_ms_ = 0;
  bool video_ = false;
  bool needs_redraw_ = false;
  bool device_reset_ = false;
  bool software_ = false;
  int texture_scale_ = 1;  // texture pixels per surface pixel, each way
  std::array<std::uint8_t, Surface::width * Surface::height> frame_{};
  std::array<std::uint32_t, 16> colours_{};  // 0xRRGGBB
  int colours_background_ = -1;
  std::array<std::uint32_t, 16> lut_{};  // in the texture's format
};

}  // namespace

std::unique_ptr<Display> make_sdl_display() { return std::make_unique<SdlDisplay>(); }

}  // namespace gyro
