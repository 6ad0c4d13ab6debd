#pragma once
// The message catalogue's form of an English UTF-8 text, for labels and
// messages: one lookup for every window and command.

#include <string>

#include <wx/intl.h>
#include <wx/string.h>

inline wxString TrWx(const char* english) { return wxGetTranslation(wxString::FromUTF8(english)); }

inline std::wstring Tr(const char* english) { return TrWx(english).ToStdWstring(); }
