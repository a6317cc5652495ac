// Testing and tracing in a saved state (section tracing): the results to come, the found waiting
// for their contacts to be reached, the contact list being worked through, the cycle's budget,
// the quarantines and their releases, and the counts.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <string>

#include "study/model/Tracing.h"

std::string TracingBytes(const STracingState& tracing);
// False when the bytes do not hold a state of uHumans humans: every human named lies below it and
// the contact cursor within its list, so tracing from there never indexes outside the humans.
bool ReadTracing(const std::string& strBytes, size_t uHumans, STracingState* p);
