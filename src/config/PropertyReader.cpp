// The property file reader: sections, key lines, comments, includes and the reset directive.
// Runs on the main thread during start-up; takes no lock.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/DirList.h"
#include "config/PropertyBag.h"

namespace {

const char kInclude[] = "include ";
const char kReset[] = "reset properties";

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Bytes that end a key: a blank, '=', the end of the text, and the two bytes 0x80 and 0xA0.
bool EndsKey(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return c == ' ' || c == '=' || c == '\0' || u == 0x80 || u == 0xA0;
}

bool StartsWith(const char* p, const char* szWord) { return strncmp(p, szWord, strlen(szWord)) == 0; }

// The folder part of a file name: up to its last '/', or when it has none its last '\'.
// npos when the name has neither.
size_t LastSeparator(const std::string& strName) {
  const size_t iSlash = strName.rfind('/');
  return iSlash != std::string::npos ? iSlash : strName.rfind('\\');
}

}  // namespace

char* FindStartOfLine(char* p, bool bTerminate) {
  while (!IsLineEnd(*p)) {
    if (bTerminate && *p == '#') *p = '\0';
    ++p;
  }
  while (*p == '\r' || *p == '\n') {
    if (bTerminate) *p = '\0';
    ++p;
  }
  return p;
}

namespace {

// The name between '[' and ']' into *pSection; *pResult is 20056 when a line ends before ']'.
// The end of the text ends the name without error.
char* ReadSectionHeader(char* p, std::string* pSection, long* pResult) {
  pSection->clear();
  char* pEnd = p + 1;
  while (*pEnd != ']' && *pEnd != '\0') {
    if (*pEnd == '\r' || *pEnd == '\n') {
      *pResult = PROP_ERR_SECTION_NO_CLOSE_BRACKED;
      return pEnd;
    }
    ++pEnd;
  }
  pSection->assign(p + 1, pEnd);
  return FindStartOfLine(pEnd, false);
}

// Stores one key line (an empty value removes the key); the start of the next line.
char* ReadKeyLine(CPropertyBag* pBag, char* p, const std::string& strSection) {
  char* pKey = p;
  while (!EndsKey(*p)) ++p;
  // The end of the text ends the key and leaves the value empty; never step past it.
  char* pValue = p;
  if (*p != '\0') {
    *p = '\0';
    pValue = p + 1;
    while (*pValue == ' ' || *pValue == '=') ++pValue;
  }
  char* pNext = FindStartOfLine(pValue, true);
  pBag->SetValueString(strSection.empty() ? nullptr : strSection.c_str(), pKey, pValue);
  return pNext;
}

// Reads every file that the include argument names; the first failing file's code ends it.
long ReadInclude(CPropertyBag* pBag, const char* pArgument, const std::string& strIncludingFile) {
  while (*pArgument == ' ') ++pArgument;
  if (*pArgument == '\0') return ERR_NOERROR;

  // Trailing blanks stay: they are part of the name pattern.
  const std::string strArgument(pArgument);
  std::string strDir;
  std::string strPattern;
  std::string strListDir;
  const size_t iSplit = LastSeparator(strArgument);
  if (iSplit != std::string::npos) {
    strDir = strArgument.substr(0, iSplit);
    strPattern = strArgument.substr(iSplit + 1);
    if (strDir.empty()) return ERR_NOERROR;
    if (!pBag->IncludeFolder().empty() && strDir[0] != '/') strDir = AppendSlash(pBag->IncludeFolder()) + strDir;
    strListDir = strDir;
  } else {
    // A bare pattern is looked for beside the including file, or in the working directory
    // when that file was named without a folder.
    strPattern = strArgument;
    const size_t iFileSplit = LastSeparator(strIncludingFile);
    if (iFileSplit != std::string::npos) strDir = strIncludingFile.substr(0, iFileSplit);
    strListDir = iFileSplit != std::string::npos ? strDir : ".";
  }

  std::vector<std::string> vNames;
  GetFilteredDirList(strListDir.c_str(), strPattern.c_str(), &vNames);
  const std::string strPrefix = strDir.empty() ? std::string() : AppendSlash(strDir);
  for (const std::string& strFile : vNames) {
    // Virtual, so a derived bag reads the included files its own way too.
    const long lResult = pBag->ReadProperties((strPrefix + strFile).c_str());
    if (lResult != ERR_NOERROR) return lResult;
  }
  return ERR_NOERROR;
}

}  // namespace

long CPropertyBag::ReadProperties(const char* pName) {
  lLastError = ERR_NOERROR;
  const std::string strName = pName != nullptr ? pName : strConfFileName;
  if (FileAlreadyRead(strName.c_str())) return lLastError;
  // The outermost file is level 0; each include goes one level deeper.
  if (iReadDepth > MAX_INCLUDE_DEPTH) {
    printf("ERROR reading file %s: includes are nested more than %d levels deep\n", strName.c_str(), MAX_INCLUDE_DEPTH);
    lLastError = PROP_ERR_READ_FILE;
    return lLastError;
  }
  struct SDepth {
    int& iDepth;
    explicit SDepth(int& i) : iDepth(i) { ++iDepth; }
    ~SDepth() { --iDepth; }
  } depth(iReadDepth);

  std::unique_ptr<char[]> pBuffer(GetContent(strName.c_str()));
  if (!pBuffer) return lLastError;

  // Line ends at the very start are empty lines too: they vanish like any other.
  char* p = pBuffer.get();
  while (*p == '\r' || *p == '\n') ++p;

  std::string strSection;
  while (*p != '\0' && lLastError == ERR_NOERROR) {
    if (*p == '#') {
      p = FindStartOfLine(p, false);
    } else if (*p == '[') {
      p = ReadSectionHeader(p, &strSection, &lLastError);
    } else if (StartsWith(p, kInclude)) {
      char* pNext = FindStartOfLine(p, true);
      const long lResult = ReadInclude(this, p + strlen(kInclude) - 1, strName);
      if (lResult != ERR_NOERROR) {
        lLastError = lResult;
        return lLastError;
      }
      p = pNext;
    } else if (StartsWith(p, kReset)) {
      RemoveProperties(strSection.empty() ? nullptr : strSection.c_str(), nullptr);
      p = FindStartOfLine(p, true);
    } else {
      p = ReadKeyLine(this, p, strSection);
    }
  }
  return lLastError;
}
