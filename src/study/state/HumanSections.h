// The humans in a saved state. Most stand exactly at home or at work, and most of the others are
// on a walk that began there: a byte a human holds its status, its walk, whether its goal is its
// work place and where it stands (section humans.state), and only those whose place cannot be
// worked out again, the dead on their way and those who turned back midway, keep a position
// (humans.elsewhere). The place of one on its way from home or work is where as many steps as it
// has walked bring it, step by step as a tick takes them; the share of the way a step covers is
// saved with them (humans.walk).
// Plain functions; any thread, while the world they are given stays as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/model/StudyState.h"

// The room of a save's big sections, kept for the next save to fill: a save every cycle of a
// country would otherwise take its megabytes from the kernel, page by page, every time.
struct SSaveRoom {
  std::vector<std::string> vSpareBytes;
};

// The bytes of humans.state for humans [uFirst, uEnd) of a state, as it is at tick u64Tick with
// walks covering fWalkShare of their way a step: byte i for human uFirst + i into pBytes, and the
// positions of those among them who stand elsewhere appended to *pElsewhere, in order, x then y.
// Ranges cut anywhere give the same bytes joined as the whole.
void HumanBytes(const SStudyState& s, uint64_t u64Tick, float fWalkShare, size_t uFirst, size_t uEnd, uint8_t* pBytes,
                std::vector<float>* pElsewhere);
// The same with the humans' changing arrays (positions, statuses, walks, goals, journeys) from
// humans, a copy of them, and the homes, work places and cities from the world they live in.
void HumanBytes(const SStudyState& humans, const SStudyState& world, uint64_t u64Tick, float fWalkShare, size_t uFirst,
                size_t uEnd, uint8_t* pBytes, std::vector<float>* pElsewhere);

// The statuses, walks and goals from the sections into *p, and where each human stands; false
// when they do not hold a byte of those values for each human and a position for each elsewhere,
// or name humans on their way without a walk section (pWalk null: a state saved before them).
bool ReadHumanBytes(const std::string& strHumans, const std::string& strElsewhere, const std::string* pWalk,
                    SStudyState* p, std::vector<uint8_t>* pStands, std::vector<float>* pElsewhere, float* pWalkShare);

// The positions from where each human stands, for humans and cities that fit together, the
// journeys' starts read and the state saved at u64Tick; false when one on its way cannot have
// walked there (dead, not walking, or a journey not begun before the tick or too long ago).
bool PlaceHumans(const std::vector<uint8_t>& vStands, const std::vector<float>& vElsewhere, float fWalkShare,
                 uint64_t u64Tick, SStudyState* p);
