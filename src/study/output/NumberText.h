// Whole numbers as the files' readers and the pictures show them: digits grouped by thousands
// with commas ("1,234,567"). Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>

// The digits of a whole number, grouped: "1234567" gives "1,234,567".
std::string GroupThousands(const std::string& strDigits);
std::string Thousands(uint64_t u64);
