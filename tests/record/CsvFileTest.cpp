// A CSV file that keeps what it writes for the saves: each take hands over exactly the rows written
// since the one before, never a row still waiting for its flush, and the file holds the same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/CsvFile.h"
#include "support/TestSupport.h"

namespace {

std::string Joined(const std::vector<std::string>& vPieces) {
  std::string strAll;
  for (const std::string& strPiece : vPieces) strAll += strPiece;
  return strAll;
}

TEST(CsvFile, KeptRowsAreTakenOnceEachAsTheFileHoldsThem) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  file.KeepWritten();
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
  std::vector<std::string> vTaken = {"rows of an earlier take\n", "and more\n"};
  file.TakeWritten(&vTaken);
  EXPECT_EQ(Joined(vTaken), "tick,sick\n0,5\n1,7\n");
  EXPECT_EQ(file.PendingBytes(), 4u);
  file.TakeWritten(&vTaken);
  EXPECT_EQ(Joined(vTaken), "") << "nothing written since";
  ASSERT_TRUE(file.Flush(&strError));
  file.AppendRow("3,12");
  ASSERT_TRUE(file.Close(&strError));
  file.TakeWritten(&vTaken);
  EXPECT_EQ(Joined(vTaken), "2,9\n3,12\n");
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick,sick\n0,5\n1,7\n2,9\n3,12\n");
}

// Flushes of a few rows and of megabytes, taken between them with the room handed back: every
// row once, in order, however the pieces fall.
TEST(CsvFile, KeptRowsOfAnySizeAreTakenWholeAndInOrder) {
  morvex_test::CTempDir dir;
  CCsvFile file;
  file.KeepWritten();
  std::string strError;
  bool bCreated = false;
  ASSERT_TRUE(file.Create(dir.File("a.csv"), "n", &strError, &bCreated)) << strError;
  std::string strExpected = "n\n", strTaken;
  std::vector<std::string> vTaken;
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
      file.TakeWritten(&vTaken);
      strTaken += Joined(vTaken);
    }
  }
  file.TakeWritten(&vTaken);
  strTaken += Joined(vTaken);
  EXPECT_EQ(strTaken, strExpected);
  ASSERT_TRUE(file.Close(&strError));
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), strExpected);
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
  std::vector<std::string> vTaken;
  file.TakeWritten(&vTaken);
  EXPECT_TRUE(vTaken.empty());
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick\n0\n");
}

}  // namespace
