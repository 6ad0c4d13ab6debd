#pragma once
// What the toolkit wrote to standard error about itself meanwhile: its
// failed assertions (a widget given less room than its theme needs, say),
// which a user sees pile up in a terminal. The toolkit writes them past any
// log handler a program can set, so standard error itself is read: it goes
// to a file from construction until Heard.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class ToolkitComplaints {
public:
    ToolkitComplaints()
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        file = std::tmpfile();
        if (saved >= 0 && file != nullptr)
            dup2(fileno(file), STDERR_FILENO);
    }
    ~ToolkitComplaints() { Heard(); }
    ToolkitComplaints(const ToolkitComplaints&) = delete;
    ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;

    // The toolkit's critical lines since construction; standard error is
    // given back, with everything written to it meanwhile.
    std::vector<std::string> Heard()
    {
        if (file == nullptr)
            return complaints;
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
        std::rewind(file);
        char line[4096];
        while (std::fgets(line, sizeof line, file) != nullptr) {
            std::fputs(line, stderr);
            if (std::string(line).find("Gtk-CRITICAL") != std::string::npos)
                complaints.emplace_back(line);
        }
        std::fclose(file);
        file = nullptr;
        return complaints;
    }

private:
    int saved = -1;
    std::FILE* file = nullptr;
    std::vector<std::string> complaints;
};
