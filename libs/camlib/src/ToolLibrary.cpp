/*
 * Keeps the tool list in memory: lookup by index, by pointer or by sameness, adding and removing,
 * and the way to JSON and back. RefusalOf is the gate that AddTool and FromJSON both ask before a
 * tool enters the list, and it answers with a sentence the user can read. FromJSON gathers those
 * sentences in loadRefusals, which LoadJSON reads afterwards to decide whether the original file
 * has to be kept as a copy.
 */
#include "camlib/ToolLibrary.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <string_view>

#include "bv/json.h"
#include "bv/RangeEndText.h"
#include "bv/str.h"
#include "camlib/OperationValueRanges.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

namespace {

// The refused value with the figures that tell it from the range's ends as
// they are told (10000.01 against 10000), at most those of a double.
std::wstring RefusedInToolUnit(double v, double scale, const std::wstring& least, const std::wstring& most)
{
    // Against an end told as 10000, the value 10000.01 still prints as 10000 at six figures and
    // first differs at seven, where the loop stops.
    for (int figures = 6; figures < 17; ++figures) {
        const std::wstring text = fmt::format(L"{:.{}g}", v / scale, figures);
        if (text != least && text != most)
            return text;
    }
    return fmt::format(L"{:.17g}", v / scale);
}

}  // namespace

std::optional<std::wstring> CToolLibrary::RefusalOf(const CTool& tool)
{
    const std::optional<OpValueOutside> outside = FirstToolValueOutsideRange(tool);
    if (!outside) {
        // Checked once the ranges have passed, so a value outside its range gets the more exact
        // message. No value returned means the tool is accepted.
        if (!tool.IsValid())
            return bv::Translate("its diameter must be above 0 and its taper angle at most 80 degrees");
        return std::nullopt;
    }
    const OpValueField& field = outside->field;
    const std::string_view named = field.unit;
    const bool length = named == "mm", rate = named == "mm/min";
    const bool inch = (length || rate) && tool.GetUnits() == Dimension::kInch;
    // The value and both ends are divided by the same scale, so a range end of 254 mm reads as 10
    // in for an inch tool. Fields that are neither length nor rate keep scale 1 and get no unit.
    const double scale = inch ? 25.4 : 1.0;
    // The editors' decimals, so that the end told is the one they tell.
    const int decimals = inch ? 4 : 3;
    const std::wstring unit = length ? (inch ? L" in" : L" mm") : rate ? (inch ? L" in/min" : L" mm/min") : std::wstring();
    const std::wstring least = RangeEndToNotice(field.range.LeastFor(inch) / scale, decimals, true);
    const std::wstring most = RangeEndToNotice(field.range.MostFor(inch) / scale, decimals, false);
    return bv::TranslateFormat("its {} {} is not within {} to {}", bv::Translate(field.name),
                               RefusedInToolUnit(outside->value, scale, least, most) + unit, least + unit,
                               most + unit);
}

std::shared_ptr<CTool> CToolLibrary::GetTool(int i) const
{
    return IsValidIndex(i) ? tools[static_cast<std::size_t>(i)] : nullptr;
}

bool CToolLibrary::AddTool(const std::shared_ptr<CTool>& tool)
{
    if (!tool || RefusalOf(*tool))
        return false;
    // The pointer is shared, not the tool copied: a later change to the tool shows in the library
    // without passing RefusalOf again.
    tools.push_back(tool);
    return true;
}

bool CToolLibrary::Remove(int i)
{
    if (!IsValidIndex(i))
        return false;
    // Later tools move down by one, so indexes held from before the call no longer fit.
    tools.erase(tools.begin() + i);
    return true;
}

int CToolLibrary::IndexOf(const std::shared_ptr<CTool>& tool) const
{
    // Compares pointers, unlike FindIndex, which asks IsSame and so also finds an equal tool held
    // in another object.
    for (int i = 0; i < GetCount(); ++i)
        if (tools[static_cast<std::size_t>(i)] == tool)
            return i;
    return -1;
}

int CToolLibrary::FindIndex(const std::shared_ptr<CTool>& tool) const
{
    if (!tool)
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (tools[static_cast<std::size_t>(i)]->IsSame(*tool))
            return i;
    return -1;
}

std::shared_ptr<CTool> CToolLibrary::FindOrAdd(const std::shared_ptr<CTool>& tool)
{
    const int i = FindIndex(tool);
    // An equal tool already held wins, so callers must go on with the returned pointer, not the
    // one they passed.
    if (i >= 0)
        return tools[static_cast<std::size_t>(i)];
    AddTool(tool);
    return tool;
}

json_value CToolLibrary::ToJSON() const
{
    json_value out = json_value::Array();
    for (const auto& tool : tools)
        out.Append(tool->ToJSON());
    return out;
}

bool CToolLibrary::FromJSON(const json_value& value)
{
    // Tested before anything is cleared, so a value that is not an array leaves the list as it
    // was.
    if (!value.IsArray())
        return false;
    tools.clear();
    loadRefusals.clear();
    for (int i = 0; i < value.Size(); ++i) {
        auto tool = std::make_shared<CTool>();
        std::string unread;
        if (!tool->FromJSON(value.Item(i), &unread)) {
            loadRefusals.push_back(fmt::format(L"Tool {}: {}", i + 1, ToWide(unread)));
            continue;
        }
        // A repeat of a tool already taken is dropped without a refusal, as nothing is lost.
        if (FindIndex(tool) >= 0)
            continue;
        if (const std::optional<std::wstring> why = RefusalOf(*tool)) {
            // Named as the user knows it: its place in the file, its own name
            // when it has one, and its shape.
            const std::wstring description = tool->GetDescription().empty()
                                                 ? std::wstring()
                                                 : L" \"" + tool->GetDescription() + L"\"";
            loadRefusals.push_back(fmt::format(L"Tool {}{} ({}): {}", i + 1, description, tool->GetLabel(), *why));
            continue;
        }
        tools.push_back(tool);
    }
    // True even when tools were left out; loadRefusals tells that. Its numbers count places in the
    // file, which can differ from indexes in the list.
    return true;
}
