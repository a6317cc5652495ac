/*
 * Loads the video module with dlopen when either public method is first called, and keeps its two
 * entry points, or the reason they cannot be used, for the rest of the process. Both methods test
 * strProblem before they call through a pointer.
 */
#include "study/video/VideoLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace {

const char* const kModuleName = "libmorvex-video.so";

struct SModule {
  bool (*pHasEncoder)(VIDEOFORMAT, std::string*) = nullptr;
  CVideoOutput* (*pMakeWriter)() = nullptr;
  std::string strProblem;  // why it could not be loaded
};

std::string ProgramFolder() {
  char szPath[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t iLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
  if (iLength <= 0) return ".";
  const std::string strPath(szPath, static_cast<size_t>(iLength));
  // "/opt/x/bin/run" gives "/opt/x/bin"; "/run" gives an empty string, which still works once
  // LoadModule adds its slash.
  return strPath.substr(0, strPath.rfind('/'));
}

// Beside the program, then where it is installed; the module stays loaded for the process.
SModule LoadModule() {
  SModule module;
  const std::string strFolder = ProgramFolder();
  void* pHandle = nullptr;
  std::string strTried;
  for (const std::string& strPath :
       {strFolder + "/" + kModuleName, strFolder + "/" + MORVEX_VIDEO_MODULE_DIR + "/" + kModuleName}) {
    // RTLD_NOW makes an unresolved function fail here, where the next folder can still be tried,
    // not in the middle of a run.
    pHandle = dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pHandle != nullptr) break;
    // dlerror clears the message it returns, so it is called once and the result kept.
    const char* szError = dlerror();
    strTried += (strTried.empty() ? "" : "; ") + std::string(szError != nullptr ? szError : strPath);
  }
  if (pHandle == nullptr) {
    module.strProblem = "the video module cannot be loaded (" + strTried + ")";
    return module;
  }
  module.pHasEncoder = reinterpret_cast<bool (*)(VIDEOFORMAT, std::string*)>(dlsym(pHandle, "MorvexVideoHasEncoder"));
  module.pMakeWriter = reinterpret_cast<CVideoOutput* (*)()>(dlsym(pHandle, "MorvexVideoMakeWriter"));
  if (module.pHasEncoder == nullptr || module.pMakeWriter == nullptr) {
    module.strProblem = std::string(kModuleName) + " is not this Morvex's video module";
  }
  return module;
}

const SModule& Module() {
  static std::once_flag once;
  static SModule module;
  // A failed load counts as done too: later calls get the same strProblem, with no new attempt.
  std::call_once(once, [] { module = LoadModule(); });
  return module;
}

}  // namespace

bool CVideoLibrary::HasEncoder(VIDEOFORMAT eFormat, std::string* pWhy) {
  const SModule& module = Module();
  if (!module.strProblem.empty()) {
    *pWhy = module.strProblem;
    return false;
  }
  return module.pHasEncoder(eFormat, pWhy);
}

std::unique_ptr<CVideoOutput> CVideoLibrary::MakeWriter(std::string* pProblem) {
  const SModule& module = Module();
  if (!module.strProblem.empty()) {
    *pProblem = module.strProblem;
    return nullptr;
  }
  return std::unique_ptr<CVideoOutput>(module.pMakeWriter());
}
