/*
 * Gives the working directory as text, or an empty string on failure.
 */
#include "bv/platform/CurrentDir.h"

#include <filesystem>
#include <system_error>

std::string GetCurrentDir()
{
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::string() : dir.string();
}
