#pragma once
// A file written in a stream that replaces its target only once it is complete:
// the bytes go to a new temporary file in the target's folder, which Commit
// flushes, syncs and renames over the target. Through a link the file linked to
// is replaced; a replaced file keeps its permissions; a device, pipe or folder
// is never replaced. Until Commit succeeds the target stays as it was, and a
// file discarded, destroyed or failed leaves no temporary file behind.

#include <cstddef>
#include <cstdio>
#include <string>

namespace bv {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    virtual ~ReplacingFile();

    // False when the target cannot be replaced or the temporary file not created.
    bool Open(const std::string& utf8Path);
    bool IsOpen() const { return file != nullptr; }
    // False once any write has failed; a failure is kept until Commit or Discard.
    virtual bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // For writers that go back to fill in a header; their errors count through MarkFailed.
    std::FILE* Handle() const { return file; }
    void MarkFailed() { failed = true; }
    bool Failed() const { return failed; }
    // Makes the whole file lasting under its temporary name (flushed, synced,
    // closed), leaving the target as it is: for a caller that puts it in place
    // later, on another thread or after a last question. False, with the
    // temporary file removed, when anything failed.
    bool Seal();
    bool IsSealed() const { return sealed; }
    // Puts the file in place, sealing it first when it is not sealed yet;
    // false, with the temporary file removed and the target unchanged, when
    // anything failed.
    bool Commit();
    // Drops the temporary file, sealed or not; the target stays as it was.
    void Discard();
    const std::string& GetTempPath() const { return temp; }

private:
    std::FILE* file = nullptr;
    std::string target;
    std::string temp;
    bool failed = false;
    bool sealed = false;
};

}  // namespace bv
