#include "bv/UserDecimals.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

wchar_t UserDecimalSeparator()
{
    // The user's own locale, not the process's: the program keeps its C locale's
    // numbers in "C" for what it writes.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return L'.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    const wchar_t separator = radix && std::strcmp(radix, ",") == 0 ? L',' : L'.';
    freelocale(user);
    return separator;
}

std::wstring InUserDecimals(std::wstring pointText)
{
    const wchar_t separator = UserDecimalSeparator();
    if (separator != L'.')
        for (wchar_t& c : pointText)
            if (c == L'.')
                c = separator;
    return pointText;
}
