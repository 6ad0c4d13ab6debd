#pragma once
// Translation of the few interface words the machining library produces itself
// (tool kinds in labels). The library knows no message catalog: the application
// installs its catalog lookup at start-up; without one a text stands as written.

#include <functional>
#include <string>

#include <fmt/format.h>
#include <fmt/xchar.h>

#include "bv/str.h"

namespace bv {

using Translator = std::function<std::wstring(const char*)>;

// The translated form of an English UTF-8 text.
std::wstring Translate(const char* text);

// Installs the lookup (an empty function restores the untranslated texts). Call it
// before any worker thread starts; it is not guarded against concurrent use.
void SetTranslator(Translator translator);

// The translated text with its "{}" placeholders filled. A catalogue entry whose
// placeholders do not fit the arguments falls back to the English text rather
// than taking the program down. Text arguments must be wide.
template <class... Args>
std::wstring TranslateFormat(const char* english, const Args&... args)
{
    const std::wstring pattern = Translate(english);
    try {
        return fmt::format(fmt::runtime(pattern), args...);
    } catch (const fmt::format_error&) {
    }
    return fmt::format(fmt::runtime(ToWide(english)), args...);
}

}  // namespace bv
