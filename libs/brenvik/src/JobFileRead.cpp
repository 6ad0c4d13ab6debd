// Reading a job file into a staging record, checking every value on the way.
#include "JobFileContents.h"

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/JsonArchive.h"
#include "bv/RangeEndText.h"
#include "bv/json.h"
#include "bv/UserDecimals.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/OperationLimits.h"
#include "camlib/OperationValueRanges.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <new>

namespace jobfile {

namespace {

// A translated message; a catalogue entry with broken braces falls back to English.
template <class... Args>
std::wstring Say(const char* english, const Args&... args)
{
    try {
        return fmt::format(fmt::runtime(bv::Translate(english)), args...);
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(ToWide(english)), args...);
    }
}

void Warn(JobFileReport& report, std::wstring text)
{
    spdlog::warn("Job file: {}", ToUtf8(text));
    report.warnings.push_back(std::move(text));
}

bool Fail(JobFileReport& report, std::wstring text)
{
    spdlog::warn("Job file refused: {}", ToUtf8(text));
    report.error = std::move(text);
    return false;
}

bool NotFinitePlace(const json_value& value, std::string& path);

// A number too large for a double reads as infinite: it stands for the
// largest one of its sign, so that its field holds it to the field's nearer
// end as it would 1e308. True when any was.
bool HoldInfinities(json_value& value)
{
    bool held = false;
    double d = 0.0;
    switch (value.GetType()) {
    case json_value::Type::Double:
        value.GetDouble(d);
        if (std::isinf(d)) {
            value.SetDouble(std::copysign(std::numeric_limits<double>::max(), d));
            held = true;
        }
        return held;
    case json_value::Type::Array:
        for (int i = 0; i < value.Size(); ++i)
            held = HoldInfinities(value[i]) || held;
        return held;
    case json_value::Type::Object:
        for (int i = 0; i < value.MemberCount(); ++i)
            held = HoldInfinities(value[value.GetKey(i)]) || held;
        return held;
    default:
        return false;
    }
}

// A number of a notice: six significant digits, whatever the program's C
// locale, in the user's decimal convention.
std::wstring NoticeNumber(double v) { return InUserDecimals(ToWide(fmt::format("{:.6g}", v))); }

// A length or rate (millimetres, per minute) in the unit the user reads:
// inches for an inch user.
bool InchesOf(std::string_view unit, bool inch) { return inch && (unit == "mm" || unit == "mm/min"); }
std::wstring NoticeValue(double v, std::string_view unit, bool inch)
{
    return NoticeNumber(InchesOf(unit, inch) ? v / 25.4 : v);
}
std::wstring NoticeUnit(std::string_view unit, bool inch)
{
    if (!InchesOf(unit, inch))
        return ToWide(std::string(unit));
    return unit == "mm" ? L"in" : L"in/min";
}
std::wstring NoticeLength(double mm, bool inch) { return NoticeValue(mm, "mm", inch); }
// An end of a range in the unit the user reads, as the dialogs and the
// calculation tell it (to their decimals, rounded inwards where those do not
// give it exactly): never a figure beyond the end, which the range would
// refuse, nor one a dialog tells otherwise.
std::wstring NoticeEnd(double v, std::string_view unit, bool inch, bool least)
{
    const bool inches = InchesOf(unit, inch);
    return InUserDecimals(RangeEndToNotice(inches ? v / 25.4 : v, inches ? 4 : 3, least));
}
// The ends the user's own field takes, as its dialog and the calculation tell them.
std::wstring NoticeLeast(const ValueRange& range, std::string_view unit, bool inch)
{
    return NoticeEnd(range.LeastFor(InchesOf(unit, inch)), unit, inch, true);
}
std::wstring NoticeMost(const ValueRange& range, std::string_view unit, bool inch)
{
    return NoticeEnd(range.MostFor(InchesOf(unit, inch)), unit, inch, false);
}

// A value as the file gave it: a number of a length or rate in the user's
// unit, any other text as the file has it.
std::wstring NoticeGiven(const std::string& given, std::string_view unit, bool inch)
{
    double v = 0.0;
    const char* end = given.data() + given.size();
    const auto [at, error] = std::from_chars(given.data(), end, v);
    if (error != std::errc() || at != end)
        return ToWide(given);
    return InchesOf(unit, inch) ? NoticeValue(v, unit, inch) : InUserDecimals(ToWide(given));
}

// A value of the job as its dialog takes it: the range (millimetres), and a
// value outside it that still stands for something (0 for the margin of a job
// that machines the whole stock, any negative retract height for one not set).
struct JobField {
    const char* key;
    const char* name;
    ValueRange range;
    bool (*alsoAccepted)(double) = nullptr;
};

bool NegativeMeansUnset(double d) { return d < 0.0; }
bool ZeroMeansWholeStock(double d) { return d == 0.0; }

// A number member held to its field's range. Missing: nothing read. Present but
// not a number, or outside: the current value stays and the user hears of it,
// with the value given and the one kept.
std::optional<double> Number(const json_value& root, const JobField& field, double current, JobFileReport& report)
{
    const json_value& v = root.Get(field.key);
    if (!v.IsDefined())
        return std::nullopt;
    double d = 0.0;
    const bool number = v.GetDouble(d, true) && !v.IsString() && !v.IsBool();
    if (number && (field.range.HoldsWritten(d) || (field.alsoAccepted && std::isfinite(d) && field.alsoAccepted(d))))
        return d;
    std::wstring given;
    if (number) {
        given = NoticeLength(d, report.inch);
    } else {
        std::string text;
        v.Write(text);
        given = ToWide(text.substr(0, 40));
    }
    const std::wstring unit = NoticeUnit("mm", report.inch);
    const std::wstring least = NoticeLeast(field.range, "mm", report.inch);
    const std::wstring most = NoticeMost(field.range, "mm", report.inch);
    const std::wstring range = field.range.aboveMin ? Say("is not above {} and at most {} {}", least, most, unit)
                                                    : Say("is not within {} to {} {}", least, most, unit);
    // A height not set is no figure: -1 would read as one.
    const std::wstring kept = field.alsoAccepted == NegativeMeansUnset && current < 0.0
                                  ? Say("it stays not set, and the default is used")
                                  : Say("the current value, {} {}, is kept", NoticeLength(current, report.inch), unit);
    Warn(report, Say("The job's {} (\"{}\") {} {}; {}.", bv::Translate(field.name), ToWide(field.key), given, range,
                     kept));
    return std::nullopt;
}

bool Finite(double) { return true; }
bool NotNegative(double d) { return d >= 0.0; }
bool Positive(double d) { return d > 0.0; }

constexpr ValueRange kSetupPosition = kSetupPositionRange;

// A flag the file writes as a number (0 or 1) or as true or false; anything
// else keeps the current setting, and is said.
std::optional<bool> Flag(const json_value& root, const char* key, const char* name, bool current,
                         JobFileReport& report)
{
    const json_value& v = root.Get(key);
    if (!v.IsDefined())
        return std::nullopt;
    bool flag = false;
    double d = -1.0;
    if (v.IsBool() && v.GetBool(flag))
        return flag;
    if (!v.IsString() && v.GetDouble(d, true) && (d == 0.0 || d == 1.0))
        return d == 1.0;
    std::string given;
    v.Write(given);
    Warn(report, Say("The job's {} (\"{}\") {} is neither true nor false; the current setting, {}, is kept.",
                     bv::Translate(name), ToWide(key), ToWide(given.substr(0, 40)), current ? L"true" : L"false"));
    return std::nullopt;
}

bool ReadPoint(const json_value& v, Point& p)
{
    double c[3];
    const char* keys[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        if (!v.Get(keys[i]).GetDouble(c[i], true) || !std::isfinite(c[i]))
            return false;
    p = Point(c[0], c[1], c[2]);
    return true;
}

// Outlines are model-space data the machining relies on: one that does not
// read fails the load.
bool ReadOutlines(json_value& root, const char* key, std::vector<CPolyline>& out, JobFileReport& report)
{
    json_value& v = root[key];
    if (!v.IsArray() || !AllFinite(v))
        return Fail(report, Say("The outlines \"{}\" cannot be read.", ToWide(key)));
    for (int i = 0; i < v.Size(); ++i) {
        CPolyline outline;
        if (!JsonArchive(v[i], 1, outline))
            return Fail(report, Say("The outlines \"{}\" cannot be read.", ToWide(key)));
        out.push_back(std::move(outline));
    }
    return true;
}

bool ReadModel(json_value& root, Contents& c, JobFileReport& report, json_face_lists* faces,
               json_number_lists* heights, bv::progress* progress)
{
    const json_value& flag = root.Get("isPoly");
    bool isPoly = false;
    if (flag.IsDefined() && !flag.GetBool(isPoly, true))
        return Fail(report, Say("The model kind cannot be read."));
    json_value& v = root[isPoly ? "model" : "relief"];
    if (!v.IsObject() || !AllFinite(v))
        return Fail(report, Say("The model cannot be read."));
    bool ok = false;
    try {
        if (isPoly) {
            auto model = std::make_shared<CPolygonModel2>();
            ok = JsonArchive(v, 1, *model, nullptr, faces, progress);
            c.model = model;
        } else {
            auto relief = std::make_shared<bvReliefModel>();
            ok = JsonArchive(v, 1, *relief, heights);
            c.model = relief;
        }
    } catch (const json_archive_error&) {
        ok = false;
    }
    return ok || Fail(report, Say("The model cannot be read."));
}

// Why a stock box read is one its dialog would refuse, in the user's words: a
// corner beyond the positions a setup accepts, or a side longer than a stock
// can be. Empty when it is not.
std::wstring StockBoxProblem(const Point& lo, const Point& hi, bool inch)
{
    const std::wstring unit = NoticeUnit("mm", inch);
    for (const Point& p : {lo, hi})
        for (const double v : {p.x, p.y, p.z})
            if (!kSetupPosition.HoldsWritten(v))
                return Say("a corner at {} {} lies beyond {} {} of the origin", NoticeLength(v, inch), unit,
                           NoticeMost(kSetupPosition, "mm", inch), unit);
    for (const double side : {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z})
        if (!kSetupLengthRange.HoldsWritten(side))
            return Say("a side of {} {} is not within 0 to {} {}", NoticeLength(side, inch), unit,
                       NoticeMost(kSetupLengthRange, "mm", inch), unit);
    return {};
}

// The stock of the current stock's kind on the box read; the current box when
// none was read, or when the one read is beyond what its dialog takes.
std::shared_ptr<CStock> ReadStock(const json_value& v, const std::shared_ptr<CStock>& current, JobFileReport& report)
{
    BoundingBox box = current->GetBoundingBox();
    Point lo, hi;
    if (v.IsDefined()) {
        if (!ReadPoint(v.Get("min"), lo) || !ReadPoint(v.Get("max"), hi))
            Warn(report, Say("The stock cannot be read; the current stock is kept."));
        else if (const std::wstring why = StockBoxProblem(lo, hi, report.inch); !why.empty())
            Warn(report, Say("The stock was refused: {}; the current stock is kept.", why));
        else
            box = BoundingBox(lo, hi);
    }
    return current->FromBox(box);
}

// What a value refused in an operation became, naming the operation, the
// value the file gave and what is kept in its place.
std::wstring OpValueNotice(int number, const CMachineOp& op, const OpValueRefusal& r, bool inch)
{
    // A tool's value is told in the tool's own unit, as its editor shows it.
    const bool userInch = inch && !r.ofTool;
    const std::string_view kept = r.field.unit;
    const std::wstring unit = NoticeUnit(kept, userInch);
    const std::wstring given = NoticeGiven(r.given, kept, userInch);
    const std::wstring least = NoticeLeast(r.field.range, kept, userInch);
    const std::wstring most = NoticeMost(r.field.range, kept, userInch);
    const std::shared_ptr<CTool> tool = op.GetTool();
    const std::wstring toolName = tool ? tool->GetLabel() : std::wstring();
    // A kind without a default tool (drilling) is left without one.
    if (r.toolUnread && !tool)
        return Say("Operation {} ({}): its tool was refused ({}); it has no tool and is not calculated.", number,
                   op.GetDescription(), ToWide(r.given));
    if (r.toolUnread)
        return Say("Operation {} ({}): its tool was refused ({}); the default tool, {}, is used in its place.", number,
                   op.GetDescription(), ToWide(r.given), toolName);
    if (r.choice)
        return Say("Operation {} ({}): {} {} is not a value it takes; {} is used in its place.", number,
                   op.GetDescription(), bv::Translate(r.field.name), ToWide(r.given), ToWide(r.kept));
    if (r.ofTool)
        return Say("Operation {} ({}): its tool's {} {} {} is not within {} to {} {}; the default tool, {}, is used in "
                   "its place.",
                   number, op.GetDescription(), bv::Translate(r.field.name), given, unit, least, most, unit, toolName);
    if (r.leftUnset)
        return Say("Operation {} ({}): {} {} {} is not within {} to {} {}; it is left to the tool's proposal.", number,
                   op.GetDescription(), bv::Translate(r.field.name), given, unit, least, most, unit);
    if (r.leftOut && r.unreadable)
        return Say("Operation {} ({}): {} drilling locations that are not numbers were left out.", number,
                   op.GetDescription(), r.count);
    if (r.leftOut)
        return Say("Operation {} ({}): {} drilling locations beyond {} {} of the origin were left out (the first at {} "
                   "{}).",
                   number, op.GetDescription(), r.count, most, unit, given, unit);
    return Say("Operation {} ({}): {} {} {} is not within {} to {} {}; {} {} is used in its place.", number,
               op.GetDescription(), bv::Translate(r.field.name), given, unit, least, most, unit,
               NoticeValue(r.put, kept, userInch), unit);
}

// Each operation on its own: one that cannot be made or read is left out, and
// the rest still load, each value held to its field's range.
std::vector<std::shared_ptr<CMachineOp>> ReadOps(const json_value& list, JobFileReport& report)
{
    std::vector<std::shared_ptr<CMachineOp>> ops;
    if (!list.IsDefined())
        return ops;
    if (!list.IsArray()) {
        Warn(report, Say("The operations cannot be read."));
        return ops;
    }
    for (int i = 0; i < list.Size(); ++i) {
        const json_value& given = list.Item(i);
        json_value finite;
        std::string where;
        if (given.IsObject() && NotFinitePlace(given, where)) {
            finite.Assign(given);
            HoldInfinities(finite);
        }
        const json_value& entry = finite.IsDefined() ? finite : given;
        std::string type;
        entry.Get("type").GetString(type);
        std::shared_ptr<CMachineOp> op;
        std::wstring why;
        if (!entry.IsObject()) {
            why = Say("it cannot be read");
        } else if (std::string where; NotFinitePlace(entry, where)) {
            why = Say("its \"{}\" is not a finite number", ToWide(where));
        } else if (!(op = CreateMachineOp(type))) {
            why = Say("its type \"{}\" is not known", ToWide(type));
        } else {
            try {
                if (!op->FromJSON(entry))
                    why = Say("it cannot be read");
            } catch (const json_archive_error&) {
                why = Say("it cannot be read");
            }
        }
        if (!why.empty()) {
            Warn(report, Say("Operation {} was left out: {}.", i + 1, why));
            continue;
        }
        std::vector<OpValueRefusal> refusals;
        op = BoundOperationValues(op, given, refusals, report.inch);
        for (const OpValueRefusal& refusal : refusals)
            Warn(report, OpValueNotice(i + 1, *op, refusal, report.inch));
        ops.push_back(op);
    }
    return ops;
}

bool AxisUsable(const Point& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && a.Length() > 1e-9;
}

std::optional<BottomSetup> ReadBottom(const json_value& v, const std::shared_ptr<CStock>& current, double maxDepth,
                                      JobFileReport& report)
{
    BottomSetup bottom;
    Point origin, x, y;
    const json_value& zero = v.Get("programZero");
    if (!v.IsObject() || !ReadPoint(zero.Get("origin"), origin) || !ReadPoint(zero.Get("xAxis"), x) ||
        !ReadPoint(zero.Get("yAxis"), y) || !AxisUsable(x) || !AxisUsable(y) || !AxisUsable(x.Cross(y))) {
        Warn(report, Say("The bottom setup cannot be read; it starts from the top setup's."));
        return std::nullopt;
    }
    bottom.zero = ProgramZero::FromAxes(origin, x, y);
    bottom.stock = ReadStock(v.Get("stock"), current, report);
    bottom.maxDepth = Number(v, {"maxDepth", "Max Depth", kSetupLengthRange}, maxDepth, report);
    bottom.ops = ReadOps(v.Get("machineOps"), report);
    return bottom;
}

// Material numbers feed the feeds-and-speeds divisions: a refused field keeps
// the current material's.
void CheckMaterial(MaterialDefinition& m, const MaterialDefinition& current, JobFileReport& report)
{
    struct Field {
        double MaterialDefinition::*field;
        const char* key;
        bool (*accept)(double);
    };
    const Field fields[] = {
        {&MaterialDefinition::chipload, "chipload", Positive},
        {&MaterialDefinition::sfm, "sfm", Positive},
        {&MaterialDefinition::power, "power", Positive},
        {&MaterialDefinition::maxdoc, "maxdoc", Finite},
        {&MaterialDefinition::finishAllowance, "finishAllowance", NotNegative},
        {&MaterialDefinition::plungeConstant, "plungeConstant", Positive},
    };
    for (const Field& f : fields) {
        const double d = m.*f.field;
        if (!std::isfinite(d) || !f.accept(d)) {
            m.*f.field = current.*f.field;
            Warn(report, Say("The value of \"{}\" was refused; the current value is kept.", ToWide(f.key)));
        }
    }
}

// Whether a value within is not finite, with `path` the member path to the
// first such ("stepover", "tool.diameter", "locations[3].x"; empty for the
// value itself). The depth is the parser's, which is bounded.
bool NotFinitePlace(const json_value& value, std::string& path)
{
    std::string inner;
    switch (value.GetType()) {
    case json_value::Type::Double: {
        double d = 0.0;
        value.GetDouble(d);
        path.clear();
        return !std::isfinite(d);
    }
    case json_value::Type::Array:
        for (int i = 0; i < value.Size(); ++i)
            if (NotFinitePlace(value.Item(i), inner)) {
                path = fmt::format("[{}]", i) + (inner.empty() || inner[0] == '[' ? inner : "." + inner);
                return true;
            }
        return false;
    case json_value::Type::Object:
        for (int i = 0; i < value.MemberCount(); ++i) {
            const std::string key = value.GetKey(i);
            if (NotFinitePlace(value.Get(key), inner)) {
                path = key + (inner.empty() || inner[0] == '[' ? inner : "." + inner);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

} // namespace

bool AllFinite(const json_value& value)
{
    switch (value.GetType()) {
    case json_value::Type::Double: {
        double d = 0.0;
        value.GetDouble(d);
        return std::isfinite(d);
    }
    case json_value::Type::Array:
        for (int i = 0; i < value.Size(); ++i)
            if (!AllFinite(value.Item(i)))
                return false;
        return true;
    case json_value::Type::Object:
        for (int i = 0; i < value.MemberCount(); ++i)
            if (!AllFinite(value.Get(value.GetKey(i))))
                return false;
        return true;
    default:
        return true;
    }
}

bool Read(json_value& root, const CBrenvikDoc& doc, Contents& c, JobFileReport& report, json_face_lists* faces,
          json_number_lists* heights, bv::progress* progress)
{
    if (!root.IsObject())
        return Fail(report, Say("This is not a job file."));
    int version = 0;
    if (!root.Get("version").GetInt(version, true) || version != kVersion)
        return Fail(report, Say("This job file was written by a version that cannot be read."));
    std::string magic;
    if (!root.Get("magic").GetString(magic) || magic != kMagic)
        return Fail(report, Say("This is not a job file."));
    bool millimetres = false;
    // True or false (1 or 0): any other value would be taken for one of them.
    const json_value& units = root.Get("units");
    double unitNumber = -1.0;
    const bool unitsRead = units.IsBool() ? units.GetBool(millimetres)
                                          : !units.IsString() && units.GetDouble(unitNumber, true) &&
                                                (unitNumber == 0.0 || unitNumber == 1.0);
    if (!units.IsBool())
        millimetres = unitNumber == 1.0;
    if (!unitsRead)
        return Fail(report, Say("The job file's units cannot be read."));
    if (!millimetres)
        return Fail(report, Say("The job file is not in millimetres and cannot be read."));
    if (!ReadModel(root, c, report, faces, heights, progress) || !ReadOutlines(root, "machineBoundary", c.boundary, report) ||
        !ReadOutlines(root, "machineExclusion", c.exclusion, report))
        return false;

    const std::shared_ptr<CJob> job = doc.GetJob();
    const json_value& type = root.Get("jobType");
    c.jobType = job->IsFlipJob() ? kFlip : job->IsQuickFlipJob() ? kQuickFlip : kThreeAxis;
    if (type.IsDefined() && !type.GetInt(c.jobType, true))
        return Fail(report, Say("The job type cannot be read."));
    if (c.jobType != kFlip && c.jobType != kQuickFlip && c.jobType != kThreeAxis) {
        Warn(report, Say("The job type {} is not one the program makes; a 3-axis job is made.", c.jobType));
        c.jobType = kThreeAxis;
    }

    std::shared_ptr<CStock> current = job->GetStock();
    if (!current)
        current = MakeRectStock(Point(0, 0, 0), Point(1, 1, 1));
    c.stock = ReadStock(root.Get("stock"), current, report);
    const json_value& zero = root.Get("programZero");
    const char* axes[3] = {"x", "y", "z"};
    const Point currentZero = job->GetProgramZero();
    const double currentAxes[3] = {currentZero.x, currentZero.y, currentZero.z};
    for (int i = 0; i < 3; ++i)
        c.zero[i] = Number(zero, {axes[i], "Program Zero", kSetupPosition}, currentAxes[i], report);
    c.ops = ReadOps(root.Get("machineOps"), report);
    c.maxDepth = Number(root, {"maxDepth", "Max Depth", kSetupLengthRange}, job->GetMaxDepth(), report);
    // Any retract below 0 means "not set": the safe heights then use the default.
    c.retract = Number(root, {"retract", "Retract Height", kRetractHeightRange, NegativeMeansUnset},
                       job->GetRetractHeight(), report);
    if (const auto whole = Flag(root, "machineWholeStock", "Machine Whole Stock", job->GetMachineWholeStock(), report))
        c.wholeStock = *whole;
    c.margin = Number(root, {"machineMargin", "Distance Around Geometry",
                             EitherUnit(kMinMarginMM, kMaxMarginMM, kMinMarginInch, kMaxMarginInch),
                             ZeroMeansWholeStock},
                      job->GetMachiningMargin(), report);
    c.tolerance = Number(root, {"tolerance", "Tolerance",
                                EitherUnit(kMinToleranceMM, kMaxToleranceMM, kMinToleranceInch, kMaxToleranceInch)},
                         job->GetTolerance(), report);

    c.material = doc.GetMaterial();
    json_value& material = root["material"];
    if (material.IsObject()) {
        MaterialDefinition::Bind(material, 1, c.material);
        CheckMaterial(c.material, doc.GetMaterial(), report);
    }
    if (c.jobType == kQuickFlip) {
        c.bottom = ReadBottom(root.Get("bottomSetup"), current, job->GetMaxDepth(), report);
        if (!c.bottom)
            c.jobType = kFlip;
    }
    return true;
}

} // namespace jobfile
