// Loading a job file: the text weighed while it is inflated, its memory
// estimated and checked against this computer before it is kept or parsed,
// the bulk read straight from the text into lists made for it, everything
// checked before the document is touched, and a Cancel answered in every
// phase.
#include "brenvik/JobFile.h"

#include "JobFileContents.h"
#include "JobFileMemory.h"
#include "JobTextNumbers.h"
#include "JobTextScanner.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/ReliefModel.h"
#include "bv/Exception.h"
#include "bv/JsonFaceLists.h"
#include "bv/JsonNumberLists.h"
#include "bv/JsonPointLists.h"
#include "bv/MemoryNeed.h"
#include "bv/MemoryPolicy.h"
#include "bv/MemoryWatch.h"
#include "bv/compress.h"
#include "bv/json.h"
#include "bv/json_array_reader.h"
#include "bv/json_stop_place.h"
#include "bv/platform/FileOpen.h"
#include "bv/platform/FsPath.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/Translate.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

JobFileRead::JobFileRead() = default;
JobFileRead::~JobFileRead() = default;

std::shared_ptr<CGeometry> JobFileRead::Model() const { return contents_ ? contents_->model : nullptr; }

namespace {

// Why a scanned text is refused, in the user's words.
std::wstring TextFaultMessage(jobfile::TextFault fault)
{
    switch (fault) {
    case jobfile::TextFault::FarMoreText:
        return bv::Translate("The job file is damaged: it holds far more text than its values need.");
    case jobfile::TextFault::FarMoreValues:
        return bv::Translate("The job file is damaged: it holds far more values than a job can hold.");
    case jobfile::TextFault::ReliefLargerThanItsSize:
        return bv::Translate("The job file is damaged: its relief holds more heights or picture than its size.");
    case jobfile::TextFault::BulkBeyondFileSize:
        return bv::Translate(
            "The job file is damaged: it holds far more faces, points or values than a file of its size can.");
    case jobfile::TextFault::TooDeep:
    case jobfile::TextFault::None:
        break;
    }
    return bv::Translate("This is not a job file.");
}

// A text the JSON reader stopped in: the line and the word it stopped at, so
// that the person can find it ("nan", "0,3", a number with a plus sign).
std::wstring NotJsonMessage(std::string_view text, std::size_t stoppedAt)
{
    if (stoppedAt == SIZE_MAX)
        return bv::Translate("This is not a job file.");
    const json_stop_place place = JsonStopPlace(text, stoppedAt);
    if (place.token.empty())
        return bv::TranslateFormat("This is not a job file: the text ends on line {} before the job does.",
                                   place.line);
    return bv::TranslateFormat("This is not a job file: the reading stopped on line {}, at \"{}\".", place.line,
                               ToWide(place.token));
}

std::size_t JobTextKeptWhileScanning(std::size_t fileBytes)
{
    constexpr std::size_t kLeast = std::size_t(16) << 20;
    constexpr std::size_t kRatio = 16;
    return fileBytes > SIZE_MAX / kRatio ? SIZE_MAX : std::max(kLeast, kRatio * fileBytes);
}

// The share of the progress each phase takes: inflating and scanning, the
// second inflation of a long text, the parse, and building the job.
constexpr double kScanShare = 0.35;
constexpr double kInflateShare = 0.1;
constexpr double kParseShare = 0.45;

// A load's progress and its cancel, polled by every phase; a load without a
// progress is never cancelled.
class LoadSteps {
public:
    explicit LoadSteps(const std::shared_ptr<bv::progress>& progress) : progress_(progress.get()) {}

    // False once cancelled.
    bool At(double fraction)
    {
        if (!progress_)
            return true;
        if (fraction > shown_ + 0.001) {
            shown_ = fraction;
            progress_->SetFraction(std::min(fraction, 1.0));
        }
        return !progress_->IsCancelled();
    }
    bool Cancelled() const { return progress_ && progress_->IsCancelled(); }
    bv::progress* Progress() const { return progress_; }
    void Finish()
    {
        if (progress_)
            progress_->Finish();
    }

private:
    bv::progress* progress_;
    double shown_ = -1.0;
};

// The memory a load of the tally needs, as the user reads it when this
// computer cannot hold it; empty when it can.
std::wstring MemoryRefusal(const jobfile::JobTally& tally)
{
    try {
        bv::RequireMemory(jobfile::LoadMemoryNeed(tally), "This job file", "to open");
    } catch (const bv::Exception& refusal) {
        return ToWide(refusal.GetMessage());
    }
    return {};
}

bool Refuse(JobFileReport& report, std::wstring why)
{
    spdlog::warn("Job file refused: {}", ToUtf8(why));
    report.error = std::move(why);
    return false;
}

std::wstring NotEnoughMemoryToOpen()
{
    return bv::Translate("There is not enough memory to open this job file.");
}

bool Cancelled(JobFileReport& report)
{
    report.error.clear();
    report.cancelled = true;
    return false;
}

bool ReadBytes(const CBrenvikDoc& doc, std::string_view bytes, jobfile::Contents& contents, JobFileReport& report,
               std::size_t maxText, std::size_t keepWhileScanning, LoadSteps& steps)
{
    // The text is scanned as it is inflated and weighed against what a job
    // can hold; only a text that passes is kept whole. A short one is kept
    // while it is scanned; a long one is inflated a second time once it has
    // passed, so that a refused one never takes more than the first stretch.
    // Once the job needs more memory than this computer has, nothing more is
    // kept, and the scan goes on only to name the whole need.
    if (keepWhileScanning == kJobTextKeptByFileSize)
        keepWhileScanning = JobTextKeptWhileScanning(bytes.size());
    const double fileBytes = double(bytes.size());
    std::string inflated;
    bool kept = true;
    bool beyondMemory = false;
    jobfile::TextScanner scanner;
    scanner.WeighAgainstFile(bytes.size());
    std::size_t inputRead = 0;
    const auto tallied = [&scanner, fileBytes] {
        jobfile::JobTally t = scanner.Tally();
        t.fileBytes = fileBytes;
        return t;
    };
    bv::InflateResult inflate = bv::InflatePieces(bytes, maxText, [&](std::string_view piece) {
        if (!scanner.Add(piece) || !steps.At(kScanShare * double(inputRead) / std::max(fileBytes, 1.0)))
            return false;
        if (!beyondMemory && !bv::HoldsMemory(jobfile::LoadMemoryNeed(tallied()))) {
            beyondMemory = true;
            kept = false;
            std::string().swap(inflated);
        }
        if (kept && inflated.size() + piece.size() > keepWhileScanning) {
            kept = false;
            std::string().swap(inflated);
        }
        if (kept) {
            // Room for the whole text at once: pages count only once written,
            // and a text of hundreds of megabytes grown step by step is copied
            // again and again, its old and new copies resident together.
            if (inflated.empty())
                inflated.reserve(std::min(keepWhileScanning, maxText));
            inflated.append(piece);
        }
        return true;
    }, &inputRead);
    if (steps.Cancelled())
        return Cancelled(report);
    if (inflate == bv::InflateResult::TooLarge || (inflate != bv::InflateResult::Complete && bytes.size() > maxText)) {
        spdlog::warn("Job file refused: more than {} bytes of text", maxText);
        return Refuse(report, bv::Translate("The job file is too large to open."));
    }
    // Not a complete zlib stream: the bytes are taken as the JSON text itself.
    const bool plain = inflate == bv::InflateResult::NotComplete;
    if (plain) {
        scanner = jobfile::TextScanner();
        scanner.Add(bytes);
        std::string().swap(inflated);
    }
    if (!scanner.Finish()) {
        spdlog::warn("Job file refused while scanned ({} bytes): {} values of the tree, {} heights, {} faces",
                     scanner.Bytes(), scanner.TreeValues(), scanner.Heights(), scanner.Faces());
        return Refuse(report, TextFaultMessage(scanner.Fault()));
    }
    // A parsed value costs some 64 bytes, whatever its text: a flat list of
    // zeros asks 32 times its size of the tree. A job as this program writes it
    // spends more text on each value (keys, indents, decimals), so a text with
    // more values than a job of its size could hold is refused before the tree
    // is built.
    if (scanner.FarMoreValuesThanItsText())
        return Refuse(report,
                      bv::Translate("The job file is damaged: it holds far more values than a job of its size."));
    const jobfile::JobTally tally = tallied();
    if (std::wstring refusal = MemoryRefusal(tally); !refusal.empty())
        return Refuse(report, std::move(refusal));

    if (plain) {
        inflated.assign(bytes);
    } else if (!kept) {
        inflated.reserve(scanner.Bytes());
        const double text = std::max(double(scanner.Bytes()), 1.0);
        inflate = bv::InflatePieces(bytes, scanner.Bytes(), [&](std::string_view piece) {
            inflated.append(piece);
            return steps.At(kScanShare + kInflateShare * double(inflated.size()) / text);
        });
        if (steps.Cancelled())
            return Cancelled(report);
        if (inflate != bv::InflateResult::Complete)
            return Refuse(report, bv::Translate("The job file cannot be opened."));
    }
    // A number cut short would be read as another one, without a word.
    if (const jobfile::CutShortNumber cut = jobfile::FirstCutShortNumber(inflated); cut.line != 0)
        return Refuse(report, bv::TranslateFormat("The job file cannot be read: the number \"{}\" on line {} is not "
                                                  "written whole.",
                                                  ToWide(cut.text), cut.line));
    // The triangle lists, a relief's heights and the point lists, a big job's
    // bulk, are read straight from the text into lists made at the size the
    // scan counted (the rest as a tree). The tree takes what the scan counted
    // and what this computer holds beyond the need: a list the readers would
    // not take costs the tree no more than memory allows.
    json_value root;
    json_face_lists faces(jobfile::kTrianglesPath);
    faces.ExpectSizes(scanner.FaceListSizes());
    json_number_lists heights(jobfile::kHeightsPath, static_cast<std::size_t>(bvReliefModel::kMaxCells));
    heights.ExpectSizes(scanner.HeightListSizes());
    json_point_lists points(jobfile::kPointListPaths);
    json_parse_limits limits;
    limits.readers = points.Readers();
    limits.readers.push_back(&faces);
    limits.readers.push_back(&heights);
    // The need was admitted above (the load runs watched): what is left for
    // new work is what the computer holds beyond it.
    const double spare = std::clamp(bv::GetMemoryForNewWork(), 0.0, 1e15);
    limits.maxValues = scanner.TreeValues() + static_cast<std::size_t>(spare / jobfile::kLoadBytesPerTreeValue);
    const double items = std::max(1.0, tally.treeValues + tally.faces + tally.points + tally.heights);
    double parsed = 0;
    limits.proceed = [&](std::size_t done) {
        parsed += double(done);
        return steps.At(kScanShare + kInflateShare + kParseShare * std::min(1.0, parsed / items));
    };
    const bool isJson = ParseJson(inflated, root, limits);
    const std::wstring notJson = isJson ? std::wstring() : NotJsonMessage(inflated, limits.stoppedAt);
    std::string().swap(inflated);  // the tree and the lists are all that is needed from here on
    if (limits.stopped)
        return Cancelled(report);
    if (limits.overMaxValues) {
        spdlog::warn("Job file refused: more values outside the model's bulk than this computer holds");
        return Refuse(report, TextFaultMessage(jobfile::TextFault::FarMoreValues));
    }
    if (!isJson)
        return Refuse(report, notJson);
    const json_point_lists::Scope pointLists(points);
    if (!jobfile::ReadGuarded(root, doc, contents, report, &faces, &heights, steps.Progress()))
        return false;
    if (steps.Cancelled())
        return Cancelled(report);
    return true;
}

// The file's bytes, read in pieces that a cancel may stop between.
bool ReadFileBytes(const std::wstring& path, std::string& bytes, JobFileReport& report, LoadSteps& steps)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FileOpen(path, "rb"), &std::fclose);
    if (!file)
        return Refuse(report, bv::Translate("The job file cannot be opened."));
    std::error_code ec;
    const auto size = std::filesystem::file_size(FsPath(path), ec);
    if (!ec) {
        jobfile::JobTally held;
        held.fileBytes = double(size);
        if (std::wstring refusal = MemoryRefusal(held); !refusal.empty())
            return Refuse(report, std::move(refusal));
        bytes.reserve(static_cast<std::size_t>(size));
    }
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::size_t n = 0;
    do {
        const std::size_t at = bytes.size();
        bytes.resize(at + kPiece);
        n = std::fread(bytes.data() + at, 1, kPiece, file.get());
        bytes.resize(at + n);
        if (steps.Cancelled())
            return Cancelled(report);
    } while (n == kPiece);
    if (std::ferror(file.get()))
        return Refuse(report, bv::Translate("The job file cannot be opened."));
    return true;
}

// A report started afresh, keeping the unit its caller asked the notices in.
void Restart(JobFileReport& report)
{
    const bool inch = report.inch;
    report = JobFileReport();
    report.inch = inch;
}

} // namespace

bool ReadJobFromBytes(const CBrenvikDoc& doc, std::string_view bytes, JobFileRead& read, JobFileReport& report,
                      std::size_t maxText, std::size_t keepWhileScanning, const std::shared_ptr<bv::progress>& progress)
{
    Restart(report);
    read.contents_.reset();
    // The watch needs a progress to stop the load through, given one or not.
    const std::shared_ptr<bv::progress> watched = progress ? progress : bv::progress::Create();
    bv::MemoryWatch watch(watched);
    LoadSteps steps(watched);
    auto contents = std::make_unique<jobfile::Contents>();
    bool readAll = false;
    try {
        readAll = ReadBytes(doc, bytes, *contents, report, maxText, keepWhileScanning, steps);
    } catch (const std::bad_alloc&) {
        return Refuse(report, NotEnoughMemoryToOpen());
    } catch (const std::length_error&) {
        return Refuse(report, NotEnoughMemoryToOpen());
    } catch (const bv::progress_exception&) {
        Cancelled(report);
    }
    watch.Finish();
    if (!readAll && watch.Stopped()) {
        Restart(report);
        return Refuse(report, ToWide(watch.Message("Opening the job")));
    }
    if (!readAll)
        return false;
    read.contents_ = std::move(contents);
    steps.Finish();
    return true;
}

bool ReadJobFile(const CBrenvikDoc& doc, const std::wstring& path, JobFileRead& read, JobFileReport& report,
                 const std::shared_ptr<bv::progress>& progress)
{
    Restart(report);
    LoadSteps steps(progress);
    std::string bytes;
    try {
        if (!ReadFileBytes(path, bytes, report, steps))
            return false;
    } catch (const std::bad_alloc&) {
        return Refuse(report, NotEnoughMemoryToOpen());
    } catch (const std::length_error&) {
        return Refuse(report, NotEnoughMemoryToOpen());
    }
    return ReadJobFromBytes(doc, bytes, read, report, kJobTextUncapped, kJobTextKeptByFileSize, progress);
}

void ApplyJobFile(CBrenvikDoc& doc, JobFileRead& read)
{
    if (!read.contents_)
        return;
    jobfile::Apply(doc, *read.contents_);
    read.contents_.reset();
}

bool LoadJobFromBytes(CBrenvikDoc& doc, std::string_view bytes, JobFileReport& report, std::size_t maxText,
                      std::size_t keepWhileScanning, const std::shared_ptr<bv::progress>& progress)
{
    JobFileRead read;
    if (!ReadJobFromBytes(doc, bytes, read, report, maxText, keepWhileScanning, progress))
        return false;
    ApplyJobFile(doc, read);
    return true;
}

bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path, JobFileReport& report,
                 const std::shared_ptr<bv::progress>& progress)
{
    JobFileRead read;
    if (!ReadJobFile(doc, path, read, report, progress))
        return false;
    ApplyJobFile(doc, read);
    return true;
}

bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path)
{
    JobFileReport report;
    return LoadJobFile(doc, path, report);
}
