// Strict readers of setting values for study mode: a value is taken only when the whole text is
// the number (or word) asked for, so a typing error is refused instead of silently read as 0.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits only (no sign), within 64 bits.
bool ParseUnsigned(const std::string& strText, uint64_t* pValue);
// An optional sign and decimal digits, within 64 bits.
bool ParseSigned(const std::string& strText, int64_t* pValue);
// A finite decimal number ("C" locale), e.g. 2.5 or 1e3.
bool ParseReal(const std::string& strText, double* pValue);
// on, off (any letter case), 1 or 0.
bool ParseSwitch(const std::string& strText, bool* pValue);

// The text in small letters (ASCII).
std::string LowerCase(std::string strText);
// Letters to insert, delete, change or swap with their neighbour to turn one text into the other
// (a swap is the commonest slip of typing: "Sede" is one from "Seed"); for "did you mean".
size_t EditDistance(const std::string& a, const std::string& b);
