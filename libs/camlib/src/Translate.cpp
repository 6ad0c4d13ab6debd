/*
 * Passes texts through one installed translator function; while none is set, or an empty one is,
 * the text comes back merely widened.
 */
#include "camlib/Translate.h"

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

void SetTranslator(Translator translator) { InstalledTranslator() = std::move(translator); }

}  // namespace bv
