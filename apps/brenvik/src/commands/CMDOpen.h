#pragma once
// "Open": asks for a file (or takes "filename") and queues the import command
// for its type. The recent-file list and file drops call OpenFile directly.

#include <string>

#include "commands/FileCommand.h"

class CCMDOpen : public CFileCommand {
public:
    CCMDOpen() : CFileCommand(true) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "Open"; }
    // True when an import command was queued for the path.
    bool OpenFile(const std::wstring& path);
};

CCMDOpen& GetOpenCommand();

// The prompt's filter, in the toolkit's form.
std::wstring OpenCommandWildcard();
