// Fuzz target: the property file reader. The input is the text of Morvex.conf, read by its bare
// name inside a private folder that holds a few fixed files to include: a pair that includes
// each other, one in a subfolder, one that fails with a missing bracket, and a subfolder that
// looks like a file name. The folder is made once and the process works inside it from then on,
// so relative includes never leave it.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "config/MorvexPropertyBag.h"

namespace {

struct SSideFile {
  const char* szName;
  const char* szText;
};

const SSideFile kSideFiles[] = {
    {"a.conf", "[City]\nNames = A,B\ninclude b.conf\nCitiesAmount 2\n"},
    {"b.conf", "[Country]\nSize = 50\ninclude a.conf\n[ Human ]\nInfectionRate\t3\n"},
    {"sub/c.conf", "reset properties\n[Parallel]\nThreadBase 2 # workers\ninclude *.part\n"},
    {"sub/d.part", "[Parallel]\nThreadOverlapCheck = 1\n"},
    {"sub/broken.bad", "[Country]\nSize 5\n[Broken\nX 1\n"},
    {"Other.CONF", "K = V\r\n[]\r\n\tT\t=\t1\r\n"},
};

void WriteBytes(const std::string& strPath, const void* pBytes, size_t uSize) {
  FILE* pFile = fopen(strPath.c_str(), "wb");
  const bool bWritten = pFile != nullptr && fwrite(pBytes, 1, uSize, pFile) == uSize;
  if (pFile == nullptr || fclose(pFile) != 0 || !bWritten) morvex_fuzz::Fail("cannot write " + strPath);
}

// An include argument that starts at the root could name any file of the machine, and ".." could
// climb out of the folder; some of what lies there (devices, /proc) blocks or changes between
// reads. Such inputs are refused (and kept out of the corpus): the reader does nothing different
// for them than for a name inside the folder.
bool LeavesTheFolder(const std::string& strText) {
  if (strText.find("..") != std::string::npos) return true;
  for (size_t i = strText.find("include "); i != std::string::npos; i = strText.find("include ", i + 1)) {
    size_t j = i + strlen("include ");
    while (j < strText.size() && strText[j] == ' ') ++j;
    if (j < strText.size() && (strText[j] == '/' || strText[j] == '\\')) return true;
  }
  return false;
}

std::string g_strFolder;

int RemoveEntry(const char* pPath, const struct stat* /*pStatus*/, int /*iFlag*/, struct FTW* /*pFtw*/) {
  return remove(pPath);
}

// At a normal end of the run; after a crash the folder stays for a look.
void RemoveFolder() {
  if (chdir("/") == 0) nftw(g_strFolder.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

bool KnownResult(long lResult) { return lResult == ERR_NOERROR || lResult == PROP_ERR_SECTION_NO_CLOSE_BRACKED; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // In memory where there is a tmpfs: rewriting a file on a disk file system costs far more than
  // reading it, and the reader's speed is what the fuzzer should spend its time on.
  char szFolder[] = "/dev/shm/morvex-fuzz-reader-XXXXXX";
  char szFallback[] = "/tmp/morvex-fuzz-reader-XXXXXX";
  const char* pFolder = mkdtemp(szFolder);
  if (pFolder == nullptr) pFolder = mkdtemp(szFallback);
  if (pFolder == nullptr) morvex_fuzz::Fail("mkdtemp failed");
  const std::string strFolder = pFolder;
  g_strFolder = strFolder;
  atexit(RemoveFolder);
  if (mkdir((strFolder + "/sub").c_str(), 0755) != 0 || mkdir((strFolder + "/dir.conf").c_str(), 0755) != 0) {
    morvex_fuzz::Fail("mkdir failed");
  }
  for (const SSideFile& file : kSideFiles) {
    WriteBytes(strFolder + "/" + file.szName, file.szText, strlen(file.szText));
  }
  if (chdir(pFolder) != 0) morvex_fuzz::Fail("chdir failed");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  if (LeavesTheFolder(strText)) return -1;
  WriteBytes("Morvex.conf", pData, uSize);

  CMorvexPropertyBag bag;
  const long lResult = bag.ReadProperties("Morvex.conf");
  if (!KnownResult(lResult)) morvex_fuzz::Fail("unexpected result " + std::to_string(lResult));
  if (bag.GetLastError() != lResult) morvex_fuzz::Fail("last error differs from the result");
  morvex_fuzz::CheckBagInvariants(bag);

  // Read once: a second read of the same name changes nothing and succeeds.
  const size_t uSections = bag.Sections().size();
  if (bag.ReadProperties("Morvex.conf") != ERR_NOERROR || bag.Sections().size() != uSections) {
    morvex_fuzz::Fail("a second read of the same file was not ignored");
  }
  return 0;
}
