/*
 * Writes go to a temporary file beside the target, and a rename then puts it in the target's
 * place, so the old content stays until the new is complete. The order is Open, Write, Commit;
 * Seal may come earlier to flush and close without replacing. A failed write sticks until the next
 * Open, and whatever was not committed is deleted by Discard, which the destructor also runs.
 */
#include "bv/platform/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace bv {
namespace {

std::atomic<unsigned> g_tempCounter{0};

// A new file beside the target, created exclusively so no other file is overwritten.
int CreateTemp(const std::string& target, std::string& tempPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = fmt::format("{}.{}.{}.tmp", target, ::getpid(), g_tempCounter.fetch_add(1));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; other errors go to the caller with errno
        // intact.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const std::string& utf8Path)
{
    Discard();
    failed = false;
    target = utf8Path;
    std::error_code ec;
    const auto status = std::filesystem::status(target, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            spdlog::warn("Cannot save {}: not a regular file", utf8Path);
            return false;
        }
        // Links are resolved first, since rename would replace the link itself and not the file it
        // points to.
        const auto real = std::filesystem::canonical(target, ec);
        if (!ec)
            target = real.string();
    }
    const int fd = CreateTemp(target, temp);
    if (fd < 0) {
        spdlog::warn("Cannot save {}: {}", utf8Path, std::strerror(errno));
        return false;
    }
    struct stat st {};
    // The replacement takes over the old file's permission bits, which the rename would otherwise
    // lose.
    if (::stat(target.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool ReplacingFile::Write(const void* data, std::size_t size)
{
    if (!file || failed)
        return false;
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        failed = true;
    return !failed;
}

bool ReplacingFile::Seal()
{
    if (!file)
        return sealed;
    // The data must reach the disk before Commit renames, or a crash could leave the target's name
    // on incomplete content.
    bool ok = !failed && std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
    const int err = errno;
    // fclose stands first so that the file is closed even when ok is already false.
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    if (ok) {
        sealed = true;
        return true;
    }
    spdlog::warn("Cannot save {}: {}", target, failed ? "a write failed" : std::strerror(err));
    ::unlink(temp.c_str());
    return false;
}

bool ReplacingFile::Commit()
{
    if (!Seal())
        return false;
    // Cleared before the rename: Discard must not unlink the temporary name afterwards.
    sealed = false;
    if (::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    spdlog::warn("Cannot save {}: {}", target, std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
}

void ReplacingFile::Discard()
{
    if (file) {
        std::fclose(file);
        file = nullptr;
        ::unlink(temp.c_str());
    } else if (sealed) {
        ::unlink(temp.c_str());
    }
    sealed = false;
}

}  // namespace bv
