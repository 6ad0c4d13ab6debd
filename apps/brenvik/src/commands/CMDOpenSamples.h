#pragma once
// "OpenSamples": the Open command with its prompt started in the samples folder.

#include "commands/FileCommand.h"

class CCMDOpenSamples : public CFileCommand {
public:
    CCMDOpenSamples() : CFileCommand(true) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "OpenSamples"; }
};
