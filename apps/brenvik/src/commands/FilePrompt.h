#pragma once
// The file prompts of the import and job commands, and the retract height a
// freshly built job receives. GUI thread only.

#include <functional>
#include <string>

#include "bv/dimension.h"

class wxFileDialog;

// A modal open prompt without parent, titled "Select a file", starting in
// "LastOpenPath". Accepted: "LastOpenPath" becomes the chosen file's folder and
// the full path is returned; cancelled: the empty text, the preference as it was.
std::wstring OpenFileDialog(const std::wstring& wildcard);
// A modal save prompt without parent, titled "Select a file", asking before it
// overwrites a file; a name that does not end in the chosen filter's extension
// gets it, so the program knows the file again by its name when it opens it.
// The empty text when cancelled. No preference changes.
std::wstring SaveFileDialog(const std::wstring& wildcard);

// "RetractHeight"; 0.1 inch when missing or unreadable.
Dimension GetRetractHeight();

// Runs once each file prompt is showing, from inside its loop, and answers it
// in place of the user: the path it returns is taken as typed into the prompt
// (a save prompt completes it as it does the user's), the empty text as Cancel (tests answer the prompts this way). Empty removes it.
using FilePromptHook = std::function<std::wstring(wxFileDialog&)>;
void SetFilePromptShownHook(FilePromptHook hook);
