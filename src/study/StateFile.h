// The file of a saved study state: a magic, a version, then tagged sections, each with checksums
// (zlib's CRC-32) of its header and of its bytes, and its bytes compressed with zstd where that
// makes them smaller; a last section "end" closes it. A reader takes the sections it knows by
// their tags, so a later kind of state is one more section, the others unchanged.
//
// Reading refuses, each with its own code and a line saying what is wrong: a file that is not a
// saved state (STUDY_STATE_FOREIGN), one of another version (STUDY_STATE_VERSION), one that ends
// early (STUDY_STATE_TRUNCATED), and one whose bytes are not those written (STUDY_STATE_DAMAGED).
// Plain functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "MRVXSTAT": the first eight bytes of every saved state.
extern const char STATE_MAGIC[8];
// The layout of the sections' contents; a reader takes only its own.
constexpr uint32_t STATE_VERSION = 1;

struct SStateSection {
  std::string strTag;  // 1 to 32 characters
  std::string strBytes;
};

// The whole file for the sections, in their order; their bytes are compressed on the threads given.
std::string WriteStateFile(const std::vector<SStateSection>& vSections, unsigned uThreads);

// The sections of a file's bytes, in file order. 0, or one of the codes above with *pProblem
// ("... is damaged: the bytes of section humans.status are not those written").
long ReadStateFile(const std::string& strFile, const std::string& strName, std::vector<SStateSection>* pSections,
                   std::string* pProblem);

// The bytes of the section with this tag, or null.
const std::string* FindSection(const std::vector<SStateSection>& vSections, const std::string& strTag);
