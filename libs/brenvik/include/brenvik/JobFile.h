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
class json_value;
namespace bv {
class progress;
}

// The largest JSON text a job file may hold, compressed or not.
constexpr std::size_t kJobFileMaxText = std::size_t(2) << 30;
// The text a load keeps while it weighs it against what a job can hold; a
// longer one is inflated a second time once it has passed. By default as
// much as a job's text deflated as this program writes it takes (some ten
// times its file, sixteen allowed), and at least 16 MiB: a job is inflated
// once, and a flood that deflated a thousand times over is not kept.
constexpr std::size_t kJobTextKeptByFileSize = SIZE_MAX;

struct JobFileReport {
    // Why a load failed; empty after a success.
    std::wstring error;
    // What a successful load left out or refused: operations dropped, values
    // that failed their checks (the current value was kept), for the user.
    std::vector<std::wstring> warnings;
};

// False when the document cannot be written or the file cannot be replaced;
// a cancel through the progress also ends it with false.
bool SaveJobFile(CBrenvikDoc& doc, const std::wstring& path, const std::shared_ptr<bv::progress>& progress = nullptr);
// The same, with why a save that ends with false wrote nothing, for the user
// (empty after a cancel).
bool SaveJobFile(CBrenvikDoc& doc, const std::wstring& path, std::wstring& why,
                 const std::shared_ptr<bv::progress>& progress = nullptr);
bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path);
bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path, JobFileReport& report);
// The same from the file's bytes.
bool LoadJobFromBytes(CBrenvikDoc& doc, std::string_view bytes, JobFileReport& report,
                      std::size_t maxText = kJobFileMaxText,
                      std::size_t keepWhileScanning = kJobTextKeptByFileSize);

// What a save writes beside the model, as compact JSON text; empty when the
// document cannot be written.
std::string JobTextWithoutModel(CBrenvikDoc& doc);

// Mode 1 reads the object into the document (as a load does, all or
// nothing), any other mode writes the document into it.
bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc);
bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc, JobFileReport& report);
