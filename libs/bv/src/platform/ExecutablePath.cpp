/*
 * Finds the running program's folder through the /proc/self/exe link; the result ends in '/', or
 * is empty on failure.
 */
#include "bv/platform/ExecutablePath.h"

#include <filesystem>

std::string GetExecutableDir()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path())
        return {};
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}
