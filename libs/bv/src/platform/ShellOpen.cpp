// The desktop's "open" is xdg-open, started directly with an argument vector:
// no shell ever sees the target, so no text in it can become a command.

#include "bv/platform/ShellOpen.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <thread>

#include <spdlog/spdlog.h>

#include "bv/str.h"

extern char** environ;

namespace {

bool HasControlOrBlank(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7F;
    });
}

bool IsWebAddress(const std::string& target)
{
    std::string lower = target.substr(0, 8);
    ToLower(lower);
    const size_t prefix = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    return prefix != 0 && target.size() > prefix && !HasControlOrBlank(target);
}

// Documents the program shows the user: pages, manuals, logs and pictures.
bool IsDocumentName(const std::filesystem::path& p)
{
    static constexpr std::array<const char*, 9> kinds = {".html", ".htm", ".pdf", ".txt", ".png",
                                                         ".jpg",  ".jpeg", ".bmp", ".gif"};
    std::string ext = p.extension().string();
    ToLower(ext);
    return std::find(kinds.begin(), kinds.end(), ext) != kinds.end();
}

// An existing regular document file, as an absolute path (so that xdg-open can
// never read a name such as "mailto:x" as an address).
bool DocumentPath(const std::string& target, std::string& absolute)
{
    struct stat st {};
    if (target.empty() || ::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::error_code ec;
    const auto path = std::filesystem::absolute(target, ec);
    if (ec || !IsDocumentName(path))
        return false;
    absolute = path.string();
    return true;
}

std::function<bool(const std::string&)>& Opener()
{
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool Spawn(const std::string& argument)
{
    if (Opener())
        return Opener()(argument);
    std::string program = "xdg-open";
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        spdlog::warn("ShellOpen: cannot start xdg-open ({})", rc);
        return false;
    }
    // The child is reaped in the background so that the caller never waits for the
    // desktop and no zombie is left.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool ShellOpen(const std::string& target)
{
    if (target.empty() || target[0] == '-') {
        spdlog::warn("ShellOpen: refused \"{}\"", target);
        return false;
    }
    if (IsWebAddress(target))
        return Spawn(target);
    std::string path;
    if (DocumentPath(target, path))
        return Spawn(path);
    spdlog::warn("ShellOpen: refused \"{}\": neither a web address nor a document file", target);
    return false;
}

bool OpenFolder(const std::string& folder)
{
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        spdlog::warn("OpenFolder: \"{}\" is not a folder", folder);
        return false;
    }
    std::error_code ec;
    const auto path = std::filesystem::absolute(folder, ec);
    if (ec)
        return false;
    return Spawn(path.string());
}

void SetDesktopOpener(std::function<bool(const std::string& argument)> opener) { Opener() = std::move(opener); }
