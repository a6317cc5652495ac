#include "study/state/StateFile.h"

#include <emmintrin.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "frame/Management.h"
#include "study/state/BitPlanes.h"
#include "study/state/StateBytes.h"

const char STATE_MAGIC[8] = {'M', 'R', 'V', 'X', 'S', 'T', 'A', 'T'};

namespace {

constexpr uint8_t STORED_RAW = 0;
constexpr uint8_t STORED_ZSTD = 1;
// Elements of 2 or 4 bytes, compressed as byte planes: a zstd frame for the first bytes of every
// element, one for the second, and so on; the value is the width.
constexpr uint8_t STORED_PLANES_2 = 2;
constexpr uint8_t STORED_PLANES_4 = 4;
// Elements of 1, 2 or 4 bytes as the bit planes of their byte planes, a zstd frame a bit plane (the
// value is STORED_BITS + the width); the elements after the last whole block of BIT_PLANE_BLOCK
// follow as they are, in one frame.
constexpr uint8_t STORED_BITS = 16;
// Fast over small: a save every cycle must not slow the run much.
constexpr int ZSTD_LEVEL = 1;
// Compressed bytes are kept only when they save a tenth at least.
constexpr double KEEP_RATIO = 0.9;
constexpr size_t MAX_TAG = 32;
// zstd does not expand bytes by more than this (a block of one repeated byte); a section claiming
// more is damaged, and its claim is not allocated.
constexpr uint64_t MAX_EXPANSION = 1u << 16;
const char* const kEndTag = "end";

// The standard CRC-32 (that of zlib and gzip), going on from uFrom; 0 starts one.
uint32_t CrcGoingOn(uint32_t uFrom, const char* pBytes, size_t uCount) {
  return libdeflate_crc32(uFrom, pBytes, uCount);
}

uint32_t Crc(const std::string& strBytes, size_t uFirst, size_t uCount) {
  return CrcGoingOn(0, strBytes.data() + uFirst, uCount);
}

struct SStored {
  uint8_t uHow = STORED_RAW;
  std::string strBytes;
  const CPackedBytes* pPacked = nullptr;  // these instead of strBytes
  const std::string* pRaw = nullptr;      // or a section's own bytes, stored as they are
  const std::string& Bytes() const { return pRaw != nullptr ? *pRaw : strBytes; }
  uint64_t Size() const { return pPacked != nullptr ? pPacked->PackedSize() : Bytes().size(); }
  uint32_t Crc32() const;
  bool Write(const StateWriter& fnWrite, const FrameWriter& fnFrame) const;
};

// A buffer for each thread, kept from save to save: buffers of a few MiB, allocated anew, come from
// the kernel each time and fault in page by page. Left uninitialised; what uses it fills it. Larger
// ones are given back after use (Trim), so a country's save holds no memory between saves.
class CScratch {
 public:
  char* Get(size_t uBytes) {
    if (uBytes > uCapacity) {
      p.reset(new char[uBytes]);
      uCapacity = uBytes;
    }
    return p.get();
  }
  void Trim() {
    if (uCapacity > KEEP_BYTES) {
      p.reset();
      uCapacity = 0;
    }
  }

 private:
  static constexpr size_t KEEP_BYTES = size_t{16} << 20;
  std::unique_ptr<char[]> p;
  size_t uCapacity = 0;
};

thread_local CScratch planesScratch;

// The elements back from their byte planes.
void FromPlanes(const std::string& strPlanes, size_t uWidth, std::string* pRaw) {
  const size_t uCount = strPlanes.size() / uWidth;
  pRaw->resize(strPlanes.size());
  for (size_t b = 0; b < uWidth; ++b) {
    const char* pPlane = strPlanes.data() + b * uCount;
    char* pTo = &(*pRaw)[b];
    for (size_t i = 0; i < uCount; ++i) pTo[i * uWidth] = pPlane[i];
  }
}

// Appends the bytes as one zstd frame; false when zstd fails. zstd writes into a buffer of its
// own, which is not zeroed first.
bool AppendFrame(const char* pBytes, size_t uCount, std::string* pOut) {
  // A context for each thread, kept: making one anew for every frame would allocate and fault in
  // its tables each time, which costs as much as compressing a small world's sections.
  struct SContext {
    ZSTD_CCtx* p = ZSTD_createCCtx();
    ~SContext() { ZSTD_freeCCtx(p); }
  };
  thread_local SContext context;
  thread_local CScratch scratch;
  const size_t uBound = ZSTD_compressBound(uCount);
  char* pFrame = scratch.Get(uBound);
  const size_t uSize = context.p != nullptr ? ZSTD_compressCCtx(context.p, pFrame, uBound, pBytes, uCount, ZSTD_LEVEL)
                                            : ZSTD_compress(pFrame, uBound, pBytes, uCount, ZSTD_LEVEL);
  if (ZSTD_isError(uSize)) return false;
  pOut->append(pFrame, uSize);
  scratch.Trim();
  return true;
}

// Whether compressing bytes this large is worth its time: a sample from their middle must shrink to
// SAMPLE_RATIO at most. Positions, for one, hardly shrink, and cost zstd the most time a byte.
constexpr size_t SAMPLE_FROM = 1 << 18;
constexpr size_t SAMPLE_BYTES = 1 << 16;
constexpr double SAMPLE_RATIO = 0.8;
bool WorthCompressing(const std::string& strRaw) {
  if (strRaw.size() < SAMPLE_FROM) return true;
  std::string strSample;
  return AppendFrame(strRaw.data() + strRaw.size() / 2 - SAMPLE_BYTES / 2, SAMPLE_BYTES, &strSample) &&
         static_cast<double>(strSample.size()) <= SAMPLE_RATIO * static_cast<double>(SAMPLE_BYTES);
}

bool IsBitsWidth(size_t uWidth) { return uWidth == 1 || uWidth == 2 || uWidth == 4; }

// How a section's bytes are stored: by bit planes when asked for and at least one whole block of
// numbers, by byte planes when its numbers are wider than a byte, or neither.
enum PLANING { PLANE_NONE, PLANE_BITS, PLANE_BYTES };
PLANING PlaningOf(size_t uBytes, size_t uWidth, bool bBits) {
  if (bBits && IsBitsWidth(uWidth) && uBytes % uWidth == 0 && uBytes >= BIT_PLANE_BLOCK * uWidth) return PLANE_BITS;
  if ((uWidth == STORED_PLANES_2 || uWidth == STORED_PLANES_4) && uBytes % uWidth == 0 && uBytes >= 64) {
    return PLANE_BYTES;
  }
  return PLANE_NONE;
}

// The elements back from the frames of their bit planes (see ToStoredPlanes), unpacked end to end into
// strUnpacked.
void FromBitPlanesOf(const std::string& strUnpacked, size_t uWidth, std::string* pRaw) {
  const size_t uCount = strUnpacked.size() / uWidth;
  const size_t uPlaned = uCount - uCount % BIT_PLANE_BLOCK;
  pRaw->resize(strUnpacked.size());
  auto* pTo = reinterpret_cast<uint8_t*>(&(*pRaw)[0]);
  const auto* pFrom = reinterpret_cast<const uint8_t*>(strUnpacked.data());
  for (size_t b = 0; b < uWidth; ++b) FromBitPlanes(pFrom + b * uPlaned, uPlaned, pTo + b, uWidth);
  memcpy(pTo + uPlaned * uWidth, pFrom + uPlaned * uWidth, (uCount - uPlaned) * uWidth);
}

// The frames of a section's planes (see ToStoredPlanes): a frame a plane, and the numbers after the
// last whole block of bit planes in one; false when zstd fails. zstd passes over a plane that does
// not shrink at once, and packs one that never changes to nothing.
bool AppendPlaneFrames(const char* pPlanes, size_t uBytes, size_t uWidth, bool bBits, std::string* pOut) {
  const size_t uCount = uBytes / uWidth;
  if (!bBits) {
    for (size_t b = 0; b < uWidth; ++b) {
      if (!AppendFrame(pPlanes + b * uCount, uCount, pOut)) return false;
    }
    return true;
  }
  const size_t uPlaned = uCount - uCount % BIT_PLANE_BLOCK;
  const size_t uPlane = uPlaned / 8;
  for (size_t p = 0; p < 8 * uWidth; ++p) {
    if (!AppendFrame(pPlanes + p * uPlane, uPlane, pOut)) return false;
  }
  return uPlaned == uCount || AppendFrame(pPlanes + uPlaned * uWidth, (uCount - uPlaned) * uWidth, pOut);
}

SStored Store(const SStateSection& section) {
  const std::string& strBytes = section.strBytes;
  const uint8_t uWidth = section.uWidth;
  SStored stored;
  const PLANING ePlaning = PlaningOf(strBytes.size(), uWidth, section.bBits);
  if (ePlaning != PLANE_NONE) {
    const bool bBits = ePlaning == PLANE_BITS;
    const char* pPlanes = strBytes.data();
    if (!section.bPlaned) {
      char* pMade = planesScratch.Get(strBytes.size());
      ToStoredPlanes(strBytes.data(), strBytes.size(), nullptr, 0, uWidth, bBits, pMade);
      pPlanes = pMade;
    }
    // Most shrink to less than this: no copies as the frames come.
    stored.strBytes.reserve(strBytes.size() / (bBits ? 4 : 2));
    const bool bOk = AppendPlaneFrames(pPlanes, strBytes.size(), uWidth, bBits, &stored.strBytes);
    planesScratch.Trim();
    if (bOk && static_cast<double>(stored.strBytes.size()) < KEEP_RATIO * static_cast<double>(strBytes.size())) {
      stored.uHow = static_cast<uint8_t>(bBits ? STORED_BITS + uWidth : uWidth);
      return stored;
    }
    stored.strBytes.clear();
    if (section.bPlaned) {
      // Stored as they are: the numbers back from their planes.
      if (bBits) {
        FromBitPlanesOf(strBytes, uWidth, &stored.strBytes);
      } else {
        FromPlanes(strBytes, uWidth, &stored.strBytes);
      }
    } else {
      stored.pRaw = &strBytes;  // the section outlives the writing
    }
    return stored;
  }
  if (strBytes.size() >= 64 && WorthCompressing(strBytes)) {
    if (AppendFrame(strBytes.data(), strBytes.size(), &stored.strBytes) &&
        static_cast<double>(stored.strBytes.size()) < KEEP_RATIO * static_cast<double>(strBytes.size())) {
      stored.uHow = STORED_ZSTD;
      return stored;
    }
  }
  stored.strBytes.clear();
  stored.pRaw = &strBytes;
  return stored;
}

// What the zstd frames end to end in these bytes unpack to, each frame saying its size; UINT64_MAX
// when they are not such frames.
uint64_t FramesContentSize(const char* pBytes, size_t uCount) {
  uint64_t u64Total = 0;
  while (uCount > 0) {
    const size_t uFrame = ZSTD_findFrameCompressedSize(pBytes, uCount);
    const unsigned long long ullContent = ZSTD_getFrameContentSize(pBytes, uCount);
    if (ZSTD_isError(uFrame) || uFrame > uCount || ullContent == ZSTD_CONTENTSIZE_UNKNOWN ||
        ullContent == ZSTD_CONTENTSIZE_ERROR || ullContent > UINT64_MAX - u64Total) {
      return UINT64_MAX;
    }
    u64Total += ullContent;
    pBytes += uFrame;
    uCount -= uFrame;
  }
  return u64Total;
}

// Packed bytes as stored: zstd frames, or nothing at all.
SStored Stored(const CPackedBytes& packed) {
  SStored stored;
  stored.uHow = packed.RawSize() > 0 ? STORED_ZSTD : STORED_RAW;
  stored.pPacked = &packed;  // lives as long as its section
  return stored;
}

// A part's bytes through fnWrite: a frame whole, a spill file's bytes read in pieces.
bool WritePart(const CPackedBytes::SPart& part, const StateWriter& fnWrite) {
  if (part.pFrame != nullptr) return fnWrite(part.pFrame->data(), part.pFrame->size());
  constexpr size_t PIECE_BYTES = size_t{1} << 20;
  std::string strPiece;
  for (uint64_t u64Done = 0; u64Done < part.u64Size;) {
    const size_t uPiece = static_cast<size_t>(std::min<uint64_t>(PIECE_BYTES, part.u64Size - u64Done));
    strPiece.resize(uPiece);
    if (!part.pSpill->ReadAt(part.u64At + u64Done, &strPiece[0], uPiece) || !fnWrite(strPiece.data(), uPiece)) {
      return false;
    }
    u64Done += uPiece;
  }
  return true;
}

bool SStored::Write(const StateWriter& fnWrite, const FrameWriter& fnFrame) const {
  if (pPacked == nullptr) return fnWrite(Bytes().data(), Bytes().size());
  for (const CPackedBytes::SPart& part : pPacked->Parts()) {
    if (!(fnFrame ? fnFrame(part) : WritePart(part, fnWrite))) return false;
  }
  return true;
}

uint32_t SStored::Crc32() const { return pPacked != nullptr ? pPacked->PackedCrc() : Crc(Bytes(), 0, Bytes().size()); }

// The section's header and its stored bytes through fnWrite; false when a write fails.
bool PutSection(const std::string& strTag, const SStored& stored, uint64_t u64RawSize, const StateWriter& fnWrite,
                const FrameWriter& fnFrame = nullptr) {
  CBytesOut header;
  header.Put<uint8_t>(static_cast<uint8_t>(strTag.size()));
  header.Bytes() += strTag;
  header.Put<uint8_t>(stored.uHow);
  header.Put<uint64_t>(u64RawSize);
  header.Put<uint64_t>(stored.Size());
  header.Put<uint32_t>(Crc(header.Bytes(), 0, header.Bytes().size()));
  header.Put<uint32_t>(stored.Crc32());
  return fnWrite(header.Bytes().data(), header.Bytes().size()) && stored.Write(fnWrite, fnFrame);
}

// Unpacked by how they are stored (uHow), the stored bytes of a section claiming u64Raw bytes into
// *pOut; false when they do not unpack to that.
bool Unpack(uint8_t uHow, uint64_t u64Raw, const char* pStored, size_t uStored, std::string* pOut) {
  // One frame, or several end to end (packed bytes), each saying its size.
  const bool bPlanes = uHow == STORED_PLANES_2 || uHow == STORED_PLANES_4;
  const size_t uBitsWidth = uHow > STORED_BITS ? uHow - STORED_BITS : 0;
  const bool bBits = IsBitsWidth(uBitsWidth);
  const bool bKnown = uHow == STORED_ZSTD || bPlanes || bBits;
  if (!bKnown || (bPlanes && u64Raw % uHow != 0) || (bBits && u64Raw % uBitsWidth != 0) ||
      FramesContentSize(pStored, uStored) != u64Raw) {
    return false;
  }
  std::string strUnpacked(static_cast<size_t>(u64Raw), '\0');
  const size_t uSize = ZSTD_decompress(&strUnpacked[0], strUnpacked.size(), pStored, uStored);
  if (ZSTD_isError(uSize) || uSize != u64Raw) return false;
  if (bPlanes) {
    FromPlanes(strUnpacked, uHow, pOut);
  } else if (bBits) {
    FromBitPlanesOf(strUnpacked, uBitsWidth, pOut);
  } else {
    *pOut = std::move(strUnpacked);
  }
  return true;
}

// The stored bytes of a section that a file as written can hold for its unpacked size: compressed,
// a tiny piece of rows (a frame of its own) takes about twice its bytes, and nothing takes more.
uint64_t MostStored(uint64_t u64Raw) { return u64Raw > UINT64_MAX / 4 ? UINT64_MAX : 3 * u64Raw + (1u << 20); }

// Pieces of this size at most are read at once where a section's bytes are only checked.
constexpr size_t CHECK_PIECE = size_t{1} << 20;

}  // namespace

bool CPackedBytes::Append(const char* pBytes, size_t uCount) {
  if (uCount == 0) return true;
  auto pFrame = std::make_shared<std::string>();
  // Only a bound too small fails, which compressBound rules out.
  AppendFrame(pBytes, uCount, pFrame.get());
  const uint32_t uFrameCrc = CrcGoingOn(0, pFrame->data(), pFrame->size());
  if (pSpill != nullptr) {
    const uint64_t u64At = pSpill->Size();
    if (!pSpill->Append(pFrame->data(), pFrame->size())) return false;
    AddSpilled(u64At, pFrame->size(), uFrameCrc);
  } else {
    SPart part;
    part.u64Size = pFrame->size();
    part.uCrc = uFrameCrc;
    part.pFrame = std::move(pFrame);
    AddPart(std::move(part));
  }
  u64Raw += uCount;
  return true;
}

bool CPackedBytes::Append(const CPackedBytes& other) {
  for (const SPart& part : other.vParts) {
    if (pSpill == nullptr) {
      AddPart(part);
      continue;
    }
    const uint64_t u64At = pSpill->Size();
    const bool bOk = part.pFrame != nullptr ? pSpill->Append(part.pFrame->data(), part.pFrame->size())
                                            : pSpill->AppendCopy(*part.pSpill, part.u64At, part.u64Size);
    if (!bOk) return false;
    AddSpilled(u64At, part.u64Size, part.uCrc);
  }
  u64Raw += other.u64Raw;
  return true;
}

void CPackedBytes::AddSpilled(uint64_t u64At, uint64_t u64Size, uint32_t uPartCrc) {
  SPart part;
  part.pSpill = pSpill;
  part.u64At = u64At;
  part.u64Size = u64Size;
  part.uCrc = uPartCrc;
  AddPart(std::move(part));
}

void CPackedBytes::AddPart(SPart part) {
  u64Packed += part.u64Size;
  uCrc = static_cast<uint32_t>(crc32_combine(uCrc, part.uCrc, static_cast<z_off_t>(part.u64Size)));
  // Bytes of a spill file right after the last part's join it: however many appends, one part.
  SPart* pLast = vParts.empty() ? nullptr : &vParts.back();
  if (pLast != nullptr && part.pSpill != nullptr && pLast->pSpill == part.pSpill &&
      pLast->u64At + pLast->u64Size == part.u64At) {
    pLast->uCrc = static_cast<uint32_t>(crc32_combine(pLast->uCrc, part.uCrc, static_cast<z_off_t>(part.u64Size)));
    pLast->u64Size += part.u64Size;
    return;
  }
  vParts.push_back(std::move(part));
}

bool WriteStateFile(const std::vector<SStateSection>& vSections, unsigned uThreads, const StateWriter& fnWrite,
                    const FrameWriter& fnFrame) {
  std::vector<SStored> vStored(vSections.size());
  const int64_t iSections = static_cast<int64_t>(vSections.size());
#pragma omp parallel for num_threads(uThreads > 0 ? uThreads : 1) schedule(dynamic, 1)
  for (int64_t s = 0; s < iSections; ++s) {
    const SStateSection& section = vSections[static_cast<size_t>(s)];
    vStored[static_cast<size_t>(s)] = section.pPacked != nullptr ? Stored(*section.pPacked) : Store(section);
  }
  CBytesOut start;
  start.Bytes().append(STATE_MAGIC, sizeof(STATE_MAGIC));
  start.Put<uint32_t>(STATE_VERSION);
  if (!fnWrite(start.Bytes().data(), start.Bytes().size())) return false;
  for (size_t s = 0; s < vSections.size(); ++s) {
    const SStateSection& section = vSections[s];
    const uint64_t u64Raw = section.pPacked != nullptr ? section.pPacked->RawSize() : section.strBytes.size();
    if (!PutSection(section.strTag, vStored[s], u64Raw, fnWrite, fnFrame)) return false;
  }
  return PutSection(kEndTag, SStored(), 0, fnWrite);
}

std::string WriteStateFile(const std::vector<SStateSection>& vSections, unsigned uThreads) {
  std::string strFile;
  WriteStateFile(vSections, uThreads, [&strFile](const char* pBytes, size_t uCount) {
    strFile.append(pBytes, uCount);
    return true;
  });
  return strFile;
}

CStateReader::~CStateReader() {
  if (iFd >= 0) close(iFd);
}

long CStateReader::Open(const std::string& strPath, std::string* pProblem) {
  // Not blocking: a pipe in the file's place is refused, never waited for.
  iFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (iFd >= 0 && fstat(iFd, &info) == 0 && S_ISREG(info.st_mode)) {
    u64Size = static_cast<uint64_t>(info.st_size);
    return ERR_NOERROR;
  }
  *pProblem = "cannot read " + strPath + ": " + (iFd < 0 ? strerror(errno) : "not a regular file");
  if (iFd >= 0) close(iFd);
  iFd = -1;
  return STUDY_STATE_READ;
}

void CStateReader::OpenBytes(const std::string* pBytesIn) {
  pBytes = pBytesIn;
  u64Size = pBytes->size();
}

long CStateReader::ReadAt(uint64_t u64At, char* pTo, size_t uCount, std::string* pProblem) {
  if (u64At > u64Size || uCount > u64Size - u64At) return STUDY_STATE_TRUNCATED;
  if (pBytes != nullptr) {
    if (uCount > 0) memcpy(pTo, pBytes->data() + u64At, uCount);
    return ERR_NOERROR;
  }
  while (uCount > 0) {
    const ssize_t iRead = pread(iFd, pTo, uCount, static_cast<off_t>(u64At));
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead < 0) {
      *pProblem = "cannot read " + strName + ": " + strerror(errno);
      return STUDY_STATE_READ;
    }
    // A file that shrank while being read ends where it went: the format finds it cut.
    if (iRead == 0) return STUDY_STATE_TRUNCATED;
    pTo += iRead;
    uCount -= static_cast<size_t>(iRead);
    u64At += static_cast<uint64_t>(iRead);
  }
  return ERR_NOERROR;
}

long CStateReader::ReadHeaders(const std::function<bool(const std::string& strTag)>& fnList, std::string* pProblem,
                               bool bCheckOthers) {
  vHeaders.clear();
  auto truncated = [&](const std::string& strWhere) {
    *pProblem = strName + " is truncated: it ends inside " + strWhere;
    return STUDY_STATE_TRUNCATED;
  };
  auto damaged = [&](const std::string& strWhat) {
    *pProblem = strName + " is damaged: " + strWhat;
    return STUDY_STATE_DAMAGED;
  };
  char aStart[sizeof(STATE_MAGIC) + 4];
  const size_t uStart = static_cast<size_t>(std::min<uint64_t>(u64Size, sizeof(aStart)));
  long lResult = ReadAt(0, aStart, uStart, pProblem);
  if (lResult == STUDY_STATE_READ) return lResult;
  if (lResult != ERR_NOERROR) return truncated("its magic");
  if (uStart < sizeof(STATE_MAGIC) || memcmp(aStart, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0) {
    // The start of a magic, nothing after it: a save cut right at its beginning.
    if (uStart < sizeof(STATE_MAGIC) && memcmp(aStart, STATE_MAGIC, uStart) == 0) return truncated("its magic");
    *pProblem = strName + " is not a saved state of Morvex";
    return STUDY_STATE_FOREIGN;
  }
  if (uStart < sizeof(aStart)) return truncated("its version");
  uint32_t uVersion = 0;
  memcpy(&uVersion, aStart + sizeof(STATE_MAGIC), sizeof(uVersion));
  if (uVersion < STATE_OLDEST_VERSION || uVersion > STATE_VERSION) {
    *pProblem = strName + " is a saved state of version " + std::to_string(uVersion) + "; this Morvex reads versions " +
                std::to_string(STATE_OLDEST_VERSION) + " to " + std::to_string(STATE_VERSION);
    return STUDY_STATE_VERSION;
  }
  uint64_t u64At = sizeof(aStart);
  for (;;) {
    if (u64At >= u64Size) return truncated("the list of sections (its last section is missing)");
    char aHeader[1 + MAX_TAG + 26];
    lResult = ReadAt(u64At, aHeader, 1, pProblem);
    if (lResult != ERR_NOERROR) return lResult == STUDY_STATE_READ ? lResult : truncated("the header of a section");
    const size_t uTag = static_cast<uint8_t>(aHeader[0]);
    const size_t uHeader = 1 + uTag + 1 + 8 + 8 + 4 + 4;
    if (u64Size - u64At < uHeader) return truncated("the header of a section");
    if (uTag == 0 || uTag > MAX_TAG) return damaged("the header of a section is not as written");
    lResult = ReadAt(u64At, aHeader, uHeader, pProblem);
    if (lResult != ERR_NOERROR) return lResult == STUDY_STATE_READ ? lResult : truncated("the header of a section");
    SHeader header;
    header.strTag.assign(aHeader + 1, uTag);
    const char* pFields = aHeader + 1 + uTag;
    uint32_t uHeaderCrc = 0;
    memcpy(&header.uHow, pFields, 1);
    memcpy(&header.u64Raw, pFields + 1, 8);
    memcpy(&header.u64Stored, pFields + 9, 8);
    memcpy(&uHeaderCrc, pFields + 17, 4);
    memcpy(&header.uCrc, pFields + 21, 4);
    if (CrcGoingOn(0, aHeader, uHeader - 8) != uHeaderCrc) return damaged("the header of a section is not as written");
    header.u64At = u64At + uHeader;
    if (header.u64Stored > u64Size - header.u64At) return truncated("section " + header.strTag);
    u64At = header.u64At + header.u64Stored;
    if (header.strTag == kEndTag) break;
    if (fnList(header.strTag)) {
      vHeaders.push_back(std::move(header));
    } else if (bCheckOthers) {
      lResult = CheckCrc(header, pProblem);
      if (lResult != ERR_NOERROR) return lResult;
    }
  }
  if (u64At != u64Size) return damaged("bytes follow its last section");
  return ERR_NOERROR;
}

long CStateReader::CheckCrc(const SHeader& header, std::string* pProblem) {
  uint32_t uCrc = 0;
  if (pBytes != nullptr) {
    uCrc = Crc(*pBytes, static_cast<size_t>(header.u64At), static_cast<size_t>(header.u64Stored));
  } else {
    std::unique_ptr<char[]> pPiece(new char[CHECK_PIECE]);
    for (uint64_t u64Done = 0; u64Done < header.u64Stored;) {
      const size_t uPiece = static_cast<size_t>(std::min<uint64_t>(CHECK_PIECE, header.u64Stored - u64Done));
      const long lResult = ReadAt(header.u64At + u64Done, pPiece.get(), uPiece, pProblem);
      if (lResult == STUDY_STATE_TRUNCATED)
        *pProblem = strName + " is truncated: it ends inside section " + header.strTag;
      if (lResult != ERR_NOERROR) return lResult;
      uCrc = CrcGoingOn(uCrc, pPiece.get(), uPiece);
      u64Done += uPiece;
    }
  }
  if (uCrc == header.uCrc) return ERR_NOERROR;
  *pProblem = strName + " is damaged: the bytes of section " + header.strTag + " are not those written";
  return STUDY_STATE_DAMAGED;
}

const CStateReader::SHeader* CStateReader::Find(const std::string& strTag) const {
  for (const SHeader& header : vHeaders) {
    if (header.strTag == strTag) return &header;
  }
  return nullptr;
}

long CStateReader::ReadSection(const SHeader& header, uint64_t u64Most, SStateSection* pSection,
                               std::string* pProblem) {
  const std::string strSection = "section " + header.strTag;
  auto damaged = [&](const std::string& strWhat) {
    *pProblem = strName + " is damaged: " + strWhat;
    return STUDY_STATE_DAMAGED;
  };
  pSection->strTag = header.strTag;
  pSection->strBytes.clear();
  // Checked before any room is taken: a claim is only a number in a header.
  if (header.u64Raw > u64Most) {
    return damaged(strSection + " claims " + std::to_string(header.u64Raw) +
                   " bytes, more than it holds in this state (" + std::to_string(u64Most) + " at most)");
  }
  const bool bRaw = header.uHow == STORED_RAW && header.u64Raw == header.u64Stored;
  if (!bRaw && (header.u64Raw > header.u64Stored * MAX_EXPANSION || header.u64Stored > MostStored(header.u64Raw))) {
    return damaged(strSection + " does not unpack");
  }
  // The stored bytes: in place when they are in memory already.
  std::string strStored;
  const char* pStored = nullptr;
  const size_t uStored = static_cast<size_t>(header.u64Stored);
  if (pBytes != nullptr && header.u64At <= u64Size && header.u64Stored <= u64Size - header.u64At) {
    pStored = pBytes->data() + header.u64At;
  } else {
    strStored.resize(uStored);
    const long lResult = ReadAt(header.u64At, &strStored[0], uStored, pProblem);
    if (lResult == STUDY_STATE_TRUNCATED) *pProblem = strName + " is truncated: it ends inside " + strSection;
    if (lResult != ERR_NOERROR) return lResult;
    pStored = strStored.data();
  }
  if (CrcGoingOn(0, pStored, uStored) != header.uCrc) {
    return damaged("the bytes of " + strSection + " are not those written");
  }
  if (bRaw) {
    if (strStored.empty()) {
      pSection->strBytes.assign(pStored, uStored);
    } else {
      pSection->strBytes = std::move(strStored);
    }
    return ERR_NOERROR;
  }
  if (!Unpack(header.uHow, header.u64Raw, pStored, uStored, &pSection->strBytes)) {
    return damaged(strSection + " does not unpack");
  }
  return ERR_NOERROR;
}

long ReadStateFile(const std::string& strFile, const std::string& strName, std::vector<SStateSection>* pSections,
                   std::string* pProblem) {
  pSections->clear();
  CStateReader reader(strName);
  reader.OpenBytes(&strFile);
  long lResult = reader.ReadHeaders([](const std::string&) { return true; }, pProblem);
  for (size_t s = 0; lResult == ERR_NOERROR && s < reader.Headers().size(); ++s) {
    SStateSection section;
    lResult = reader.ReadSection(reader.Headers()[s], UINT64_MAX, &section, pProblem);
    if (lResult == ERR_NOERROR) pSections->push_back(std::move(section));
  }
  if (lResult != ERR_NOERROR) pSections->clear();
  return lResult;
}

const std::string* FindSection(const std::vector<SStateSection>& vSections, const std::string& strTag) {
  for (const SStateSection& section : vSections) {
    if (section.strTag == strTag) return &section.strBytes;
  }
  return nullptr;
}

void FillSection(const char* pHead, size_t uHead, const void* pArray, size_t uArrayBytes, SStateSection* pSection) {
  const size_t uBytes = uHead + uArrayBytes;
  const PLANING ePlaning = PlaningOf(uBytes, pSection->uWidth, pSection->bBits);
  // No zeros first: every byte is written below.
  std::string& strBytes = pSection->strBytes;
  strBytes.resize(uBytes);
  pSection->bPlaned = ePlaning != PLANE_NONE;
  if (pSection->bPlaned) {
    ToStoredPlanes(pHead, uHead, static_cast<const char*>(pArray), uArrayBytes, pSection->uWidth,
                   ePlaning == PLANE_BITS, &strBytes[0]);
    return;
  }
  memcpy(&strBytes[0], pHead, uHead);
  if (uArrayBytes > 0) memcpy(&strBytes[uHead], pArray, uArrayBytes);
}
