// Start-up step 1. The command line is not built yet.
#include "app/Initialize.h"

#include "app/Helper.h"

long InitProgramVariables(int argc, char** argv, char** envp) {
  const long lResult = glb.PropertyBag.ReadProperties("Morvex.conf");
  if (lResult != ERR_NOERROR) return lResult;
  return ParseCommandLine(argc, argv, envp);
}

long ParseCommandLine(int argc, char** argv, char** envp) {
  (void)envp;
  return ParseCommandLine(&glb.PropertyBag, argc, argv);
}

long ParseCommandLine(CMorvexPropertyBag* pBag, int argc, char** argv) {
  (void)pBag;
  (void)argc;
  (void)argv;
  return ERR_NOERROR;
}
