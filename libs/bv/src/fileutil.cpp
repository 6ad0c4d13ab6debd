/*
 * Reads a whole file into a string, writes a string out through SaveFileReplacing, and tests a
 * file for bytes outside ASCII. Both functions that open a file hold it in a FilePtr, so an early
 * return closes it too.
 */
#include "bv/fileutil.h"

#include <cstdio>
#include <memory>

#include "bv/platform/FileOpen.h"
#include "bv/platform/SaveFile.h"
#include "bv/str.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool ReadFileToString(const std::string& utf8Path, std::string& out)
{
    FilePtr f(FileOpen(utf8Path, "rb"));
    if (!f)
        return false;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0)
        text.append(buffer, n);
    if (std::ferror(f.get()))
        return false;
    // out is touched only here, after the last check, so a failed open or read leaves the caller's
    // string as it was.
    out.swap(text);
    return true;
}

bool ReadFileToString(const std::wstring& path, std::string& out) { return ReadFileToString(WStringToString(path), out); }

bool WriteStringToFile(const std::wstring& path, const std::string& text)
{
    return SaveFileReplacing(WStringToString(path), text.data(), text.size());
}

bool IsAsciiFile(const wchar_t* path)
{
    FilePtr f(FileOpen(std::wstring(path ? path : L""), "rb"));
    if (!f)
        return false;
    int c;
    while ((c = std::fgetc(f.get())) != EOF)
        if (c >= 128)
            return false;
    return true;
}
