// The run chart's panel on the transmission tree, under the epidemic curve: left, R of the humans
// infected in each cycle (solid once complete, faint and dashed while it can still grow) against
// the line R = 1; right, the infections of each cycle stacked by place.
// Any one thread may call it.
#pragma once

#include <cairo.h>

#include "study/output/CycleSeries.h"

constexpr int CHART_REPRODUCTION_HEIGHT = 260;

// Draws the panel in the band of the picture from dTop down, dWidth wide.
void DrawReproductionPanel(cairo_t* pCr, const CCycleSeries& cycles, double dTop, double dWidth);
