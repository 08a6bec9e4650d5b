#pragma once
// What the SDL display decides before it opens a window: which video drivers
// SDL may try, which renderer to keep, and how to explain a window that
// could not be had. Pure: the display reads SDL and the environment and
// passes what it found.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gyro {

// The environment variables that bear on the choice; absent ones are empty.
struct VideoEnvironment {
  std::optional<std::string> sdl_videodriver;  // SDL_VIDEODRIVER: the user's own choice
  std::optional<std::string> wayland_socket;   // WAYLAND_SOCKET
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
  std::optional<std::string> xdg_runtime_dir;  // XDG_RUNTIME_DIR
  std::optional<std::string> display;          // DISPLAY, the X server
};

// Drivers that open no window anyone could see.
bool is_invisible_driver(std::string_view name);

// SDL would fall back to drivers that show nothing; and its Wayland attempt
// makes libwayland complain on standard error when no Wayland socket can be
// named. So, unless the user chose, SDL tries only the drivers that could
// show this window, in its own order: the value for its video driver hint,
// or nothing to leave SDL alone.
std::optional<std::string> video_drivers_to_try(const std::vector<std::string>& available,
                                                const VideoEnvironment& environment);

// Why SDL's video could not start, in a few words: the missing DISPLAY when
// it is the plain cause, SDL's own text otherwise.
std::string no_video_reason(const VideoEnvironment& environment, std::string_view sdl_error);

// Whether OpenGL turned out to be drawn by the processor on this display;
// remembered so that later windows in the same process skip the probe.
enum class GlVerdict { unknown, hardware, software };

// Mesa's llvmpipe, softpipe and swrast, Apple's and Windows' fallbacks, by
// the name their GL gives for its renderer. Under them a GL renderer costs
// about twice the software renderer per frame and keeps a thread per core.
// A name that cannot be read (null) trusts SDL's choice.
GlVerdict judge_gl(const char* gl_renderer_name);
bool is_opengl_renderer(std::string_view sdl_renderer_name);

// What tells, before OpenGL is loaded, that it would be drawn by the
// processor: Mesa's own switches, and an X server that offers no direct
// rendering (Xvfb, most virtual machines' servers).
struct GlFacts {
  std::optional<std::string> libgl_always_software;  // LIBGL_ALWAYS_SOFTWARE
  std::optional<std::string> gallium_driver;         // GALLIUM_DRIVER
  // The X server's extensions, when the window is on X.
  std::optional<std::vector<std::string>> x_extensions;
};
// software when the facts say so; unknown when only trying the GL tells.
// Trying costs Mesa and LLVM loaded for the rest of the run (about 70 MB)
// and some 90 ms before the window shows.
GlVerdict gl_verdict_before_probe(const GlFacts& facts);

// How the window's renderer is first sought.
struct FirstRenderer {
  // SDL's own choice, before the software renderer; skipped once its GL is
  // known to be drawn by the processor, unless the user named a renderer.
  bool sdl_choice = true;
  // Mesa told to render on the calling thread: only while the GL is probed,
  // and never against the user's own setting (LP_NUM_THREADS).
  bool fewer_mesa_threads = false;
};
FirstRenderer first_renderer(GlVerdict verdict, bool user_chose_renderer, bool user_set_mesa_threads);
// Whether SDL's choice stays, once the verdict is in.
bool keep_sdl_choice(GlVerdict verdict, bool user_chose_renderer);

}  // namespace gyro
