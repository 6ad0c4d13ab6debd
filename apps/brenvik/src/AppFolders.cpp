#include "AppFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <spdlog/spdlog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include "BuildInfo.h"
#include "ToolkitImageLoad.h"
#include "bv/PolygonObject.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"

namespace {

constexpr int kMajorVersion = 9;
constexpr const char* kWebHost = "www.brenvik.com";

std::wstring& AppDir()
{
    static std::wstring dir;
    return dir;
}

std::wstring WithSlash(std::wstring dir)
{
    if (dir.empty() || dir.back() != L'/')
        dir += L'/';
    return dir;
}

std::wstring AppSubDir(const wchar_t* name) { return WithSlash(GetAppDir()) + name + L"/"; }

}  // namespace

void SetAppDir(const std::wstring& dir) { AppDir() = dir; }
std::wstring GetAppDir() { return AppDir(); }
std::wstring GetImgDir() { return AppSubDir(L"img"); }
std::wstring GetDocsDir() { return AppSubDir(L"docs"); }
std::wstring GetSamplesDir() { return AppSubDir(L"Sample Files"); }

// The toolkit reads HOME through the C locale, and for a home whose name goes
// beyond ASCII that fails and it falls back on the account's home in the user
// database: settings would go where the user never looks. The folder's rule
// stays the toolkit's; only the home it starts from is HOME's bytes as UTF-8.
std::wstring GetUserDataDir()
{
    std::wstring dir = wxStandardPaths::Get().GetUserDataDir().ToStdWstring();
    const std::wstring toolkitHome = wxFileName::GetHomeDir().ToStdWstring();
    const char* home = std::getenv("HOME");
    if (home && *home && !toolkitHome.empty() && dir.compare(0, toolkitHome.size(), toolkitHome) == 0)
        dir = ToWide(home) + dir.substr(toolkitHome.size());
    return WithSlash(dir);
}

std::wstring GetMachinesDir() { return GetUserDataDir() + L"machines/"; }

bool CreateFolderIfMissing(const std::wstring& dir, unsigned mode)
{
    std::error_code error;
    const std::filesystem::path path = FsPath(dir);
    if (std::filesystem::is_directory(path, error))
        return true;
    if (!std::filesystem::create_directory(path, error))
        return false;
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode), error);
    return !error;
}

wxImage LoadImage(const std::string& name)
{
    const wxString path = wxString(GetImgDir()) + wxString::FromUTF8(name);
    if (!wxFileName::FileExists(path)) {
        spdlog::info("IMAGE NOT FOUND: {}", name);
        return wxImage();
    }
    const wxImage image = LoadCheckedImageFile(path);
    if (!image.IsOk())
        spdlog::info("IMAGE ERROR: {}", name);
    return image.IsOk() ? image : wxImage();
}

std::wstring GetVersionString()
{
    const std::wstring title = fmt::format(L"Brenvik V{}", kMajorVersion);
    return fmt::format(L"{}.{:02d}", title, GetBuildNumber());
}

wxDateTime GetBuildDate()
{
    wxDateTime date;
    date.ParseFormat("04/29/2025", "%m/%d/%Y");
    return date;
}

std::string GetGettingStartedUrl() { return fmt::format("https://{}/gettingstarted-v{}", kWebHost, kMajorVersion); }

void SetShowGeometryEdges(bool show) { SetShowEdges(show); }
bool GetShowGeometryEdges() { return GetShowEdges(); }
