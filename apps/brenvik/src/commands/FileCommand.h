#pragma once
// The base of the open and save commands: enabled for 3-axis and two-sided
// jobs and polygon models, for reliefs only where the command says so; none
// may start while another command runs.

#include "Command.h"

class CBrenvikDoc;

class CFileCommand : public CCAMCommand {
public:
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return forRelief; }

protected:
    explicit CFileCommand(bool forRelief) : forRelief(forRelief) {}

private:
    bool forRelief;
};

// True when the document's model is a polygon model holding an object;
// otherwise shows "There is no polygon geometry loaded.  Please load a file first."
bool CheckPolygonGeometryLoaded(const CBrenvikDoc* doc);
