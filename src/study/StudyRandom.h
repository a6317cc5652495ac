// Counter-based draws of a study run: every draw is a pure function of the seed, the tick, the
// humans involved and what is drawn. No generator state is carried from one draw to the next, so
// the draws of a tick come out the same in any order, on any number of threads.
// Any thread may call these.
#pragma once

#include <cstdint>

// What a draw decides; part of the draw's input, so two decisions about the same humans in the
// same tick never share a number.
enum DRAWPURPOSE : uint64_t {
  DRAW_WORLD = 1,       // the seed of the world's building
  DRAW_DEATH = 2,       // a sick human's death in one tick
  DRAW_INFECTION = 3,   // a sick human infecting one healthy neighbour in one tick
  DRAW_ISOLATION = 4,   // whether a sick human stays home
  DRAW_CLOSURE = 5,     // whether a human stays home while work places are closed
  DRAW_VACCINE = 6,     // the order in which healthy humans are vaccinated
  DRAW_EFFICACY = 7,    // whether a vaccination protects
  DRAW_SEED = 8,        // a seed drawn for a run that was given none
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
// prefix up to the first human can be computed once and reused for many second humans.
inline uint64_t DrawPrefix(uint64_t u64Seed, uint64_t u64Tick, uint64_t u64First, DRAWPURPOSE ePurpose) {
  uint64_t u64 = MixBits(u64Seed ^ (static_cast<uint64_t>(ePurpose) * 0xD1B54A32D192ED03ULL));
  u64 = MixBits(u64 ^ u64Tick);
  return MixBits(u64 ^ u64First);
}

inline uint64_t DrawBitsFromPrefix(uint64_t u64Prefix, uint64_t u64Second) { return MixBits(u64Prefix ^ u64Second); }

inline uint64_t DrawBits(uint64_t u64Seed, uint64_t u64Tick, uint64_t u64First, uint64_t u64Second,
                         DRAWPURPOSE ePurpose) {
  return DrawBitsFromPrefix(DrawPrefix(u64Seed, u64Tick, u64First, ePurpose), u64Second);
}

// A draw from [0, 100) as a float, compared like the normal run's draws: an event of rate r
// percent happens when r >= the draw.
inline float DrawPercentOf(uint64_t u64Bits) {
  return static_cast<float>(static_cast<double>(u64Bits >> 11) * (100.0 / 9007199254740992.0));
}

inline bool StudyEventHappens(float fRate, uint64_t u64Seed, uint64_t u64Tick, uint64_t u64First,
                              uint64_t u64Second, DRAWPURPOSE ePurpose) {
  return fRate >= DrawPercentOf(DrawBits(u64Seed, u64Tick, u64First, u64Second, ePurpose));
}
