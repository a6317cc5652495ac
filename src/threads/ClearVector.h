// ClearVector: deletes every non-null element of a vector of owned pointers, in index order,
// then empties the vector.
#pragma once

#include <cstddef>
#include <vector>

template <typename T>
long ClearVector(std::vector<T*>* pVector) {
  for (size_t i = 0; i < pVector->size(); ++i) {
    delete (*pVector)[i];
  }
  pVector->clear();
  return 0;
}
