#include "camlib/Translate.h"

#include <fmt/format.h>

#include <utility>

#include "bv/str.h"

namespace bv {
namespace {

Translator& InstalledTranslator()
{
    static Translator translator;
    return translator;
}

}  // namespace

std::wstring Translate(const char* text)
{
    const Translator& translator = InstalledTranslator();
    if (translator)
        return translator(text);
    return ToWide(text);
}

std::wstring TranslateFormatted(const char* text, double value)
{
    try {
        return ToWide(fmt::format(fmt::runtime(ToUtf8(Translate(text))), value));
    } catch (const fmt::format_error&) {
        return ToWide(fmt::format(fmt::runtime(text), value));
    }
}

void SetTranslator(Translator translator) { InstalledTranslator() = std::move(translator); }

}  // namespace bv
