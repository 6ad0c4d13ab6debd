/*
 * Runs the interpreter as a child process in a scratch folder and turns the files it leaves into
 * an Rs274Run. The program and tool table are written first, the child is waited for, and only
 * then are its messages and canonical calls read and the folder removed. Failures show up in the
 * returned fields, which keep their defaults when a step does not get that far.
 */
#include "rs274_check.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace {

// posix_spawn does not search PATH, so this has to be a full path.
const char* kInterpreter = "/usr/bin/rs274";

// A file that cannot be opened reads as an empty string, so a run that wrote no canonical output
// simply yields no end points.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The numbers between the parentheses of a canonical call.
std::vector<double> Arguments(const std::string& line)
{
    std::vector<double> values;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return values;
    std::string inside = line.substr(open + 1, close - open - 1);
    for (char& c : inside)
        if (c == ',')
            c = ' ';
    // With the commas turned to blanks, "(1.5, 2, 3)" reads as 1.5, 2 and 3. The classic locale
    // keeps the point as decimal sign whatever the global locale is, and reading stops at the
    // first text that is not a number.
    std::istringstream in(inside);
    in.imbue(std::locale::classic());
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

}  // namespace

bool Rs274Available() { return ::access(kInterpreter, X_OK) == 0; }

Rs274Run RunRs274(const std::string& program, const std::vector<int>& tools)
{
    Rs274Run run;
    // mkdtemp overwrites the six X characters in place, so it needs this writable string, which
    // then holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "rs274.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return run;
    const std::filesystem::path dir = pattern;
    // The temporary stream closes at the end of this statement, so the program is on disk before
    // the child starts; the block below does the same for the tool table.
    std::ofstream(dir / "program.ngc", std::ios::binary) << program;
    {
        std::ofstream table(dir / "tools.tbl");
        for (int t : tools)
            table << "T" << t << " P" << t << " D6 Z0 ;\n";
    }

    const std::string home = "HOME=" + dir.string();
    std::vector<std::string> env = {home, "PATH=/usr/bin:/bin", "LC_ALL=C"};
    std::vector<char*> envp;
    // The pointers refer to the strings inside env, so env must not change until the spawn is
    // done. The same holds for args and argv, and both lists must end in a null pointer.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {kInterpreter, "-t", (dir / "tools.tbl").string(), "-g", "-n", "2",
                                     (dir / "program.ngc").string(), (dir / "canon.txt").string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives the child end of file at once, so it cannot wait for typed
    // input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kInterpreter, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        // A child ended by a signal has no exit code, so ran stays false and exitCode stays -1, as
        // when the spawn fails.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            run.ran = true;
            run.exitCode = WEXITSTATUS(status);
        }
    }

    // Blank lines and the exact line "executing" are dropped; whatever else remains makes
    // Accepted() false.
    std::istringstream printed(ReadAll(out) + ReadAll(err));
    for (std::string line; std::getline(printed, line);)
        if (!line.empty() && line != "executing")
            run.errors += line + "\n";
    run.canon = ReadAll(dir / "canon.txt");
    std::istringstream canon(run.canon);
    for (std::string line; std::getline(canon, line);) {
        if (line.find("PROGRAM_END()") != std::string::npos)
            run.reachedEnd = true;
        const std::vector<double> a = Arguments(line);
        if ((line.find("STRAIGHT_TRAVERSE(") != std::string::npos ||
             line.find("STRAIGHT_FEED(") != std::string::npos) && a.size() >= 3)
            run.endPoints.emplace_back(a[0], a[1], a[2]);
        else if (line.find("ARC_FEED(") != std::string::npos && a.size() >= 6) {
            // An arc's end height is its sixth argument, after the centre and turn count, of which
            // only the sign is kept: -2 turns is stored as -1.
            run.endPoints.emplace_back(a[0], a[1], a[5]);
            run.arcs.push_back({Point(a[2], a[3], 0), a[4] > 0 ? 1 : -1});
        }
    }
    // With an error code remove_all reports failure instead of throwing, so a failed cleanup does
    // not lose the result.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}
