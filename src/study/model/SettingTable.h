// The register of settings as data: every section and key Morvex reads, each once, with its
// command-line option, the kind and range of its value, what a refusal says it must be, what holds
// without it, its unit and its meaning. The checks (study/SettingRegister.h), the readers, the
// command line's study options, the sweep's catalogue and the generated documentation are made
// from it. Kept apart from the checks so that the command-line parser links it alone.
// Constant tables; any thread.
#pragma once

#include <cmath>
#include <vector>

enum SETTINGKIND {
  SETTING_WHOLE,   // a whole number, optionally signed
  SETTING_COUNT,   // a whole number without a sign, within 64 bits
  SETTING_NUMBER,  // a finite number, decimals allowed
  SETTING_SWITCH,  // on, off (any letter case), 1 or 0
  SETTING_TEXT,    // any text
  SETTING_FILE,    // a file name: any text, unless its reader asks for an ending
};

// What a sweep may do with a key.
enum SETTINGSWEEP {
  SWEEP_FREE,        // may be swept
  SWEEP_SET_BY_RUN,  // each run of a sweep sets it itself: its files in its folder, no window, no saves
  SWEEP_VIDEO_ONLY,  // changes the video alone: runs that differ only there would be one run
};

constexpr double SETTING_UNBOUNDED = HUGE_VAL;

struct SSetting {
  const char* szKey;
  const char* szOption;    // "-yc"
  const char* szArgument;  // the option's value as the manual page names it: "cycles"
  SETTINGKIND eKind;
  // The least and most values of a number (SETTING_UNBOUNDED and its negative: none).
  double dLeast;
  double dMost;
  // What a value must be, as a refusal says after "must be " and the reference shows it; nullptr:
  // what its kind says ("a whole number").
  const char* szMust;
  const char* szDefault;  // what holds when the key is missing
  const char* szUnit;     // "" for none
  SETTINGSWEEP eSweep;
  const char* szMeaning;  // one short sentence
  const char* szMore;     // more for the manual page and the reference, or nullptr
};

struct SSettingSection {
  const char* szSection;
  // The world's sections are checked against the register as a whole; the Study and
  // Interventions sections by their own readers, which store what they read.
  bool bWorld;
  const char* szAbout;  // a sentence on the whole section for the documentation, or nullptr
  std::vector<SSetting> vSettings;
};

// Every section of Morvex with its keys, in the order of their messages and of the documentation.
const std::vector<SSettingSection>& SettingRegister();

// The section of that name, or null.
const SSettingSection* FindSettingSection(const char* szSection);
// The key of the section, or null.
const SSetting* FindSettingIn(const SSettingSection& section, const char* szKey);
