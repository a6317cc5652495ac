// Huge pages for the arrays of a study run: its passes walk arrays of millions of humans, and
// with 4 KiB pages the misses of the address translation cost about a tenth of a tick. Only the
// 2 MiB pages wholly inside an array are asked for, so nothing beyond it is ever made resident;
// a kernel that declines leaves the array as it was. Any thread, before the memory is touched.
#pragma once

#include <cstddef>
#include <vector>

void AdviseHugePages(void* pMemory, size_t uBytes);

// Makes room for uSize elements, advised before they are first touched, then resizes to them.
template <typename T>
void ResizeOnHugePages(std::vector<T>* pVector, size_t uSize) {
  if (pVector->capacity() < uSize) {
    std::vector<T> vRoom;
    vRoom.reserve(uSize);
    AdviseHugePages(vRoom.data(), uSize * sizeof(T));
    vRoom.insert(vRoom.end(), pVector->begin(), pVector->end());
    pVector->swap(vRoom);
  }
  pVector->resize(uSize);
}
