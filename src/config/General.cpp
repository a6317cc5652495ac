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

namespace {
bool SameLetter(char cPattern, char cText) {
  return toupper(static_cast<unsigned char>(cPattern)) == toupper(static_cast<unsigned char>(cText));
}
}  // namespace

// Greedy walk that remembers only the latest '*': on a mismatch the text position after that
// star moves on by one and the rest of the pattern is tried again. An earlier star never needs
// to be revisited (the latest one can absorb anything it could), so a pattern full of stars
// costs at most pattern length times text length steps and no recursion.
bool patiMatch(const char* pattern, const char* text) {
  if (pattern == nullptr || text == nullptr) return false;
  const char* pStar = nullptr;      // just after the latest '*' seen
  const char* pStarText = nullptr;  // where the text stood when that star was last tried
  const char* p = pattern;
  const char* t = text;
  while (*t != '\0') {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      pStar = p;
      pStarText = t;
    } else if (*p != '\0' && (*p == '?' || SameLetter(*p, *t))) {
      ++p;
      ++t;
    } else if (pStar != nullptr) {
      p = pStar;
      t = ++pStarText;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}
