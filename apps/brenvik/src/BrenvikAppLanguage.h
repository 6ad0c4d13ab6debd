#pragma once
// The interface language: a catalog "brenvik.mo" in a language-named folder
// under the user's "locale" folder.

#include <functional>
#include <string>
#include <vector>

class wxLocale;

// The first of `folders` whose name the toolkit knows as a language and whose
// folder holds the catalog; empty when none does.
std::string ChooseLanguageFolder(const std::vector<std::string>& folders,
                                 const std::function<bool(const std::string&)>& holdsCatalog);

// Makes the "locale" folder when missing and loads the language found there with
// the toolkit's own catalogs. Numbers keep the "C" form whatever the language.
// Returns the locale made (the caller keeps it while the language applies) or
// null when no folder qualifies.
wxLocale* LoadInterfaceLanguage(const std::wstring& userDir);

// The machining library's hooks: its texts through the toolkit's translations,
// and the screen's pixels per inch as the toolkit reports them now.
void InstallLibraryHooks();
