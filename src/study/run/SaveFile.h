// CSaveFile: the file a run's saves go to, written so that a save every cycle writes little more
// than what changed since. A save goes into a hidden file beside the target, in place over the
// save it holds (the one before the last): the world's arrays and the rows of the files are packed
// as frames that never change once made (the rows' in a spill file that only grows), and a frame
// the hidden file holds at the very place the new save puts it (of the rows, the bytes of the spill
// file it held there) is not written again; the rest of the spill file's bytes are copied from
// file to file, never through memory. Flushed to the disk, the hidden file and the target
// exchange their names at once (renameat2's RENAME_EXCHANGE): the target holds the new save whole,
// the hidden name the one before it, to be written over next time.
// A file this object did not write (the target's from before the run, which the first exchange
// puts under the hidden name), one changed since it did, or one with a second name (a copy kept by
// a link) is never written into: the hidden name is given a new file.
// Where names cannot be exchanged (no target yet, a file system without it, a target that is no
// plain file of one name) the hidden file is renamed over the target, and the next save begins a
// new one. At any time the target holds a whole save, or what it held before the first. The
// hidden file is removed at the end.
// Threads: one at a time (a save is written on one thread and committed on another, never at once).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "study/state/StateFile.h"

class CSaveFile {
 public:
  explicit CSaveFile(std::string strTarget);
  ~CSaveFile();  // removes the hidden file
  CSaveFile(const CSaveFile&) = delete;
  CSaveFile& operator=(const CSaveFile&) = delete;

  // A save begins: the hidden file is opened (or made). False with *pError (the reason alone).
  bool Begin(std::string* pError);
  // The save's pieces in order; false with errno set (perhaps for a piece before, the pieces
  // being written together).
  bool Write(const char* pBytes, size_t uCount);
  // A packed section's part (see FrameWriter): not written where the hidden file holds it (or the
  // first bytes of it, of a spill file's) at this place already.
  bool WriteFrame(const CPackedBytes::SPart& part);
  // The save is whole: the file is cut to its length. False with *pError.
  bool End(std::string* pError);
  // Flushes the file to the disk and gives it the target's name. False with *pError, the target
  // untouched.
  bool Commit(std::string* pError);
  // The hidden file is removed (after a failure, part of a save; at the end, the save before the
  // last), and what the files hold is forgotten; the target is untouched.
  void Abandon();

  // The bytes the last save wrote, and those it found in place already.
  uint64_t WrittenBytes() const { return u64Written; }
  uint64_t KeptBytes() const { return u64Kept; }

 private:
  using HeldParts = std::map<uint64_t, CPackedBytes::SPart>;
  // What a file this object wrote holds: the packed parts by their places, as it stood when written.
  struct SHeld {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t i64MtimeNs = 0;
    HeldParts mapParts;
  };

  bool OpenHidden(std::string* pError);
  // pwrite, whole; false with errno set.
  bool WriteAt(const char* pBytes, size_t uCount, uint64_t u64Where);
  // The pieces gathered, written at their place; false with errno set.
  bool FlushPieces();
  // What the file open now holds, taken from vHeld; *pOurs when this object wrote it and it is as
  // it was left, else empty.
  HeldParts TakeHeld(const struct stat& info, bool* pOurs);

  const std::string strTarget;
  std::string strHidden;
  int iFd = -1;              // the hidden file, from Begin to Commit
  std::vector<SHeld> vHeld;  // of the target's file and the hidden one, as this object wrote them
  SHeld writing;             // the save being written
  HeldParts mapInPlace;      // what the hidden file held
  uint64_t u64At = 0;
  // A save's small pieces (headers, small sections), gathered into one write: a system call costs
  // more than most of them take to pack. They go at u64PiecesAt, before a frame in place is
  // passed over, when they grow to PIECES_BYTES, and at the end.
  static constexpr size_t PIECES_BYTES = size_t{1} << 20;
  std::string strPieces;
  uint64_t u64PiecesAt = 0;
  uint64_t u64Written = 0, u64Kept = 0;
  bool bExchange = true;  // names can be exchanged here, until shown otherwise
};
