#include "study/model/SettingDoc.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "study/model/SettingRegister.h"

namespace {

const char* const kBegin = ".\\\" BEGIN settings-";
const char* const kEnd = ".\\\" END settings-";
// Source lines of the manual page are filled up to this many characters.
constexpr size_t MAN_COLUMNS = 100;

const char* KindWords(SETTINGKIND eKind) {
  switch (eKind) {
    case SETTING_WHOLE:
      return "whole number";
    case SETTING_COUNT:
      return "whole number, no sign";
    case SETTING_NUMBER:
      return "number";
    case SETTING_SWITCH:
      return "on/off";
    case SETTING_FILE:
      return "file name";
    default:
      return "text";
  }
}

// What a value must be, as the study's check says it; the world's own whole numbers and numbers
// take any value of their kind.
std::string RangeWords(const SSettingSection& section, const SSetting& setting) {
  if (section.bWorld && setting.szMust == nullptr) return "any";
  return SettingMust(setting);
}

std::string Cell(const std::string& strText) {
  std::string strCell;
  for (char c : strText) strCell += c == '|' ? std::string("\\|") : std::string(1, c);
  return strCell.empty() ? "–" : strCell;
}

std::string Code(const char* szText) { return std::string("`") + szText + "`"; }

void AddMarkdownSection(const SSettingSection& section, std::string* pOut) {
  *pOut += "\n## [" + std::string(section.szSection) + "]\n\n";
  if (section.szAbout != nullptr) *pOut += std::string(section.szAbout) + "\n\n";
  *pOut += "| Key | Option | Type | Range | Default | Unit | Meaning |\n";
  *pOut += "|-----|--------|------|-------|---------|------|---------|\n";
  std::string strNotes;
  for (const SSetting& setting : section.vSettings) {
    *pOut += "| " + Code(setting.szKey) + " | " + Code(setting.szOption) + " | " + KindWords(setting.eKind) + " | " +
             Cell(RangeWords(section, setting)) + " | " + Cell(setting.szDefault) + " | " + Cell(setting.szUnit) +
             " | " + Cell(setting.szMeaning) + " |\n";
    if (setting.szMore != nullptr) strNotes += "- " + Code(setting.szKey) + ": " + setting.szMore + "\n";
  }
  if (!strNotes.empty()) *pOut += "\n" + strNotes;
}

// Text for the page: a minus sign or an option's dash as \-, and a word that roff would take for
// a request at the start of a line (".gif") guarded.
std::string RoffWord(const std::string& strWord) {
  std::string strOut = strWord[0] == '.' || strWord[0] == '\'' ? "\\&" : "";
  for (size_t i = 0; i < strWord.size(); ++i) {
    const bool bDash = strWord[i] == '-' && (i == 0 || strWord[i - 1] == '(');
    strOut += bDash ? std::string("\\-") : std::string(1, strWord[i]);
  }
  return strOut;
}

bool IsKey(const std::string& strWord) {
  for (const SSettingSection& section : SettingRegister()) {
    if (FindSettingIn(section, strWord.c_str()) != nullptr) return true;
  }
  return false;
}

// The words of strText as roff source lines of at most MAN_COLUMNS characters, each sentence on
// lines of its own (roff then spaces sentences as it should), and a key named in the text (but as
// its first word) in bold as the page names settings.
std::string RoffText(const std::string& strText) {
  std::istringstream in(strText);
  std::string strWord, strLine, strOut;
  const auto flush = [&]() {
    if (!strLine.empty()) strOut += strLine + "\n";
    strLine.clear();
  };
  for (bool bFirst = true; in >> strWord; bFirst = false) {
    const size_t uEnd = strWord.find_last_not_of(".,;:)") + 1;
    if (!bFirst && uEnd > 0 && IsKey(strWord.substr(0, uEnd))) {
      flush();
      const std::string strTail = strWord.substr(uEnd);
      strOut += (strTail.empty() ? ".B " : ".BR ") + strWord.substr(0, uEnd) + (strTail.empty() ? "" : " " + strTail);
      strOut += "\n";
      continue;
    }
    const std::string strRoff = RoffWord(strWord);
    if (!strLine.empty() && strLine.size() + 1 + strRoff.size() > MAN_COLUMNS) flush();
    strLine += (strLine.empty() ? "" : " ") + strRoff;
    if (strWord.back() == '.') flush();
  }
  flush();
  return strOut;
}

std::string ManualOptions() {
  std::string strOut;
  for (const SSettingSection& section : SettingRegister()) {
    if (section.bWorld) continue;
    strOut += ".SS " + std::string(section.szSection) + "\n";
    for (const SSetting& setting : section.vSettings) {
      strOut += ".TP\n.BI " + RoffWord(setting.szOption) + " \" " + setting.szArgument + "\"\n";
      strOut += std::string(section.szSection) + "/" + setting.szKey + ".\n";
    }
  }
  return strOut;
}

std::string ManualSettings() {
  std::string strOut =
      ".SH SETTINGS\nEvery setting is named\n.IR Section / Key .\n"
      "After its meaning comes, in brackets, what happens when it is missing.\n";
  for (const SSettingSection& section : SettingRegister()) {
    strOut += ".SS " + std::string(section.szSection) + "\n";
    if (section.szAbout != nullptr) strOut += RoffText(section.szAbout);
    for (const SSetting& setting : section.vSettings) {
      strOut += ".TP\n.B " + std::string(setting.szKey) + "\n" + RoffText(setting.szMeaning);
      const bool bRule = !section.bWorld && (setting.szMust != nullptr || setting.eKind == SETTING_SWITCH);
      if (bRule) strOut += RoffText("Its value: " + SettingMust(setting) + ".");
      if (setting.szMore != nullptr) strOut += RoffText(setting.szMore);
      if (*setting.szDefault != '\0') strOut += RoffText(std::string("(") + setting.szDefault + ".)");
    }
  }
  return strOut;
}

std::vector<std::string> Lines(const std::string& strText) {
  std::vector<std::string> vLines;
  std::istringstream in(strText);
  for (std::string strLine; std::getline(in, strLine);) vLines.push_back(strLine);
  return vLines;
}

// The block name after a marker's prefix: ".\" BEGIN settings-options (...)" names "options".
std::string MarkerName(const std::string& strLine, const char* szPrefix) {
  const std::string strRest = strLine.substr(std::string(szPrefix).size());
  return strRest.substr(0, strRest.find(' '));
}

bool StartsWith(const std::string& strLine, const char* szPrefix) { return strLine.rfind(szPrefix, 0) == 0; }

}  // namespace

std::string SettingsMarkdown() {
  std::string strOut =
      "# Settings\n\n"
      "Every setting of Morvex, section by section. A setting is a `Key Value` line under its `[Section]` line\n"
      "of `Morvex.conf`, or its option and value on the command line (`-yc 20`). A study run refuses a value\n"
      "outside its range with a line that names the key (exit code 230, 233 for `[Interventions]`); the\n"
      "world's own limits, which the normal run applies too, are in the meaning and the default.\n\n"
      "This file is made from the register of settings (`src/study/model/SettingTable.cpp`) by\n"
      "`scripts/make-settings-docs`, which also writes the settings of the manual page `docs/morvex.1`;\n"
      "edit the register, not this file.\n";
  for (const SSettingSection& section : SettingRegister()) AddMarkdownSection(section, &strOut);
  return strOut;
}

std::string ManualBlock(const std::string& strName) {
  if (strName == "options") return ManualOptions();
  if (strName == "settings") return ManualSettings();
  return "";
}

bool RenewManualPage(const std::string& strPage, std::string* pNewPage, std::string* pProblem) {
  std::string strOut, strOpen;
  std::vector<std::string> vDone;
  for (const std::string& strLine : Lines(strPage)) {
    if (StartsWith(strLine, kBegin)) {
      const std::string strName = MarkerName(strLine, kBegin);
      if (!strOpen.empty() || ManualBlock(strName).empty()) {
        *pProblem = "unexpected marker: " + strLine;
        return false;
      }
      for (const std::string& strDone : vDone) {
        if (strDone == strName) {
          *pProblem = "the block " + strName + " stands twice";
          return false;
        }
      }
      strOpen = strName;
      strOut += strLine + "\n" + ManualBlock(strName);
    } else if (StartsWith(strLine, kEnd)) {
      if (MarkerName(strLine, kEnd) != strOpen) {
        *pProblem = "unexpected marker: " + strLine;
        return false;
      }
      vDone.push_back(strOpen);
      strOpen.clear();
      strOut += strLine + "\n";
    } else if (strOpen.empty()) {
      strOut += strLine + "\n";
    }
  }
  if (!strOpen.empty() || vDone.size() != 2) {
    *pProblem = "the page needs one BEGIN and END marker each for the blocks options and settings";
    return false;
  }
  *pNewPage = strOut;
  return true;
}
