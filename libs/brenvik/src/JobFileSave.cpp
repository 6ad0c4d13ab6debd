// Saving a job file: the document's tree with its bulk left to writers, its
// memory estimated before anything is written, its text weighed as the loader
// weighs it and deflated on worker threads straight into a file that takes
// the old one's place only once it is whole and would open again.
#include "brenvik/JobFile.h"

#include "JobFileContents.h"
#include "JobFileMemory.h"
#include "JobTextScanner.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/Exception.h"
#include "bv/JsonPointLists.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryWatch.h"
#include "bv/PolygonObject.h"
#include "bv/compress.h"
#include "bv/json.h"
#include "bv/platform/ReplacingFile.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/Translate.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {

constexpr std::size_t kTextPiece = std::size_t(1) << 18;

// Why a job the loader would refuse is not written, in the user's words.
std::wstring TooLargeToReopen()
{
    return bv::Translate("The job holds more than a job file can hold, so the file could not be opened again. "
                         "Nothing was written.");
}

std::wstring NothingWritten(const bv::Exception& refusal)
{
    return ToWide(refusal.GetMessage()) + L" " + bv::Translate("Nothing was written.");
}

// Whether the loader takes a text scanned whole, deflated into a file of
// `fileBytes`, on this computer: the checks of LoadJobFromBytes before it
// parses. The user's words in `why` when it does not.
bool LoaderTakes(jobfile::TextScanner& scanned, std::size_t fileBytes, std::wstring& why)
{
    why = TooLargeToReopen();
    if (!scanned.Finish()) {
        spdlog::warn("Job file not saved: its text would be refused on opening ({} values of the tree, {} faces, "
                     "{} points)", scanned.TreeValues(), scanned.Faces(), scanned.Points());
        return false;
    }
    jobfile::JobTally tally = scanned.Tally();
    tally.fileBytes = double(fileBytes);
    if (scanned.FarMoreValuesThanItsText() || !jobfile::WithinWhatItsFileHolds(tally)) {
        spdlog::warn("Job file not saved: {} faces, {} points and {} values of the tree in {} bytes would be "
                     "refused on opening", scanned.Faces(), scanned.Points(), scanned.TreeValues(), fileBytes);
        return false;
    }
    try {
        bv::RequireMemory(jobfile::LoadMemoryNeed(tally), "This job", "to open again");
    } catch (const bv::Exception& refusal) {
        spdlog::warn("Job file not saved: {}", refusal.GetMessage());
        why = NothingWritten(refusal);
        return false;
    }
    why.clear();
    return true;
}

// Writes the file's bytes: the tree of everything but the bulk (a model's
// faces, a relief's heights and picture, the point lists), written as pretty
// text with the bulk streamed in its place, weighed on the way as the loader
// weighs it, deflated in pieces. The text is the one the whole tree would
// give. What this computer cannot hold, to save or to open again, is refused
// before a byte is written.
bool PackJob(CBrenvikDoc& doc, bv::ReplacingFile& file, bv::progress* progress, std::wstring& why)
{
    json_value root;
    json_deferred deferred;
    json_point_list_deferral pointLists(deferred);
    if (!jobfile::Write(root, doc, &deferred))
        return false;
    const jobfile::JobTally expected = jobfile::TallyOfWrite(root, doc, pointLists.Points());
    bv::RequireMemory(jobfile::SaveMemoryNeed(expected), "This job", "to save");
    bv::RequireMemory(jobfile::LoadMemoryNeed(expected), "This job", "to open again once saved");
    if (progress)
        progress->SetSteps(static_cast<int>(std::min(expected.textBytes / double(kTextPiece) + 1.0, double(INT_MAX))));

    bv::ParallelDeflate deflate([&file](std::string_view bytes) { return file.Write(bytes.data(), bytes.size()); });
    jobfile::TextScanner scanned;
    bool cancelled = false;
    json_text_sink sink([&](std::string& piece) {
        if (progress && !progress->Step()) {
            cancelled = true;
            return false;
        }
        return scanned.Add(piece) && deflate.Append(piece);
    }, kTextPiece);
    std::string unused;
    if (!root.WritePretty(sink, deferred) || !deflate.Finish(unused)) {
        if (scanned.Fault() != jobfile::TextFault::None) {
            spdlog::warn("Job file not saved: its text would be refused on opening after {} bytes", scanned.Bytes());
            why = TooLargeToReopen();
        } else if (!cancelled) {
            why = bv::Translate("The file could not be written.");
        }
        return false;
    }
    // A writer left out means a list missing from the text: never put in place.
    if (!pointLists.AllWritten()) {
        spdlog::error("Job file not saved: of {} point lists left to the writers some were not written",
                      pointLists.Lists());
        return false;
    }
    if (!LoaderTakes(scanned, deflate.Bytes(), why))
        return false;
    // A cancel that came after the last piece still counts.
    if (progress && progress->IsCancelled())
        return false;
    if (progress)
        progress->Finish();
    return true;
}

std::wstring NotEnoughMemoryToSave()
{
    return bv::Translate("There is not enough memory to save this job. Nothing was written.");
}

} // namespace

bool SaveJobFile(CBrenvikDoc& doc, const std::wstring& path, const std::shared_ptr<bv::progress>& progress)
{
    std::wstring why;
    return SaveJobFile(doc, path, why, progress);
}

bool SaveJobFile(CBrenvikDoc& doc, const std::wstring& path, std::wstring& why,
                 const std::shared_ptr<bv::progress>& progress)
{
    bv::ReplacingFile file;
    if (!WriteJobFileAside(doc, path, file, why, progress))
        return false;
    if (!file.Commit()) {
        why = bv::Translate("The file could not be written.");
        return false;
    }
    return true;
}

bool WriteJobFileAside(CBrenvikDoc& doc, const std::wstring& path, bv::ReplacingFile& file, std::wstring& why,
                       const std::shared_ptr<bv::progress>& progress)
{
    why.clear();
    if (!file.Open(WStringToString(path))) {
        why = bv::Translate("The file could not be written.");
        return false;
    }
    // The watch needs a progress to stop the save through, given one or not.
    const std::shared_ptr<bv::progress> watched = progress ? progress : bv::progress::Create();
    bv::MemoryWatch watch(watched);
    bool packed = false;
    try {
        packed = PackJob(doc, file, watched.get(), why);
    } catch (const bv::Exception& refusal) {
        spdlog::warn("Job file not saved: {}", refusal.GetMessage());
        why = NothingWritten(refusal);
    } catch (const std::bad_alloc&) {
        spdlog::warn("Job file not saved: out of memory");
        why = NotEnoughMemoryToSave();
    } catch (const std::length_error&) {
        spdlog::warn("Job file not saved: out of memory");
        why = NotEnoughMemoryToSave();
    } catch (const std::system_error& e) {
        spdlog::warn("Job file not saved: {}", e.what());
    }
    watch.Finish();
    if (!packed && watch.Stopped())
        why = ToWide(watch.Message("Saving the job")) + L" " + bv::Translate("Nothing was written.");
    if (!packed) {
        file.Discard();
        return false;
    }
    if (!file.Seal()) {
        why = bv::Translate("The file could not be written.");
        return false;
    }
    return true;
}
