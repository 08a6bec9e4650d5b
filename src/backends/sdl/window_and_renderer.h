#pragma once
// The window and its renderer: opened at the largest whole-number scale of
// the surface that fits the desktop, with SDL's renderer where its OpenGL is
// drawn by a GPU and the software renderer where it would be drawn by the
// processor (the GL verdict).
#include <string>

#include <SDL_render.h>
#include <SDL_video.h>

namespace gyro {

class WindowAndRenderer {
 public:
  // Both made, the window still hidden; false with failure() when either
  // could not be, the window perhaps left to destroy().
  bool create();
  // Shown, shrunk where the window's frame would not fit beside it.
  void show();
  void destroy();
  // Left as they are: their server went away, and freeing them would talk
  // to it.
  void forget();

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  // Why the last step failed, in SDL's words after what was asked.
  const std::string& failure() const { return failure_; }

 private:
  bool sdl_failed(const char* what);
  bool create_window();
  void fit_to_frame();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string failure_;
};

}  // namespace gyro
