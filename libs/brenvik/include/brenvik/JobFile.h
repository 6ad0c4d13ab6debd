#pragma once
// The job file (".bvf"): the whole document (model, job outlines, stock,
// program zero, operations, settings and material) as pretty JSON in one zlib
// stream. Uncompressed JSON is read too.
//
// A save replaces the file only once the whole new text is written, so a
// failed or cancelled save leaves the old file as it was. A load reads,
// inflates, parses and checks the whole file before it touches the document:
// a load that fails changes nothing; one that succeeds replaces the model and
// the job's settings, stock, program zero and operations (the document keeps
// its job object) and the material. The undo list is the caller's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CBrenvikDoc;
class CGeometry;
class json_value;
namespace bv {
class progress;
class ReplacingFile;
}

// A load keeps the text while it weighs it against what a job can hold; a
// longer one is inflated a second time once it has passed. By default as
// much as a job's text deflated as this program writes it takes (some ten
// times its file, sixteen allowed), and at least 16 MiB: a job is inflated
// once, and a flood that deflated a thousand times over is not kept.
constexpr std::size_t kJobTextKeptByFileSize = SIZE_MAX;
// No cap on the text but the memory it needs: a job file holds any job this
// computer can hold (JobFileMemory.h).
constexpr std::size_t kJobTextUncapped = SIZE_MAX;

namespace jobfile {
struct Contents;
}

struct JobFileReport {
    // Why a load failed; empty after a success.
    std::wstring error;
    // What a successful load left out or refused: operations dropped, values
    // that failed their checks (the current value was kept), for the user.
    std::vector<std::wstring> warnings;
    // The load was cancelled through its progress: nothing changed, and
    // `error` is empty.
    bool cancelled = false;
    // Set by the caller: the notices tell lengths and rates in inches, the
    // unit this user reads.
    bool inch = false;
};

// A job file read and checked but not yet applied: the load's heavy part may
// run on a worker thread while the document is only read, and the result is
// applied on the thread that owns the document.
class JobFileRead {
public:
    JobFileRead();
    ~JobFileRead();
    JobFileRead(const JobFileRead&) = delete;
    JobFileRead& operator=(const JobFileRead&) = delete;
    bool IsReady() const { return contents_ != nullptr; }
    // The model read, which ApplyJobFile puts in place; null before or without one.
    std::shared_ptr<CGeometry> Model() const;

private:
    friend bool ReadJobFromBytes(const CBrenvikDoc&, std::string_view, JobFileRead&, JobFileReport&, std::size_t,
                                 std::size_t, const std::shared_ptr<bv::progress>&);
    friend void ApplyJobFile(CBrenvikDoc& doc, JobFileRead& read);
    std::unique_ptr<jobfile::Contents> contents_;
};

// False when the document cannot be written or the file cannot be replaced;
// a cancel through the progress also ends it with false. Before it writes
// anything it estimates the memory the save and opening the file again need,
// and refuses what this computer cannot hold; the text is weighed as it is
// written as the loader weighs it, so that nothing the loader would refuse is
// ever put in place of the file.
bool SaveJobFile(CBrenvikDoc& doc, const std::wstring& path, const std::shared_ptr<bv::progress>& progress = nullptr);
// The same, with why a save that ends with false wrote nothing, for the user
// (empty after a cancel).
bool SaveJobFile(CBrenvikDoc& doc, const std::wstring& path, std::wstring& why,
                 const std::shared_ptr<bv::progress>& progress = nullptr);
// The same, but the file is left beside its target, whole and sealed, for the
// caller to put in place (file.Commit) or drop (file.Discard): a save whose
// last step waits on a question, such as the progress window's last answer.
// The target is unchanged whatever the result.
bool WriteJobFileAside(CBrenvikDoc& doc, const std::wstring& path, bv::ReplacingFile& file, std::wstring& why,
                       const std::shared_ptr<bv::progress>& progress = nullptr);
// A load is refused for its memory only when this computer cannot hold it,
// with the need named; a cancel through the progress ends it with false and
// `report.cancelled`, the document unchanged.
bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path);
bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path, JobFileReport& report,
                 const std::shared_ptr<bv::progress>& progress = nullptr);
// The same from the file's bytes. `maxText` is a caller's own cap on the text
// (a fuzzer's, to keep its runs short); a longer text is refused as too large.
bool LoadJobFromBytes(CBrenvikDoc& doc, std::string_view bytes, JobFileReport& report,
                      std::size_t maxText = kJobTextUncapped,
                      std::size_t keepWhileScanning = kJobTextKeptByFileSize,
                      const std::shared_ptr<bv::progress>& progress = nullptr);
// The load in its two halves: reading and checking (the document only read),
// then applying what was read.
bool ReadJobFile(const CBrenvikDoc& doc, const std::wstring& path, JobFileRead& read, JobFileReport& report,
                 const std::shared_ptr<bv::progress>& progress = nullptr);
bool ReadJobFromBytes(const CBrenvikDoc& doc, std::string_view bytes, JobFileRead& read, JobFileReport& report,
                      std::size_t maxText = kJobTextUncapped, std::size_t keepWhileScanning = kJobTextKeptByFileSize,
                      const std::shared_ptr<bv::progress>& progress = nullptr);
void ApplyJobFile(CBrenvikDoc& doc, JobFileRead& read);

// What a save writes beside the model, as compact JSON text; empty when the
// document cannot be written.
std::string JobTextWithoutModel(CBrenvikDoc& doc);

// Mode 1 reads the object into the document (as a load does, all or
// nothing), any other mode writes the document into it.
bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc);
bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc, JobFileReport& report);
