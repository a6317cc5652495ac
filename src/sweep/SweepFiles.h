// File helpers of the sweep tool: whole-file reads, writes that never leave half a file, folders,
// where the programs are, and shell quoting for the job script it writes.
// Plain functions without state; any thread.
#pragma once

#include <string>

// The whole file into *pText; false when it cannot be read.
bool ReadWholeFile(const std::string& strPath, std::string* pText);
// Writes strPath.tmp and renames it to strPath, so a reader finds the old file or the whole new
// one. False with *pProblem ("cannot write <path>: <reason>").
bool WriteFileAtomically(const std::string& strPath, const std::string& strText, std::string* pProblem);

bool PathExists(const std::string& strPath);
bool IsDirectory(const std::string& strPath);
// True for a folder holding no entry but . and ..
bool IsEmptyDirectory(const std::string& strPath);
// Makes the folder unless it is one already; false with *pProblem.
bool MakeDirectory(const std::string& strPath, std::string* pProblem);

// strPath made absolute against the working folder, without a trailing slash and without resolving
// links ("a/../b" stays).
std::string AbsolutePath(const std::string& strPath);
// The folder part of a path ("." when it has none).
std::string DirName(const std::string& strPath);

// The absolute path of the running program.
std::string ThisProgramPath();
// The morvex a run starts: $MORVEX when set, otherwise the morvex next to this program. False with
// *pProblem when it is not an executable file.
bool FindMorvex(std::string* pPath, std::string* pProblem);

// The text as one word for a POSIX shell: in single quotes, inner ones written '\''.
std::string ShellQuote(const std::string& strText);
