#include "config/PropertyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "config/General.h"
#include "config/PropertyErrors.h"

namespace {

struct SPropertyErrorText {
  long lCode;
  const char* szText;
};

// 20052 and 20054 have no text of their own: they get the fall-back text.
const SPropertyErrorText kPropertyErrorTexts[] = {
    {ERR_NOERROR, "Error ERR_NOERROR, No error occured."},
    {PROP_ERR_EPERM, "Error PROP_ERR_EPERM, Operation not permitted."},
    {PROP_ERR_ENOENT, "Error PROP_ERR_ENOENT, No such file or directory."},
    {PROP_ERR_ESRCH, "Error PROP_ERR_ESRCH, No such process."},
    {PROP_ERR_EINTR, "Error PROP_ERR_EINTR, Interrupted system call."},
    {PROP_ERR_EIO, "Error PROP_ERR_EIO, Input / output error."},
    {PROP_ERR_OPEN_FILE, "Error PROP_ERR_OPEN_FILE, error while opening Property file."},
    {PROP_ERR_KEY_NOT_FOUND,
     "Error PROP_ERR_KEY_NOT_FOUND, the given key was not found in the propery bag, default is used if available."},
    {PROP_ERR_SECTION_NOT_FOUND,
     "Error PROP_ERR_SECTION_NOT_FOUND, the given Section was not found in the propery bag, default is used if "
     "available."},
    {PROP_ERR_READ_FILE, "Error PROP_ERR_READ_FILE, there was an error reading the property file.\r\n"},
    {PROP_ERR_SECTION_NO_CLOSE_BRACKED,
     "Error PROP_ERR_SECTION_NO_CLOSE_BRACKED, while parsing the property file a closing section bracket was "
     "missing."},
};

}  // namespace

CPropertyFile::CPropertyFile() : szErrorText{}, lLastError(ERR_NOERROR) {}

CPropertyFile::~CPropertyFile() = default;

const char* CPropertyFile::GetErrorDescription(long lCode) {
  for (const SPropertyErrorText& entry : kPropertyErrorTexts) {
    if (entry.lCode == lCode) return entry.szText;
  }
  snprintf(szErrorText, sizeof(szErrorText), "Unexpected error: %li, an unknown error has accured", lCode);
  return szErrorText;
}

void CPropertyFile::ResetLastError() {
  lLastError = ERR_NOERROR;
  szErrorText[0] = '\0';
}

void CPropertyFile::SetLastError(long lError) { lLastError = lError; }

long CPropertyFile::GetLastError() { return lLastError; }

void CPropertyFile::SetConfFileName(const char* pName) { strConfFileName = pName != nullptr ? pName : ""; }

bool CPropertyFile::FileAlreadyRead(const char* pName) {
  std::string strName(pName);
  trim(strName);
  for (char& c : strName) {
    if (c == '\\') c = '/';
  }
  for (const std::string& strRead : vReadFiles) {
    if (strRead == strName) return true;
  }
  vReadFiles.push_back(strName);
  return false;
}

char* CPropertyFile::GetContent(const char* pName) {
  struct stat fileStatus;
  if (stat(pName, &fileStatus) != 0) {
    lLastError = errno;
    return nullptr;
  }
  // Opened without waiting: a FIFO would otherwise block until some writer came along.
  const int iFd = open(pName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  FILE* pFile = iFd >= 0 ? fdopen(iFd, "rb") : nullptr;
  if (pFile == nullptr) {
    const int iError = errno;
    if (iFd >= 0) close(iFd);
    printf("ERROR opening file %s with error: %s\n", pName, strerror(iError));
    lLastError = PROP_ERR_OPEN_FILE;
    return nullptr;
  }
  // Only a regular file holds a text of its size. A directory opens but holds no text (some file
  // systems report its size as 0, so a short read alone would not tell); a FIFO or a device
  // yields nothing a file would.
  if (fstat(iFd, &fileStatus) != 0 || !S_ISREG(fileStatus.st_mode)) {
    fclose(pFile);
    lLastError = PROP_ERR_READ_FILE;
    return nullptr;
  }
  const size_t sizeFile = static_cast<size_t>(fileStatus.st_size);
  // Zero-filled, with room to spare: the text always ends in zero bytes whatever the file holds.
  // A file too large for memory is a read error, not an abort.
  char* pBuffer = sizeFile < SIZE_MAX - 100 ? new (std::nothrow) char[sizeFile + 100]() : nullptr;
  const size_t sizeRead = pBuffer != nullptr ? fread(pBuffer, 1, sizeFile, pFile) : 0;
  const bool bFailed = pBuffer == nullptr || sizeRead != sizeFile || ferror(pFile) != 0;
  fclose(pFile);
  if (bFailed) {
    delete[] pBuffer;
    lLastError = PROP_ERR_READ_FILE;
    return nullptr;
  }
  return pBuffer;
}
