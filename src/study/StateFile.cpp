/*
 * Turns a list of tagged byte strings into one checksummed string and back again. Writing packs
 * the sections in parallel, then appends them one after another in the caller's order and closes
 * with an empty end section. Reading checks magic and version, then walks the sections with a
 * running offset that each one moves past itself, until the end section must land exactly on the
 * last byte. Sizes are believed only after the header's checksum holds, and bytes are unpacked
 * only after their own does.
 */
#include "study/StateFile.h"

#include <zlib.h>
#include <zstd.h>

#include <cstring>

#include "frame/Management.h"
#include "study/StateBytes.h"

const char STATE_MAGIC[8] = {'M', 'R', 'V', 'X', 'S', 'T', 'A', 'T'};

namespace {

// These two values are written into the file, so changing one makes states already saved
// unreadable.
constexpr uint8_t STORED_RAW = 0;
constexpr uint8_t STORED_ZSTD = 1;
// Fast over small: a save every cycle must not slow the run much.
constexpr int ZSTD_LEVEL = 1;
// Compressed bytes are kept only when they save a tenth at least.
constexpr double KEEP_RATIO = 0.9;
constexpr size_t MAX_TAG = 32;
// zstd does not expand bytes by more than this (a block of one repeated byte); a section claiming
// more is damaged, and its claim is not allocated.
constexpr uint64_t MAX_EXPANSION = 1u << 16;
const char* const kEndTag = "end";

uint32_t Crc(const std::string& strBytes, size_t uFirst, size_t uCount) {
  uLong uCrc = crc32(0L, Z_NULL, 0);
  const Bytef* p = reinterpret_cast<const Bytef*>(strBytes.data() + uFirst);
  // zlib takes at most 4 GiB at a time.
  while (uCount > 0) {
    const uInt uPart = static_cast<uInt>(uCount > (1u << 30) ? (1u << 30) : uCount);
    uCrc = crc32(uCrc, p, uPart);
    p += uPart;
    uCount -= uPart;
  }
  return static_cast<uint32_t>(uCrc);
}

// The defaults describe an empty raw section, which is what the closing section is written from.
struct SStored {
  uint8_t uHow = STORED_RAW;
  std::string strBytes;
};

// Packs into room for zstd's worst case, then keeps the result only if it is small enough: of 1000
// raw bytes, 899 packed are kept, 900 are not. Inputs under 64 bytes, and those zstd fails on, are
// stored raw.
SStored Store(const std::string& strRaw) {
  SStored stored;
  if (strRaw.size() >= 64) {
    stored.strBytes.resize(ZSTD_compressBound(strRaw.size()));
    const size_t uSize =
        ZSTD_compress(&stored.strBytes[0], stored.strBytes.size(), strRaw.data(), strRaw.size(), ZSTD_LEVEL);
    if (!ZSTD_isError(uSize) && static_cast<double>(uSize) < KEEP_RATIO * static_cast<double>(strRaw.size())) {
      stored.strBytes.resize(uSize);
      stored.uHow = STORED_ZSTD;
      return stored;
    }
  }
  stored.strBytes = strRaw;
  return stored;
}

// The header's checksum must be taken before the second one is appended: it covers tag length,
// tag, storage kind and both sizes, and the reader recomputes it over just those.
void PutSection(const std::string& strTag, const SStored& stored, uint64_t u64RawSize, CBytesOut* pOut) {
  const size_t uStart = pOut->Bytes().size();
  pOut->Put<uint8_t>(static_cast<uint8_t>(strTag.size()));
  pOut->Bytes() += strTag;
  pOut->Put<uint8_t>(stored.uHow);
  pOut->Put<uint64_t>(u64RawSize);
  pOut->Put<uint64_t>(stored.strBytes.size());
  pOut->Put<uint32_t>(Crc(pOut->Bytes(), uStart, pOut->Bytes().size() - uStart));
  pOut->Put<uint32_t>(Crc(stored.strBytes, 0, stored.strBytes.size()));
  pOut->Bytes() += stored.strBytes;
}

// Reads the section at *pAt; 0 or a code with *pProblem.
long ReadSection(const std::string& strFile, const std::string& strName, size_t* pAt, SStateSection* pSection,
                 std::string* pProblem) {
  const size_t uStart = *pAt;
  const size_t uLeft = strFile.size() - uStart;
  auto truncated = [&](const char* szWhere) {
    *pProblem = strName + " is truncated: it ends inside " + szWhere;
    return STUDY_STATE_TRUNCATED;
  };
  auto damaged = [&](const std::string& strWhat) {
    *pProblem = strName + " is damaged: " + strWhat;
    return STUDY_STATE_DAMAGED;
  };
  if (uLeft < 1) return truncated("the list of sections (its last section is missing)");
  const size_t uTag = static_cast<uint8_t>(strFile[uStart]);
  // Tag length, tag, storage kind, raw size, stored size and two checksums: 37 bytes for the 11
  // characters of humans.walk.
  const size_t uHeader = 1 + uTag + 1 + 8 + 8 + 4 + 4;
  if (uLeft < uHeader) return truncated("the header of a section");
  const std::string strFields = strFile.substr(uStart + 1 + uTag, uHeader - 1 - uTag);
  CBytesIn in(strFields);
  uint8_t uHow = 0;
  uint64_t u64Raw = 0, u64Stored = 0;
  uint32_t uHeaderCrc = 0, uBytesCrc = 0;
  in.Get(&uHow);
  in.Get(&u64Raw);
  in.Get(&u64Stored);
  in.Get(&uHeaderCrc);
  in.Get(&uBytesCrc);
  pSection->strTag = strFile.substr(uStart + 1, uTag);
  // The 8 bytes left out are the two checksums themselves.
  if (uTag == 0 || uTag > MAX_TAG || Crc(strFile, uStart, uHeader - 8) != uHeaderCrc) {
    return damaged("the header of a section is not as written");
  }
  const std::string strSection = "section " + pSection->strTag;
  // Compared by subtraction, as adding a huge claimed size to the offset could wrap round; the
  // header is known to fit, so the right side cannot go below zero.
  if (u64Stored > strFile.size() - uStart - uHeader) return truncated(strSection.c_str());
  const size_t uBytes = uStart + uHeader;
  *pAt = uBytes + static_cast<size_t>(u64Stored);
  if (Crc(strFile, uBytes, static_cast<size_t>(u64Stored)) != uBytesCrc) {
    return damaged("the bytes of " + strSection + " are not those written");
  }
  // A raw section whose two sizes differ falls through to the next test, which refuses it.
  if (uHow == STORED_RAW && u64Raw == u64Stored) {
    pSection->strBytes = strFile.substr(uBytes, static_cast<size_t>(u64Stored));
    return ERR_NOERROR;
  }
  // Ten stored bytes may claim at most 655360 raw ones. The size in zstd's own frame must agree as
  // well, before anything is allocated.
  if (uHow != STORED_ZSTD || u64Raw > u64Stored * MAX_EXPANSION ||
      ZSTD_getFrameContentSize(strFile.data() + uBytes, static_cast<size_t>(u64Stored)) != u64Raw) {
    return damaged(strSection + " does not unpack");
  }
  pSection->strBytes.resize(static_cast<size_t>(u64Raw));
  const size_t uSize = ZSTD_decompress(&pSection->strBytes[0], pSection->strBytes.size(), strFile.data() + uBytes,
                                       static_cast<size_t>(u64Stored));
  if (ZSTD_isError(uSize) || uSize != u64Raw) return damaged(strSection + " does not unpack");
  return ERR_NOERROR;
}

}  // namespace

std::string WriteStateFile(const std::vector<SStateSection>& vSections, unsigned uThreads) {
  // One slot per section, made beforehand, lets each thread write its own without a lock and keeps
  // the file's order independent of which finishes first.
  std::vector<SStored> vStored(vSections.size());
  const int64_t iSections = static_cast<int64_t>(vSections.size());
#pragma omp parallel for num_threads(uThreads > 0 ? uThreads : 1) schedule(dynamic, 1)
  for (int64_t s = 0; s < iSections; ++s) vStored[static_cast<size_t>(s)] = Store(vSections[s].strBytes);
  size_t uTotal = 16;
  // 64 covers the largest header, 58 bytes with a tag of 32 characters. The total only reserves
  // room.
  for (const SStored& stored : vStored) uTotal += stored.strBytes.size() + 64;
  CBytesOut out;
  out.Bytes().reserve(uTotal);
  out.Bytes().append(STATE_MAGIC, sizeof(STATE_MAGIC));
  out.Put<uint32_t>(STATE_VERSION);
  for (size_t s = 0; s < vSections.size(); ++s) {
    PutSection(vSections[s].strTag, vStored[s], vSections[s].strBytes.size(), &out);
  }
  // Without this, a file cut exactly between two sections would pass for a whole one. No caller's
  // section may use this tag, since reading stops at it.
  PutSection(kEndTag, SStored(), 0, &out);
  return std::move(out.Bytes());
}

// After a failure *pSections may still hold the sections read before it, so use them only when 0
// is returned.
long ReadStateFile(const std::string& strFile, const std::string& strName, std::vector<SStateSection>* pSections,
                   std::string* pProblem) {
  pSections->clear();
  // An empty file matches the magic as far as it goes, and so counts as truncated, not foreign.
  if (strFile.size() < sizeof(STATE_MAGIC) || memcmp(strFile.data(), STATE_MAGIC, sizeof(STATE_MAGIC)) != 0) {
    // The start of a magic, nothing after it: a save cut right at its beginning.
    if (strFile.size() < sizeof(STATE_MAGIC) && memcmp(strFile.data(), STATE_MAGIC, strFile.size()) == 0) {
      *pProblem = strName + " is truncated: it ends inside its magic";
      return STUDY_STATE_TRUNCATED;
    }
    *pProblem = strName + " is not a saved state of Morvex";
    return STUDY_STATE_FOREIGN;
  }
  if (strFile.size() < sizeof(STATE_MAGIC) + 4) {
    *pProblem = strName + " is truncated: it ends inside its version";
    return STUDY_STATE_TRUNCATED;
  }
  uint32_t uVersion = 0;
  memcpy(&uVersion, strFile.data() + sizeof(STATE_MAGIC), sizeof(uVersion));
  if (uVersion != STATE_VERSION) {
    *pProblem = strName + " is a saved state of version " + std::to_string(uVersion) + "; this Morvex reads version " +
                std::to_string(STATE_VERSION);
    return STUDY_STATE_VERSION;
  }
  size_t uAt = sizeof(STATE_MAGIC) + 4;
  for (;;) {
    SStateSection section;
    const long lResult = ReadSection(strFile, strName, &uAt, &section, pProblem);
    if (lResult != ERR_NOERROR) return lResult;
    if (section.strTag == kEndTag) break;
    pSections->push_back(std::move(section));
  }
  if (uAt != strFile.size()) {
    *pProblem = strName + " is damaged: bytes follow its last section";
    return STUDY_STATE_DAMAGED;
  }
  return ERR_NOERROR;
}

// The first match wins. The pointer leads into vSections and lasts only while that is unchanged;
// an empty section gives a pointer to an empty string, not null.
const std::string* FindSection(const std::vector<SStateSection>& vSections, const std::string& strTag) {
  for (const SStateSection& section : vSections) {
    if (section.strTag == strTag) return &section.strBytes;
  }
  return nullptr;
}
