/*
 * Holds the settings of the pencil finishing operation and moves them to and from JSON. The
 * setters store a value and then call Invalidate(), and FromJSON does the same once after its last
 * field, so a changed setting does not leave an earlier result standing. Saving lets
 * WriteCommonJSON fill in the common keys and adds four of its own; loading mirrors this with
 * ReadSharedKeys followed by the same four.
 */
#include "camlib/bvOpPencil.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "bv/json.h"
#include "camlib/Tool.h"
#include "camlib/ToolBuilders.h"
#include "camlib/Translate.h"

bvOpPencil::bvOpPencil()
{
    tool = GetDefaultTool();
    feedrate = Dimension::FromInch(5.0);
    plungerate = Dimension::FromInch(2.0);
}

bvOpPencil::~bvOpPencil() = default;

const char* bvOpPencil::TypeKey()
{
    return "pencil";
}

std::wstring bvOpPencil::GetDisplayName() const
{
    return bv::Translate("Pencil Finish");
}

bool bvOpPencil::SetRegion(const MachineRegion::Polylines& value)
{
    region = value;
    Invalidate();
    return true;
}

void bvOpPencil::ClearRegion()
{
    region.Clear();
    Invalidate();
}

void bvOpPencil::SetFullRetractsOnly(bool on)
{
    fullRetractsOnly = on;
    Invalidate();
}

void bvOpPencil::SetEnableArcFit(bool on)
{
    enableArcFit = on;
    Invalidate();
}

void bvOpPencil::SetArcFitTolerance(const Dimension& value)
{
    arcFitTolerance = value;
    Invalidate();
}

void bvOpPencil::SetCutoutOnly(bool on)
{
    cutoutOnly = on;
    Invalidate();
}

json_value bvOpPencil::ToJSON() const
{
    json_value value = json_value::Object();
    WriteCommonJSON(value);
    value["fullRetractsOnly"].SetBool(fullRetractsOnly);
    value["enableArcFit"].SetBool(enableArcFit);
    value["cutoutOnly"].SetBool(cutoutOnly);
    value["arcFitTolerance"].SetDouble(arcFitTolerance.GetMM());
    return value;
}

bool bvOpPencil::FromJSON(const json_value& value)
{
    // The shared reader takes uuid, description, rates, speed, the tool (only
    // one that reads) and a checked tolerance; which keys are required, and
    // "enabled" in any form that converts, are this kind's own.
    ReadSharedKeys(value);
    // A missing or unreadable key clears ok but does not stop the load, so a false return still
    // leaves the readable values applied.
    bool ok = true;
    bool flag = false;
    if (value.Get("enabled").GetBool(flag, true))
        enabled = flag;
    else
        ok = false;
    double number = 0.0;
    // The numbers read here are thrown away; the loop tests that the required keys are there,
    // since ReadSharedKeys has already taken their values.
    for (const char* key : {"tolerance", "plungerate", "feedrate"})
        if (!value.Get(key).GetDouble(number, true))
            ok = false;
    int rpmRead = 0;
    if (!value.Get("rpm").GetInt(rpmRead, true))
        ok = false;

    // Pairs a key with the member it fills, so one loop handles the three flags; a key that does
    // not read leaves its member as it was.
    const std::pair<const char*, bool*> flags[] = {
        {"fullRetractsOnly", &fullRetractsOnly}, {"enableArcFit", &enableArcFit}, {"cutoutOnly", &cutoutOnly}};
    for (const auto& [key, member] : flags) {
        if (value.Get(key).GetBool(flag, true))
            *member = flag;
        else
            ok = false;
    }
    // Only a real number: an integer here marks a file this reader does not know.
    if (value.Get("arcFitTolerance").GetDouble(number, false)) {
        // A non-finite number is logged and skipped but leaves ok alone, unlike a missing key.
        if (std::isfinite(number))
            arcFitTolerance = Dimension::FromMM(number);
        else
            spdlog::warn("Pencil Finish: \"arcFitTolerance\" is not a finite number; the current value stays");
    } else {
        ok = false;
    }
    Invalidate();
    return ok;
}
