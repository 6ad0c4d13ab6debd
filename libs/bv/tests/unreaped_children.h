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
