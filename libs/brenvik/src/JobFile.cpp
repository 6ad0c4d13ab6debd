#include "brenvik/JobFile.h"

#include "JobFileContents.h"
#include "JobTextScanner.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/JsonArchive.h"
#include "bv/JsonFaceLists.h"
#include "bv/JsonNumberLists.h"
#include "bv/JsonPointLists.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/platform/FsPath.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>

namespace jobfile {

namespace {

json_value WriteOps(const std::vector<std::shared_ptr<CMachineOp>>& ops)
{
    json_value list = json_value::Array();
    for (auto op : ops) {
        json_value entry;
        if (BindMachineOp(entry, 0, op))
            list.Append(std::move(entry));
    }
    return list;
}

json_value WriteBox(const std::shared_ptr<CStock>& stock)
{
    BoundingBox box = stock ? stock->GetBoundingBox() : BoundingBox();
    json_value v;
    JsonArchive(v, 0, box);
    return v;
}

// The bottom setup of a quick flip job; readers that know only kinds 0 and 1
// never look at it.
json_value WriteBottom(cam_setup& bottom)
{
    json_value v = json_value::Object();
    const ProgramZero zero = bottom.GetProgramZero();
    json_value& z = v["programZero"];
    z["origin"] = ToJson(zero.GetOrigin());
    z["xAxis"] = ToJson(zero.GetXAxis());
    z["yAxis"] = ToJson(zero.GetYAxis());
    v["stock"] = WriteBox(bottom.GetStock());
    v["maxDepth"] = json_value::Double(std::fabs(bottom.GetMaxDepth()));
    v["machineOps"] = WriteOps(bottom.GetOps());
    return v;
}

json_value WriteOutlines(std::vector<CPolyline>& outlines)
{
    json_value list = json_value::Array();
    for (CPolyline& outline : outlines) {
        json_value entry;
        JsonArchive(entry, 0, outline);
        list.Append(std::move(entry));
    }
    return list;
}

} // namespace

bool Write(json_value& root, CBrenvikDoc& doc, json_deferred* deferred)
{
    root.SetObject();
    root["version"] = json_value::Int(kVersion);
    root["magic"] = json_value::String(kMagic);
    root["units"] = json_value::Bool(doc.GetUnits() == 1);
    std::shared_ptr<CGeometry> model = doc.GetGeometry();
    if (!model)
        model = std::make_shared<CPolygonModel2>();
    bool ok = true;
    if (auto* poly = dynamic_cast<CPolygonModel2*>(model.get())) {
        root["isPoly"] = json_value::Bool(true);
        ok = JsonArchive(root["model"], 0, *poly, deferred);
    } else if (auto* relief = dynamic_cast<bvReliefModel*>(model.get())) {
        root["isPoly"] = json_value::Bool(false);
        ok = JsonArchive(root["relief"], 0, *relief, nullptr, deferred);
    } else {
        return false;
    }
    return WriteJobPart(root, doc) && ok;
}

bool WriteJobPart(json_value& root, CBrenvikDoc& doc)
{
    const std::shared_ptr<CJob> job = doc.GetJob();
    root["machineBoundary"] = WriteOutlines(job->GetMachineBoundary());
    root["machineExclusion"] = WriteOutlines(job->GetMachineExclusion());
    root["jobType"] = json_value::Int(job->IsFlipJob() ? kFlip : job->IsQuickFlipJob() ? kQuickFlip : kThreeAxis);
    root["stock"] = WriteBox(job->GetStock());
    root["programZero"] = ToJson(job->GetProgramZero());
    const auto setups = job->GetSetups();
    root["machineOps"] = WriteOps(setups.empty() ? std::vector<std::shared_ptr<CMachineOp>>() : setups[0]->GetOps());
    if (job->IsQuickFlipJob() && setups.size() >= 2)
        root["bottomSetup"] = WriteBottom(*setups[1]);
    root["maxDepth"] = json_value::Double(std::fabs(job->GetMaxDepth()));
    root["retract"] = json_value::Double(job->GetRetractHeight());
    root["machineWholeStock"] = json_value::Double(job->GetMachineWholeStock() ? 1.0 : 0.0);
    root["machineMargin"] = json_value::Double(job->GetMachineMargin());
    root["tolerance"] = json_value::Double(job->GetTolerance());
    MaterialDefinition material = doc.GetMaterial();
    return MaterialDefinition::Bind(root["material"], 0, material);
}

void Apply(CBrenvikDoc& doc, Contents& c)
{
    const std::shared_ptr<CJob> job = doc.GetJob();
    doc.SetGeometry(c.model);
    job->GetMachineBoundary() = std::move(c.boundary);
    job->GetMachineExclusion() = std::move(c.exclusion);
    if (c.jobType == kQuickFlip)
        job->MakeQuickFlipJob();
    else if (c.jobType == kFlip)
        job->MakeFlipJob();
    else
        job->Make3AxisJob();
    job->SetStock(c.stock);
    Point zero = job->GetProgramZero();
    if (c.zero[0])
        zero.x = *c.zero[0];
    if (c.zero[1])
        zero.y = *c.zero[1];
    if (c.zero[2])
        zero.z = *c.zero[2];
    job->SetProgramZero(zero);
    job->ClearMachineOps();
    for (const auto& op : c.ops)
        job->AddMachineOp(op);
    job->SetMaxDepth(c.maxDepth.value_or(job->GetMaxDepth()));
    job->SetRetractHeight(c.retract.value_or(job->GetRetractHeight()));
    job->SetMachineWholeStock(c.wholeStock.value_or(job->GetMachineWholeStock()));
    job->SetMachineMargin(c.margin.value_or(job->GetMachineMargin()));
    // Hands the tolerance to every operation again, the ones just read included.
    job->SetTolerance(c.tolerance.value_or(job->GetTolerance()));
    if (c.bottom) {
        if (const std::shared_ptr<cam_setup> bottom = job->GetSetup(1)) {
            bottom->ClearOps();
            for (const auto& op : c.bottom->ops)
                bottom->AddOp(op);
            bottom->SetTolerance(job->GetTolerance());
            bottom->SetStock(c.bottom->stock);
            bottom->SetProgramZero(c.bottom->zero);
            if (c.bottom->maxDepth)
                bottom->SetMaxDepth(*c.bottom->maxDepth);
        }
    }
    doc.SetMaterial(c.material);
}

namespace {

bool ReadAndApply(json_value& value, CBrenvikDoc& doc, JobFileReport& report, json_face_lists* faces,
                  json_number_lists* heights)
{
    Contents contents;
    try {
        if (!Read(value, doc, contents, report, faces, heights))
            return false;
    } catch (const std::bad_alloc&) {
        report.error = bv::Translate("There is not enough memory to open this job file.");
        return false;
    }
    Apply(doc, contents);
    return true;
}

} // namespace

} // namespace jobfile

bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc, JobFileReport& report)
{
    if (mode != 1)
        return jobfile::Write(value, doc);
    return jobfile::ReadAndApply(value, doc, report, nullptr, nullptr);
}

bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc)
{
    JobFileReport report;
    return JsonArchive(value, mode, doc, report);
}

namespace {

// Bytes of text a polygon model's triangle takes, about, for the progress.
constexpr std::size_t kTextPerTriangle = 135;
// And a relief's cell: its height, and its pixel in base64.
constexpr std::size_t kTextPerCell = 14;
constexpr std::size_t kTextPiece = std::size_t(1) << 18;

// More values than a text of its size holds as a job is written: a flood.
bool FarMoreValuesThanItsText(const jobfile::TextScanner& scanned)
{
    return scanned.Separators() > jobfile::kMinValueLimit + scanned.Bytes() / jobfile::kMinTextPerValue;
}

// Why a job the loader would refuse is not written, in the user's words.
std::wstring TooLargeToReopen()
{
    return bv::Translate("The job holds more than a job file can hold, so the file could not be opened again. "
                         "Nothing was written.");
}

// Whether the loader takes a text scanned whole, deflated into a file of
// `fileBytes`: the checks of LoadJobFromBytes before it parses.
bool LoaderTakes(jobfile::TextScanner& scanned, std::size_t fileBytes, std::wstring& why)
{
    why = TooLargeToReopen();
    if (!scanned.Finish()) {
        spdlog::warn("Job file not saved: its text would be refused on opening ({} values of the tree, {} faces, "
                     "{} points)", scanned.TreeValues(), scanned.Faces(), scanned.Points());
        return false;
    }
    if (scanned.Bytes() > kJobFileMaxText || FarMoreValuesThanItsText(scanned)) {
        spdlog::warn("Job file not saved: {} bytes of text are more than a job file may hold", scanned.Bytes());
        return false;
    }
    if (scanned.Faces() > jobfile::FacesHeldByFile(fileBytes) ||
        scanned.Points() > jobfile::PointsHeldByFile(fileBytes)) {
        spdlog::warn("Job file not saved: {} faces and {} points in {} bytes would be refused on opening",
                     scanned.Faces(), scanned.Points(), fileBytes);
        return false;
    }
    why.clear();
    return true;
}

// The file's bytes: the tree of everything but the triangle lists, written
// as pretty text with the lists streamed in their place, deflated on the
// way in pieces. The text is the one the whole tree would give. It is weighed
// as the loader weighs it on the way, so that a job the loader would refuse
// is never written.
bool PackJob(CBrenvikDoc& doc, std::string& packed, bv::progress* progress, std::wstring& why)
{
    json_value root;
    json_deferred deferred;
    if (!jobfile::Write(root, doc, &deferred))
        return false;
    if (progress) {
        const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry());
        const auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc.GetGeometry());
        const std::size_t cells = relief ? std::size_t(relief->GetWidth()) * std::size_t(relief->GetHeight()) : 0;
        const std::size_t text =
            (model ? model->GetTriangleCount() : 0) * kTextPerTriangle + cells * kTextPerCell + kTextPiece;
        progress->SetSteps(static_cast<int>(std::min<std::size_t>(text / kTextPiece + 1, INT_MAX)));
    }
    bv::ParallelDeflate deflate;
    jobfile::TextScanner scanned;
    json_text_sink sink([&](std::string& piece) {
        if (progress && !progress->Step())
            return false;
        if (!scanned.Add(piece) || scanned.Bytes() > kJobFileMaxText)
            return false;
        return deflate.Append(piece);
    }, kTextPiece);
    if (!root.WritePretty(sink, deferred)) {
        if (scanned.Fault() != jobfile::TextFault::None || scanned.Bytes() > kJobFileMaxText) {
            spdlog::warn("Job file not saved: its text would be refused on opening after {} bytes",
                         scanned.Bytes());
            why = TooLargeToReopen();
        }
        return false;
    }
    if (!deflate.Finish(packed) || !LoaderTakes(scanned, packed.size(), why))
        return false;
    // A cancel that came after the last piece still counts.
    if (progress && progress->IsCancelled())
        return false;
    if (progress)
        progress->Finish();
    return true;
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
    why.clear();
    std::string packed;
    try {
        if (!PackJob(doc, packed, progress.get(), why))
            return false;
    } catch (const std::bad_alloc&) {
        spdlog::warn("Job file not saved: out of memory");
        why = bv::Translate("There is not enough memory to save this job. Nothing was written.");
        return false;
    } catch (const std::system_error& e) {
        spdlog::warn("Job file not saved: {}", e.what());
        return false;
    }
    if (!WriteStringToFile(path, packed)) {
        why = bv::Translate("The file could not be written.");
        return false;
    }
    return true;
}

std::string JobTextWithoutModel(CBrenvikDoc& doc)
{
    json_value root = json_value::Object();
    std::string text;
    if (jobfile::WriteJobPart(root, doc))
        root.Write(text);
    return text;
}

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
        return bv::Translate("The job file is damaged: it holds far more faces or points than a file of its size can.");
    case jobfile::TextFault::TooDeep:
    case jobfile::TextFault::None:
        break;
    }
    return bv::Translate("This is not a job file.");
}

std::size_t JobTextKeptWhileScanning(std::size_t fileBytes)
{
    constexpr std::size_t kLeast = std::size_t(16) << 20;
    constexpr std::size_t kRatio = 16;
    return fileBytes > kJobFileMaxText / kRatio ? kJobFileMaxText : std::max(kLeast, kRatio * fileBytes);
}

}  // namespace

bool LoadJobFromBytes(CBrenvikDoc& doc, std::string_view bytes, JobFileReport& report, std::size_t maxText,
                      std::size_t keepWhileScanning)
{
    report = JobFileReport();
    // The text is scanned as it is inflated and weighed against what a job
    // can hold; only a text that passes is kept whole. A short one is kept
    // while it is scanned; a long one is inflated a second time once it has
    // passed, so that a refused one never takes more than the first stretch.
    if (keepWhileScanning == kJobTextKeptByFileSize)
        keepWhileScanning = JobTextKeptWhileScanning(bytes.size());
    std::string inflated;
    bool kept = true;
    jobfile::TextScanner scanner;
    scanner.LimitBulkToFile(bytes.size());
    bv::InflateResult inflate = bv::InflatePieces(bytes, maxText, [&](std::string_view piece) {
        if (!scanner.Add(piece))
            return false;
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
    });
    if (inflate == bv::InflateResult::TooLarge || (inflate != bv::InflateResult::Complete && bytes.size() > maxText)) {
        report.error = bv::Translate("The job file is too large to open.");
        spdlog::warn("Job file refused: more than {} bytes of text", maxText);
        return false;
    }
    // Not a complete zlib stream: the bytes are taken as the JSON text itself.
    const bool plain = inflate == bv::InflateResult::NotComplete;
    if (plain) {
        scanner = jobfile::TextScanner();
        scanner.Add(bytes);
        std::string().swap(inflated);
    }
    if (!scanner.Finish()) {
        report.error = TextFaultMessage(scanner.Fault());
        spdlog::warn("Job file refused while scanned ({} bytes): {} values of the tree, {} heights, {} faces",
                     scanner.Bytes(), scanner.TreeValues(), scanner.Heights(), scanner.Faces());
        return false;
    }
    // A parsed value costs some 64 bytes, whatever its text: a flat list of
    // zeros asks 32 times its size of the tree. A job as this program writes it
    // spends more text on each value (keys, indents, decimals), so a text with
    // more values than a job of its size could hold is refused before the tree
    // is built.
    if (FarMoreValuesThanItsText(scanner)) {
        report.error = bv::Translate("The job file is damaged: it holds far more values than a job of its size.");
        spdlog::warn("Job file refused: more values than a job of {} bytes of text holds", scanner.Bytes());
        return false;
    }
    if (plain) {
        inflated.assign(bytes);
    } else if (!kept) {
        inflated.reserve(scanner.Bytes());
        if (bv::InflateString(bytes, inflated, scanner.Bytes()) != bv::InflateResult::Complete) {
            report.error = bv::Translate("The job file cannot be opened.");
            return false;
        }
    }
    // The triangle lists and a relief's heights, a big model's bulk, are read
    // straight from the text (the rest as a tree); a list in any other form
    // goes through the tree. Nothing else in a job is that big, so the tree
    // is bounded: a text of millions of small values anywhere else is refused
    // before their tree is built.
    json_value root;
    json_face_lists faces(jobfile::kTrianglesPath);
    json_number_lists heights(jobfile::kHeightsPath, static_cast<std::size_t>(bvReliefModel::kMaxCells));
    json_point_lists points(jobfile::kPointListPaths);
    json_parse_limits limits;
    limits.readers = points.Readers();
    limits.readers.push_back(&faces);
    limits.readers.push_back(&heights);
    limits.maxValues = jobfile::kMostTreeValues;
    const bool parsed = ParseJson(inflated, root, limits);
    std::string().swap(inflated);  // the tree and the lists are all that is needed from here on
    if (limits.overMaxValues) {
        report.error = TextFaultMessage(jobfile::TextFault::FarMoreValues);
        spdlog::warn("Job file refused: more than {} values outside the model's triangles and heights",
                     jobfile::kMostTreeValues);
        return false;
    }
    if (!parsed) {
        report.error = bv::Translate("This is not a job file.");
        spdlog::warn("Job file refused: No JSON decoded");
        return false;
    }
    const json_point_lists::Scope pointLists(points);
    return jobfile::ReadAndApply(root, doc, report, &faces, &heights);
}

bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path, JobFileReport& report)
{
    report = JobFileReport();
    std::error_code ec;
    const auto size = std::filesystem::file_size(FsPath(path), ec);
    if (!ec && size > kJobFileMaxText) {
        report.error = bv::Translate("The job file is too large to open.");
        return false;
    }
    std::string bytes;
    if (!ReadFileToString(path, bytes)) {
        report.error = bv::Translate("The job file cannot be opened.");
        return false;
    }
    return LoadJobFromBytes(doc, bytes, report);
}

bool LoadJobFile(CBrenvikDoc& doc, const std::wstring& path)
{
    JobFileReport report;
    return LoadJobFile(doc, path, report);
}
