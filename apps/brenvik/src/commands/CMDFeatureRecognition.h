#pragma once
// "feature_recognition": finds the flat horizontal regions of the loaded
// polygon model. The analysis lives only while the command runs; the document
// is left as it was.

#include "Command.h"

class CCMDFeatureRecognition : public CCAMCommand {
public:
    CCMDFeatureRecognition() { Register(); }

    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "feature_recognition"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};
