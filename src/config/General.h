// Small string helpers shared by the property bag and its file reader.
#pragma once

#include <string>

// Remove white space ("C" locale isspace) in place: leading, trailing, or both.
void ltrim(std::string& s);
void rtrim(std::string& s);
void trim(std::string& s);

// Whole-name wildcard match: '*' any run (also empty), '?' exactly one character,
// letters compared without regard to case. Neither argument may be null.
bool patiMatch(const char* pattern, const char* text);
