// What the job reader's notices and the calculation's check tell the user is
// in the user's terms: lengths and rates in inches for an inch user, figures
// with the user's decimal separator; the job file itself keeps '.'. The
// expected texts are worked out by hand from the values and their ranges.
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/JobFile.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/SetupValueCheck.h"
#include "camlib/Tool.h"
#include "camlib/bvOpParallelFinish.h"

#include "../../bv/tests/comma_decimal_user.h"
#include "finish_job_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct UserTerms {
    bool comma, inch;
    const char* stockSide;     // the stock refused for a side of 12000 mm
    const char* feed;          // an operation's feed rate of 30000 mm/min
    const char* retract;       // a retract height of 20000 mm, refused in a job whose height is not set
    const char* maxDepth;      // a maximum depth of 20000 mm
    const char* checkedFeed;   // the calculation's check of that feed rate
    const char* toolLabel;     // the 3 mm end mill, kept in inches
};

const UserTerms kUserTerms[] = {
    {false, false, "a side of 12000 mm is not within 0 to 10000 mm",
     "Feedrate 30000 mm/min is not within 1 to 10000 mm/min",
     "(\"retract\") 20000 is not above 0 and at most 10000 mm; it stays not set",
     "(\"maxDepth\") 20000 is not within 0 to 10000 mm",
     "Feedrate must be between '1.000' and '10000.000'", "End 0.118 in, #1"},
    {false, true, "a side of 472.441 in is not within 0 to 393.7 in",
     "Feedrate 1181.1 in/min is not within 0.1 to 1000 in/min",
     "(\"retract\") 787.402 is not above 0 and at most 393.7 in; it stays not set",
     "(\"maxDepth\") 787.402 is not within 0 to 393.7 in",
     "Feedrate must be between '0.1000' and '1000.0000'", "End 0.118 in, #1"},
    {true, false, "a side of 12000 mm is not within 0 to 10000 mm",
     "Feedrate 30000 mm/min is not within 1 to 10000 mm/min",
     "(\"retract\") 20000 is not above 0 and at most 10000 mm; it stays not set",
     "(\"maxDepth\") 20000 is not within 0 to 10000 mm",
     "Feedrate must be between '1,000' and '10000,000'", "End 0,118 in, #1"},
    {true, true, "a side of 472,441 in is not within 0 to 393,7 in",
     "Feedrate 1181,1 in/min is not within 0,1 to 1000 in/min",
     "(\"retract\") 787,402 is not above 0 and at most 393,7 in; it stays not set",
     "(\"maxDepth\") 787,402 is not within 0 to 393,7 in",
     "Feedrate must be between '0,1000' and '1000,0000'", "End 0,118 in, #1"},
};

bool Holds(const std::vector<std::wstring>& notices, const char* text)
{
    for (const std::wstring& notice : notices)
        if (notice.find(ToWide(text)) != std::wstring::npos)
            return true;
    return false;
}

std::string Joined(const std::vector<std::wstring>& notices)
{
    std::string all;
    for (const std::wstring& notice : notices)
        all += ToUtf8(notice) + "\n";
    return all;
}

}  // namespace

TEST(NoticesInUserTerms, TheJobReaderAndTheCheckSpeakTheUsersUnitAndSeparator)
{
    // The small finishing job with a stock side, a feed rate, a retract
    // height and a maximum depth beyond their ranges, as a file may hold them.
    json_value root;
    ASSERT_TRUE(root.Parse(FinishJobText([](CJob&, bvOpParallelFinish& finish) { finish.SetDescription(L"Finish"); })));
    root["stock"]["max"]["x"].SetDouble(12000 - 2);
    root["machineOps"][0]["feedrate"].SetDouble(30000);
    root["retract"].SetDouble(20000);
    root["maxDepth"].SetDouble(20000);
    std::string text;
    ASSERT_TRUE(root.Write(text));

    for (const UserTerms& terms : kUserTerms) {
        SCOPED_TRACE(std::string(terms.comma ? "comma" : "point") + (terms.inch ? ", inches" : ", millimetres"));
        std::optional<CommaDecimalUser> commaUser;
        if (terms.comma) {
            commaUser.emplace();
            if (!commaUser->active)
                GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
        }
        CBrenvikDoc doc;
        JobFileReport report;
        report.inch = terms.inch;
        ASSERT_TRUE(LoadJobFromBytes(doc, text, report)) << ToUtf8(report.error);
        EXPECT_TRUE(Holds(report.warnings, terms.stockSide)) << Joined(report.warnings);
        EXPECT_TRUE(Holds(report.warnings, terms.feed)) << Joined(report.warnings);
        EXPECT_TRUE(Holds(report.warnings, terms.retract)) << Joined(report.warnings);
        EXPECT_TRUE(Holds(report.warnings, terms.maxDepth)) << Joined(report.warnings);
        // A height not set is not told as the figure that stands for it.
        EXPECT_FALSE(Holds(report.warnings, "-1")) << Joined(report.warnings);

        // The check before calculating, of a feed rate the job was given in code.
        const auto op = doc.GetJob()->GetSetup(0)->GetOps().at(0);
        EXPECT_EQ(op->GetTool()->GetLabel(), ToWide(terms.toolLabel));
        op->SetFeedrate(Dimension::FromMM(30000));
        const std::optional<std::wstring> checked =
            SetupValueProblem(*doc.GetJob()->GetSetup(0), terms.inch ? Dimension::kInch : Dimension::kMM);
        ASSERT_TRUE(checked);
        EXPECT_NE(checked->find(ToWide(terms.checkedFeed)), std::wstring::npos) << ToUtf8(*checked);
    }
}
