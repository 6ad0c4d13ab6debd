#pragma once
// One entry of a setup's machining boundaries or of its exclusions: a closed
// outline with an identity of its own.

#include <string>

#include "bv/Polyline.h"

class MachineBoundary {
public:
    // A fresh identity for every entry made from an outline; copies keep it.
    explicit MachineBoundary(const CPolyline& polyline);
    MachineBoundary(const CPolyline& polyline, const std::wstring& name);

    const CPolyline& GetPolyline() const { return polyline; }
    void SetPolyline(const CPolyline& outline) { polyline = outline; }
    const std::string& GetUUID() const { return uuid; }
    const std::wstring& GetName() const { return name; }
    void SetName(const std::wstring& text) { name = text; }

private:
    CPolyline polyline;
    std::string uuid;
    std::wstring name;
};
