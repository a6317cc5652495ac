// Counter-based draws of a study run: every draw is a pure function of the seed, the tick, the
// humans involved and what is drawn. No generator state is carried from one draw to the next, so
// the draws of a tick come out the same in any order, on any number of threads.
// Any thread may call these.
#pragma once

#include <cstdint>

// What a draw decides; part of the draw's input, so two decisions about the same humans in the
// same tick never share a number.
enum DRAWPURPOSE : uint64_t {
  DRAW_WORLD = 1,      // the seed of the world's building
  DRAW_DEATH = 2,      // a sick human's death in one tick
  DRAW_INFECTION = 3,  // a sick human infecting one healthy neighbour in one tick
  DRAW_ISOLATION = 4,  // whether a sick human stays home
  DRAW_CLOSURE = 5,    // whether a human stays home while work places are closed
  DRAW_VACCINE = 6,    // the order in which healthy humans are vaccinated
  DRAW_EFFICACY = 7,   // whether a vaccination protects
  DRAW_SEED = 8,       // a seed drawn for a run that was given none
  DRAW_TEST = 9,       // whether a human falling sick is tested and found
  DRAW_TRACE = 10,     // whether tracing reaches one contact of a found human
  DRAW_STAGE = 11,     // what follows a phase of a sickness, drawn as it begins (second: the phase)
  DRAW_LENGTH = 12,    // how long a phase of a sickness lasts (second: the phase)
  DRAW_HOUSEHOLD = 13,  // the ages and households of a city's humans (the n-th draw of the city)
};

// The finaliser of SplitMix64: a bijection of 64-bit words that spreads every input bit over the
// whole output.
inline uint64_t MixBits(uint64_t u64) {
  u64 += 0x9E3779B97F4A7C15ULL;
  u64 = (u64 ^ (u64 >> 30)) * 0xBF58476D1CE4E5B9ULL;
  u64 = (u64 ^ (u64 >> 27)) * 0x94D049BB133111EBULL;
  return u64 ^ (u64 >> 31);
}

// A draw is the chain seed+purpose -> tick -> first human -> second human, each link mixed. The
// links up to the tick, and up to the first human, can be computed once and reused.
inline uint64_t DrawTickKey(uint64_t u64Seed, uint64_t u64Tick, DRAWPURPOSE ePurpose) {
  return MixBits(MixBits(u64Seed ^ (static_cast<uint64_t>(ePurpose) * 0xD1B54A32D192ED03ULL)) ^ u64Tick);
}

inline uint64_t DrawPrefixFromTickKey(uint64_t u64TickKey, uint64_t u64First) { return MixBits(u64TickKey ^ u64First); }

inline uint64_t DrawPrefix(uint64_t u64Seed, uint64_t u64Tick, uint64_t u64First, DRAWPURPOSE ePurpose) {
  return DrawPrefixFromTickKey(DrawTickKey(u64Seed, u64Tick, ePurpose), u64First);
}

// The last link is one wide multiplication folded onto itself (as in wyhash): the prefix is already
// well mixed, and this is the link a tick computes millions of times.
inline uint64_t DrawBitsFromPrefix(uint64_t u64Prefix, uint64_t u64Second) {
  const unsigned __int128 uProduct =
      static_cast<unsigned __int128>(u64Prefix ^ 0xA0761D6478BD642FULL) * (u64Second ^ 0xE7037ED1A0B428DBULL);
  return static_cast<uint64_t>(uProduct) ^ static_cast<uint64_t>(uProduct >> 64);
}

inline uint64_t DrawBits(uint64_t u64Seed, uint64_t u64Tick, uint64_t u64First, uint64_t u64Second,
                         DRAWPURPOSE ePurpose) {
  return DrawBitsFromPrefix(DrawPrefix(u64Seed, u64Tick, u64First, ePurpose), u64Second);
}

// A draw from [0, 100) as a float, compared like the normal run's draws: an event of rate r
// percent happens when r >= the draw.
inline float DrawPercentOf(uint64_t u64Bits) {
  return static_cast<float>(static_cast<double>(u64Bits >> 11) * (100.0 / 9007199254740992.0));
}

// The largest 53-bit draw value m for which an event of fRate percent happens (fRate >= the draw
// made of m), or -1 when none does. Comparing (bits >> 11) with it gives exactly the outcome of
// the comparison in floats, without converting every draw.
inline int64_t PercentThreshold(float fRate) {
  const auto bHappens = [fRate](int64_t m) { return fRate >= DrawPercentOf(static_cast<uint64_t>(m) << 11); };
  if (!bHappens(0)) return -1;
  int64_t iLow = 0, iHigh = (int64_t{1} << 53) - 1;  // bHappens(iLow) holds
  if (bHappens(iHigh)) return iHigh;
  while (iHigh - iLow > 1) {
    const int64_t iMiddle = iLow + (iHigh - iLow) / 2;
    (bHappens(iMiddle) ? iLow : iHigh) = iMiddle;
  }
  return iLow;
}

inline bool HappensBelow(int64_t iThreshold, uint64_t u64Bits) {
  return static_cast<int64_t>(u64Bits >> 11) <= iThreshold;
}

inline bool StudyEventHappens(float fRate, uint64_t u64Seed, uint64_t u64Tick, uint64_t u64First, uint64_t u64Second,
                              DRAWPURPOSE ePurpose) {
  return fRate >= DrawPercentOf(DrawBits(u64Seed, u64Tick, u64First, u64Second, ePurpose));
}
