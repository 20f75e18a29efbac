// The configuration's switch between the window's renderers.
#pragma once

namespace engine {

inline constexpr const char* kRendererKey = "renderer";
// Anything else (absent, "auto") lets the machine decide.
inline constexpr const char* kRendererAuto = "auto";
inline constexpr const char* kRendererGl = "gl";
inline constexpr const char* kRendererSoftware = "software";

}  // namespace engine
