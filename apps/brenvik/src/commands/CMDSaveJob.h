#pragma once
// "SaveJob": writes the document's job to a job file the user chooses.

#include "commands/FileCommand.h"

class CCMDSaveJob : public CFileCommand {
public:
    CCMDSaveJob() : CFileCommand(false) { Register(); }
    // False only when writing failed; a cancelled prompt is true.
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "SaveJob"; }
};

enum class JobSaveResult { Saved, Cancelled, Failed };

// The save the command makes: asks for the file, writes the job (and says so
// when that failed) and, once written, counts the document as unchanged.
JobSaveResult SaveJobToChosenFile(CBrenvikDoc* doc);
