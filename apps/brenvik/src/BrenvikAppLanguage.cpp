#include "BrenvikAppLanguage.h"

#include <clocale>
#include <filesystem>
#include <system_error>

#include <spdlog/spdlog.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "AppFolders.h"
#include "bv/platform/FsPath.h"
#include "bv/platform/screen_dpi.h"
#include "bv/str.h"
#include "camlib/Translate.h"

namespace {

constexpr const char* kCatalog = "brenvik";

const wxLanguageInfo* KnownLanguage(const std::string& name)
{
    return wxLocale::FindLanguageInfo(wxString::FromUTF8(name));
}

std::vector<std::string> SubFolders(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

std::string ChooseLanguageFolder(const std::vector<std::string>& folders,
                                 const std::function<bool(const std::string&)>& holdsCatalog)
{
    for (const std::string& name : folders)
        if (KnownLanguage(name) && holdsCatalog(name))
            return name;
    return {};
}

wxLocale* LoadInterfaceLanguage(const std::wstring& userDir)
{
    // Only the user may place catalogs: their texts are shown as the program's own.
    CreateFolderIfMissing(userDir, 0700);
    const std::wstring localeDir = userDir + L"locale/";
    CreateFolderIfMissing(localeDir, 0700);
    const std::filesystem::path base = FsPath(localeDir);
    const std::string chosen = ChooseLanguageFolder(SubFolders(base), [&base](const std::string& name) {
        std::error_code error;
        return std::filesystem::is_regular_file(base / name / (std::string(kCatalog) + ".mo"), error);
    });
    if (chosen.empty())
        return nullptr;

    wxLocale::AddCatalogLookupPathPrefix(wxString(localeDir));
    auto* locale = new wxLocale;
    {
        // A language the system has no locale for still gets its texts; the
        // toolkit's complaint about the C library's locale is not the user's concern.
        wxLogNull quiet;
        locale->Init(KnownLanguage(chosen)->Language, wxLOCALE_LOAD_DEFAULT);
    }
    locale->AddCatalog(kCatalog);
    // The language must not change how numbers are written to files and G-code:
    // printf-style formatting follows LC_NUMERIC.
    std::setlocale(LC_NUMERIC, "C");
    spdlog::info("Interface language: {}", chosen);
    return locale;
}

void InstallLibraryHooks()
{
    bv::SetTranslator([](const char* english) { return wxGetTranslation(wxString::FromUTF8(english)).ToStdWstring(); });
    // Asked once here, on the GUI thread: the library may ask from any thread.
    const wxSize ppi = wxGetDisplayPPI();
    const double x = ppi.x > 0 ? ppi.x : 96.0;
    const double y = ppi.y > 0 ? ppi.y : 96.0;
    bv::SetDpiProvider([x, y] { return std::pair{x, y}; });
}
