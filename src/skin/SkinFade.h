// The fades of the skinned windows: one step every 20 ms, 10 of opacity a step; a fade-in
// ends after step 23, at opacity 230 of 255.
#pragma once

#include "platform/ui/WinTypes.h"

namespace skinfade {

constexpr UINT kStepMs = 20;
constexpr int kLastStep = 23;
constexpr int kOpacityPerStep = 10;
constexpr int kShownOpacity = kLastStep * kOpacityPerStep;

} // namespace skinfade
