#pragma once

#include <cstdint>

// Logical units become physical pixels by the monitor's scale factor. The
// product is truncated toward zero, never rounded: 10 at 1.25 is 12, not 13,
// so the window lands on the same pixel as the engine's own layout maths.
constexpr std::int32_t ScaleToDpi(std::int32_t logical, double scale) {
  return static_cast<std::int32_t>(static_cast<double>(logical) * scale);
}

constexpr double DpiScale(unsigned int dpi) { return dpi / 96.0; }
