/*
 * Filters a stream of element openings and closings down to what is drawn. Open pushes each drawn
 * element on a stack and, on the first refusal, starts a depth count that alone decides until it
 * returns to zero. Open and Close must therefore be called in matching pairs, including for
 * refused elements.
 */
#include "SvgSwitch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kLanguage = "en";

bool ChosenAmong(const char* name)
{
    for (const char* drawn : {"a", "circle", "ellipse", "foreignObject", "g", "image", "line", "path", "polygon",
                              "polyline", "rect", "svg", "switch", "text", "use"})
        if (std::strcmp(name, drawn) == 0)
            return true;
    return false;
}

bool LanguageTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A language tag that is the reader's, or a kind of it: "en", "EN-us".
bool ReadersLanguage(std::string_view tag)
{
    while (!tag.empty() && LanguageTagSpace(tag.front()))
        tag.remove_prefix(1);
    while (!tag.empty() && LanguageTagSpace(tag.back()))
        tag.remove_suffix(1);
    // Requires the tag to end or continue with a hyphen after the two letters, so "en-GB" passes
    // but "eng" does not.
    if (tag.size() < kLanguage.size() || (tag.size() > kLanguage.size() && tag[kLanguage.size()] != '-'))
        return false;
    for (std::size_t i = 0; i < kLanguage.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tag[i])) != kLanguage[i])
            return false;
    return true;
}

// A comma-separated list of language tags, any of which may be the reader's.
bool ListsReadersLanguage(std::string_view list)
{
    // For "fr, en-GB" the commas are taken at 2 and then 9, the list's size; from becomes 10 and
    // ends the loop.
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        if (ReadersLanguage(list.substr(from, comma - from)))
            return true;
        from = comma + 1;
    }
    return false;
}

}  // namespace

bool SvgConditionsHold(const char** attr)
{
    for (int i = 0; attr[i] && attr[i + 1]; i += 2) {
        if (std::strcmp(attr[i], "requiredExtensions") == 0)
            return false;
        if (std::strcmp(attr[i], "systemLanguage") == 0 && !ListsReadersLanguage(attr[i + 1]))
            return false;
    }
    return true;
}

bool SvgSwitches::Open(const char* name, const char** attr, bool referenced)
{
    if (passedOver_ > 0) {
        ++passedOver_;
        return false;
    }
    if (!opened_.empty() && opened_.back().isSwitch) {
        Opened& parent = opened_.back();
        if (parent.chosen || !ChosenAmong(name) || !SvgConditionsHold(attr)) {
            passedOver_ = 1;
            return false;
        }
        // Set before the child's own content opens, so later siblings are refused even if their
        // conditions hold.
        parent.chosen = true;
    } else if (!referenced && ChosenAmong(name) && !SvgConditionsHold(attr)) {
        passedOver_ = 1;
        hiddenBy_ = name;
        hiddenNamed_ = false;
        return false;
    }
    // Refused elements are not pushed, which is why Close pops only when the depth is zero.
    opened_.push_back({std::strcmp(name, "switch") == 0, false});
    return true;
}

bool SvgSwitches::Close()
{
    if (passedOver_ > 0) {
        // Left uncleared, the name would be reported for a child that a later switch refuses.
        if (--passedOver_ == 0)
            hiddenBy_.clear();
        return false;
    }
    if (!opened_.empty())
        opened_.pop_back();
    return true;
}

const char* SvgSwitches::NameHiddenByConditions()
{
    if (passedOver_ == 0 || hiddenBy_.empty() || hiddenNamed_)
        return nullptr;
    hiddenNamed_ = true;
    // Points into hiddenBy_, so use it before the hidden element closes.
    return hiddenBy_.c_str();
}
