/*
 * Turns a document into a job's JSON tree and installs a job that has been read back into a
 * document. Writing goes through Write, which puts a header and the model into the tree and leaves
 * the rest to WriteJobPart; that part can also be written alone, as text. Reading is split in two:
 * ReadGuarded fills a Contents without changing the document, and Apply then moves it in, so a
 * refused job leaves the document as it was. In the archive calls used here, mode 0 writes and
 * mode 1 reads.
 */
#include "brenvik/JobFile.h"

#include "JobFileContents.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/JsonArchive.h"
#include "bv/json.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Stock.h"
#include "camlib/Translate.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace jobfile {

namespace {

// An operation that BindMachineOp reports false for is left out, so the list can be shorter than
// the setup's.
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

// A null stock is written as a default-constructed box. A rectangular block whose box is not valid
// keeps that box instead of its corners.
json_value WriteBox(const std::shared_ptr<CStock>& stock)
{
    BoundingBox box = stock ? stock->GetBoundingBox() : BoundingBox();
    // The block's own corners, not its box, which passes through single
    // precision: a side typed as 0.001 mm or 393.7 in is saved as typed.
    if (const auto* block = dynamic_cast<const CRectStock*>(stock.get()); block && box.IsValid())
        box = BoundingBox(block->min, block->max);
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
    // The depth is stored without its sign: -12.5 and 12.5 are both written as 12.5.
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
    // A document without geometry is written as an empty polygon model, so it takes the isPoly
    // branch below.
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
        // Neither kind of model: the tree already holds the header by now, so a caller must
        // discard it when this returns false.
        return false;
    }
    // WriteJobPart stands first so that it runs even when the model failed; the other way round,
    // && would skip it.
    return WriteJobPart(root, doc) && ok;
}

bool WriteJobPart(json_value& root, CBrenvikDoc& doc)
{
    // The document must have a job, as the pointer is used unchecked.
    const std::shared_ptr<CJob> job = doc.GetJob();
    root["machineBoundary"] = WriteOutlines(job->GetMachineBoundary());
    root["machineExclusion"] = WriteOutlines(job->GetMachineExclusion());
    root["jobType"] = json_value::Int(job->IsFlipJob() ? kFlip : job->IsQuickFlipJob() ? kQuickFlip : kThreeAxis);
    root["stock"] = WriteBox(job->GetStock());
    root["programZero"] = ToJson(job->GetProgramZero());
    const auto setups = job->GetSetups();
    // The key is written even when the job has no setups, with an empty list.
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

// Takes the outlines out of the contents by moving them, so one Contents serves for one call.
void Apply(CBrenvikDoc& doc, Contents& c)
{
    const std::shared_ptr<CJob> job = doc.GetJob();
    doc.SetGeometry(c.model);
    job->GetMachineBoundary() = std::move(c.boundary);
    job->GetMachineExclusion() = std::move(c.exclusion);
    // The job kind is set before anything else of the job's setups, because the bottom setup is
    // looked up further down as setup 1.
    if (c.jobType == kQuickFlip)
        job->MakeQuickFlipJob();
    else if (c.jobType == kFlip)
        job->MakeFlipJob();
    else
        job->Make3AxisJob();
    job->SetStock(c.stock);
    // An axis the file lacks keeps the job's value: with a zero of (5, 6, 7) and only z read, as
    // 0, the result is (5, 6, 0).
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
    // Here and below, a setting the file lacks is set again to the value the job already has.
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
            // BottomSetup carries no tolerance, so the job's is used; this has to follow the job's
            // SetTolerance above, or the old value would be copied.
            bottom->SetTolerance(job->GetTolerance());
            bottom->SetStock(c.bottom->stock);
            bottom->SetProgramZero(c.bottom->zero);
            if (c.bottom->maxDepth)
                bottom->SetMaxDepth(*c.bottom->maxDepth);
        }
    }
    doc.SetMaterial(c.material);
}

// Only std::bad_alloc becomes a report here. Other exceptions, such as the progress's cancel, pass
// on to the caller, and the contents may be left partly filled.
bool ReadGuarded(json_value& value, const CBrenvikDoc& doc, Contents& contents, JobFileReport& report,
                 json_face_lists* faces, json_number_lists* heights, bv::progress* progress)
{
    try {
        return Read(value, doc, contents, report, faces, heights, progress);
    } catch (const std::bad_alloc&) {
        report.error = bv::Translate("There is not enough memory to open this job file.");
        return false;
    }
}

} // namespace jobfile

// Any mode but 1 writes, and then the report is left untouched.
bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc, JobFileReport& report)
{
    if (mode != 1)
        return jobfile::Write(value, doc);
    jobfile::Contents contents;
    if (!jobfile::ReadGuarded(value, doc, contents, report, nullptr, nullptr))
        return false;
    jobfile::Apply(doc, contents);
    return true;
}

bool JsonArchive(json_value& value, int mode, CBrenvikDoc& doc)
{
    JobFileReport report;
    return JsonArchive(value, mode, doc, report);
}

// Gives an empty string when WriteJobPart fails, which happens when the material cannot be bound.
// The text also lacks the version, magic and units, which Write adds.
std::string JobTextWithoutModel(CBrenvikDoc& doc)
{
    json_value root = json_value::Object();
    std::string text;
    if (jobfile::WriteJobPart(root, doc))
        root.Write(text);
    return text;
}
