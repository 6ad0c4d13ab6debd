#pragma once
// What a save prompt answers. The toolkit's save dialog on GTK leaves a typed
// name as typed, so "partA_job" chosen under "Brenvik Job (*.bvf)" would be
// written without the extension the program later recognises its files by.

#include <string>

class wxFileDialog;

// The first extension of the filter at filterIndex in a toolkit wildcard
// ("description|*.ext;*.other|description|*.ext"); empty when there is no such
// filter or it names no single extension ("*", "*.*").
std::wstring FilterExtension(const std::wstring& wildcard, int filterIndex);

// path as given when its name has an extension; otherwise with that filter's
// extension added (a name ending in "." gets just the extension).
std::wstring WithFilterExtension(const std::wstring& path, const std::wstring& wildcard, int filterIndex);
// path as given when its name ends in that filter's extension (letter case
// aside, as the open command tells files apart); otherwise with the extension
// added, so "part.txt" under "*.bvf" becomes "part.txt.bvf".
std::wstring WithRequiredFilterExtension(const std::wstring& path, const std::wstring& wildcard, int filterIndex);

// Whether a name that has an extension of its own keeps it (the file would
// then be written under an extension the program may not open it by).
enum class SaveExtension { AddWhenMissing, Required };

// The path a save dialog's user chose, as the program writes it: chosen (the
// dialog's path, or the answer given in place of the user) with the extension
// of the dialog's current filter as the rule says. The dialog's own
// overwrite question saw the name without it: when the dialog asks such
// questions and the completed name is an existing file, the question is asked
// again for that file, and No gives the empty text (nothing is written).
std::wstring SavePathOf(const wxFileDialog& dialog, const std::wstring& chosen,
                       SaveExtension rule = SaveExtension::AddWhenMissing);
