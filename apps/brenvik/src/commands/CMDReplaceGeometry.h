#pragma once
// "ReplaceGeometry": loads a new model into the existing job.

#include <string>

#include "commands/FileCommand.h"

class CCMDReplaceGeometry : public CFileCommand {
public:
    CCMDReplaceGeometry() : CFileCommand(false) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "ReplaceGeometry"; }
    // The dispatch of Open with "replace": true in the queued arguments.
    static bool OpenFile(const std::wstring& path);
};
