// The window's choice of renderer: OpenGL only on a real GPU, SDL's software
// renderer where GL would be a software rasteriser or is absent, and the
// switch that forces either.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/configuration.h"
#include "engine/sdl/renderer_choice.h"

namespace {

using engine::sdl::chooseRenderer;
using engine::sdl::GraphicsProbe;
using engine::sdl::RendererKind;

// By default the machine is described as having GL in its window system and no forced software GL;
// only the GPU flag has to be given.
GraphicsProbe probe(bool gpu, bool softwareForced = false, bool windowGl = true) {
  GraphicsProbe p;
  p.gpuDevice = gpu;
  p.softwareGlForced = softwareForced;
  p.windowSystemHasGl = windowGl;
  return p;
}

TEST(RendererChoiceTest, FitsTheMachineUnlessForced) {
  struct Case {
    const char* forced;
    GraphicsProbe probe;
    RendererKind expected;
  };
  // An empty or "auto" switch picks by the probe: hardware GL only with a GPU, no forced software
  // GL and GL in the window system. "gl" and "software" override the probe either way, and
  // "unknown" with no GPU yields software.
  const Case cases[] = {
      {"", probe(true), RendererKind::kHardwareGl},
      {"auto", probe(true), RendererKind::kHardwareGl},
      {"", probe(false), RendererKind::kSoftware},
      {"", probe(true, true), RendererKind::kSoftware},
      {"", probe(true, false, false), RendererKind::kSoftware},
      {"unknown", probe(false), RendererKind::kSoftware},
      {"gl", probe(false), RendererKind::kHardwareGl},
      {"gl", probe(true, true), RendererKind::kHardwareGl},
      {"software", probe(true), RendererKind::kSoftware},
  };
  for (const Case& c : cases) {
    // The trace spells out every input, so a failing case can be told apart from the others.
    SCOPED_TRACE(std::string("forced '") + c.forced + "', gpu " +
                 std::to_string(c.probe.gpuDevice) + ", software GL " +
                 std::to_string(c.probe.softwareGlForced) + ", window GL " +
                 std::to_string(c.probe.windowSystemHasGl));
    EXPECT_EQ(chooseRenderer(c.forced, c.probe), c.expected);
  }
}

TEST(RendererChoiceTest, TellsSoftwareRasterisersFromGpus) {
  struct Case {
    const char* name;
    bool software;
  };
  // The AMD name contains "LLVM" just as the llvmpipe name does, so "LLVM" alone must not mark a
  // name as a software rasteriser.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::sdl::isSoftwareRasteriser(c.name), c.software);
  }
}

TEST(RendererChoiceTest, TheEnvironmentOverridesTheConfigurationAndForcesSoftwareGl) {
  auto* config = engine::Configuration::getInstance();
  config->clear();
  // The variable is cleared first, so the configuration value alone decides; then the
  // environment's "software" takes precedence over the configured "gl".
  unsetenv("QUARTET_RENDERER");
  EXPECT_EQ(engine::sdl::rendererSwitch(), "");
  config->setValue("renderer", engine::Value("gl"));
  EXPECT_EQ(engine::sdl::rendererSwitch(), "gl");
  setenv("QUARTET_RENDERER", "software", 1);
  EXPECT_EQ(engine::sdl::rendererSwitch(), "software");
  // Both the variable and the configuration are cleared, so later tests start from no switch.
  unsetenv("QUARTET_RENDERER");
  config->clear();

  // LIBGL_ALWAYS_SOFTWARE, or GALLIUM_DRIVER set to llvmpipe, each make the probe report forced
  // software GL; once both are unset it reports none. A "dummy" window system reports no GL, while
  // "x11" does.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  EXPECT_TRUE(engine::sdl::probeGraphics("x11").softwareGlForced);
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  EXPECT_TRUE(engine::sdl::probeGraphics("x11").softwareGlForced);
  unsetenv("GALLIUM_DRIVER");
  EXPECT_FALSE(engine::sdl::probeGraphics("x11").softwareGlForced);
  EXPECT_FALSE(engine::sdl::probeGraphics("dummy").windowSystemHasGl);
  EXPECT_TRUE(engine::sdl::probeGraphics("x11").windowSystemHasGl);
}

}  // namespace
