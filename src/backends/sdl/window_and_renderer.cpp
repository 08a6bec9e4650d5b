#include "backends/sdl/window_and_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL_hints.h>

#include "backends/sdl/video_start.h"
#include "backends/sdl/x_connection.h"
#include "models/surface.h"
#include "models/display/video_choice.h"

// Last: brings in the GL's names and macros.
#include <SDL_opengl.h>

namespace gyro {
namespace {

constexpr const char* window_title = "GYROGLYPHICON";

// Remembered so that later windows in the same process skip the probe.
GlVerdict gl_verdict = GlVerdict::unknown;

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

GlFacts gl_facts(SDL_Window* window) {
  return {environment_value("LIBGL_ALWAYS_SOFTWARE"), environment_value("GALLIUM_DRIVER"), x_extensions(window)};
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

// Hidden until the renderer is settled, since SDL may recreate the window
// underneath a GL renderer.
SDL_Window* new_window() {
  const int scale = fitting_scale(0, 0);
  return SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Surface::width * scale,
                          Surface::height * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

}  // namespace

bool WindowAndRenderer::sdl_failed(const char* what) {
  failure_ = std::string{what} + ": " + SDL_GetError();
  return false;
}

bool WindowAndRenderer::create_window() {
  window_ = new_window();
  return window_ != nullptr || sdl_failed("cannot create the window");
}

bool WindowAndRenderer::create() {
  failure_.clear();
  const bool user_chose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!create_window()) return false;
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
    if (renderer_ != nullptr && keep_sdl_choice(gl_verdict, user_chose)) return true;
    // A window that had a GL renderer stays a GL window: a new one.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    if (!create_window()) return false;
  }
  const int index = software_renderer_index();
  if (index < 0) {
    failure_ = "SDL has no software renderer";
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr || sdl_failed("cannot create the renderer");
}

void WindowAndRenderer::show() {
  SDL_ShowWindow(window_);
  fit_to_frame();
}

// Once the frame is known, shrink so that frame and picture both fit.
void WindowAndRenderer::fit_to_frame() {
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

void WindowAndRenderer::destroy() {
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  forget();
}

void WindowAndRenderer::forget() {
  renderer_ = nullptr;
  window_ = nullptr;
}

}  // namespace gyro
