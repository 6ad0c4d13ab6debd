#include "bv/platform/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace {

std::atomic<unsigned> g_tempCounter{0};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A new file beside the target, created exclusively so no other file is overwritten.
int CreateTemp(const std::string& target, std::string& tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = fmt::format("{}.{}.{}.tmp", target, ::getpid(), g_tempCounter.fetch_add(1));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool SaveFileReplacing(const std::string& utf8Path, const char* data, std::size_t size)
{
    // Through a link the file it points at is replaced, not the link; a device,
    // pipe or folder is never replaced by a file.
    std::string target = utf8Path;
    std::error_code ec;
    const auto status = std::filesystem::status(target, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            spdlog::warn("Cannot save {}: not a regular file", utf8Path);
            return false;
        }
        const auto real = std::filesystem::canonical(target, ec);
        if (!ec)
            target = real.string();
    }
    std::string temp;
    const int fd = CreateTemp(target, temp);
    if (fd < 0) {
        spdlog::warn("Cannot save {}: {}", utf8Path, std::strerror(errno));
        return false;
    }
    // A file that is replaced keeps its permissions.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);

    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    const int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    spdlog::warn("Cannot save {}: {}", utf8Path, std::strerror(ok ? errno : err));
    ::unlink(temp.c_str());
    return false;
}
