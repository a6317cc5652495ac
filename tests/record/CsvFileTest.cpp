// A CSV file that keeps what it writes for the saves: each take hands over exactly the rows written
// since the one before, never a row still waiting for its flush, and the file holds the same rows.
#include <gtest/gtest.h>

#include <string>

#include "record/CsvFile.h"
#include "support/TestSupport.h"

namespace {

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
  std::string strTaken = "rows of an earlier take\n";
  file.TakeWritten(&strTaken);
  EXPECT_EQ(strTaken, "tick,sick\n0,5\n1,7\n");
  EXPECT_EQ(file.PendingBytes(), 4u);
  file.TakeWritten(&strTaken);
  EXPECT_EQ(strTaken, "") << "nothing written since";
  ASSERT_TRUE(file.Flush(&strError));
  file.AppendRow("3,12");
  ASSERT_TRUE(file.Close(&strError));
  file.TakeWritten(&strTaken);
  EXPECT_EQ(strTaken, "2,9\n3,12\n");
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick,sick\n0,5\n1,7\n2,9\n3,12\n");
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
  std::string strTaken;
  file.TakeWritten(&strTaken);
  EXPECT_EQ(strTaken, "");
  EXPECT_EQ(morvex_test::ReadFile(dir.File("a.csv")), "tick\n0\n");
}

}  // namespace
