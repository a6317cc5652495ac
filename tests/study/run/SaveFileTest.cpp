// The file saves go to: each save leaves the target holding exactly the file the sections make,
// whatever the hidden file held before; frames found in place are not written again; a file
// changed from outside, or kept under a second name, is never trusted or written over; and the
// hidden file goes at the end.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "study/output/AtomicFile.h"
#include "study/run/SaveFile.h"
#include "study/state/StateFile.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::ReadFile;

// A run's saves: a world packed once, rows that grow, and humans that change every time.
// The rows in memory, or in a spill file beside strSpillBeside when one is named.
struct SSaves {
  std::shared_ptr<CPackedBytes> pWorld = std::make_shared<CPackedBytes>();
  CPackedBytes rows;
  int iSave = 0;
  explicit SSaves(const std::string& strSpillBeside = "") {
    std::string strError;
    if (!strSpillBeside.empty()) rows = CPackedBytes(CSpillFile::Make(strSpillBeside, &strError));
    EXPECT_EQ(strError, "");
    std::string strWorld;
    for (int i = 0; i < 20000; ++i) strWorld += static_cast<char>((i * 7919) % 251);
    pWorld->Append(strWorld.data(), strWorld.size());
  }
  std::vector<SStateSection> Next() {
    ++iSave;
    std::string strRows;
    for (int i = 0; i < 300; ++i) strRows += std::to_string(iSave * 1000 + i * 7) + ",row\n";
    rows.Append(strRows.data(), strRows.size());
    std::string strHumans;
    for (int i = 0; i < 5000; ++i) strHumans += static_cast<char>((i * iSave * 31) % 256);
    return {{"settings", "[Country]\nSize 100\n"},
            {"world", pWorld},
            {"rows", std::make_shared<const CPackedBytes>(rows)},
            {"humans", strHumans},
            {"save", std::to_string(iSave)}};
  }
};

// Writes one save through the file; its whole content as a file written at once, for comparing.
std::string Save(CSaveFile* pFile, const std::vector<SStateSection>& vSections) {
  std::string strError;
  EXPECT_TRUE(pFile->Begin(&strError)) << strError;
  EXPECT_TRUE(WriteStateFile(
      vSections, 1, [pFile](const char* pBytes, size_t uCount) { return pFile->Write(pBytes, uCount); },
      [pFile](const CPackedBytes::SPart& part) { return pFile->WriteFrame(part); }));
  EXPECT_TRUE(pFile->End(&strError)) << strError;
  EXPECT_TRUE(pFile->Commit(&strError)) << strError;
  return WriteStateFile(vSections, 1);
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

std::string HiddenIn(const std::string& strFolder) {
  for (const std::string& strName : FilesIn(strFolder)) {
    if (strName.rfind(".s.bin.", 0) == 0) return strFolder + "/" + strName;
  }
  return "";
}

// With the rows in memory as frames, and in a spill file: there the bytes of the rows the save
// before the last held are in place too, however many frames they were.
TEST(SaveFile, EachSaveIsWholeAndWhatIsInPlaceIsNotWrittenAgain) {
  for (bool bSpilled : {false, true}) {
    SCOPED_TRACE(bSpilled);
    CTempDir dir;
    SSaves saves(bSpilled ? dir.File("s.bin") : "");
    {
      CSaveFile file(dir.File("s.bin"));
      uint64_t u64RowsBefore = 0, u64RowsLast = 0;
      for (int s = 1; s <= 6; ++s) {
        const std::string strExpected = Save(&file, saves.Next());
        ASSERT_EQ(ReadFile(dir.File("s.bin")), strExpected) << "save " << s;
        // From the third on, the hidden file holds the save before the last, written by this file.
        if (s >= 3) {
          const uint64_t u64InPlace = saves.pWorld->PackedSize() + (bSpilled ? u64RowsBefore : 0);
          EXPECT_GE(file.KeptBytes(), u64InPlace) << "save " << s;
          EXPECT_EQ(file.WrittenBytes() + file.KeptBytes(), strExpected.size()) << "save " << s;
        } else {
          EXPECT_EQ(file.KeptBytes(), 0u) << "save " << s;
        }
        u64RowsBefore = u64RowsLast;
        u64RowsLast = saves.rows.PackedSize();
      }
      EXPECT_EQ(saves.rows.Parts().size(), bSpilled ? 1u : 6u);
      EXPECT_NE(HiddenIn(dir.Path()), "");
    }
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"s.bin"}) << "the hidden file is gone at the end";
  }
}

// The hidden file, changed by someone else, is written whole; a target kept under a second name is
// left as it is.
TEST(SaveFile, AFileChangedOrKeptElsewhereIsNeverTrusted) {
  CTempDir dir;
  SSaves saves;
  CSaveFile file(dir.File("s.bin"));
  Save(&file, saves.Next());
  Save(&file, saves.Next());
  const std::string strHidden = HiddenIn(dir.Path());
  ASSERT_NE(strHidden, "");
  std::string strChanged = ReadFile(strHidden);
  for (size_t i = 100; i < strChanged.size(); i += 1000) strChanged[i] ^= 0x10;
  morvex_test::WriteFile(strHidden, strChanged);
  std::string strExpected = Save(&file, saves.Next());
  EXPECT_EQ(ReadFile(dir.File("s.bin")), strExpected);
  EXPECT_EQ(file.KeptBytes(), 0u);

  ASSERT_EQ(link(dir.File("s.bin").c_str(), dir.File("kept.bin").c_str()), 0);
  for (int s = 0; s < 3; ++s) {
    const std::string strSave = Save(&file, saves.Next());
    EXPECT_EQ(ReadFile(dir.File("s.bin")), strSave);
    EXPECT_EQ(ReadFile(dir.File("kept.bin")), strExpected) << "the kept copy was written over";
  }
}

// What a descriptor opened on a file reads from its start.
std::string ReadThrough(int iFd) {
  char aBytes[256];
  const ssize_t iRead = pread(iFd, aBytes, sizeof(aBytes), 0);
  return iRead > 0 ? std::string(aBytes, static_cast<size_t>(iRead)) : "";
}

// The file the target held before the first save, and a file planted under the hidden name, are
// never written into: a descriptor open on them reads what they held, save after save.
TEST(SaveFile, AFileItDidNotWriteIsNeverWrittenInto) {
  CTempDir dir;
  SSaves saves;
  morvex_test::WriteFile(dir.File("s.bin"), "the state before the run\n");
  const std::string strNow = CAtomicFile::HiddenName(dir.File("s.bin"));
  const size_t uEnd = strNow.rfind(".tmp"), uDot = strNow.rfind('.', uEnd - 1);
  const std::string strHidden =
      strNow.substr(0, uDot + 1) + std::to_string(std::stoul(strNow.substr(uDot + 1, uEnd - uDot - 1)) + 1) + ".tmp";
  morvex_test::WriteFile(strHidden, "planted\n");
  const int iBefore = open(dir.File("s.bin").c_str(), O_RDONLY | O_CLOEXEC);
  const int iPlanted = open(strHidden.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(iBefore, 0);
  ASSERT_GE(iPlanted, 0);
  {
    CSaveFile file(dir.File("s.bin"));
    for (int s = 1; s <= 3; ++s) {
      const std::string strSave = Save(&file, saves.Next());
      EXPECT_EQ(ReadFile(dir.File("s.bin")), strSave) << "save " << s;
      EXPECT_EQ(ReadThrough(iBefore), "the state before the run\n") << "save " << s;
      EXPECT_EQ(ReadThrough(iPlanted), "planted\n") << "save " << s;
    }
  }
  close(iBefore);
  close(iPlanted);
}

TEST(SaveFile, AFolderThatIsNotThereIsSaid) {
  CTempDir dir;
  CSaveFile file(dir.File("none/s.bin"));
  std::string strError;
  EXPECT_FALSE(file.Begin(&strError));
  EXPECT_EQ(strError, "No such file or directory");
}

}  // namespace
