// The output files of a study run, checked together before any of them is made: each must name a
// regular file or a new file in a folder that exists (never a folder, a device, a pipe that would
// block the start, or a socket), and no file may be named for two outputs, however its names
// differ ("a.csv", "./a.csv", a hard link, a folder reached through a link).
// Plain functions; any thread.
#pragma once

#include <string>
#include <vector>

// 0, or STUDY_FILE_CREATE with *pProblem ("cannot create <path>: <reason>" or "one file named for
// two outputs: <path> and <path>"). Empty paths (outputs not asked for) are left out.
long CheckOutputFiles(const std::vector<std::string>& vPaths, std::string* pProblem);
