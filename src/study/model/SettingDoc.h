// The documentation that the register of settings makes: the reference's tables of every section
// (docs/reference/settings.md) and the settings of the manual page (docs/morvex.1), the options of
// study mode's groups and the SETTINGS section, which stand between marker comments in the page.
// Written by morvex-settings-doc (scripts/make-settings-docs); a test compares the committed files.
// Pure functions; any thread.
#pragma once

#include <string>

// The whole of docs/reference/settings.md.
std::string SettingsMarkdown();

// The manual page's block of that name, without its markers: "options" (the y and i groups'
// options, a subsection per section) or "settings" (the SETTINGS section); "" for another name.
std::string ManualBlock(const std::string& strName);

// strPage with the lines between each pair of marker comments (".\" BEGIN settings-NAME ..." and
// ".\" END settings-NAME") made anew by ManualBlock(NAME), the markers kept. False with *pProblem
// when a marker is missing, stands twice or out of order, or names no block.
bool RenewManualPage(const std::string& strPage, std::string* pNewPage, std::string* pProblem);
