#include "config/General.h"

#include <cctype>

namespace {
bool IsBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

void ltrim(std::string& s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  s.erase(0, i);
}

void rtrim(std::string& s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  s.erase(n);
}

void trim(std::string& s) {
  ltrim(s);
  rtrim(s);
}

// Not built yet.
bool patiMatch(const char* pattern, const char* text) {
  (void)pattern;
  (void)text;
  return false;
}
