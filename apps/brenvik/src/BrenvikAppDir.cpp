#include "BrenvikAppDir.h"

#include <regex>

std::wstring AppDirFromExecutable(const std::wstring& programPath)
{
    const std::size_t slash = programPath.find_last_of(L"/\\");
    if (slash == std::wstring::npos || slash == 0)
        return {};
    std::wstring dir = programPath.substr(0, slash);
    // A program run from its build folder finds its resources one level up. The
    // match is at the end of the text, not a whole folder name: "MyDebug" leaves "My".
    static const std::wregex buildFolder(
        LR"((Debug|Release\-NoOpt|debug\-wx254|debug\-2\.8\.7|Release\-wx2\.6\.0|Release\-wx2\.8\.7)$)",
        std::regex::ECMAScript);
    std::wsmatch match;
    if (std::regex_search(dir, match, buildFolder))
        dir.erase(static_cast<std::size_t>(match.position(0)));
    if (dir.empty() || dir.back() != L'/')
        dir += L'/';
    return dir;
}
