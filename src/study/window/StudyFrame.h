// The frame of a study's tick, for the window and the video alike. Called by whichever thread
// runs the engine, between its ticks.
#pragma once

class CFrameMaker;
class CReproduction;
class CStudyEngine;
struct SStudyFrame;
struct SViewRect;

// The engine's tick as a view of rect draws it: the counts, the measures, R and the shares by place
// from the run's reproduction figures, and the humans in view made by *pMaker. Uses the engine's
// threads.
void MakeStudyFrame(const CStudyEngine& engine, const CReproduction& reproduction, const SViewRect& rect,
                    CFrameMaker* pMaker, SStudyFrame* pFrame);
