#include "study/model/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t HUGE_PAGE = uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* pMemory, size_t uBytes) {
  const uintptr_t uStart = reinterpret_cast<uintptr_t>(pMemory);
  const uintptr_t uFirst = (uStart + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const uintptr_t uEnd = (uStart + uBytes) & ~(HUGE_PAGE - 1);
  if (uEnd <= uFirst) return;
  // Advice only: without huge pages the run is the same, a little slower.
  madvise(reinterpret_cast<void*>(uFirst), uEnd - uFirst, MADV_HUGEPAGE);
}
