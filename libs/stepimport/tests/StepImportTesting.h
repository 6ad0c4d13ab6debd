#pragma once
// The STEP import as the tests run it: a file through ReadStep, with its
// result, the objects it made and the log lines it wrote.

#include <memory>
#include <string>

#include "../../bv/tests/log_capture.h"
#include "brenvik/PolygonModel.h"
#include "stepimport/StepImport.h"

struct StepImported {
    StepImportResult result;
    CPolygonModel2 model;
    std::string log;
};

inline std::unique_ptr<StepImported> ImportStepForTest(const std::string& path, StepImportOptions options = {})
{
    auto imported = std::make_unique<StepImported>();
    LogCapture log;
    imported->result = ReadStep(path, imported->model, options);
    imported->log = log.Text();
    return imported;
}
