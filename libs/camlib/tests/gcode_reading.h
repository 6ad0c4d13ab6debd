#pragma once
// A plain reader of the G-code text the post-processor tests write, kept apart
// from the writer: it reads the words back as a controller does (modal motion
// and coordinates, an arc's centre as its start plus I and J, an arc whose end
// is its start as a full turn) and knows nothing of definitions or formats.

#include <cmath>
#include <cctype>
#include <charconv>
#include <numbers>
#include <string>
#include <vector>

namespace gcode_reading {

struct Move {
    bool arc = false;
    bool counterClockwise = false;
    double startX = 0, startY = 0, endX = 0, endY = 0, centreX = 0, centreY = 0;

    // An arc's sweep as a controller turns it, positive for either direction;
    // an end equal to the start is a whole turn.
    double Sweep() const
    {
        const double a0 = std::atan2(startY - centreY, startX - centreX);
        const double a1 = std::atan2(endY - centreY, endX - centreX);
        double turn = counterClockwise ? a1 - a0 : a0 - a1;
        while (turn <= 0)
            turn += 2 * std::numbers::pi;
        while (turn > 2 * std::numbers::pi)
            turn -= 2 * std::numbers::pi;
        return turn;
    }
    bool FullTurn() const { return arc && endX == startX && endY == startY; }
    // A point at fraction t along the move.
    void At(double t, double& x, double& y) const
    {
        if (!arc) {
            x = startX + t * (endX - startX);
            y = startY + t * (endY - startY);
            return;
        }
        const double a0 = std::atan2(startY - centreY, startX - centreX);
        const double r = std::hypot(startX - centreX, startY - centreY);
        const double a = a0 + (counterClockwise ? 1 : -1) * t * Sweep();
        x = centreX + r * std::cos(a);
        y = centreY + r * std::sin(a);
    }
};

// The moves of the program, grouped: every comment opens a new group (the
// moves before the first comment form group 0, whose comment is empty).
struct Program {
    std::vector<std::vector<Move>> groups{1};
    std::vector<std::string> comments{1};
    double x = 0, y = 0;
};

inline bool ReadNumber(const std::string& text, std::size_t& at, double& value)
{
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc())
        return false;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

inline Program Read(const std::string& text)
{
    Program p;
    int motion = -1;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Comments out, words in.
        std::string words;
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] == ';')
                break;
            if (line[k] == '(') {
                const std::size_t close = line.find(')', k);
                const std::string comment = line.substr(k + 1, close == std::string::npos ? std::string::npos
                                                                                         : close - k - 1);
                p.comments.push_back(comment);
                p.groups.emplace_back();
                if (close == std::string::npos)
                    break;
                k = close;
                continue;
            }
            if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r')
                words += line[k];
        }
        bool hasX = false, hasY = false, hasI = false, hasJ = false;
        double x = p.x, y = p.y, i = 0, j = 0;
        for (std::size_t at = 0; at < words.size();) {
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(words[at++])));
            double value = 0;
            if (!ReadNumber(words, at, value))
                continue;
            switch (letter) {
            case 'G':
                if (value == 0 || value == 1 || value == 2 || value == 3)
                    motion = static_cast<int>(value);
                break;
            case 'X': x = value; hasX = true; break;
            case 'Y': y = value; hasY = true; break;
            case 'I': i = value; hasI = true; break;
            case 'J': j = value; hasJ = true; break;
            default: break;
            }
        }
        if (!hasX && !hasY && !hasI && !hasJ)
            continue;
        Move m;
        m.startX = p.x;
        m.startY = p.y;
        m.endX = x;
        m.endY = y;
        if (motion == 2 || motion == 3) {
            m.arc = true;
            m.counterClockwise = motion == 3;
            m.centreX = p.x + i;
            m.centreY = p.y + j;
        }
        if (motion >= 0)
            p.groups.back().push_back(m);
        p.x = x;
        p.y = y;
    }
    return p;
}

}  // namespace gcode_reading
