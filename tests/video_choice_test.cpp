/*
 * Table-driven tests of how SDL's video drivers are narrowed down, how a failure to start video is
 * worded, and whether OpenGL is taken to be drawn by the processor. Environments and X extension
 * lists are built by hand and passed in as values. A verdict on the GL can come from facts known
 * before a probe or from the renderer's name; the Renderer test then shows what each verdict,
 * together with the user's own settings, leads to. The tables are walked with EXPECT, so a failing
 * row does not hide the rows after it.
 */
#include "models/display/video_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace gyro {
namespace {

// The order matters: the expected lists below keep it. The last three are the ones
// is_invisible_driver names, and they drop out of each list.
const std::vector<std::string> sdl_drivers = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};

// The base the driver cases start from. Each changes one field of it, so a different result can
// only come from that field.
VideoEnvironment x_only() {
  VideoEnvironment environment;
  environment.display = ":7";
  return environment;
}

struct DriverCase {
  const char* name;
  VideoEnvironment environment;
  // A comma-separated list, or nullopt when SDL is to be left to its own choice.
  std::optional<std::string> drivers;
};

// Wayland stays in the list only with a way to its socket: a socket number, a display given as an
// absolute path, or an absolute runtime directory. "wayland-0" alone is relative, so with no
// runtime directory the result is "x11,KMSDRM".
TEST(VideoDrivers, OnlyThoseThatCouldShowTheWindowUnlessTheUserChose) {
  VideoEnvironment chosen = x_only();
  chosen.sdl_videodriver = "dummy";
  VideoEnvironment socket = x_only();
  socket.wayland_socket = "5";
  VideoEnvironment named_display = x_only();
  named_display.wayland_display = "/run/user/1000/wayland-0";
  VideoEnvironment relative_display = x_only();
  relative_display.wayland_display = "wayland-0";
  VideoEnvironment runtime_dir = x_only();
  runtime_dir.xdg_runtime_dir = "/run/user/1000";
  VideoEnvironment relative_runtime_dir = x_only();
  relative_runtime_dir.xdg_runtime_dir = "run";
  const DriverCase cases[] = {
      {"the user's choice stands", chosen, std::nullopt},
      {"no Wayland without a way to its socket", x_only(), "x11,KMSDRM"},
      {"a Wayland socket given", socket, "x11,wayland,KMSDRM"},
      {"a Wayland display by its path", named_display, "x11,wayland,KMSDRM"},
      {"a Wayland display by name alone needs the runtime directory", relative_display, "x11,KMSDRM"},
      {"a runtime directory to find it in", runtime_dir, "x11,wayland,KMSDRM"},
      {"a relative runtime directory is none", relative_runtime_dir, "x11,KMSDRM"},
  };
  for (const DriverCase& c : cases) EXPECT_EQ(video_drivers_to_try(sdl_drivers, c.environment), c.drivers) << c.name;
}

// An empty result is nullopt, not an empty string. In the last call wayland is offered, but x_only
// has no way to its socket, so filtering leaves nothing.
TEST(VideoDrivers, NothingLeftLeavesSdlAlone) {
  EXPECT_EQ(video_drivers_to_try({"offscreen", "dummy"}, x_only()), std::nullopt);
  EXPECT_EQ(video_drivers_to_try({}, x_only()), std::nullopt);
  EXPECT_EQ(video_drivers_to_try({"wayland"}, x_only()), std::nullopt);
}

// Names outside sdl_drivers, such as cocoa, count as visible.
TEST(VideoDrivers, InvisibleOnesByName) {
  for (const char* name : {"offscreen", "dummy", "evdev"}) EXPECT_TRUE(is_invisible_driver(name)) << name;
  for (const char* name : {"x11", "wayland", "KMSDRM", "cocoa", "windows"}) {
    EXPECT_FALSE(is_invisible_driver(name)) << name;
  }
}

// The missing DISPLAY replaces SDL's message only if nothing else was set: a runtime directory or
// a chosen driver keeps the message as it came. An empty message gets a general sentence, so the
// reason is never blank here.
TEST(NoVideoReason, TheMissingDisplayWhenItIsThePlainCause) {
  const VideoEnvironment nothing;
  EXPECT_EQ(no_video_reason(nothing, "x11 not available"), "DISPLAY is not set");
  EXPECT_EQ(no_video_reason(x_only(), "Couldn't open X11 display"), "Couldn't open X11 display");
  VideoEnvironment wayland;
  wayland.xdg_runtime_dir = "/run/user/1000";
  EXPECT_EQ(no_video_reason(wayland, "wayland not available"), "wayland not available");
  VideoEnvironment chosen;
  chosen.sdl_videodriver = "x11";
  EXPECT_EQ(no_video_reason(chosen, "x11 not available"), "x11 not available");
  EXPECT_EQ(no_video_reason(x_only(), ""), "no video driver could start");
}

// The telling word may stand anywhere in the name and in capitals, as in "Mesa X11 SWRAST". An
// empty or null name counts as hardware, so lack of knowledge does not turn SDL's choice down.
TEST(GlVerdictOf, RenderersDrawnByTheProcessor) {
  const std::pair<const char*, GlVerdict> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", GlVerdict::software},
      {"Gallium 0.4 on softpipe", GlVerdict::software},
      {"Mesa X11 SWRAST", GlVerdict::software},
      {"Apple Software Renderer", GlVerdict::software},
      {"GDI Generic", GlVerdict::software},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GlVerdict::hardware},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", GlVerdict::hardware},
      {"", GlVerdict::hardware},
  };
  for (const auto& [name, verdict] : cases) EXPECT_EQ(judge_gl(name), verdict) << name;
  EXPECT_EQ(judge_gl(nullptr), GlVerdict::hardware) << "cannot tell: SDL's choice is trusted";
  EXPECT_TRUE(is_opengl_renderer("opengl"));
  EXPECT_TRUE(is_opengl_renderer("opengles2"));
  EXPECT_FALSE(is_opengl_renderer("software"));
}

// The first three fields go in; the last three are expected, two from first_renderer and one from
// keep_sdl_choice.
struct RendererCase {
  GlVerdict verdict;
  bool user_chose;
  bool user_set_threads;
  bool sdl_choice;
  bool fewer_threads;
  bool keep;
};

// Fewer threads are asked for only while the verdict is unknown and the user set neither renderer
// nor threads. A software verdict rejects SDL's choice, unless the user made the choice: then it
// is both tried and kept.
TEST(Renderer, SdlsChoiceFirstUntilItsGlIsKnownToBeSoftware) {
  using V = GlVerdict;
  const RendererCase cases[] = {
      // verdict      chose  threads  sdl    fewer  keep
      {V::unknown, false, false, true, true, true},
      {V::unknown, false, true, true, false, true},
      {V::unknown, true, false, true, false, true},
      {V::hardware, false, false, true, false, true},
      {V::software, false, false, false, false, false},
      {V::software, true, false, true, false, true},
  };
  for (const RendererCase& c : cases) {
    const FirstRenderer first = first_renderer(c.verdict, c.user_chose, c.user_set_threads);
    const std::string name = std::to_string(static_cast<int>(c.verdict)) + (c.user_chose ? " chosen" : "") +
                             (c.user_set_threads ? " threads set" : "");
    EXPECT_EQ(first.sdl_choice, c.sdl_choice) << name;
    EXPECT_EQ(first.fewer_mesa_threads, c.fewer_threads) << name;
    EXPECT_EQ(keep_sdl_choice(c.verdict, c.user_chose), c.keep) << name;
  }
}

struct GlFactsCase {
  const char* name;
  // Filled by position: what Mesa was told, the Gallium driver, then the X extensions. No
  // extension list at all means not on X, which gives unknown, whereas a list without GLX gives
  // software.
  GlFacts facts;
  GlVerdict verdict;
};

using Extensions = std::vector<std::string>;
// GLX is there, but neither DRI2, DRI3 nor an NV- extension, which is what separates this list
// from the three with a GPU below.
const Extensions xvfb = {"BIG-REQUESTS", "Composite", "GLX", "MIT-SHM", "RANDR", "XTEST"};
const Extensions mesa_gpu = {"DRI2", "DRI3", "GLX", "MIT-SHM", "Present", "RANDR"};
const Extensions old_mesa_gpu = {"DRI2", "GLX", "MIT-SHM"};
const Extensions nvidia = {"GLX", "MIT-SHM", "NV-CONTROL", "NV-GLX", "RANDR"};
// DRI3 does not make up for the missing GLX: this list is still judged software.
const Extensions no_glx = {"DRI3", "MIT-SHM", "RANDR"};

// Unknown leaves the question to the probe; no row here claims hardware. The settings outrank the
// extensions: "1" with mesa_gpu is software despite DRI3. "0" and "FALSE" only decline, so the
// extensions still decide.
TEST(GlBeforeProbe, CheapFactsSkipTheProbeWhereTheGlWouldBeSoftware) {
  using V = GlVerdict;
  const GlFactsCase cases[] = {
      {"xvfb", {std::nullopt, std::nullopt, xvfb}, V::software},
      {"x_without_glx", {std::nullopt, std::nullopt, no_glx}, V::software},
      {"x_with_dri3", {std::nullopt, std::nullopt, mesa_gpu}, V::unknown},
      {"x_with_dri2_only", {std::nullopt, std::nullopt, old_mesa_gpu}, V::unknown},
      {"nvidia_x", {std::nullopt, std::nullopt, nvidia}, V::unknown},
      {"not_on_x", {std::nullopt, std::nullopt, std::nullopt}, V::unknown},
      {"mesa_told_software", {"1", std::nullopt, mesa_gpu}, V::software},
      {"mesa_told_software_in_words", {"true", std::nullopt, std::nullopt}, V::software},
      {"set_but_empty_is_yes_to_mesa", {"", std::nullopt, mesa_gpu}, V::software},
      {"mesa_told_not", {"0", std::nullopt, mesa_gpu}, V::unknown},
      {"mesa_told_no_in_capitals", {"FALSE", std::nullopt, mesa_gpu}, V::unknown},
      {"gallium_llvmpipe", {std::nullopt, "llvmpipe", mesa_gpu}, V::software},
      {"gallium_softpipe", {std::nullopt, "softpipe", std::nullopt}, V::software},
      {"gallium_gpu_driver", {std::nullopt, "radeonsi", mesa_gpu}, V::unknown},
  };
  for (const GlFactsCase& c : cases) EXPECT_EQ(gl_verdict_before_probe(c.facts), c.verdict) << c.name;
}

}  // namespace
}  // namespace gyro
