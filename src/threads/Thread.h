// The thread functions of the simulation: the simulation worker, the movement thread and the
// infection scan of a sickness step.
#pragma once

#include "threads/Threads.h"

// One pass of CHuman::OnThreadCall over the record's range, then ThreadIsFinished.
void ThreadWorkDivideIsRunning(CMorvexThread* pThreadRecord);
// Switches work and home mode every cycle and moves the travelling humans, a pass every 250 ms,
// until the simulated duration has passed; then ThreadIsFinished.
void ThreadForMovingHumans(CMorvexThreadMoving* pThreadRecord);
// Infects, with Human/InfectionRate percent, each HEALTHY human of the record's range that lies
// closer than 3 units to the sick human.
void ThreadProcessSickness(CMorvexThreadSickness* pThreadRecord);

// True when (fX1, fY1) and (fX2, fY2) are less than 3 units apart (squared distance, float).
bool DoHumansOverlap(float fX1, float fY1, float fX2, float fY2);
