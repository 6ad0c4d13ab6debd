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
#include "camlib/MachineOpRegistry.h"
#include "camlib/SetupValueCheck.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"
#include "camlib/bvOpParallelFinish.h"

#include "../../bv/tests/comma_decimal_user.h"
#include "finish_job_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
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

namespace {

// A value the reader and the check both hold to its dialog's range, with
// the ends that dialog takes in each unit, written out from the dialogs'
// descriptions (no constant of the program's): a position within ten
// travels of the largest machine (3937 in, the figure the model's reach is
// told in), a height or a side within one (393.7 in), the operations'
// rates, and the drill's plunge from 0.1 mm a minute (0.004 in, the least
// figure of four decimals above it).
struct ToldEnds {
    const char* name;
    double leastMM, mostMM, leastInch, mostInch;
    bool leastTried;  // below the least is refused too (a negative height is "not set", say)
    // Puts the value (millimetres) into the job file's text.
    std::function<void(json_value&, double)> write;
    // Gives the job the value in code: what the check before calculating says.
    std::function<std::optional<std::wstring>(CJob&, double, int)> check;
};

std::optional<std::wstring> SetupChecked(CJob& job, int unit) { return SetupValueProblem(*job.GetSetup(0), unit); }

const ToldEnds kToldEnds[] = {
    {"Program Zero", -100000, 100000, -3937, 3937, true,
     [](json_value& root, double v) { root["programZero"]["x"].SetDouble(v); },
     [](CJob& job, double v, int unit) {
         job.SetProgramZero(Point(v, 0, 7));
         return SetupChecked(job, unit);
     }},
    // Its dialog takes a depth's size, whatever its sign.
    {"Max Depth", 0, 10000, 0, 393.7, false, [](json_value& root, double v) { root["maxDepth"].SetDouble(v); },
     [](CJob& job, double v, int unit) {
         job.SetMaxDepth(v);
         return SetupChecked(job, unit);
     }},
    {"Retract Height", 0, 10000, 0, 393.7, false, [](json_value& root, double v) { root["retract"].SetDouble(v); },
     [](CJob&, double v, int unit) { return RetractHeightProblem(v, unit); }},
    {"Feedrate", 1, 10000, 0.1, 1000, true,
     [](json_value& root, double v) { root["machineOps"][1]["feedrate"].SetDouble(v); },
     [](CJob& job, double v, int unit) {
         job.GetSetup(0)->GetOps().at(1)->SetFeedrate(Dimension::FromMM(v));
         return SetupChecked(job, unit);
     }},
    {"Plunge Rate", 0.1, 10000, 0.004, 1000, true,
     [](json_value& root, double v) { root["machineOps"][0]["plungerate"].SetDouble(v); },
     [](CJob& job, double v, int unit) {
         job.GetSetup(0)->GetOps().at(0)->SetPlungeRate(Dimension::FromMM(v));
         return SetupChecked(job, unit);
     }},
};

// The two ends a message names, as figures of the user's convention.
std::optional<std::pair<double, double>> EndsNamed(const std::wstring& text, const std::wregex& pattern, bool comma)
{
    std::wsmatch match;
    if (!std::regex_search(text, match, pattern))
        return std::nullopt;
    const auto read = [comma](std::wstring figure) -> std::optional<double> {
        std::string narrow = ToUtf8(figure);
        if (comma && narrow.find('.') != std::string::npos)
            return std::nullopt;  // a point where the user writes a comma
        std::replace(narrow.begin(), narrow.end(), ',', '.');
        double v = 0;
        const auto done = std::from_chars(narrow.data(), narrow.data() + narrow.size(), v);
        if (done.ec != std::errc() || done.ptr != narrow.data() + narrow.size())
            return std::nullopt;
        return v;
    };
    const auto least = read(match[1].str()), most = read(match[2].str());
    if (!least || !most)
        return std::nullopt;
    return std::pair{*least, *most};
}

}  // namespace

// Past either end of each value, by a distance a seeded generator draws, in
// millimetres and in inches, under a point and a comma convention: the job
// reader's notice and the check before calculating both name the very ends
// the value's dialog takes in the user's unit, never a neighbour of them, and
// a value the reader puts in its place is one that dialog takes.
TEST(NoticesInUserTerms, TheReaderAndTheCheckTellTheEndsTheDialogTakes)
{
    // The finishing job with a drilling operation before it.
    const std::string text = FinishJobText([](CJob& job, bvOpParallelFinish& finish) {
        finish.SetDescription(L"Finish");
        const std::shared_ptr<CMachineOp> drill = CreateMachineOp("drilling");
        drill->SetDescription(L"Drill");
        drill->SetPlungeRate(Dimension::FromMM(50));
        job.AddMachineOp(drill);
    });
    const std::wregex toldByReader(L"(?:not within|not above) (\\S+) (?:to|and at most) (\\S+) ");
    const std::wregex toldByCheck(L"'([^']*)' and (?:at most )?'([^']*)'");
    const std::wregex putInPlace(L"; (\\S+) \\S+ is used in its place");
    std::mt19937 random(158);
    std::uniform_real_distribution<double> beyond(0.0, 4.0);
    for (const bool comma : {false, true}) {
        std::optional<CommaDecimalUser> commaUser;
        if (comma) {
            commaUser.emplace();
            if (!commaUser->active)
                GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
        }
        for (const ToldEnds& value : kToldEnds)
            for (const bool inch : {false, true})
                for (const bool top : {false, true}) {
                    if (!top && !value.leastTried)
                        continue;
                    // Past both units' ends, by up to ten thousand times the span.
                    const double span = value.mostMM - value.leastMM;
                    const double past = span * std::pow(10.0, beyond(random) - 3.0) + 0.5;
                    const double v = top ? std::max(value.mostMM, value.mostInch * 25.4) + past
                                         : std::min(value.leastMM, value.leastInch * 25.4) - past;
                    SCOPED_TRACE(fmt::format("{} {} mm, {}, {}", value.name, v, inch ? "inches" : "millimetres",
                                             comma ? "comma" : "point"));
                    json_value root;
                    ASSERT_TRUE(root.Parse(text));
                    value.write(root, v);
                    std::string changed;
                    ASSERT_TRUE(root.Write(changed));
                    CBrenvikDoc doc;
                    JobFileReport report;
                    report.inch = inch;
                    ASSERT_TRUE(LoadJobFromBytes(doc, changed, report)) << ToUtf8(report.error);
                    const double least = inch ? value.leastInch : value.leastMM;
                    const double most = inch ? value.mostInch : value.mostMM;
                    bool told = false;
                    for (const std::wstring& notice : report.warnings)
                        if (notice.find(ToWide(value.name)) != std::wstring::npos) {
                            told = true;
                            const auto ends = EndsNamed(notice, toldByReader, comma);
                            ASSERT_TRUE(ends) << ToUtf8(notice);
                            EXPECT_EQ(ends->first, least) << ToUtf8(notice);
                            EXPECT_EQ(ends->second, most) << ToUtf8(notice);
                            // A value put in its place is one the user's own field takes.
                            std::wsmatch put;
                            if (std::regex_search(notice, put, putInPlace)) {
                                std::string figure = ToUtf8(put[1].str());
                                std::replace(figure.begin(), figure.end(), ',', '.');
                                double v = std::nan("");
                                std::from_chars(figure.data(), figure.data() + figure.size(), v);
                                EXPECT_TRUE(v >= least && v <= most) << ToUtf8(notice);
                            }
                        }
                    EXPECT_TRUE(told) << Joined(report.warnings);

                    const std::optional<std::wstring> checked =
                        value.check(*doc.GetJob(), v, inch ? Dimension::kInch : Dimension::kMM);
                    ASSERT_TRUE(checked);
                    EXPECT_NE(checked->find(ToWide(value.name)), std::wstring::npos) << ToUtf8(*checked);
                    const auto ends = EndsNamed(*checked, toldByCheck, comma);
                    ASSERT_TRUE(ends) << ToUtf8(*checked);
                    EXPECT_EQ(ends->first, least) << ToUtf8(*checked);
                    EXPECT_EQ(ends->second, most) << ToUtf8(*checked);
                }
    }
}
