// Start of the movement thread and the simulation workers. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "threads/IndexRange.h"
#include "threads/Threads.h"

// Most simulation workers that are started. Workers start 250 ms apart before the window opens,
// so 64 of them already take 16 seconds; a larger Parallel/ThreadBase (a negative one reads as
// 2^64 - 1) is cut down to this with a notice instead of hanging the start or failing to make
// threads.
constexpr size_t MAX_THREAD_BASE = 64;

// Starts the movement thread, then Parallel/ThreadBase simulation workers over consecutive index
// ranges, 250 ms apart, appending their records. 0, or the bag's 20052/20054 with nothing started.
long CreateThreadsAndRun(std::vector<CMorvexThread*>* pThreads, std::vector<CMorvexThreadMoving*>* pMovingThreads);

// The worker count actually used: sizeThreadBase, at most MAX_THREAD_BASE (prints the notice when
// it cuts).
size_t LimitThreadBase(size_t sizeThreadBase);

// The workers' ranges, in start order: one worker over 0..N-1 when sizeThreadBase <= 1, else
// blocks of roundf(N / T) humans with the last worker taking the rest. Blocks beyond the last
// human are empty or lie past the vector. Call with an already limited count.
std::vector<SIndexRange> WorkerRanges(uint64_t u64Humans, size_t sizeThreadBase);
