// Which SDL renderer the window uses. OpenGL pays off only on a real GPU: a
// software GL rasteriser (Mesa's llvmpipe) costs far more memory, start-up
// time and CPU than SDL's own software renderer drawing the same frame.
#pragma once

#include <string>
#include <string_view>

namespace engine::sdl {

enum class RendererKind { kHardwareGl, kSoftware };

// What the machine offers for drawing, found before the window is made.
struct GraphicsProbe {
  bool gpuDevice = false;         // a GPU device node the process may open
  bool softwareGlForced = false;  // LIBGL_ALWAYS_SOFTWARE or a software Gallium driver
  bool windowSystemHasGl = true;  // false for SDL's dummy and offscreen video drivers
};

// `forced` is the switch: "gl" or "software" force that renderer; anything
// else (empty, "auto") decides from the probe.
RendererKind chooseRenderer(std::string_view forced, const GraphicsProbe& probe);

// The switch: the QUARTET_RENDERER environment variable, else the
// configuration's "renderer" key.
std::string rendererSwitch();

// Probes this machine; `videoDriver` is SDL's current video driver.
GraphicsProbe probeGraphics(std::string_view videoDriver);

// True for the GL_RENDERER text of a software rasteriser.
bool isSoftwareRasteriser(std::string_view glRenderer);

}  // namespace engine::sdl
