// Loading and saving the tool library: the JSON file, the import of the older binary
// file, and the protection of a JSON file the program cannot read.

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "bv/binary_file.h"
#include "bv/dimension.h"
#include "bv/fileutil.h"
#include "bv/json.h"
#include "bv/platform/FileInfo.h"
#include "bv/str.h"
#include "camlib/Tool.h"
#include "camlib/ToolChecks.h"
#include "camlib/ToolLibrary.h"

namespace {

// The tool a library holds when nothing could be loaded: a 1/8-inch ball mill,
// with a shank and a length a job keeps (a tool without them is refused
// before it is calculated).
std::shared_ptr<CTool> FallbackBallTool()
{
    auto tool = std::make_shared<CTool>();
    tool->SetUnits(Dimension::kInch);
    tool->SetDiameter(0.125);
    tool->SetCornerRadius(0.0625);
    tool->SetFluteLength(1);
    tool->SetShaftDiameter(0.125);
    tool->SetOverallLength(1.5);
    tool->SetFeedrate(Dimension(Dimension::kInch, 5));
    tool->SetPlungerate(Dimension(Dimension::kInch, 5));
    tool->SetRPM(5000);
    tool->SetStepover(Dimension(Dimension::kInch, 0.01));
    return tool;
}

// The fields of one binary record, in file order.
struct LegacyRecord {
    std::int32_t unitFlag = 0;
    double diameter = 0, cornerRadius = 0, taperAngle = 0, fluteLength = 0, shaftDiameter = 0,
           overallLength = 0;
    std::int32_t toolNumber = 0;
    double feedrate = 0, plungerate = 0, stepover = 0, depthPerPass = 0, rpm = 0;
};

bool RefuseRecord(const char* key, double v, const char* why)
{
    spdlog::warn("Imported tool refused: \"{}\" is {} ({})", key, v, why);
    return false;
}

// The same refusals as the JSON form of a tool: a binary file is outside input too,
// and a zero stepover or depth would stall every operation that steps by it. The
// values are checked in millimetres, the unit the library is saved in: an inch value
// that overflows once converted would be written as null and lost at the next load.
bool IsUsable(const LegacyRecord& r, int unit)
{
    const auto mm = [unit](double v) { return Dimension::Convert(v, unit, Dimension::kMM); };
    const struct {
        const char* key;
        double v;
    } lengths[] = {{"diameter", mm(r.diameter)},         {"cornerRadius", mm(r.cornerRadius)},
                   {"fluteLength", mm(r.fluteLength)},   {"shaftDiameter", mm(r.shaftDiameter)},
                   {"overallLength", mm(r.overallLength)}, {"stepover", mm(r.stepover)},
                   {"depthPerPass", mm(r.depthPerPass)}},
      others[] = {{"taperAngle", r.taperAngle},
                  {"feedrate", mm(r.feedrate)},
                  {"plungerate", mm(r.plungerate)},
                  {"rpm", r.rpm}};
    for (const auto& item : others)
        if (!std::isfinite(item.v))
            return RefuseRecord(item.key, item.v, "not a finite number");
    for (const auto& item : lengths)
        if (!std::isfinite(item.v) || std::fabs(item.v) > kMaxToolLengthMM)
            return RefuseRecord(item.key, item.v, "beyond the size of a cutting tool");
    for (const auto& item : {lengths[0], lengths[5], lengths[6]})
        if (item.v < kMinToolStepMM)
            return RefuseRecord(item.key, item.v, "too small to cut");
    if (r.fluteLength < 0)
        return RefuseRecord("fluteLength", r.fluteLength, "a length cannot be negative");
    const char* key = nullptr;
    double bad = 0;
    if (const char* why = ToolShapeProblem(lengths[0].v, lengths[1].v, lengths[2].v, lengths[4].v, key, bad))
        return RefuseRecord(key, bad, why);
    if (const char* why = ToolRateProblem(mm(r.feedrate), mm(r.plungerate), r.rpm, key, bad))
        return RefuseRecord(key, bad, why);
    return true;
}

// "tools.json.bad-20261212-142530", with a counter when that name is taken; empty
// when every candidate is taken (a rename would replace an earlier kept file).
std::wstring AsideName(const std::wstring& path, const char* tag = "bad")
{
    const std::wstring base =
        path + ToWide(fmt::format(".{}-{:%Y%m%d-%H%M%S}", tag, fmt::localtime(std::time(nullptr))));
    std::wstring name = base;
    for (int n = 2; FileExists(name.c_str()); ++n) {
        if (n > 999)
            return std::wstring();
        name = base + L"-" + std::to_wstring(n);
    }
    return name;
}

}  // namespace

bool CToolLibrary::LoadJSON(const std::wstring& jsonPath)
{
    path = jsonPath;
    tools.clear();
    saveRefused = false;
    loadRefusals.clear();
    refusedCopy.clear();
    if (path.empty())
        return FromJSON(json_value::Undefined());

    std::string original;
    if (!ReadFileToString(path, original)) {
        // Something is there that this process cannot read: not ours to replace.
        if (FileExists(path.c_str())) {
            saveRefused = true;
            spdlog::error("The tool library {} exists but cannot be read; it will not be "
                          "overwritten",
                          ToUtf8(path));
        }
        return false;
    }
    std::string text = original;
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }),
               text.end());
    if (text.empty())
        return false;

    json_value value;
    std::wstring error;
    if (!value.Parse(text, error)) {
        std::string message = "ERROR: the JSON document is not well-formed:\n" + ToUtf8(error) + "\n";
        std::fwrite(message.data(), 1, message.size(), stdout);
        std::fflush(stdout);
        MoveAsideUnreadableFile();
        return false;
    }
    if (!FromJSON(value)) {
        MoveAsideUnreadableFile();
        return false;
    }
    if (!loadRefusals.empty())
        KeepRefusedFile(original);
    return true;
}

void CToolLibrary::KeepRefusedFile(const std::string& text)
{
    for (const std::wstring& line : loadRefusals)
        spdlog::warn("The tool library {} holds a tool left out: {}", ToUtf8(path), ToUtf8(line));
    const std::wstring aside = AsideName(path, "refused");
    if (!aside.empty() && WriteStringToFile(aside, text)) {
        refusedCopy = aside;
        spdlog::warn("The tool library {} was kept as {} before any save leaves its refused tools out", ToUtf8(path),
                     ToUtf8(aside));
        return;
    }
    saveRefused = true;
    spdlog::error("The tool library {} holds tools left out and could not be copied; it will not be overwritten",
                  ToUtf8(path));
}

void CToolLibrary::MoveAsideUnreadableFile()
{
    const std::wstring aside = AsideName(path);
    if (!aside.empty() && std::rename(ToUtf8(path).c_str(), ToUtf8(aside).c_str()) == 0) {
        spdlog::warn("The tool library {} could not be read; it was kept as {}", ToUtf8(path),
                     ToUtf8(aside));
        return;
    }
    saveRefused = true;
    spdlog::error("The tool library {} could not be read nor moved aside; it will not be "
                  "overwritten",
                  ToUtf8(path));
}

bool CToolLibrary::Load(const std::wstring& binaryPath)
{
    tools.clear();
    loadRefusals.clear();
    bv::binary_file file;
    bool ok = file.Open(binaryPath, false);
    std::int32_t count = 0;
    ok = ok && file.ReadInt32(count);
    // Tools are appended only as records arrive, so a huge count in a short file
    // costs nothing: reading stops at the first incomplete record.
    for (std::int32_t i = 0; ok && i < count; ++i)
        ok = ReadLegacyTool(file);
    ok = ok && file.CheckCRC();
    file.Close();
    if (ok && !tools.empty())
        return true;

    tools.clear();
    tools.push_back(FallbackBallTool());
    return true;
}

bool CToolLibrary::ReadLegacyTool(bv::binary_file& file)
{
    LegacyRecord r;
    bool ok = file.ReadInt32(r.unitFlag);
    ok &= file.ReadDouble(r.diameter);
    ok &= file.ReadDouble(r.cornerRadius);
    ok &= file.ReadDouble(r.taperAngle);
    ok &= file.ReadDouble(r.fluteLength);
    ok &= file.ReadDouble(r.shaftDiameter);
    ok &= file.ReadDouble(r.overallLength);
    ok &= file.ReadInt32(r.toolNumber);
    ok &= file.ReadDouble(r.feedrate);
    ok &= file.ReadDouble(r.plungerate);
    ok &= file.ReadDouble(r.stepover);
    ok &= file.ReadDouble(r.depthPerPass);
    ok &= file.ReadDouble(r.rpm);
    if (!ok)
        return false;
    const int unit = r.unitFlag == 1 ? Dimension::kInch : Dimension::kMM;
    if (!IsUsable(r, unit))
        return true;

    auto tool = std::make_shared<CTool>();
    tool->SetUnits(unit);
    tool->SetDiameter(r.diameter);
    tool->SetCornerRadius(r.cornerRadius);
    tool->SetTaperAngle(r.taperAngle);
    tool->SetFluteLength(r.fluteLength);
    tool->SetShaftDiameter(r.shaftDiameter);
    tool->SetOverallLength(r.overallLength);
    tool->SetToolNumber(r.toolNumber);
    tool->SetFeedrate(Dimension(unit, r.feedrate));
    tool->SetPlungerate(Dimension(unit, r.plungerate));
    tool->SetStepover(Dimension(unit, r.stepover));
    tool->SetDepthPerPass(Dimension(unit, r.depthPerPass));
    tool->SetRPM(static_cast<int>(std::ceil(r.rpm)));
    if (const std::optional<std::wstring> why = RefusalOf(*tool))
        loadRefusals.push_back(tool->GetLabel() + L": " + *why);
    else
        tools.push_back(tool);
    return true;
}

bool CToolLibrary::Save() const
{
    if (path.empty())
        return true;
    if (saveRefused) {
        spdlog::error("The tool library was not saved: {} holds data that could not be read",
                      ToUtf8(path));
        return false;
    }
    std::string text;
    ToJSON().Write(text);
    if (WriteStringToFile(path, text))
        return true;
    spdlog::error("The tool library could not be saved to {}", ToUtf8(path));
    return false;
}
