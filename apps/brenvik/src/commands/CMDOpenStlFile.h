#pragma once
// "open_stl_file": an STL mesh (a file, or the bytes of a binary file in
// "data") becomes the document's model in a fresh job, or in the current job
// with "replace": true.

#include <string>
#include <vector>

#include "bv/StlReader.h"
#include "commands/FileCommand.h"

class CCMDOpenStlFile : public CFileCommand {
public:
    CCMDOpenStlFile() : CFileCommand(true) { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "open_stl_file"; }
};

namespace bv {
class progress;
}

// Reads the file with the reader its content asks for; on failure the text
// the user sees after "Error loading STL file:" (the reader's message, the
// file's name and, for a short record, where the data ended). The facets
// left out for their corners are counted in `leftOut` when given. A cancel of
// the progress throws bv::progress_exception.
bool ReadStlFile(const std::wstring& path, std::vector<CFace2>& faces, std::wstring& error,
                 bv::progress* progress = nullptr, StlLeftOut* leftOut = nullptr);
