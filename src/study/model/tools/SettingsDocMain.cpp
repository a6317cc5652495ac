// morvex-settings-doc: writes the documentation that the register of settings makes, for
// scripts/make-settings-docs. "markdown" prints docs/reference/settings.md; "man PAGE" prints the
// manual page PAGE with its settings made anew between its marker comments. Exit code 0, 1 when
// the page's markers are wrong, 2 for a wrong command line.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "study/model/SettingDoc.h"

int main(int argc, char** argv) {
  const std::string strCommand = argc > 1 ? argv[1] : "";
  if (strCommand == "markdown" && argc == 2) {
    std::cout << SettingsMarkdown();
    return 0;
  }
  if (strCommand != "man" || argc != 3) {
    std::cerr << "usage: morvex-settings-doc markdown | morvex-settings-doc man PAGE\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "morvex-settings-doc: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::ostringstream page;
  page << in.rdbuf();
  std::string strNewPage, strProblem;
  if (!RenewManualPage(page.str(), &strNewPage, &strProblem)) {
    std::cerr << "morvex-settings-doc: " << argv[2] << ": " << strProblem << "\n";
    return 1;
  }
  std::cout << strNewPage;
  return 0;
}
