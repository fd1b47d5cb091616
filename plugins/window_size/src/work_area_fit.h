// How a requested frame is brought onto the monitor: both sides of the
// plug-in use the same rule, in whatever unit their window system works in.
#pragma once

#include <algorithm>

namespace window_size {

// A rectangle in one unit, whole numbers as the window systems take them.
struct Box {
  long left = 0;
  long top = 0;
  long width = 0;
  long height = 0;
};

// The frame moved into the work area as far as needed, and only then cut to
// it where it is still too large: a frame that fits keeps its size, one that
// does not keeps at least its place as near as it can. The work area is the
// monitor without the task bar and docks.
inline Box fitIntoWorkArea(Box frame, const Box& work) {
  frame.left = std::max(work.left, std::min(frame.left, work.left + work.width - frame.width));
  frame.top = std::max(work.top, std::min(frame.top, work.top + work.height - frame.height));
  frame.width = std::min(frame.width, work.left + work.width - frame.left);
  frame.height = std::min(frame.height, work.top + work.height - frame.top);
  return frame;
}

// A limit on the size, cut to the work area so that it never asks for a
// window larger than the monitor can show; what fitIntoWorkArea does to a
// frame of that size.
inline long fitExtent(long extent, long workExtent) { return std::min(extent, workExtent); }

}  // namespace window_size
