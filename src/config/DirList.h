// Directory listing with a wildcard filter, used by the include directive of the property file.
#pragma once

#include <string>
#include <vector>

// Appends to *pList the names of the regular files of directory `dir` that do not begin with '.'
// and match `pattern` (patiMatch), in listing order. A directory that cannot be opened adds nothing.
void GetFilteredDirList(const char* dir, const char* pattern, std::vector<std::string>* pList);

// The directory text with the separator that a file name may be appended to: '\' when it holds
// a '\' and does not end with one, else '/' when it holds a '/' and does not end with one, else '/'
// when it holds neither; trailing white space is trimmed before a separator is appended.
std::string AppendSlash(const std::string& strDir);
