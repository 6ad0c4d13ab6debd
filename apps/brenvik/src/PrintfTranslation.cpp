#include "PrintfTranslation.h"

#include <cstring>
#include <vector>

#include <wx/intl.h>

namespace {

// The conversions of a format, each as its length modifiers and conversion
// letter ("ld", "s", "*d" for a star width); "%%" is none.
std::vector<wxString> Conversions(const wxString& format)
{
    std::vector<wxString> found;
    for (auto it = format.begin(); it != format.end(); ++it) {
        if (*it != '%')
            continue;
        if (++it == format.end())
            break;
        if (*it == '%')
            continue;
        wxString conversion;
        for (; it != format.end(); ++it) {
            const wxUniChar c = *it;
            if (c == '*' || (c.IsAscii() && std::strchr("hlLqjzt", static_cast<char>(c)))) {
                conversion += c;
            } else if (c.IsAscii() && std::strchr("-+ #0123456789.'$", static_cast<char>(c))) {
                // flags, width, precision and positions change no argument's type
            } else {
                conversion += c;
                break;
            }
        }
        found.push_back(conversion);
        if (it == format.end())
            break;
    }
    return found;
}

}  // namespace

wxString TranslatePrintf(const char* english)
{
    const wxString original = wxString::FromUTF8(english);
    const wxString translated = wxGetTranslation(original);
    return Conversions(translated) == Conversions(original) ? translated : original;
}
