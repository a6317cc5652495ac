// A CSV file that keeps what it writes for the saves: each take hands over exactly the rows written
// since the one before, never a row still waiting for its flush, and the file holds the same rows.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/Management.h"
#include "study/output/CsvFile.h"
#include "study/state/StateFile.h"
#include "support/TestSupport.h"

namespace {

// The rows of a take: those packed (unpacked as a saved state's section), then the pieces.
struct STaken {
  CPackedBytes packed;
  std::vector<std::string> vPieces;
};
std::string Joined(const STaken& taken) {
  std::vector<SStateSection> vRead;
  std::string strProblem;
  EXPECT_EQ(ReadStateFile(WriteStateFile({{"rows", std::make_shared<CPackedBytes>(taken.packed)}}, 1), "s.bin", &vRead,
                          &strProblem),
            ERR_NOERROR)
      << strProblem;
  std::string strAll = vRead.empty() ? "" : vRead[0].strBytes;
  for (const std::string& strPiece : taken.vPieces) strAll += strPiece;
  return strAll;
}

void Take(CCsvFile* pFile, STaken* pTaken) {
  std::string strError;
  EXPECT_TRUE(pFile->TakeWritten(&pTaken->packed, &pTaken->vPieces, &strError)) << strError;
}

TEST(CsvFile, KeptRowsAreTakenOnceEachAsTheFileHoldsThem) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  file.KeepWritten(dir.File("s.bin"));
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(file.Create(dir.File("a.csv"), "tick,sick", &strError, &bCreated)) << strError;
  file.AppendRow("0,5");
  ASSERT_TRUE(file.Flush(&strError));
  file.AppendRow("1,7");
  ASSERT_TRUE(file.Flush(&strError));
  file.AppendRow("2,9");  // not flushed: stays for the next take
  EXPECT_EQ(file.PendingBytes(), 4u);
  // The room of an earlier take, handed back with its old rows in it.
  STaken vTaken;
  vTaken.vPieces = {"rows of an earlier take\n", "and more\n"};
  Take(&file, &vTaken);
  EXPECT_EQ(Joined(vTaken), "tick,sick\n0,5\n1,7\n");
  EXPECT_EQ(file.PendingBytes(), 4u);
  Take(&file, &vTaken);
  EXPECT_EQ(Joined(vTaken), "") << "nothing written since";
  ASSERT_TRUE(file.Flush(&strError));
  file.AppendRow("3,12");
  ASSERT_TRUE(file.Close(&strError));
  Take(&file, &vTaken);
  EXPECT_EQ(Joined(vTaken), "2,9\n3,12\n");
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick,sick\n0,5\n1,7\n2,9\n3,12\n");
}

// Flushes of a few rows and of megabytes, taken between them with the room handed back: every
// row once, in order, however the pieces fall.
TEST(CsvFile, KeptRowsOfAnySizeAreTakenWholeAndInOrder) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  file.KeepWritten(dir.File("s.bin"));
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(file.Create(dir.File("a.csv"), "n", &strError, &bCreated)) << strError;
  std::string strExpected = "n\n", strTaken;
  STaken vTaken;
  const int aRowsPerFlush[] = {1, 3, 120000, 2, 300000, 1, 1, 90000};
  int iRow = 0;
  for (size_t k = 0; k < sizeof(aRowsPerFlush) / sizeof(aRowsPerFlush[0]); ++k) {
    for (int r = 0; r < aRowsPerFlush[k]; ++r, ++iRow) {
      const std::string strRow = std::to_string(iRow) + ",a row long enough to fill pieces";
      file.AppendRow(strRow);
      strExpected += strRow + "\n";
    }
    ASSERT_TRUE(file.Flush(&strError)) << strError;
    if (k % 3 == 2) {
      Take(&file, &vTaken);
      strTaken += Joined(vTaken);
    }
  }
  Take(&file, &vTaken);
  strTaken += Joined(vTaken);
  EXPECT_EQ(strTaken, strExpected);
  ASSERT_TRUE(file.Close(&strError));
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), strExpected);
}

std::vector<std::string> FilesIn(const std::string& strFolder) {
  std::vector<std::string> v;
  DIR* pDir = opendir(strFolder.c_str());
  for (dirent* pEntry = pDir != nullptr ? readdir(pDir) : nullptr; pEntry != nullptr; pEntry = readdir(pDir)) {
    const std::string strName = pEntry->d_name;
    if (strName != "." && strName != "..") v.push_back(strName);
  }
  if (pDir != nullptr) closedir(pDir);
  return v;
}

// The bytes this process has in use on the heap.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Kept for a save that comes only at the end, rows take no more memory however many there are: past
// the first few megabytes they lie packed in a spill file that has no name in the folder; and they
// come back whole and in order.
TEST(CsvFile, RowsKeptLongAreKeptOnTheDisk) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  file.KeepWritten(dir.File("s.bin"));
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(file.Create(dir.File("a.csv"), "n", &strError, &bCreated)) << strError;
  size_t uWritten = 0, uBefore = 0;
  for (int iRow = 0; uWritten < (size_t{96} << 20); ++iRow) {
    const std::string strRow = std::to_string(iRow) + ",1999,12," + std::to_string(iRow % 977) + ",0,0,healthy";
    file.AppendRow(strRow);
    uWritten += strRow.size() + 1;
    if (iRow % 100 == 99) {
      ASSERT_TRUE(file.Flush(&strError)) << strError;
      // The pieces kept as they are and their room are all there once the first rows are packed.
      if (uBefore == 0 && uWritten > (size_t{16} << 20)) uBefore = HeapInUse();
    }
  }
  ASSERT_TRUE(file.Flush(&strError)) << strError;
  // Under a sanitizer's allocator the heap's figures may not move at all.
  const size_t uAfter = HeapInUse();
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.csv"}) << "the spill file has a name";
  STaken taken;
  Take(&file, &taken);
  EXPECT_GT(taken.packed.RawSize(), uWritten / 2);
  // Far more than the heap may grow by: kept in memory, the packed rows would be there.
  EXPECT_GT(taken.packed.PackedSize(), size_t{4} << 20);
  EXPECT_LT(uAfter > uBefore ? uAfter - uBefore : 0, size_t{1} << 20) << "the rows are kept in memory";
  ASSERT_TRUE(file.Close(&strError));
  EXPECT_TRUE(Joined(taken) == morvex_test::ReadFile(dir.File("a.csv")));
}

// Rows that cannot be kept (no folder for the spill file) fail the take with the reason; the file
// itself is written on.
TEST(CsvFile, RowsThatCannotBeKeptFailTheTake) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  file.KeepWritten(dir.File("none/s.bin"));
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(file.Create(dir.File("a.csv"), "n", &strError, &bCreated)) << strError;
  std::string strRows = "n\n";
  for (int iRow = 0; strRows.size() < (size_t{6} << 20); ++iRow) {
    file.AppendRow(std::to_string(iRow) + ",a row of the file");
    strRows += std::to_string(iRow) + ",a row of the file\n";
    if (iRow % 1000 == 999) {
      ASSERT_TRUE(file.Flush(&strError)) << strError;
    }
  }
  ASSERT_TRUE(file.Close(&strError)) << strError;
  STaken taken;
  EXPECT_FALSE(file.TakeWritten(&taken.packed, &taken.vPieces, &strError));
  EXPECT_EQ(strError, "No such file or directory");
  EXPECT_TRUE(morvex_test::ReadFile(dir.File("a.csv")) == strRows);
}

// Not kept, rows leave memory once written.
TEST(CsvFile, RowsNotKeptAreNotTaken) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(file.Create(dir.File("a.csv"), "tick", &strError, &bCreated)) << strError;
  file.AppendRow("0");
  ASSERT_TRUE(file.Flush(&strError));
  EXPECT_EQ(file.PendingBytes(), 0u);
  STaken vTaken;
  Take(&file, &vTaken);
  EXPECT_TRUE(vTaken.vPieces.empty());
  EXPECT_EQ(vTaken.packed.RawSize(), 0u);
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick\n0\n");
}

}  // namespace

// Rows kept as text: a file's text is what it holds and what waits for its flush; a file in memory
// alone holds the same text and gives its rows to the saves as a file does.
TEST(CsvFile, RowsKeptAsTextAreTheFilesWithOrWithoutAFile) {
  morvex_test::CTempDir dir;
  CCsvFile onDisk, inMemory;
  onDisk.KeepText();
  inMemory.KeepWritten(dir.File("s.bin"));
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(onDisk.Create(dir.File("a.csv"), "tick,sick", &strError, &bCreated)) << strError;
  inMemory.CreateInMemory("tick,sick");
  EXPECT_TRUE(inMemory.IsOpen());
  for (CCsvFile* pFile : {&onDisk, &inMemory}) {
    pFile->AppendRow("0,5");
    ASSERT_TRUE(pFile->Flush(&strError));
    pFile->AppendRow("1,7");  // not flushed yet
    EXPECT_EQ(pFile->Text(), "tick,sick\n0,5\n1,7\n");
  }
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick,sick\n0,5\n");
  STaken taken;
  Take(&inMemory, &taken);
  EXPECT_EQ(Joined(taken), "tick,sick\n0,5\n");
  const std::string strStart = "tick,sick\n0,5\n";
  CCsvFile resumed;
  resumed.CreateInMemory("tick,sick", &strStart);
  EXPECT_EQ(resumed.Text(), strStart);
  ASSERT_TRUE(inMemory.Close(&strError));
  EXPECT_FALSE(inMemory.IsOpen());
  EXPECT_EQ(inMemory.Text(), "tick,sick\n0,5\n1,7\n");
}
