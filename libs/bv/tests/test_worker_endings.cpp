// Whatever a worker sends and however it ends, the program answers for it: a
// fake worker (testworker/, its "play" task) sends the bytes a plan holds,
// with zeros streamed inside them as large as a frame's bound, floods its
// standard output or error, and then ends as the plan says; a reader of the
// test's own takes the frames as a task's reader does, a large kind's in
// pieces into a room of its own. The oracle is the plan itself: each frame is made
// whole and valid or with one known flaw, and the ending is chosen, so what
// the run must answer follows from them without reading a byte. Whatever
// happens, nothing crashes, the program holds (by its own count) far less
// than the frames it was sent, passes on no more than a share of what the
// worker wrote to its standard output and error, answers a Cancel within a
// second, installs a result only from one whole valid answer and a clean
// exit, and names what happened.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "bv/platform/WorkerFrameReading.h"
#include "bv/platform/WorkerProcess.h"
#include "temp_dir.h"
#include "unreaped_children.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kPlayedMiB = std::uint64_t(1) << 20;

// The test's own task: progress reports, log lines, bulk (zeros, as large as
// a mesh), then a result.
constexpr char kProgress = 'P';
constexpr char kLog = 'L';
constexpr char kBulk = 'B';
constexpr char kResult = 'R';
constexpr std::uint64_t kTextFrame = sizeof(std::uint64_t) + bv::kMostWorkerTextBytes;
constexpr std::uint64_t kBulkFrame = 256 * kPlayedMiB;

// The most the program may hold for a run, by its own count: the fake
// worker itself (a sanitizer's runtime with it) and a few pieces of the
// frames, far less than the largest frame it sends.
constexpr std::uint64_t kMostHeld = kBulkFrame / 2;

std::uint64_t MostBytes(char kind)
{
    switch (kind) {
    case kProgress: return sizeof(double);
    case kLog:
    case kResult: return kTextFrame;
    case kBulk: return kBulkFrame;
    default: return 0;
    }
}

// What a run answered, as the caller would name it.
enum class Answer { Result, NoAnswer, Lie, Crashed, Outside, Memory, Cancelled, Unanswered };

const char* AnswerName(Answer answer)
{
    switch (answer) {
    case Answer::Result: return "the result";
    case Answer::NoAnswer: return "ended without an answer";
    case Answer::Lie: return "sent what no task sends";
    case Answer::Crashed: return "crashed";
    case Answer::Outside: return "ended from outside";
    case Answer::Memory: return "out of memory";
    case Answer::Cancelled: return "cancelled";
    case Answer::Unanswered: return "still running 20 s on";
    }
    return "";
}

// The reader of the test's task, built on the readers' shared reading; bulk
// is read in pieces into a room of its own and checked as it comes.
class TestReader : public bv::WorkerFrameTaker {
public:
    bv::WorkerFrameTaker* Taker(char kind, std::uint64_t)
    {
        if (kind != kBulk)
            return nullptr;
        if (hasResult)
            bv::WorkerLied("a frame after its result");
        given_ = 0;
        return this;
    }
    std::span<char> Room(std::uint64_t left) override
    {
        CheckBulk();
        given_ = static_cast<std::size_t>(std::min<std::uint64_t>(left, room_.size()));
        return {room_.data(), given_};
    }
    void End() override { CheckBulk(); }
    void Take(char kind, std::string_view bytes)
    {
        if (hasResult)
            bv::WorkerLied("a frame after its result");
        bv::WorkerPayload payload(bytes);
        switch (kind) {
        case kProgress: {
            const auto part = payload.Get<double>();
            payload.End();
            if (!(part >= 0.0 && part <= 1.0))
                bv::WorkerLied("a progress outside 0 to 1");
            fraction = part;
            return;
        }
        case kLog:
            payload.Text();
            payload.End();
            return;
        case kResult:
            result = payload.Text();
            payload.End();
            hasResult = true;
            return;
        default: bv::WorkerLied("a frame of no known kind");
        }
    }
    void CheckEnding(bv::WorkerEnding ending) const
    {
        if ((ending == bv::WorkerEnding::Finished || ending == bv::WorkerEnding::Refused) && !hasResult)
            throw bv::WorkerGaveNoAnswer("no result");
    }
    double fraction = 0;
    bool hasResult = false;
    std::string result;

private:
    void CheckBulk()
    {
        for (std::size_t i = 0; i < given_; ++i)
            if (room_[i] != 0)
                bv::WorkerLied("bulk that is not zeros");
        given_ = 0;
    }
    std::vector<char> room_ = std::vector<char>(std::size_t(1) << 16);
    std::size_t given_ = 0;
};

// How the fake worker ends after its bytes (its "play" task's endings).
struct Ending {
    const char* name;
    int number = 0;
    // It stays, or ends only long after: the plan cancels it.
    bool hangs = false;
};

// A plan: the bytes sent, the ending, where the Cancel comes, and what
// must be answered.
struct Plan {
    std::string bytes;
    // Zeros streamed after the first `streamAt` bytes, `msPerMiB` ms after
    // each MiB.
    std::size_t streamAt = 0;
    std::uint64_t streamBytes = 0;
    int msPerMiB = 0;
    Ending ending;
    // The Cancel, once the progress reached this and the worker is in its
    // played state; above 1: none.
    double cancelAt = 2;
    Answer expected = Answer::Result;
    std::string result;
};

// Frame writing, as a worker writes.
std::string Header(char kind, std::uint64_t length)
{
    std::string header(1, kind);
    header.append(reinterpret_cast<const char*>(&length), sizeof length);
    return header;
}
std::string Frame(char kind, const std::string& payload) { return Header(kind, payload.size()) + payload; }
std::string Number(double value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Text(const std::string& text)
{
    const std::uint64_t length = text.size();
    return std::string(reinterpret_cast<const char*>(&length), sizeof length) + text;
}

// The answer an ending gives when every frame was whole and valid.
Answer AnswerOfEnding(const Ending& ending, bool hasResult, bool cutShort)
{
    const std::string name = ending.name;
    const bool flood = name == "flood-out" || name == "flood-err";
    const bool clean = (name == "exit" && (ending.number == bv::kWorkerFinished || ending.number == bv::kWorkerRefused)) ||
                       name == "close-live" || name == "hold-then-exit" || name == "escape-then-exit" || flood;
    if (clean)
        return cutShort ? Answer::Lie : hasResult ? Answer::Result : Answer::NoAnswer;
    if (name == "exit")
        return ending.number == bv::kWorkerOutOfMemory ? Answer::Memory : Answer::Crashed;
    if (name == "signal")
        return ending.number == SIGKILL || ending.number == SIGTERM ? Answer::Outside : Answer::Crashed;
    return Answer::Cancelled;
}

// Random plans: frames whole and valid or each with one flaw, a result or
// none, bytes after it or a frame cut short, and any ending.
class PlanMaker {
public:
    explicit PlanMaker(std::uint64_t seed) : random_(seed) {}

    Plan Make()
    {
        Plan plan;
        bool lied = false;
        double fraction = 0;
        const int frames = Pick(0, 6);
        const int bulkAt = Chance(0.35) ? Pick(0, frames) : -1;
        for (int k = 0; k <= frames; ++k) {
            if (k == bulkAt) {
                // Bulk of any size up to its bound, the bound itself now and then.
                plan.streamBytes = Chance(0.15) ? kBulkFrame
                                                : std::uint64_t(std::exp2(std::uniform_real_distribution<double>(
                                                      0, std::log2(double(kBulkFrame)))(random_)));
                plan.bytes += Header(kBulk, plan.streamBytes);
                plan.streamAt = plan.bytes.size();
            }
            if (k == frames)
                break;
            const bool flawed = Chance(0.12);
            plan.bytes += flawed ? FlawedFrame() : ValidFrame(fraction);
            lied = lied || flawed;
        }
        static const Ending endings[] = {
            {"exit", bv::kWorkerFinished}, {"exit", bv::kWorkerRefused}, {"exit", bv::kWorkerOutOfMemory},
            {"exit", 7},                   {"signal", SIGSEGV},          {"signal", SIGABRT},
            {"signal", SIGKILL},           {"signal", SIGTERM},          {"close-live", 300},
            {"hold-then-exit", 0},         {"live", 0, true},            {"close-live", 20000, true},
            {"stop", 0, true},             {"escape-then-exit", 0},      {"repeat", 0, true},
            {"repeat", 1000, true},        {"flood-out", 8},             {"flood-err", 8},
            {"flood-err", 0, true},
        };
        plan.ending = endings[Pick(0, int(std::size(endings)) - 1)];
        if (plan.ending.hangs) {
            // The Cancel comes at the last report, after everything else.
            plan.cancelAt = fraction + 0.01;
            plan.bytes += Frame(kProgress, Number(plan.cancelAt));
            plan.expected = lied ? Answer::Lie : Answer::Cancelled;
            return plan;
        }
        bool hasResult = false;
        if (Chance(0.6)) {
            plan.result = Letters();
            plan.bytes += Frame(kResult, Text(plan.result));
            hasResult = true;
            if (Chance(0.2)) {
                plan.bytes += ValidFrame(fraction);
                lied = true;
            }
        }
        const bool cutShort = Chance(0.15);
        if (cutShort) {
            const std::string next = ValidFrame(fraction);
            plan.bytes += next.substr(0, Pick(1, int(next.size()) - 1));
        }
        plan.expected = lied ? Answer::Lie : AnswerOfEnding(plan.ending, hasResult, cutShort);
        return plan;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // Valid UTF-8 text of letters of every length, a line break and a tab.
    std::string Letters()
    {
        static const char* const letters[] = {"a", "Z", " ", "\n", "\t", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x94\xA7",
                                              "\xEF\xBF\xBD", "\xC2\xA0"};
        std::string text;
        for (int k = Pick(0, 12); k > 0; --k)
            text += letters[Pick(0, int(std::size(letters)) - 1)];
        return text;
    }

    std::string ValidFrame(double& fraction)
    {
        if (Chance(0.5)) {
            // Below the last report of a plan that cancels.
            fraction = std::min(0.98, fraction + std::uniform_real_distribution<double>(0, 0.2)(random_));
            return Frame(kProgress, Number(fraction));
        }
        // Now and then a line as long as a line may be.
        if (Chance(0.1))
            return Frame(kLog, Text(std::string(Chance(0.5) ? bv::kMostWorkerTextBytes : Pick(1, 1 << 16), 'a')));
        return Frame(kLog, Text(Letters()));
    }

    std::string FlawedFrame()
    {
        const std::string badTexts[] = {"a\x7F",       "\x1B[2J",           std::string("a\0b", 3), "\xC2\x85",
                                        "\xED\xA0\x80", "\xC0\xAF",           "\xF4\x90\x80\x80",   "caf\xE9",
                                        "\xFF",         "\xE2\x82"};
        switch (Pick(0, 10)) {
        case 9: return Header(kBulk, kBulkFrame + 1) + std::string(16, '\0');
        case 10: return Frame(kBulk, std::string(Pick(0, 100), '\0') + "x" + std::string(Pick(0, 100), '\0'));
        case 0: return Frame('Z', Letters());
        case 1: return Frame(kProgress, Number(Chance(0.5) ? 1.5 : std::numeric_limits<double>::quiet_NaN()));
        case 2: return Frame(kProgress, Number(0.5) + "x");
        case 3: return Frame(kLog, Text(Letters() + badTexts[Pick(0, int(std::size(badTexts)) - 1)] + Letters()));
        case 4: return Frame(kLog, Text(std::string(bv::kMostWorkerTextBytes + 1, 'a')));
        case 5: return Header(kLog, 20) + Text("abc").substr(0, 8) + std::string(12, 'x');
        case 6: return Header(kProgress, std::uint64_t(1) << 62);
        case 7: return Header(kLog, kTextFrame + 1) + "abc";
        default: return Header(kResult, std::uint64_t(1) << 40);
        }
    }

    std::mt19937_64 random_;
};

pid_t PidIn(const std::string& path)
{
    std::ifstream in(path);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

struct Played {
    Answer answer = Answer::Unanswered;
    std::string result;
    std::string what;
    // From the Cancel to the return.
    double cancelSeconds = 0;
    std::uint64_t heldBytes = 0;
    std::uint64_t outputBytes = 0;
    std::uint64_t outputLogged = 0;
    // What reached the log.
    std::string log;
};

// The log, caught for a run.
class CaughtLog {
public:
    CaughtLog() : before_(spdlog::default_logger())
    {
        auto log = std::make_shared<spdlog::logger>("caught", std::make_shared<spdlog::sinks::ostream_sink_st>(text_));
        log->set_pattern("%v");
        log->set_level(spdlog::level::info);
        spdlog::set_default_logger(log);
    }
    ~CaughtLog() { spdlog::set_default_logger(before_); }
    std::string Text() const { return text_.str(); }

private:
    std::shared_ptr<spdlog::logger> before_;
    std::ostringstream text_;
};

// Runs the plan through the worker layer and the test's reader as a caller
// does.
Played Play(const Plan& plan)
{
    TempDir dir;
    const std::string bytes = dir.Write("played", plan.bytes);
    TestReader reader;
    Played played;
    bv::WorkerRun run;
    run.program = TEST_WORKER_PROGRAM;
    run.arguments = {"play", bytes, plan.ending.name, std::to_string(plan.ending.number)};
    if (plan.streamBytes > 0)
        run.arguments.insert(run.arguments.end(), {std::to_string(plan.streamAt), std::to_string(plan.streamBytes),
                                                   std::to_string(plan.msPerMiB)});
    run.memoryLimit = std::uint64_t(1) << 30;
    run.pollMs = 10;
    run.mostFrameBytes = MostBytes;
    run.frame = [&](char kind, std::string_view payload) { reader.Take(kind, payload); };
    run.taker = [&](char kind, std::uint64_t length) { return reader.Taker(kind, length); };
    const CaughtLog caught;
    const auto start = Clock::now();
    Clock::time_point cancelled{};
    bool unanswered = false;
    run.poll = [&](const bv::WorkerFrameProgress&) {
        // Never reached by a sound run: no plan runs for long.
        if (Clock::now() - start > std::chrono::seconds(20)) {
            unanswered = true;
            return false;
        }
        if (reader.fraction >= plan.cancelAt && std::filesystem::exists(bytes + ".hanging")) {
            cancelled = Clock::now();
            return false;
        }
        return true;
    };
    try {
        const bv::WorkerResult ran = bv::RunWorker(run);
        played.what = bv::WorkerEndingName(ran.ending);
        played.heldBytes = ran.heldBytes;
        played.outputBytes = ran.outputBytes;
        played.outputLogged = ran.outputLogged;
        reader.CheckEnding(ran.ending);
        switch (ran.ending) {
        case bv::WorkerEnding::Finished:
        case bv::WorkerEnding::Refused:
            played.answer = Answer::Result;
            played.result = reader.result;
            break;
        case bv::WorkerEnding::OutOfMemory: played.answer = Answer::Memory; break;
        case bv::WorkerEnding::Crashed: played.answer = Answer::Crashed; break;
        case bv::WorkerEnding::EndedFromOutside: played.answer = Answer::Outside; break;
        case bv::WorkerEnding::Cancelled: played.answer = unanswered ? Answer::Unanswered : Answer::Cancelled; break;
        case bv::WorkerEnding::NotStarted:
        case bv::WorkerEnding::Lost: played.answer = Answer::Unanswered; break;
        }
    } catch (const bv::WorkerSentNonsense& e) {
        played.what = std::string(bv::WorkerMisbehaviourWords(e)) + ": " + e.what();
        played.answer = dynamic_cast<const bv::WorkerGaveNoAnswer*>(&e) ? Answer::NoAnswer : Answer::Lie;
    }
    played.log = caught.Text();
    if (cancelled != Clock::time_point{})
        played.cancelSeconds = std::chrono::duration<double>(Clock::now() - cancelled).count();
    // What the worker left holding its pipe ends with it.
    const pid_t held = PidIn(bytes + ".held");
    for (int round = 0; held > 0 && round < 200 && ProcessRunning(held); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (held > 0 && ProcessRunning(held)) {
        ::kill(held, SIGKILL);
        played.what += "; the program it started was left running";
        played.answer = Answer::Unanswered;
    }
    // One that left the group is out of the run's reach: the run only must
    // not have waited for it.
    if (const pid_t escaped = PidIn(bytes + ".escaped"); escaped > 0)
        ::kill(escaped, SIGKILL);
    return played;
}

void ExpectAnswered(const Plan& plan, const Played& played)
{
    EXPECT_STREQ(AnswerName(played.answer), AnswerName(plan.expected)) << played.what;
    if (played.answer == Answer::Result && plan.expected == Answer::Result) {
        EXPECT_EQ(played.result, plan.result);
    }
    // Generous: a kill and a reap take milliseconds.
    EXPECT_LT(played.cancelSeconds, 1.0) << "the Cancel was answered late";
    EXPECT_LE(played.heldBytes, kMostHeld) << "the frames were held, not read in pieces";
    // The worker's own output: a share passed on, the rest said once.
    EXPECT_LE(played.outputLogged, bv::kMostWorkerOutputBytes);
    EXPECT_LE(played.log.size(), 2 * bv::kMostWorkerOutputBytes + 1000) << "the worker's output filled the log";
    const std::string name = plan.ending.name;
    if ((name == "flood-out" || name == "flood-err") && played.answer == Answer::Result) {
        EXPECT_EQ(played.outputBytes, plan.ending.number * kPlayedMiB) << "what the worker wrote was not all read";
    }
    const std::size_t notice = played.log.find("left out of the log");
    if (played.outputBytes > played.outputLogged) {
        EXPECT_NE(notice, std::string::npos) << "what was left out was not said";
    }
    if (notice != std::string::npos) {
        EXPECT_EQ(played.log.find("left out of the log", notice + 1), std::string::npos) << "said more than once";
    }
    EXPECT_EQ(UnreapedChildren(), "") << "the worker was left unreaped";
}

TEST(WorkerEndings, EachEndingIsNamed)
{
    const std::string result = Frame(kResult, Text("done"));
    const std::string report = Frame(kProgress, Number(0.5));
    const auto plan = [](std::string bytes, Ending ending, Answer expected, double cancelAt = 2) {
        Plan made;
        made.bytes = std::move(bytes);
        made.ending = ending;
        made.expected = expected;
        made.cancelAt = cancelAt;
        made.result = expected == Answer::Result ? "done" : "";
        return made;
    };
    // A bulk frame of `length` announced after `before`, its zeros streamed
    // `msPerMiB` ms a MiB, then `after`.
    const auto bulk = [&](std::string before, std::uint64_t length, std::uint64_t streamed, int msPerMiB,
                          std::string after, Ending ending, Answer expected, double cancelAt = 2) {
        Plan made = plan(before + Header(kBulk, length) + after, ending, expected, cancelAt);
        made.streamAt = before.size() + Header(kBulk, length).size();
        made.streamBytes = streamed;
        made.msPerMiB = msPerMiB;
        return made;
    };
    const std::string longest = Frame(kLog, Text(std::string(bv::kMostWorkerTextBytes, 'a')));
    const struct {
        const char* name;
        Plan plan;
    } cases[] = {
        {"finished", plan(report + result, {"exit", bv::kWorkerFinished}, Answer::Result)},
        {"an exit no task makes", plan(report + result, {"exit", 7}, Answer::Crashed)},
        {"its own report of memory", plan(report, {"exit", bv::kWorkerOutOfMemory}, Answer::Memory)},
        {"a fault", plan(report, {"signal", SIGSEGV}, Answer::Crashed)},
        {"killed, small", plan(report, {"signal", SIGKILL}, Answer::Outside)},
        {"finished without a result", plan(report, {"exit", bv::kWorkerFinished}, Answer::NoAnswer)},
        {"its pipe closed, living on, cancelled", plan(report, {"close-live", 20000, true}, Answer::Cancelled, 0.5)},
        {"its pipe closed, then finished without a result", plan(report, {"close-live", 300}, Answer::NoAnswer)},
        {"its pipe closed after its result, then finished", plan(report + result, {"close-live", 300}, Answer::Result)},
        {"stopped, cancelled", plan(report, {"stop", 0, true}, Answer::Cancelled, 0.5)},
        {"a program it started holds its pipe", plan(report + result, {"hold-then-exit", 0}, Answer::Result)},
        {"a program it started left its group and holds its pipe",
         plan(report + result, {"escape-then-exit", 0}, Answer::Result)},
        {"valid reports without end, cancelled", plan(report, {"repeat", 0, true}, Answer::Cancelled, 0.5)},
        {"log lines without end, cancelled",
         plan(Frame(kLog, Text("a line")) + report, {"repeat", 0, true}, Answer::Cancelled, 0.5)},
        {"a byte a second, cancelled", plan(report, {"repeat", 1000, true}, Answer::Cancelled, 0.5)},
        {"a frame announcing 2^62 bytes, then its end", plan(report + Header(kLog, std::uint64_t(1) << 62),
                                                              {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"a frame announcing 2^62 bytes, then a stream", plan(report + Header(kLog, std::uint64_t(1) << 62),
                                                               {"stream"}, Answer::Lie)},
        {"a frame announcing 2^40 bytes, then its end", plan(Header(kResult, std::uint64_t(1) << 40),
                                                              {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"a whole frame after the result", plan(result + report, {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"3 bytes after the result", plan(result + report.substr(0, 3), {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"a header of 100 bytes and 3 of them after the result",
         plan(result + Header(kLog, 100) + "abc", {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"a frame cut short, then a fault", plan(report + report.substr(0, 5), {"signal", SIGSEGV}, Answer::Crashed)},
        {"a line as long as a line may be", plan(longest + result, {"exit", bv::kWorkerFinished}, Answer::Result)},
        {"a frame at its kind's bound, streamed quickly",
         bulk(report, kBulkFrame, kBulkFrame, 0, result, {"exit", bv::kWorkerFinished}, Answer::Result)},
        {"a frame at its kind's bound, streamed slowly, cancelled",
         bulk(report, kBulkFrame, kBulkFrame, 100, result, {"exit", bv::kWorkerFinished}, Answer::Cancelled, 0.5)},
        {"a frame past its kind's bound, then a quick stream",
         bulk(report, kBulkFrame + 1, kBulkFrame, 0, result, {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"a frame at its kind's bound, cut short",
         bulk(report, kBulkFrame, kBulkFrame - 1, 0, "", {"exit", bv::kWorkerFinished}, Answer::Lie)},
        {"its standard output flooded, then finished",
         plan(report + result, {"flood-out", 64}, Answer::Result)},
        {"its standard error flooded, then finished",
         plan(report + result, {"flood-err", 64}, Answer::Result)},
        {"its standard output flooded without end, cancelled",
         plan(report, {"flood-out", 0, true}, Answer::Cancelled, 0.5)},
        {"its standard error flooded without end, cancelled",
         plan(report, {"flood-err", 0, true}, Answer::Cancelled, 0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAnswered(c.plan, Play(c.plan));
    }
}

TEST(WorkerEndings, RandomFramesAndEndings)
{
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        const Plan plan = PlanMaker(seed).Make();
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", ending " << plan.ending.name << " "
                                        << plan.ending.number);
        ExpectAnswered(plan, Play(plan));
    }
}

} // namespace
