#pragma once
// "open_bsf_file": an older saved-setup file becomes the document's polygon
// model, one object per group that has triangles.

#include <memory>

#include "Command.h"

class CPolygonModel2;
struct BsfData;
namespace bv {
class progress;
}

class CCMDOpenBsfFile : public CCAMCommand {
public:
    CCMDOpenBsfFile() { Register(); }

    // Arguments: "filename" (asked for when missing or empty). True when a
    // model was loaded.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "open_bsf_file"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

// The reader's lists as a model, coordinates taken as millimetres. A cancel
// of the progress, looked at every few thousand faces, throws
// bv::progress_exception.
std::shared_ptr<CPolygonModel2> MakeBsfModel(const BsfData& data, bv::progress* progress = nullptr);
