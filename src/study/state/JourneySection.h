// The ticks the humans' walks began, as a saved state keeps them (section humans.journeys): at a
// cycle's end nearly everybody has just set off, in the tick the cycle's walks began. The section
// holds that tick, a bit a human set for those whose walk began in another (the dead, those kept
// home, those who turned back), and their ticks in order. zstd spent as long on the 95 % of equal
// ticks as on the rest when they were stored whole; the bits and the few ticks pack at once.
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The section's bytes for vJourney, uCommon the tick most walks began in, into *pBytes (its room
// used again).
void JourneyBytes(const std::vector<uint32_t>& vJourney, uint32_t uCommon, std::string* pBytes);

// The ticks from the section's bytes into *pJourney; false when they do not hold them (lengths that
// do not fit, bits past the last human).
bool ReadJourneyBytes(const std::string& strBytes, std::vector<uint32_t>* pJourney);
