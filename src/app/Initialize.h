// Start-up step 1: the property file, then the command line, into glb.PropertyBag.
// Main thread only, before any other thread exists.
#pragma once

#include <string>
#include <vector>

class CMorvexPropertyBag;

// The value of a number option as it was written ("-hi 2.5" keeps "2.5" where the option stores 2).
struct SOptionText {
  std::string strSection;
  std::string strKey;
  std::string strText;
};

// ReadProperties("Morvex.conf"), then ParseCommandLine; the first non-zero code. When Morvex.conf
// cannot be found, standard error says where it was looked for.
long InitProgramVariables(int argc, char** argv, char** envp);

// Echoes every argument and stores the options in glb.PropertyBag. 0, 3 (refused) or 4 (usage shown).
long ParseCommandLine(int argc, char** argv, char** envp);
// The same on a given bag (the global one in the program; a local one in tests); the number
// options' values as written are added to *pTexts when it is given. In a study run (the bag's
// Study section holds a key, or an option of the y group is given) a negative number after an
// option is its value and is not looked at as an option itself; the y and i groups' options take
// one so in any run.
long ParseCommandLine(CMorvexPropertyBag* pBag, int argc, char** argv, std::vector<SOptionText>* pTexts = nullptr);

// Study mode reads every value as the property file does: the number options' values of the last
// ParseCommandLine(argc, argv, envp) go into glb.PropertyBag as written, over what the options
// stored.
void UseOptionTextsAsWritten();
// Stores each text under its setting, in command-line order, so the last for a setting wins.
void StoreOptionTexts(CMorvexPropertyBag* pBag, const std::vector<SOptionText>& vTexts);
