// File helpers of the sweep tool: paths and folders outside OUTDIR (inside it, see SweepDir.h),
// where the programs are, the hash of the plan and of a run's files, and shell quoting for the
// job script it writes. Plain functions without state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

bool PathExists(const std::string& strPath);
bool IsDirectory(const std::string& strPath);
// A regular file (after links) that this process may read.
bool IsRegularFile(const std::string& strPath);
// Makes the folder unless it is one already; false with *pProblem.
bool MakeDirectory(const std::string& strPath, std::string* pProblem);

// strPath made absolute against the working folder, without a trailing slash and without resolving
// links ("a/../b" stays).
std::string AbsolutePath(const std::string& strPath);

// The absolute path of the running program.
std::string ThisProgramPath();
// The morvex a run starts: $MORVEX when set, otherwise the morvex next to this program. False with
// *pProblem when it is not an executable file.
bool FindMorvex(std::string* pPath, std::string* pProblem);

// True when the text holds a line end, which no line of a job script or a list of ids can carry.
bool HoldsLineEnd(const std::string& strText);

// FNV-1a, 64 bits: a standard hash, the same on every machine, without a library. HashBytes goes
// on from u64Hash (FNV_OFFSET_BASIS to start).
constexpr uint64_t FNV_OFFSET_BASIS = 14695981039346656037ULL;
uint64_t HashBytes(const char* pBytes, size_t uSize, uint64_t u64Hash);
// 16 lower-case hex digits.
std::string HashText(uint64_t u64Hash);

// The text as one word for a POSIX shell: in single quotes, inner ones written '\''.
std::string ShellQuote(const std::string& strText);
