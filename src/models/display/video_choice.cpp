/*
 * Decides which video drivers to offer, why no window could open, and whether OpenGL would run on
 * the processor. The environment and the X extensions can settle the OpenGL verdict before
 * anything is started; otherwise it stays unknown until a renderer's name can be judged. That
 * verdict, together with what the user set, then decides whether SDL's own choice of renderer is
 * tried and later kept.
 */
#include "models/display/video_choice.h"

#include <cctype>

namespace gyro {
namespace {

bool starts_with_slash(const std::optional<std::string>& text) { return text && !text->empty() && (*text)[0] == '/'; }

// A relative display name such as "wayland-0" is not enough by itself: it is looked up in the
// runtime directory, which must then be an absolute path.
bool wayland_possible(const VideoEnvironment& environment) {
  return environment.wayland_socket || starts_with_slash(environment.wayland_display) ||
         starts_with_slash(environment.xdg_runtime_dir);
}

bool contains_ignoring_case(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t start = 0; start + word.size() <= text.size(); ++start) {
    std::size_t i = 0;
    while (i < word.size() && std::tolower(static_cast<unsigned char>(text[start + i])) ==
                                  std::tolower(static_cast<unsigned char>(word[i]))) {
      ++i;
    }
    if (i == word.size()) return true;
  }
  return false;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // With equal sizes the search has one starting place, so containing means being equal.
  return a.size() == b.size() && contains_ignoring_case(a, b);
}

// Mesa's reading of a yes-or-no variable: set and not a "no" word is yes.
bool mesa_says_yes(const std::optional<std::string>& value) {
  if (!value) return false;
  for (const char* no : {"0", "n", "no", "f", "false"}) {
    if (equals_ignoring_case(*value, no)) return false;
  }
  // A variable set to nothing also ends here and counts as yes.
  return true;
}

bool has(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

}  // namespace

bool is_invisible_driver(std::string_view name) { return name == "offscreen" || name == "dummy" || name == "evdev"; }

std::optional<std::string> video_drivers_to_try(const std::vector<std::string>& available,
                                                const VideoEnvironment& environment) {
  // The user's own driver choice stands, so no list is offered in its place.
  if (environment.sdl_videodriver) return std::nullopt;
  const bool wayland = wayland_possible(environment);
  std::string drivers;
  for (const std::string& name : available) {
    // The order of the available drivers is kept: "x11", "wayland" and "dummy" without Wayland
    // give "x11".
    if (is_invisible_driver(name) || (!wayland && name == "wayland")) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  if (drivers.empty()) return std::nullopt;
  return drivers;
}

std::string no_video_reason(const VideoEnvironment& environment, std::string_view sdl_error) {
  // Blamed only when no driver was forced and Wayland is ruled out too; otherwise SDL's own error
  // tells more.
  if (!environment.sdl_videodriver && !environment.display && !wayland_possible(environment)) {
    return "DISPLAY is not set";
  }
  if (sdl_error.empty()) return "no video driver could start";
  return std::string{sdl_error};
}

GlVerdict judge_gl(const char* gl_renderer_name) {
  // Without a name there is no sign of software rendering, so it passes as hardware.
  if (gl_renderer_name == nullptr) return GlVerdict::hardware;
  for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "GDI Generic"}) {
    // Found anywhere in the name, as drivers add details such as versions around the word.
    if (contains_ignoring_case(gl_renderer_name, word)) return GlVerdict::software;
  }
  return GlVerdict::hardware;
}

GlVerdict gl_verdict_before_probe(const GlFacts& facts) {
  if (mesa_says_yes(facts.libgl_always_software)) return GlVerdict::software;
  if (facts.gallium_driver) {
    for (const char* processor : {"llvmpipe", "softpipe", "swr"}) {
      if (equals_ignoring_case(*facts.gallium_driver, processor)) return GlVerdict::software;
    }
  }
  // An absent list proves nothing and leaves the verdict unknown; a list that is present but empty
  // means software.
  if (facts.x_extensions) {
    const std::vector<std::string>& x = *facts.x_extensions;
    // Direct rendering is how a GPU reaches X clients: DRI2 or DRI3 with
    // Mesa, NVIDIA's own GLX with its driver. Without any of them (or with
    // no GLX at all) the GL would be Mesa's on the processor, or none.
    const bool direct = has(x, "DRI3") || has(x, "DRI2") || has(x, "NV-GLX");
    if (!direct || !has(x, "GLX")) return GlVerdict::software;
  }
  return GlVerdict::unknown;
}

bool is_opengl_renderer(std::string_view sdl_renderer_name) { return sdl_renderer_name.starts_with("opengl"); }

FirstRenderer first_renderer(GlVerdict verdict, bool user_chose_renderer, bool user_set_mesa_threads) {
  FirstRenderer first;
  first.sdl_choice = user_chose_renderer || verdict != GlVerdict::software;
  // Held back to the undecided case: an unknown verdict with nothing set by the user gives true
  // for both fields, a software verdict false for both.
  first.fewer_mesa_threads = !user_chose_renderer && verdict == GlVerdict::unknown && !user_set_mesa_threads;
  return first;
}

bool keep_sdl_choice(GlVerdict verdict, bool user_chose_renderer) {
  // An unknown verdict keeps the choice; only a definite software one drops it, and not against
  // the user's wish.
  return user_chose_renderer || verdict != GlVerdict::software;
}

}  // namespace gyro
