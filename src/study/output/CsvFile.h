// CCsvFile: one CSV output file of a study run. Rows are collected in memory and written whole
// with Flush, so the file only ever holds complete rows; a failed write cuts it back to its last
// complete row, so what was written stays valid CSV.
// Threads: one thread at a time (the study run's).
#pragma once

#include <string>
#include <vector>

#include "study/state/StateFile.h"

class CCsvFile {
 public:
  CCsvFile() = default;
  ~CCsvFile();
  CCsvFile(const CCsvFile&) = delete;
  CCsvFile& operator=(const CCsvFile&) = delete;

  // Creates (or empties) the file and writes the header line. False with *pError ("cannot create
  // <path>: <reason>" or "cannot write <path>: <reason>") and *pCreated telling which. Only a
  // regular file is written; anything else is refused without waiting for it.
  // With pStart, the file begins with that text (whole lines, the header first) in place of the
  // header: the rows of a run this one goes on from.
  bool Create(const std::string& strPath, const std::string& strHeader, std::string* pError, bool* pCreated,
              const std::string* pStart = nullptr);
  // No file: what is written goes to the text alone (KeepText), for a program that reads the rows
  // back instead of a file. With pStart, the text begins with it in place of the header.
  void CreateInMemory(const std::string& strHeader, const std::string* pStart = nullptr);
  bool IsOpen() const { return iFd >= 0 || bInMemory; }
  const std::string& Path() const { return strPath; }

  // One line, without its line end. Kept until the next Flush.
  void AppendRow(const std::string& strRow);
  size_t PendingBytes() const { return strRows.size(); }
  // Writes the rows collected so far. False with *pError once a write failed; later calls do
  // nothing and stay false.
  bool Flush(std::string* pError);
  // Before Create: the file keeps what it writes (its header first) until TakeWritten takes it, so
  // a save need not read its rows back. Beyond a few megabytes they are packed (zstd frames, a
  // piece each, as a save packs them) into a spill file beside strSave, the file of the saves, so
  // that a long run saved only at its end holds no more of its rows in memory than a short one.
  void KeepWritten(const std::string& strSave) {
    bKeep = true;
    strSpillBeside = strSave;
  }
  // What was written since the last call (or since Create), in order: the rows packed already in
  // *pPacked, then the rest in pieces in *pPieces; the room of the pieces *pPieces held goes to
  // what the file keeps next. False with *pError (the reason alone) when rows could not be kept
  // (the spill file could not be made or written): what was taken then is not whole.
  bool TakeWritten(CPackedBytes* pPacked, std::vector<std::string>* pPieces, std::string* pError);
  long long Written() const { return llWritten; }
  // Before Create: everything written (the header first) is kept as text too, so the rows can be
  // read back while the run goes on. Text: what was written and what waits to be.
  void KeepText() { bText = true; }
  std::string Text() const { return strText + strRows; }
  // Flush, then close.
  bool Close(std::string* pError);

 private:
  bool WriteAll(const char* pData, size_t uCount, std::string* pError);
  void KeepRows();
  void PackKept();

  int iFd = -1;
  std::string strPath;
  std::string strRows;  // collected for the next Flush
  // When they are kept, the rows written since the last TakeWritten, in pieces of a megabyte's room
  // or more: kept in one buffer, the rows of a cycle at an outbreak's peak (many megabytes) were
  // copied each time it grew, into memory new to the process.
  std::vector<std::string> vKept;
  size_t uKeptBytes = 0;    // in vKept
  CPackedBytes packedKept;  // kept before vKept, packed into the spill file
  std::string strSpillBeside;
  std::string strKeepError;        // why rows could not be kept, once they could not
  std::vector<std::string> vRoom;  // pieces a take handed back, for the next to be kept in
  bool bKeep = false;
  bool bText = false;       // KeepText
  bool bInMemory = false;   // CreateInMemory: no file
  std::string strText;      // with bText, what was written
  long long llWritten = 0;  // bytes of complete rows on disk
  bool bFailed = false;
};

// A CSV field: quoted (with inner quotes doubled) when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& strText);
