#pragma once
// The text of a job file as a person edits it: a document saved and its file
// unpacked, and the small parallel-finish job the number tests change value by
// value.

#include <functional>
#include <memory>
#include <string>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/compress.h"
#include "bv/dimension.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/MachineOpRegistry.h"
#include "camlib/Stock.h"
#include "camlib/ToolBuilders.h"
#include "camlib/bvOpParallelFinish.h"

#include "../../bv/tests/temp_dir.h"
#include "DocTestSupport.h"

#include <gtest/gtest.h>

inline std::string SavedJobText(CBrenvikDoc& doc, const std::wstring& path)
{
    EXPECT_TRUE(SaveJobFile(doc, path));
    std::string packed, text;
    EXPECT_TRUE(ReadFileToString(path, packed));
    EXPECT_TRUE(bv::DecompressString(packed, text));
    return text;
}

// The document saved as a job file and opened again into `opened`: what the
// load said.
inline JobFileReport SavedAndReopened(CBrenvikDoc& doc, CBrenvikDoc& opened)
{
    TempDir dir;
    const std::wstring path = ToWide(dir / "job.bvf");
    EXPECT_TRUE(SaveJobFile(doc, path));
    JobFileReport report;
    EXPECT_TRUE(LoadJobFile(opened, path, report)) << ToUtf8(report.error);
    return report;
}

// The document's model made a 20 by 16 by 6 mm box, in a stock 2 mm wider
// each side and 1 mm above it, with program zero at the stock's top corner.
inline std::shared_ptr<CJob> SmallBoxJob(CBrenvikDoc& doc)
{
    RegisterMachineOps();
    doc.SetGeometry(BoxModel(Point(0, 0, 0), Point(20, 16, 6)));
    const auto job = doc.GetJob();
    job->SetStock(MakeRectStock(Point(-2, -2, 0), Point(22, 18, 7)));
    job->SetProgramZero(Point(0, 0, 7));
    return job;
}

// The small box finished by one parallel pass with a 3 mm end mill at a
// 1.5 mm step-over; `adjust` changes the job or the operation before it is
// saved. Plain pretty JSON, one value a line.
inline std::string FinishJobText(const std::function<void(CJob&, bvOpParallelFinish&)>& adjust = {})
{
    CBrenvikDoc doc;
    const auto job = SmallBoxJob(doc);
    auto finish = std::make_shared<bvOpParallelFinish>();
    finish->SetTool(MakeEndMill(1, 3.0 / 25.4, 0.5, 0.125, 1.5, 2));
    finish->SetStepover(Dimension::FromMM(1.5));
    if (adjust)
        adjust(*job, *finish);
    job->AddMachineOp(finish);
    TempDir dir;
    return SavedJobText(doc, ToWide(dir / "job.bvf"));
}
