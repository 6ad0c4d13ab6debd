#pragma once
// "Append": offered beside Open but adds nothing; it only says when there is
// no polygon model to append to.

#include "commands/FileCommand.h"

class CCMDAppend : public CFileCommand {
public:
    CCMDAppend() : CFileCommand(false) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "Append"; }
};
