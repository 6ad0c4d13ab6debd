// A controller starts a program, and ends a tool change, wherever the machine
// stands. Every shipped definition must therefore state X, Y and Z before the
// first cut of a program and after each tool change, whatever the modal state
// of its variables. The programs are read back as a machine would read them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/C3AxisSetup.h"
#include "camlib/Moves.h"
#include "camlib/PostOutput.h"
#include "post_test_support.h"
#include "test_ops.h"

namespace states_position {

constexpr double kSafeZ = 10.0;

// What a machine makes of a program: which axes it has been told since the
// program began or since its position was last lost (a tool change, M6, or a
// program stop, M0 or M1), and every cut (a move in mode G1, G2 or G3) it
// would make before all three were told.
struct ModalReading {
    int positionLosses = 0;
    int cuts = 0;
    std::vector<std::string> blindCuts;  // the lines of the cuts made blind
};

ModalReading ReadAsAMachine(const std::string& program)
{
    ModalReading reading;
    bool stated[3] = {false, false, false};
    int motion = -1;
    std::istringstream in(program);
    for (std::string line; std::getline(in, line);) {
        std::string words;
        int depth = 0;
        for (const char c : line) {
            if (c == ';')
                break;
            depth += c == '(';
            if (depth == 0)
                words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            depth -= c == ')' && depth > 0;
        }
        bool movesAxis = false;
        for (std::size_t at = 0; at < words.size(); ++at) {
            const char letter = words[at];
            if (!std::isalpha(static_cast<unsigned char>(letter)))
                continue;
            std::size_t end = at + 1;
            while (end < words.size() && (std::isdigit(static_cast<unsigned char>(words[end])) ||
                                          words[end] == '.' || words[end] == '-' || words[end] == '+' ||
                                          words[end] == ' '))
                ++end;
            std::string number = words.substr(at + 1, end - at - 1);
            number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
            if (number.empty())
                continue;
            const double value = std::stod(number);
            if (letter == 'G' && value >= 0 && value <= 3 && value == static_cast<int>(value))
                motion = static_cast<int>(value);
            if (letter == 'M' && (value == 0 || value == 1 || value == 6)) {
                std::fill(std::begin(stated), std::end(stated), false);
                ++reading.positionLosses;
            }
            if (letter >= 'X' && letter <= 'Z') {
                stated[letter - 'X'] = true;
                movesAxis = true;
            }
            at = end - 1;
        }
        if (movesAxis && motion >= 1) {
            ++reading.cuts;
            if (!(stated[0] && stated[1] && stated[2]))
                reading.blindCuts.push_back(line);
        }
    }
    return reading;
}

std::shared_ptr<TestOp3D> Operation(int tool, std::vector<std::shared_ptr<CMove>> moves)
{
    auto op = std::make_shared<TestOp3D>();
    op->SetTool(MakeTestTool(tool, 6.0));
    op->SetRPM(10000 + tool * 1000);
    op->SetFeedrate(Dimension::FromMM(1000));
    op->SetPlungeRate(Dimension::FromMM(300));
    op->moves = std::move(moves);
    return op;
}

std::shared_ptr<CMove> RapidMove(double x, double y, double z) { return std::make_shared<CRapidMove>(Pointf(x, y, z)); }
std::shared_ptr<CMove> PlungeMove(double z) { return std::make_shared<CPlungeMove>(z); }
std::shared_ptr<CMove> CutMove(double x, double y, double z) { return MakeMultiLinearMove(Pointf(x, y, z)); }
std::shared_ptr<CMove> RetractMove() { return std::make_shared<CRetractMove>(); }

struct Job {
    const char* name;
    std::vector<std::shared_ptr<TestOp3D>> ops;
    int toolChanges;
};

std::vector<Job> Jobs()
{
    return {
        // Program zero on the stock's corner: every coordinate of the first
        // move equals the value the variables start with.
        {"starts with a feed at X0 Y0 Z0",
         {Operation(1, {RapidMove(0, 0, 0), CutMove(10, 0, 0), CutMove(10, 10, -1), RetractMove()})},
         1},
        {"starts at X0 Y0 at the retract height and plunges",
         {Operation(2, {RapidMove(0, 0, kSafeZ), PlungeMove(-4), CutMove(0.21, 0, -3.946), RetractMove()})},
         1},
        {"second tool starts where the first ended",
         {Operation(1, {RapidMove(5, 5, 2), PlungeMove(-1), CutMove(20, 5, -1), RetractMove()}),
          Operation(2, {RapidMove(20, 5, kSafeZ), PlungeMove(-2), CutMove(20, 20, -2), RetractMove()})},
         2},
        {"second tool plunges where the first ended",
         {Operation(1, {RapidMove(5, 5, 2), PlungeMove(-1), CutMove(20, 5, -1), RetractMove()}),
          Operation(2, {PlungeMove(-2), CutMove(20, 20, -2), RetractMove()})},
         2},
    };
}

std::shared_ptr<C3AxisSetup> SetupOf(const Job& job)
{
    auto setup = MakeC3AxisSetup(L"Top Setup");
    for (const auto& op : job.ops)
        setup->AddOp(op);
    return setup;
}

std::unique_ptr<CPostOutput> LoadedOutput(const std::filesystem::path& definition)
{
    auto out = std::make_unique<CPostOutput>(Dimension::FromMM(0.01));
    EXPECT_TRUE(out->Load(definition.wstring())) << ToUtf8(out->GetErrorMessage());
    out->SetInputUnits(Dimension::kMM);
    out->SetHome(Point(0, 0, kSafeZ));
    return out;
}

void ExpectNoBlindCuts(const std::string& program, int positionLosses)
{
    const ModalReading reading = ReadAsAMachine(program);
    EXPECT_EQ(reading.positionLosses, positionLosses) << program;
    EXPECT_GT(reading.cuts, 0) << program;
    EXPECT_TRUE(reading.blindCuts.empty()) << "first cut made blind: " << reading.blindCuts.front() << "\n"
                                           << program;
}

}  // namespace states_position

namespace sp = states_position;

TEST(PostStatesPosition, EveryAxisBeforeTheFirstCutAndAfterEachToolChange)
{
    const auto definitions = ShippedDefinitions();
    ASSERT_GE(definitions.size(), 4u);
    for (const auto& definition : definitions)
        for (const sp::Job& job : sp::Jobs()) {
            SCOPED_TRACE(definition.filename().string() + ", " + job.name);
            auto out = sp::LoadedOutput(definition);
            out->OpenMemory();
            const auto progress = bv::progress::Create();
            ASSERT_TRUE(sp::SetupOf(job)->WriteToolpaths(out.get(), sp::kSafeZ, true, false, progress.get()));
            ASSERT_TRUE(out->Close());
            sp::ExpectNoBlindCuts(out->GetWrittenText(), job.toolChanges);
        }
}

// A sink opened again for another file (a second setup) writes a program of its
// own, which must not lean on what the last file told the machine: not on its
// position, nor on the tool it left in the spindle.
TEST(PostStatesPosition, EveryFileOfAReusedSink)
{
    for (const auto& definition : ShippedDefinitions()) {
        SCOPED_TRACE(definition.filename().string());
        const sp::Job job = sp::Jobs()[1];
        auto out = sp::LoadedOutput(definition);
        for (int file = 0; file < 2; ++file) {
            SCOPED_TRACE(file);
            out->OpenMemory();
            const auto progress = bv::progress::Create();
            ASSERT_TRUE(WriteSetupToolpaths(sp::SetupOf(job), out.get(), sp::kSafeZ, false, progress.get()));
            ASSERT_TRUE(out->Close());
            sp::ExpectNoBlindCuts(out->GetWrittenText(), job.toolChanges);
        }
    }
}
