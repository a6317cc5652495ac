// The checks that the register of settings (study/model/SettingTable.h) makes: every section and key
// Morvex reads, with the kind and range of each key's value. Study mode checks a whole property
// bag against it, so that a misspelt key, a key in the wrong section or a number with junk after
// it ends the start instead of leaving a default in force. The world's sections are checked here
// as a whole; the Study and Interventions sections by their own readers, with ReadSettingValue and
// the messages made here.
// Pure functions over constant tables; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "study/model/SettingTable.h"

class CPropertyBag;

// A value as its key's kind reads it; the text as it was written beside.
struct SSettingValue {
  std::string strText;
  uint64_t u64 = 0;  // SETTING_COUNT
  int64_t i64 = 0;   // SETTING_WHOLE
  double d = 0.0;    // SETTING_NUMBER
  bool b = false;    // SETTING_SWITCH
};

// The key of the section, or null.
const SSetting* FindSetting(const std::string& strSection, const std::string& strKey);

// What a value of the key must be, after "must be ": its own words, or its kind's ("a whole number").
std::string SettingMust(const SSetting& setting);

// True when strValue is of the key's kind and within its range, read into *pValue; any text
// passes for a text or file name (whose reader may refuse it still).
bool ReadSettingValue(const SSetting& setting, const std::string& strValue, SSettingValue* pValue);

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

// "Study/Speed fast: must be ...": the refusal of a value, naming its key.
std::string SettingProblem(const std::string& strSection, const std::string& strKey, const std::string& strValue,
                           const std::string& strWhy);

// Stores a value its row took into a reader's settings; false when the reader refuses it all the
// same (a rule of its own), with SettingMust as the reason.
using SettingStore = std::function<bool(const SSetting& setting, const SSettingValue& value)>;

// Sets *pField to value and says true, so that a store of several fields chains with &&.
template <typename T>
bool Put(T* pField, const T& value) {
  *pField = value;
  return true;
}

// Reads every key of a section that its own reader stores (Study, Interventions): a key that ran
// into the next line, a key the section does not know and a value its row does not take are
// refused in that order, with lCode and *pProblem; the rest go to store. 0 when all are stored.
long ReadSettingSection(const CPropertyBag& bag, const char* szSection, long lCode, const SettingStore& store,
                        std::string* pProblem);

// Every key of the bag against the register: each section must be one of Morvex's (no key may stand
// before the first section), each key of
// the world's sections (Country, City, Human, Parallel) one of its section's, with a value of its
// kind. 0, or STUDY_BAD_SETTING with *pProblem naming the key, its value and what is wrong
// ("Country/Population 100,000: must be a whole number"). The keys of the Study and Interventions
// sections are left to their readers.
long CheckWorldSettings(const CPropertyBag& bag, std::string* pProblem);
