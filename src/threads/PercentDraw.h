// Random events of the outbreak: a draw from [0, 100) against a rate in percent.
// Every thread that draws owns its engine (thread_local at the caller), seeded once from the
// random device, so draws never race. Any thread may call these.
#pragma once

#include <cstdint>
#include <random>

// One 32-bit value of the system's random device, to seed a thread's own engine.
uint32_t SeedFromRandomDevice();

// The uniform draw from [0, 100) of pEngine (two 32-bit outputs), converted to float.
// A test may replace the draw with a fixed source; then pEngine is left untouched.
float DrawPercent(std::mt19937* pEngine);

// True when an event of fRate percent happens: the rate is at least the draw.
bool EventHappens(float fRate, std::mt19937* pEngine);

// Tests only: every later draw returns pSource() (null restores the engines).
using PercentDrawSource = float (*)();
void SetPercentDrawSource(PercentDrawSource pSource);
