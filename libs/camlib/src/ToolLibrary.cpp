#include "camlib/ToolLibrary.h"

#include "bv/json.h"
#include "camlib/Tool.h"

std::shared_ptr<CTool> CToolLibrary::GetTool(int i) const
{
    return IsValidIndex(i) ? tools[static_cast<std::size_t>(i)] : nullptr;
}

bool CToolLibrary::AddTool(const std::shared_ptr<CTool>& tool)
{
    if (!tool || !tool->IsValid())
        return false;
    tools.push_back(tool);
    return true;
}

bool CToolLibrary::Remove(int i)
{
    if (!IsValidIndex(i))
        return false;
    tools.erase(tools.begin() + i);
    return true;
}

int CToolLibrary::IndexOf(const std::shared_ptr<CTool>& tool) const
{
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
    if (!value.IsArray())
        return false;
    tools.clear();
    for (int i = 0; i < value.Size(); ++i) {
        auto tool = std::make_shared<CTool>();
        if (tool->FromJSON(value.Item(i)))
            FindOrAdd(tool);
    }
    return true;
}
