#pragma once
// Reading a definition file line by line without ever holding more than one
// bounded line: a line ends at a line feed (the carriage return of a Windows
// file stays for the trimming to remove).

#include <cstdio>
#include <string>

class PostLineReader {
public:
    PostLineReader(std::FILE* file, std::size_t maxLength) : file(file), maxLength(maxLength) {}

    // False at the end of the file. A line longer than the limit comes back empty
    // with tooLong set; its rest is skipped.
    bool Next(std::string& line, bool& tooLong)
    {
        line.clear();
        tooLong = false;
        int c = std::getc(file);
        if (c == EOF)
            return false;
        for (; c != EOF && c != '\n'; c = std::getc(file)) {
            if (tooLong)
                continue;
            if (line.size() >= maxLength) {
                tooLong = true;
                line.clear();
                continue;
            }
            line.push_back(static_cast<char>(c));
        }
        return true;
    }

private:
    std::FILE* file;
    std::size_t maxLength;
};
