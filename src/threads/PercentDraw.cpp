#include "threads/PercentDraw.h"

#include <atomic>

namespace {
std::atomic<PercentDrawSource> g_pDrawSource{nullptr};
}

uint32_t SeedFromRandomDevice() {
  // Opened per call: std::random_device is not safe to share between threads without a lock,
  // and a seed is taken only once per thread.
  std::random_device RNG("default");
  return static_cast<uint32_t>(RNG());
}

float DrawPercent(std::mt19937* pEngine) {
  const PercentDrawSource pSource = g_pDrawSource.load(std::memory_order_acquire);
  if (pSource != nullptr) return pSource();
  std::uniform_real_distribution<double> disPercent(0.0, 100.0);
  return static_cast<float>(disPercent(*pEngine));
}

bool EventHappens(float fRate, std::mt19937* pEngine) { return fRate >= DrawPercent(pEngine); }

void SetPercentDrawSource(PercentDrawSource pSource) { g_pDrawSource.store(pSource, std::memory_order_release); }
