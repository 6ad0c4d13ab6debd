/*
 * Completes the path chosen in a save dialog with the extension of the current filter. SavePathOf
 * picks the rule and calls one of two thin wrappers around WithExtension, which gets the extension
 * from FilterExtension and adds it or leaves the path alone. A filter that yields no extension
 * leaves the path as it was. Only a path changed in this way can lead to a second overwrite
 * question.
 */
#include "SavePathExtension.h"

#include <cwctype>
#include <filesystem>
#include <vector>

#include <wx/filedlg.h>

#include "bv/platform/FsPath.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Translate.h"

namespace {

// Empty pieces are kept, so that descriptions and patterns stay in step; the result has at least
// one piece, even for empty text.
std::vector<std::wstring> SplitBars(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return parts;
        start = bar + 1;
    }
}

}  // namespace

std::wstring FilterExtension(const std::wstring& wildcard, int filterIndex)
{
    const std::vector<std::wstring> parts = SplitBars(wildcard);
    // A wildcard without descriptions is one bare pattern.
    const std::size_t at = parts.size() == 1 ? 0 : 2 * static_cast<std::size_t>(filterIndex) + 1;
    // Patterns sit at the odd places: in "A|*.a|B|*.b" index 1 gives place 3, "*.b". A negative
    // index is refused before its converted value is used.
    if (filterIndex < 0 || at >= parts.size() || (parts.size() == 1 && filterIndex != 0))
        return {};
    std::wstring pattern = parts[at];
    pattern = pattern.substr(0, pattern.find(L';'));
    const std::size_t first = pattern.find_first_not_of(L' ');
    const std::size_t last = pattern.find_last_not_of(L' ');
    if (first == std::wstring::npos)
        return {};
    pattern = pattern.substr(first, last - first + 1);
    // At least one character must follow "*.". The check further down refuses "*.*" and also a
    // double extension such as "*.tar.gz".
    if (pattern.size() < 3 || pattern.compare(0, 2, L"*.") != 0)
        return {};
    const std::wstring extension = pattern.substr(2);
    if (extension.find_first_of(L"*?./\\") != std::wstring::npos)
        return {};
    return extension;
}

namespace {

std::wstring WithExtension(const std::wstring& path, const std::wstring& wildcard, int filterIndex, bool required)
{
    const std::size_t separator = path.find_last_of(L'/');
    const std::size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
    // The dot is sought in the whole path, so it may lie in a folder name, as in "/a.b/part";
    // comparing it with nameStart rules that out.
    const std::size_t dot = path.rfind(L'.');
    const bool named = nameStart < path.size();
    // A leading dot marks a hidden name, not an extension.
    const bool hasExtension = dot != std::wstring::npos && dot > nameStart && dot + 1 < path.size();
    const std::wstring extension = FilterExtension(wildcard, filterIndex);
    if (!named || extension.empty())
        return path;
    if (hasExtension) {
        std::wstring own = path.substr(dot + 1);
        std::wstring wanted = extension;
        for (std::wstring* text : {&own, &wanted})
            for (wchar_t& c : *text)
                c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        // Only the comparison ignores case: "part.BVF" under "*.bvf" comes back as typed.
        if (!required || own == wanted)
            return path;
    }
    return path + (path.back() == L'.' ? L"" : L".") + extension;
}

}  // namespace

std::wstring WithFilterExtension(const std::wstring& path, const std::wstring& wildcard, int filterIndex)
{
    return WithExtension(path, wildcard, filterIndex, false);
}

std::wstring WithRequiredFilterExtension(const std::wstring& path, const std::wstring& wildcard, int filterIndex)
{
    return WithExtension(path, wildcard, filterIndex, true);
}

std::wstring SavePathOf(const wxFileDialog& dialog, const std::wstring& chosen, SaveExtension rule)
{
    if (chosen.empty())
        return chosen;
    const std::wstring wildcard = dialog.GetWildcard().ToStdWstring();
    const std::wstring path = rule == SaveExtension::Required
                                  ? WithRequiredFilterExtension(chosen, wildcard, dialog.GetFilterIndex())
                                  : WithFilterExtension(chosen, wildcard, dialog.GetFilterIndex());
    // With an error code, exists answers false on failure instead of throwing, and no question is
    // asked then.
    std::error_code ec;
    if (path != chosen && dialog.HasFlag(wxFD_OVERWRITE_PROMPT) && std::filesystem::exists(FsPath(path), ec) &&
        !GetPlatform()->YesNo(path + bv::Translate(" exists.  Overwrite?"), bv::Translate("Warning")))
        return {};
    return path;
}
