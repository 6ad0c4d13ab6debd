#pragma once
// The processes this one started that have not been reaped, as the system
// lists them ("" when none): a worker left running or unreaped shows here.
#include <filesystem>
#include <fstream>
#include <string>

inline std::string UnreapedChildren()
{
    std::string all;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "children");
        std::string line;
        std::getline(in, line);
        all += line;
    }
    return all;
}

// Whether that process runs still: neither gone nor a zombie waiting to be
// reaped.
inline bool ProcessRunning(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return in >> pidText >> name >> state && state != "Z" && state != "X";
}
