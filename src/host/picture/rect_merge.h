// Fewer, larger rectangles for the display server: each one sent costs a
// request and a round of bookkeeping on both sides, while a few more pixels
// in one cost little.
#pragma once
#include <vector>

#include "host/picture/scaler.h"

namespace host {

// Joins rectangles given top to bottom (as the scaler draws them) into
// their bounding boxes where a box covers little more than its parts: at
// most half as much again, or kMergeSlack pixels. Every pixel of the input
// stays covered.
constexpr long kMergeSlack = 4096;
void merge_rects(std::vector<Rect> &rects);

} // namespace host
