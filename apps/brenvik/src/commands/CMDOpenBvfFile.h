#pragma once
// "open_bvf_file": loads a job file into the document.

#include "commands/FileCommand.h"

class CCMDOpenBvfFile : public CFileCommand {
public:
    CCMDOpenBvfFile() : CFileCommand(true) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "open_bvf_file"; }
};

// The filter of both job-file prompts.
inline constexpr const wchar_t* kJobFileWildcard = L"Brenvik Job (*.bvf)|*.bvf";
