// The line that warns of a world so dense that its ticks take minutes, before the run.
// Main thread.
#pragma once

#include <string>

#include "study/model/StudyState.h"

// "" for a world below DENSE_CLOSE_PAIRS; else "Warning: about 35,342,917,352 pairs of humans
// stand closer than 3 units at home (more than 1,000,000,000): a tick near the outbreak's peak
// may take minutes".
std::string DenseWorldWarning(const SStudyState& state);
