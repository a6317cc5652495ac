// The thread functions of the simulation: the simulation worker, the movement thread and the
// infection scan of a sickness step.
#pragma once

#include <cstdint>

#include "threads/IndexRange.h"
#include "threads/Threads.h"
#include "world/Humans.h"

// One pass of CHuman::OnThreadCall over the record's range, then ThreadIsFinished. Indices past
// the end of the human vector are not visited; a last index of 2^64 - 1 marks an empty range.
void ThreadWorkDivideIsRunning(CMorvexThread* pThreadRecord);
// Switches work and home mode every cycle and moves the travelling humans, a pass every 250 ms,
// until the simulated duration has passed; then ThreadIsFinished.
void ThreadForMovingHumans(CMorvexThreadMoving* pThreadRecord);
// Infects, with Human/InfectionRate percent, each HEALTHY human of the record's range that lies
// closer than 3 units to the sick human.
void ThreadProcessSickness(CMorvexThreadSickness* pThreadRecord);

// True when (fX1, fY1) and (fX2, fY2) are less than 3 units apart (squared distance, float).
bool DoHumansOverlap(float fX1, float fY1, float fX2, float fY2);

// The movement thread's mode for lElapsedSeconds since the start: home in even phases of
// lCycleSeconds (> 0), work in odd ones. A negative elapsed time (clock set back) counts as 0.
MOVESTATUS MovingModeAt(long lElapsedSeconds, long lCycleSeconds);
