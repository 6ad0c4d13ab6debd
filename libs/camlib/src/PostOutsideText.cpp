/*
 * Makes expanded G-code fit for a controller when parts of it came from outside. Insertable
 * replaces unwanted characters one for one before a text goes in. FitOutsideText then takes the
 * whole text with one flag per byte for its origin: FitLine marks what each long line drops, the
 * kept bytes and their flags are copied in step, and DisarmComments goes over the result.
 */
#include "PostOutsideText.h"

#include <algorithm>
#include <array>

namespace post_text {

namespace {

// The openings of the comments LinuxCNC's interpreter acts on (messages,
// prints, log and probe files opened or closed, Python, an abort), matched
// without regard to case after the blanks that follow "(".
constexpr std::array<std::string_view, 11> kActiveCommentOpenings = {
    "msg,", "debug,", "print,", "log,", "logopen,", "logappend,", "logclose", "probeopen", "probeclose",
    "py,",  "abort,",
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs at to be no greater than text.size(), or the subtraction wraps. Only the text is lowered,
// so the openings in the table must be lower case.
bool OpensWith(const std::string& text, std::size_t at, std::string_view opening)
{
    if (text.size() - at < opening.size())
        return false;
    for (std::size_t k = 0; k < opening.size(); ++k)
        if (LowerAscii(text[at + k]) != opening[k])
            return false;
    return true;
}

// A comment whose opening word outside text helps to spell loses that word.
void DisarmComments(std::string& text, const std::vector<bool>& outside)
{
    for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        std::size_t at = open + 1;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        bool changed = true;
        while (changed) {
            changed = false;
            for (const std::string_view opening : kActiveCommentOpenings) {
                if (!OpensWith(text, at, opening))
                    continue;
                // An opening spelt wholly by the definition stays active. With "MSG" from the
                // definition and the comma from outside, "(MSG,hi)" becomes "(MSG_hi)". No opening
                // holds "_", so a change ends that match and the loop comes to an end.
                for (std::size_t k = at; k < at + opening.size(); ++k)
                    if (outside[k]) {
                        text[k] = '_';
                        changed = true;
                        break;
                    }
            }
        }
    }
}

struct Run {
    std::size_t begin, length;
};

// Which bytes of one line stay: all of them when it fits, otherwise each
// outside run is cut to a common length, the longest runs losing most.
void FitLine(const std::vector<bool>& outside, std::size_t begin, std::size_t end, std::vector<bool>& kept)
{
    const std::size_t length = end - begin;
    if (length <= kLongestLine)
        return;
    std::vector<Run> runs;
    std::size_t outsideBytes = 0;
    for (std::size_t k = begin; k < end;) {
        if (!outside[k]) {
            ++k;
            continue;
        }
        std::size_t stop = k;
        while (stop < end && outside[stop])
            ++stop;
        runs.push_back({k, stop - k});
        outsideBytes += stop - k;
        k = stop;
    }
    const std::size_t own = length - outsideBytes;
    // Zero when the definition's own bytes reach the limit by themselves: the outside runs then go
    // entirely, and the line can still be longer than the limit.
    const std::size_t budget = kLongestLine > own ? kLongestLine - own : 0;
    std::size_t longest = 0;
    for (const Run& r : runs)
        longest = std::max(longest, r.length);
    const auto total = [&](std::size_t cap) {
        std::size_t sum = 0;
        for (const Run& r : runs)
            sum += std::min(r.length, cap);
        return sum;
    };
    // The largest common length whose runs fit the budget.
    std::size_t low = 0, high = longest;
    while (low < high) {
        // Rounded up so that low = mid moves on; with low 3 and high 4, rounding down would try 3
        // for ever.
        const std::size_t mid = low + (high - low + 1) / 2;
        if (total(mid) <= budget)
            low = mid;
        else
            high = mid - 1;
    }
    // Bytes left because one more for every longer run would not fit; the first such runs get one
    // each. With 100 own bytes and runs of 30, 8 and 5 the budget is 20: a cap of 7 takes 19, so
    // the runs keep 8, 7 and 5.
    std::size_t spare = budget - total(low);
    for (const Run& r : runs) {
        std::size_t keep = std::min(r.length, low);
        if (r.length > keep && spare > 0) {
            ++keep;
            --spare;
        }
        for (std::size_t k = r.begin + keep; k < r.begin + r.length; ++k)
            kept[k] = false;
    }
}

}  // namespace

bool IsRealtimeByte(unsigned char c) { return c == '!' || c == '~' || c == '?' || c == 0x18 || c >= 0x80; }

std::string Insertable(std::wstring_view text, wchar_t commentChar)
{
    std::string out(text.size(), '_');
    for (std::size_t k = 0; k < text.size(); ++k) {
        const wchar_t c = text[k];
        // The range test comes before the cast, so a wide character such as 0x121 is refused and
        // not cut down to "!".
        if (c >= 0x20 && c < 0x7F && c != L'(' && c != L')' && c != L';' && c != commentChar &&
            !IsRealtimeByte(static_cast<unsigned char>(c)))
            out[k] = static_cast<char>(c);
    }
    return out;
}

void FitOutsideText(std::string& text, const std::vector<bool>& outside)
{
    std::vector<bool> kept(text.size(), true);
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        FitLine(outside, begin, end, kept);
        begin = end + 1;
    }
    std::string fitted;
    std::vector<bool> fittedOutside;
    fitted.reserve(text.size());
    fittedOutside.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k)
        if (kept[k]) {
            fitted += text[k];
            fittedOutside.push_back(outside[k]);
        }
    // Disarming has to follow the cutting, which can join an opening: outside "MSGxxxx" cut to
    // three letters before the definition's comma gives "MSG,". It swaps byte for byte, so the
    // fitted lengths hold.
    DisarmComments(fitted, fittedOutside);
    text.swap(fitted);
}

}  // namespace post_text
