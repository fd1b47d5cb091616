// The wizard's six steps, in the order in which the user goes through them.
#pragma once

namespace nemora {

enum class Step {
  Introduction = 0,
  Preparation = 1,  // the device switched on, the cable in the PC only
  Connection = 2,   // the cable into the device
  Detection = 3,
  Writing = 4,
  Done = 5,
};

inline constexpr int kStepCount = 6;

// The step's index, 0 to 5: what the step bar counts and the diagnostic line
// prints.
constexpr int stepIndex(Step step) { return static_cast<int>(step); }

constexpr Step stepAt(int index) { return static_cast<Step>(index); }

}  // namespace nemora
