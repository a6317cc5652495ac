// The register of settings: every section and key Morvex reads, with the kind of value each key
// of the world's sections takes. Study mode checks a whole property bag against it, so that a
// misspelt key, a key in the wrong section or a number with junk after it ends the start instead
// of leaving a default in force. The Study and Interventions sections are listed by name only:
// their own readers check their values.
// Pure functions over constant tables; any thread.
#pragma once

#include <string>
#include <vector>

class CPropertyBag;

enum SETTINGKIND {
  SETTING_WHOLE,   // a whole number, optionally signed
  SETTING_NUMBER,  // a finite number, decimals allowed
  SETTING_TEXT,    // any text
  SETTING_OWN,     // checked by its section's own reader (Study, Interventions)
};

struct SSetting {
  const char* szKey;
  SETTINGKIND eKind;
  // For a number with a range: its least and most values and what the refusal says it must be.
  double dLeast = 0.0;
  double dMost = 0.0;
  const char* szMust = nullptr;
};

struct SSettingSection {
  const char* szSection;
  std::vector<SSetting> vSettings;
};

// Every section of Morvex with its keys, in the README's order.
const std::vector<SSettingSection>& SettingRegister();

// The keys of a section as a list for a message ("Size, Population, ..."); "" for no such section.
std::string SettingKeysOf(const std::string& strSection);

// The kind of value the key takes; SETTING_TEXT for a key the register does not list.
SETTINGKIND SettingKindOf(const std::string& strSection, const std::string& strKey);

// True when the register lists the key in that section.
bool IsSetting(const std::string& strSection, const std::string& strKey);

// The refusal of a key its section does not know, after "Study/Seeds 1: ": "is not a setting of
// the Study section (Seed, Cycles, ...)" and the hint below.
std::string UnknownKeyProblem(const std::string& strSection, const std::string& strKey);

// What to add to the refusal of a key that its section does not know: "; it belongs in
// [Interventions]", "; did you mean InfectionRate?" (letter case aside, at most two letters
// apart or swapped; "Interventions/IsolateSick" for a close key of another section), or "".
std::string SettingHint(const std::string& strSection, const std::string& strKey);

// The key as far as its first line end, when it holds one: a key written without a value takes
// the next line into itself. False when the key holds no line end.
bool KeyRunsOn(const std::string& strKey, std::string* pFirstLine);
// The refusal of such a key: "Study/Chart: a key needs its value on the same line (...)".
std::string RunOnKeyProblem(const std::string& strSection, const std::string& strFirstLine);

// True when the value fits the key of a world section (a key of no world section: always true).
// Else false with *pMust saying what it must be ("must be a whole number").
bool CheckSettingValue(const std::string& strSection, const std::string& strKey, const std::string& strValue,
                       std::string* pMust);

// Every key of the bag against the register: each section must be one of Morvex's (no key may stand
// before the first section), each key of
// the world's sections (Country, City, Human, Parallel) one of its section's, with a value of its
// kind. 0, or STUDY_BAD_SETTING with *pProblem naming the key, its value and what is wrong
// ("Country/Population 100,000: must be a whole number"). The keys of the Study and Interventions
// sections are left to their readers.
long CheckWorldSettings(const CPropertyBag& bag, std::string* pProblem);
