// The colours of the five living statuses in study mode: the window's dots, its legend and curve,
// and the charts of a run all use these, so a colour means the same everywhere. Chosen to stand
// apart from each other on black and on both city colours (dark yellow, dark cyan).
#pragma once

#include <cstdint>

struct SRgb {
  uint8_t r, g, b;
};

// Indexed by the status's position in the counts: healthy, infected, sick, cured, dead.
enum STUDYSTATUS : int { STUDY_HEALTHY = 0, STUDY_INFECTED = 1, STUDY_SICK = 2, STUDY_CURED = 3, STUDY_DEAD = 4 };
constexpr int STUDY_STATUS_COUNT = 5;

constexpr SRgb STATUS_COLOURS[STUDY_STATUS_COUNT] = {
    {0, 230, 0},      // healthy: green
    {255, 176, 0},    // infected: amber
    {255, 0, 0},      // sick: red
    {170, 110, 255},  // cured: violet
    {170, 170, 170},  // dead: grey
};

constexpr const char* STATUS_NAMES[STUDY_STATUS_COUNT] = {"healthy", "infected", "sick", "cured", "dead"};
