#pragma once
// DXF drawings written by the tests: groups as (code, value) pairs.

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "camlib/DXFReader.h"

// Shortest round-trip text, whatever the locale.
inline std::string DxfNumber(double v) { return fmt::format("{}", v); }

using DxfPairs = std::vector<std::pair<int, std::string>>;

inline std::string DxfText(const DxfPairs& groups, const char* lineEnd = "\n")
{
    std::string text;
    for (const auto& [code, value] : groups)
        text += std::to_string(code) + lineEnd + value + lineEnd;
    return text;
}

// An ENTITIES section holding the groups, then EOF.
inline std::string DxfEntities(const DxfPairs& entities, const DxfPairs& header = {})
{
    DxfPairs all;
    if (!header.empty()) {
        all.insert(all.end(), {{0, "SECTION"}, {2, "HEADER"}});
        all.insert(all.end(), header.begin(), header.end());
        all.push_back({0, "ENDSEC"});
    }
    all.insert(all.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
    all.insert(all.end(), entities.begin(), entities.end());
    all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return DxfText(all);
}

inline DxfPairs DxfLine(double x1, double y1, double x2, double y2, const std::string& layer = "0")
{
    return {{0, "LINE"}, {8, layer}, {10, DxfNumber(x1)}, {20, DxfNumber(y1)}, {30, "0"},
            {11, DxfNumber(x2)}, {21, DxfNumber(y2)}, {31, "0"}};
}

inline DxfPairs operator+(DxfPairs a, const DxfPairs& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The layer of that name, or null.
inline const DxfLayer* FindLayer(const DXFReader& reader, const std::string& name)
{
    for (const DxfLayer& layer : reader.GetLayers())
        if (layer.name == name)
            return &layer;
    return nullptr;
}
