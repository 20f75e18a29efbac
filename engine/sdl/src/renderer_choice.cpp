/*
 * Picks between the GL and the software renderer. probeGraphics gathers three facts before the
 * window exists: whether the video driver can offer GL, whether a GPU device node opens
 * read-write, and whether the environment forces software GL. chooseRenderer combines these with
 * the switch from rendererSwitch, and the switch wins whenever it names a renderer.
 * isSoftwareRasteriser checks a GL_RENDERER text, which exists only once a GL context does.
 */
#include "engine/sdl/renderer_choice.h"

#include "engine/renderer_setting.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/configuration.h"

namespace engine::sdl {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool canOpen(const std::string& path) {
  // Opening read-write, rather than only checking that the node exists, proves this process has
  // permission to use it; the descriptor is closed at once.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A DRM node (render or primary) we may open, or NVIDIA's control device.
bool hasGpuDevice() {
  if (::access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
  DIR* dri = ::opendir("/dev/dri");
  if (dri == nullptr) return false;
  bool found = false;
  while (dirent* entry = ::readdir(dri)) {
    std::string_view name(entry->d_name);
    // rfind(prefix, 0) == 0 is a starts-with test, so names such as renderD128 or card0 qualify,
    // while "." and ".." and other entries are skipped.
    if ((name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) &&
        canOpen("/dev/dri/" + std::string(name))) {
      found = true;
      break;
    }
  }
  ::closedir(dri);
  return found;
}

bool softwareGlForcedByEnvironment() {
  const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Any non-empty value other than "0" or "false" forces software, so "1", "true" and "yes" all
  // count.
  if (always != nullptr && *always != '\0' && std::strcmp(always, "0") != 0 &&
      std::strcmp(always, "false") != 0)
    return true;
  const char* gallium = std::getenv("GALLIUM_DRIVER");
  if (gallium == nullptr) return false;
  std::string_view driver(gallium);
  return driver == "llvmpipe" || driver == "softpipe" || driver == "swr";
}

}  // namespace

RendererKind chooseRenderer(std::string_view forced, const GraphicsProbe& probe) {
  if (forced == kRendererGl) return RendererKind::kHardwareGl;
  if (forced == kRendererSoftware) return RendererKind::kSoftware;
  // Auto mode needs all three facts at once; lacking any one of them, for example a GPU node
  // without permission, falls back to software.
  if (probe.windowSystemHasGl && probe.gpuDevice && !probe.softwareGlForced)
    return RendererKind::kHardwareGl;
  return RendererKind::kSoftware;
}

std::string rendererSwitch() {
  // An empty variable counts as unset, so the configuration key is read instead.
  if (const char* env = std::getenv("QUARTET_RENDERER"); env != nullptr && *env != '\0') return env;
  return Configuration::getInstance()->getValue(kRendererKey).asString();
}

GraphicsProbe probeGraphics(std::string_view videoDriver) {
  GraphicsProbe probe;
  probe.windowSystemHasGl = videoDriver != "dummy" && videoDriver != "offscreen";
  probe.gpuDevice = hasGpuDevice();
  probe.softwareGlForced = softwareGlForcedByEnvironment();
  return probe;
}

bool isSoftwareRasteriser(std::string_view glRenderer) {
  for (std::string_view name :
       {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR ", "lavapipe"}) {
    if (contains(glRenderer, name)) return true;
  }
  return false;
}

}  // namespace engine::sdl
