// Shared by the fuzz targets: checks that every fuzz input must leave true, and a way to stop
// with a readable message when one does not. Single-threaded: libFuzzer calls one input at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CPropertyBag;

namespace morvex_fuzz {

// Prints the message and aborts, so libFuzzer records the input as a crash.
[[noreturn]] void Fail(const std::string& strWhat);

// Section names and keys carry no white space at either end; values are neither empty nor
// padded. An empty key is allowed: a line beginning with a blank or '=' stores one.
void CheckBagInvariants(const CPropertyBag& bag);

// The bytes as a text that ends at the first zero byte (or at the end of the input).
std::string TextUpToZero(const uint8_t* pData, size_t uSize, size_t* pUsed);

}  // namespace morvex_fuzz
