#pragma once
// "QuickFlip": sets up a two-sided job from a block of stock. The top setup
// squares the block (facing its top, cutting reference edges); the bottom
// setup machines it after it was turned over about X. Two pages ask for the
// block's size, then for the part's height in it and the two passes. The job
// changes only once both pages were confirmed; no undo record is made.

#include <memory>

#include "Command.h"

class bvOpFace;
class bvOpStockEdgePrep;
class cam_setup;

class CCMDQuickFlip : public CCAMCommand {
public:
    CCMDQuickFlip() { Register(); }

    // True only when both pages were confirmed and the job was set up.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "QuickFlip"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return false; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return false; }
};

// The setup's first facing operation in list order, or null.
std::shared_ptr<bvOpFace> FindFaceOp(const std::shared_ptr<cam_setup>& setup);
// The setup's first stock-edge operation in list order, or null.
std::shared_ptr<bvOpStockEdgePrep> FindStockEdgePrepOp(const std::shared_ptr<cam_setup>& setup);
