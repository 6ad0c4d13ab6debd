#pragma once
// Work run in the worker program, a program of its own started by exec: it
// can be ended at once whatever it is doing (a decoder that never stops to
// ask, a library that works for seconds between looks at its break flag),
// gives all its memory back as it ends, takes a crash with it, and starts
// with none of this program's threads or locks. Its input is its arguments;
// its output comes as frames (a kind, a length, the payload) on a pipe it
// finds as descriptor 3. Its standard output and error are a second pipe of
// this program's, of which a share is passed on to the log and the rest only
// counted: the libraries it runs write there as they please. It holds none
// of this program's other descriptors. How it ended is told by its exit
// status; a kill is memory only when the worker itself was seen near its
// limit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bv {

// The worker program's exit statuses. Any other status, or a fault's signal,
// is a crash.
constexpr int kWorkerFinished = 0;
// It sent the reason it refused its input and ended.
constexpr int kWorkerRefused = 10;
// An allocation failed: its input needs more memory than it could have.
constexpr int kWorkerOutOfMemory = 11;
// Its arguments named no task it knows, or its output pipe was gone.
constexpr int kWorkerBadStart = 12;

// The descriptor the worker writes its frames to.
constexpr int kWorkerOutputFd = 3;

enum class WorkerEnding {
    Finished,
    Refused,
    OutOfMemory,      // it said an allocation failed, grew past its limit and was ended, or was
                      // killed while it held most of its limit
    Crashed,          // a fault's signal, or an exit no task makes
    Cancelled,        // the caller asked it to stop and it was ended
    EndedFromOutside, // killed, and not near its limit: no fault of its input
    NotStarted,       // the worker program is missing or cannot be run (WorkerResult::problem)
    Lost,             // how it ended could not be learned (WorkerResult::problem)
};

const char* WorkerEndingName(WorkerEnding ending);

// The worker program: beside the running executable, or, for the programs
// that run from elsewhere in the build folder they were built in (tests,
// benchmarks), the one that build made. When neither is there, the path
// beside the executable, which RunWorker then names as missing.
std::string WorkerProgramPath();

// The frame still coming: its bytes so far and its announced length (both 0
// between frames).
struct WorkerFrameProgress {
    std::uint64_t got = 0;
    std::uint64_t length = 0;
};

// Where the payload of a frame goes as it comes, for a kind whose frames can
// be large: each piece is read into the place it is kept and checked as it
// comes, so that a frame is never held before it is read, nor twice.
class WorkerFrameTaker {
public:
    virtual ~WorkerFrameTaker() = default;
    // The place for the frame's next bytes, `left` of them still to come: at
    // least one byte and no more than `left`. It is filled whole before the
    // next call, or before End once no byte is left. What it throws (a
    // WorkerSentNonsense at what came so far) ends the worker and reaches the
    // caller of RunWorker.
    virtual std::span<char> Room(std::uint64_t left) = 0;
    // The frame has come whole.
    virtual void End() = 0;
};

struct WorkerRun {
    // The program and its arguments (argv[1] on). No shell and no search
    // of PATH: the program is a path.
    std::string program;
    std::vector<std::string> arguments;
    // The most the worker's own resident memory (its pages less those it
    // shares with files, the libraries' code among them) and the frames this
    // process holds for it together may reach; 0 for none.
    std::uint64_t memoryLimit = 0;
    // How often `poll` is asked, at most, in milliseconds.
    int pollMs = 50;
    // Each whole frame as it comes, of a kind no taker reads. What it throws
    // ends the worker and reaches the caller of RunWorker.
    std::function<void(char kind, std::string_view payload)> frame;
    // The taker of a frame whose header has come and been judged, or nullptr
    // for `frame` to take it whole (its payload read into one string as it
    // comes). What it throws ends the worker and reaches the caller.
    std::function<WorkerFrameTaker*(char kind, std::uint64_t length)> taker;
    // The longest payload a frame of that kind can carry for this task and
    // its input as far as it has come (0 for a kind it never sends), judged
    // at the frame's header before any of its payload is kept: a longer one
    // is a lie (WorkerSentNonsense). Unset, the task sends no frame at all.
    std::function<std::uint64_t(char kind)> mostFrameBytes;
    // Asked at every poll; false ends the worker (Cancelled). What it throws
    // ends the worker and reaches the caller.
    std::function<bool(const WorkerFrameProgress&)> poll;
    // The bytes the caller keeps built from the frames so far (the meshes a
    // solid's frames became): counted with the worker's memory.
    std::function<std::uint64_t()> callerHeld;
};

struct WorkerResult {
    WorkerEnding ending = WorkerEnding::Crashed;
    // The exit status, or the signal that ended it (0 when neither).
    int exitStatus = 0;
    int signal = 0;
    // The most the worker and the frames held for it were seen to take.
    std::uint64_t heldBytes = 0;
    // What the worker wrote to its standard output and error, and how much
    // of it was passed on to the log (at most kMostWorkerOutputBytes).
    std::uint64_t outputBytes = 0;
    std::uint64_t outputLogged = 0;
    // For NotStarted and Lost, a sentence for the user: "The worker program
    // brenvik-worker was not found in /opt/brenvik; the installation is
    // incomplete".
    std::string problem;
};

// The share of what a worker writes to its standard output and error that
// is passed on to the log: a library may write hundreds of megabytes there.
inline constexpr std::uint64_t kMostWorkerOutputBytes = 64 * 1024;

// The message for an ending that is no fault of the worker's input, `failed`
// saying what did not happen ("sphere.step could not be imported"): "... was
// ended from outside.", the problem of one that was not started or was lost.
// Empty for the other endings.
std::string WorkerFaultMessage(const WorkerResult& result, const std::string& failed);

// What a reader of a worker's frames throws at a frame no task sends (a kind,
// a level, a count or a status out of its range, an answer its ending does
// not make): the worker is ended, and the work fails saying
// kWorkerSentNonsense, its detail in the log. A worker runs a library on
// hostile input, which may have corrupted it: its frames are outside input.
class WorkerSentNonsense : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr char kWorkerSentNonsense[] = "the worker sent what no import sends";

// What a reader throws when a worker exited as finished or refused without
// having sent its answer (it closed its pipe early, or sent nothing): named
// as such, kWorkerGaveNoAnswer.
class WorkerGaveNoAnswer : public WorkerSentNonsense {
public:
    using WorkerSentNonsense::WorkerSentNonsense;
};
inline constexpr char kWorkerGaveNoAnswer[] = "its worker program ended without an answer";

// The words for what a reader threw: kWorkerGaveNoAnswer or kWorkerSentNonsense.
const char* WorkerMisbehaviourWords(const WorkerSentNonsense& thrown);

// Runs the worker to its end on the calling thread, the frames handed over as
// they come. The worker is watched until it has ended, not until its pipe
// does: one that closes its pipe and lives on is still ended by a Cancel or
// by its limit, and one that has ended is not waited for while something it
// started holds the pipe (the programs it started are ended with it). A
// frame cut short at the pipe's end of a worker that finished or refused
// throws WorkerSentNonsense, as whatever the frame callback throws does. The
// worker has ended and been reaped when this returns or throws. A started
// worker that has lost its parent is ended by the system.
WorkerResult RunWorker(const WorkerRun& run);


// For the worker's end: a frame's header, then its payload in as many
// writes as suit. A write that fails means the parent has gone: the worker
// ends (kWorkerBadStart).
void WriteWorkerFrameHeader(char kind, std::uint64_t length);
void WriteWorkerBytes(const void* data, std::size_t n);
// A whole frame of one piece.
void WriteWorkerFrame(char kind, std::string_view payload);
// A text inside a frame: its length, then its UTF-8 bytes
// (WorkerTextBytes of the frame's length).
void WriteWorkerText(std::string_view text);
inline std::uint64_t WorkerTextBytes(std::string_view text) { return sizeof(std::uint64_t) + text.size(); }

// The worker's start: it is ended with its parent (and ends at once when the
// parent has already gone), and gets its task's arguments (argv[1] on, the
// layer's own option taken out).
std::vector<std::string> BeginWorker(int argc, char** argv);

} // namespace bv
