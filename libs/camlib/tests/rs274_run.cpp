/*
 * Gives a G-code program to the external rs274 interpreter and turns the canonical calls it prints
 * into move end points a test can compare. RunRs274 makes a temporary folder, writes the tool
 * table and the program there, starts the interpreter through Spawn, then reads its output files
 * back before the folder goes. Arguments parses the calls line by line, and SameMoveEnds compares
 * their ends with those a writer recorded. A failure at any stage ends up as text in the result's
 * errors, so a test has a reason to print.
 */
#include "rs274_run.h"
#include "child_process.h"
#include "file_bytes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cltest {

namespace {

namespace fs = std::filesystem;

// A folder for one run, removed with everything in it afterwards.
class RunFolder {
public:
    RunFolder()
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string. On
        // failure path_ stays empty, which is what Ok() reports.
        std::string pattern = (fs::temp_directory_path() / "rs274run.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~RunFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    bool Ok() const { return !path_.empty(); }
    std::string operator/(const char* name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

bool WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The numbers between the parentheses after `call`, or false.
bool Arguments(const std::string& line, const char* call, std::vector<double>& values)
{
    // The call may stand anywhere in the line, so whatever precedes its name is skipped.
    const size_t at = line.find(call);
    if (at == std::string::npos)
        return false;
    values.clear();
    const char* p = line.data() + at + std::strlen(call);
    const char* end = line.data() + line.size();
    // For "STRAIGHT_FEED(1.5, 2, -3)" the loop collects 1.5, 2 and -3 and stops at the
    // parenthesis. Separators are skipped by hand because from_chars does not skip leading blanks;
    // text that is not a number makes the call fail.
    while (p < end && *p != ')') {
        while (p < end && (*p == ' ' || *p == ','))
            ++p;
        double v = 0.0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc())
            return false;
        values.push_back(v);
        p = next;
    }
    return true;
}

// Runs the interpreter with HOME set to the run folder; its exit code, or
// -1 with `error` set when it could not be started.
int Spawn(const std::vector<std::string>& args, const std::string& home, const std::string& out,
          const std::string& err, std::string& error)
{
    ChildSetup setup;
    // The inherited HOME is left out before the run folder's is added, so the list holds a single
    // HOME entry.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0)
            setup.environment.emplace_back(*e);
    setup.environment.push_back("HOME=" + home);
    setup.out.path = out;
    setup.err.path = err;
    ChildProcess interpreter(args, setup);
    if (!interpreter.Started()) {
        error = interpreter.Error() + " (scripts/setup.sh installs it with linuxcnc-uspace)";
        return -1;
    }
    const int status = interpreter.Wait();
    // WEXITSTATUS means something only after a normal exit; a child ended by a signal is reported
    // here. Real exit codes are not negative, so -1 stays free to mean that there is none.
    if (!WIFEXITED(status)) {
        error = fmt::format("{} did not exit normally (status {})", args[0], status);
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

std::string Rs274Result::Describe() const
{
    std::string text = fmt::format("interpreter exit code {}, {} moves read", exitCode, ends.size());
    for (const std::string& e : errors)
        text += "\n  " + e;
    return text;
}

// Each early return leaves `accepted` false and `exitCode` negative. `folder` must outlive the
// last ReadAll, since its destructor deletes the files.
Rs274Result RunRs274(const std::string& program, const std::vector<Rs274Tool>& tools)
{
    Rs274Result result;
    RunFolder folder;
    if (!folder.Ok()) {
        result.errors.push_back("cannot make a folder for the interpreter");
        return result;
    }
    // Without a table entry a tool change fails; the pocket is the tool's number.
    std::string table;
    // Tool 3 of diameter 6 becomes "T3 P3 D6.0000 Z0 ;test tool".
    for (const Rs274Tool& t : tools)
        table += fmt::format("T{} P{} D{:.4f} Z0 ;test tool\n", t.number, t.number, t.diameter);
    const std::string tableFile = folder / "tools.tbl", programFile = folder / "program.ngc";
    const std::string canonFile = folder / "canon.txt", outFile = folder / "stdout.txt",
                      errFile = folder / "stderr.txt";
    if (!WriteAll(tableFile, table) || !WriteAll(programFile, program)) {
        result.errors.push_back("cannot write the interpreter's input");
        return result;
    }
    std::string error;
    result.exitCode = Spawn({"rs274", "-g", "-n", "2", "-t", tableFile, programFile, canonFile}, folder.Path(),
                            outFile, errFile, error);
    // Only a missing exit code stops here. A nonzero one goes on, so that the interpreter's own
    // messages are still collected below.
    if (result.exitCode < 0) {
        result.errors.push_back(error);
        return result;
    }
    result.canon = ReadAll(canonFile);
    // Its banner is the one line on stderr that is not an error.
    std::istringstream err(ReadAll(errFile) + "\n" + ReadAll(outFile));
    for (std::string line; std::getline(err, line);) {
        if (!line.empty() && line != "executing")
            result.errors.push_back(line);
    }
    bool ended = false;
    std::istringstream canon(result.canon);
    std::vector<double> v;
    for (std::string line; std::getline(canon, line);) {
        // Arguments empties `v` at each match, so one vector serves all calls. The first three
        // numbers are X, Y and Z; further axes are ignored.
        if (Arguments(line, "STRAIGHT_TRAVERSE(", v) || Arguments(line, "STRAIGHT_FEED(", v)) {
            if (v.size() >= 3)
                result.ends.emplace_back(v[0], v[1], v[2]);
        } else if (Arguments(line, "ARC_FEED(", v)) {
            // first end, second end, first centre, second centre, turn, axis end, ...
            if (v.size() >= 6)
                result.ends.emplace_back(v[0], v[1], v[5]);
        } else if (line.find("PROGRAM_END()") != std::string::npos) {
            ended = true;
        }
    }
    // Output that stops early counts as an error even when the exit code is 0.
    if (!ended)
        result.errors.push_back("the interpreter's output does not reach PROGRAM_END()");
    result.accepted = result.exitCode == 0 && result.errors.empty() && ended;
    return result;
}

bool SameMoveEnds(const std::vector<Point>& written, const std::vector<Point>& read, double tolerance,
                  std::string* why)
{
    const auto fail = [&](std::string text) {
        if (why)
            *why = std::move(text);
        return false;
    };
    // Equal counts are settled first, which makes read[k] valid for every k below.
    if (written.size() != read.size())
        return fail(fmt::format("{} moves written, {} read", written.size(), read.size()));
    for (size_t k = 0; k < written.size(); ++k) {
        const Point& w = written[k];
        const Point& r = read[k];
        // The comparison is negated so that a NaN read back for a known coordinate counts as a
        // difference; a plain > would let it pass.
        const auto off = [&](double a, double b) { return !std::isnan(a) && !(std::fabs(a - b) <= tolerance); };
        if (off(w.x, r.x) || off(w.y, r.y) || off(w.z, r.z))
            return fail(fmt::format("move {}: written ({}, {}, {}), read ({}, {}, {})", k, w.x, w.y, w.z, r.x, r.y,
                                    r.z));
    }
    return true;
}

} // namespace cltest
