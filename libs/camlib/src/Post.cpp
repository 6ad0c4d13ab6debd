/*
 * Reads a post-processor definition, lines of the form KEY = value, into templates, settings and
 * variable formats. Load and LoadFromText differ only in where lines come from: both pass a line
 * source to LoadLines, which resets everything and feeds HandleLine until a line is refused.
 * FORMAT lines go on to DefineVariable, which replaces one of the variables SetDefaults created. A
 * refusal leaves its reason in errorMessage and the line reached in definitionLine. Var reaches
 * variables by index through a cache of pointers that SetDefaults must invalidate.
 */
#include "camlib/Post.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "PostLines.h"
#include "PostOutsideText.h"
#include "PostVariables.h"
#include "bv/dimension.h"
#include "bv/platform/FileOpen.h"
#include "bv/str.h"
#include "camlib/MachineLimits.h"
#include "camlib/Translate.h"

namespace {

// Line numbers count up from the start by the increment: both are held so
// that a program of a hundred million lines still numbers them in at most
// PostVar::kMostWordDigits digits, and numbering never runs backwards or
// stands still. The maximum plays no part in the numbering; it is only kept.
struct LineNumberRange {
    int least;
    int most;
};
constexpr int kMostLineNumberStart = 999'999'999;
constexpr int kMostLineNumberIncrement = 1'000'000;
// The largest number is 999,999,999 + 100,000,000 * 1,000,000 = 100,000,999,999,999, which has 15
// digits. Raising either limit has to keep this sum below 1e15.
static_assert(double(kMostLineNumberStart) + 1e8 * kMostLineNumberIncrement < 1e15);

LineNumberRange LineNumberRangeOf(const std::string& key)
{
    if (key == "LINE_NUM_INCREMENT")
        return {1, kMostLineNumberIncrement};
    if (key == "LINE_NUM_START")
        return {0, kMostLineNumberStart};
    // LINE_NUM_MAXIMUM comes here; it only has to fit the int it is stored in.
    return {0, std::numeric_limits<int>::max()};
}

// The value's leading integer, as the format has always read it ("10 ; first
// line" is 10), when it has one and it lies in the range.
std::optional<int> ReadLineNumberSetting(const std::string& value, LineNumberRange range)
{
    const char* first = value.data();
    const char* last = value.data() + value.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over first.
    if (first != last && *first == '+')
        ++first;
    long long number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    // Text without a leading number and a number too large for long long both set ec. A negative
    // number parses but falls below least. Where the number ended is not looked at, so "10.5" is
    // read as 10.
    if (ec != std::errc() || number < range.least || number > range.most)
        return std::nullopt;
    // Both ends of the range are ints, so the cast loses nothing.
    return static_cast<int>(number);
}

}  // namespace

Post::Post() { SetDefaults(); }

// Puts the object into the state of an empty definition. It leaves definitionLine and errorMessage
// alone, so the loading methods set those themselves.
void Post::SetDefaults()
{
    variables.clear();
    // Clearing the map destroys the entries the cached pointers lead to, so the cache must be
    // dropped before Var is next called.
    varCache.valid = false;
    for (const auto& [varName, definition] : kPostVariables)
        variables.emplace(varName, definition ? PostVar(definition) : PostVar());
    // This has to follow the loop above, since Var expects each listed variable to be in the map
    // already.
    for (int home : {kVarXH, kVarYH, kVarZH})
        Var(home).SetValue(0.0);

    templateLines.clear();
    startTemplate.clear();
    endTemplate.clear();
    toolChangeTemplate.clear();
    firstFeedTemplate.clear();
    feedTemplate.clear();
    rapidTemplate.clear();
    firstRapidTemplate.clear();
    retractTemplate.clear();
    changeRpmTemplate = "[S]\n";
    firstCwArcTemplate.clear();
    cwArcTemplate.clear();
    firstCcwArcTemplate.clear();
    ccwArcTemplate.clear();
    commentStart.clear();
    commentEnd = "\n";
    commentsEnabled = false;
    lineNumberStart = 10;
    lineNumberIncrement = 2;
    lineNumberMaximum = 999999;
    description.clear();
    fileExtension.clear();
    cutViewerStock.clear();
    cutViewerTool.clear();
    toolDescription.clear();
    feedRate = 0.0;
    plungeRate = 0.0;
    rotaryAxis = false;
    toolSeen = false;
    lastMove = 0;
    output.clear();
    // Millimetres are only a starting value: LoadLines refuses a definition that never names its
    // units.
    units = Dimension::kMM;
    unitsDefined = false;
}

// Gives the variable at an index of kPostVariables. The first call after a reset looks up all the
// names and keeps pointers to the entries; later calls skip the lookup by name.
PostVar& Post::Var(int index)
{
    if (!varCache.valid) {
        // find is dereferenced unchecked. That holds because SetDefaults enters each name of
        // kPostVariables and DefineVariable adds or removes none.
        for (int i = 0; i < kVariableCount; ++i)
            varCache.slots[i] = &variables.find(kPostVariables[i].name)->second;
        varCache.valid = true;
    }
    return *varCache.slots[index];
}

// For an unknown name it returns false and leaves out untouched.
bool Post::GetVariableValue(std::string varName, double& out) const
{
    const auto it = variables.find(varName);
    if (it == variables.end())
        return false;
    out = it->second.GetValue();
    return true;
}

double Post::AsPrinted(std::string_view varName, double value) const
{
    const auto it = variables.find(varName);
    // An unknown name has no format to round by, so the value comes back unchanged.
    return it == variables.end() ? value : it->second.AsPrinted(value);
}

double Post::PrintedStep(std::string_view varName) const
{
    const auto it = variables.find(varName);
    // A step of 0 stands for an unknown name.
    return it == variables.end() ? 0.0 : it->second.Step();
}

bool Post::Load(const std::wstring& path)
{
    // The pointer closes the file on each way out, including a load that stops at a bad line;
    // fclose is not called when opening failed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FileOpen(path, "rb"), &std::fclose);
    if (!file) {
        // LoadLines would have reset the state, but it is not reached here. Without this call the
        // previous definition would stay in force after a failed load.
        SetDefaults();
        definitionLine = 0;
        errorMessage = bv::TranslateFormat(
            "Post Processor Error: Couldn't open configuration file \"{}\" for read.", path);
        return false;
    }
    PostLineReader reader(file.get(), kMaxLineLength);
    // The reader is captured by reference, so the whole load must finish before this method
    // returns, as it does.
    return LoadLines([&](std::string& line, bool& tooLong) { return reader.Next(line, tooLong); });
}

bool Post::LoadFromText(const char* text)
{
    // Null is taken as empty text, which then fails in LoadLines for want of FEED_RATE_MOVE.
    const char* at = text ? text : "";
    return LoadLines([&](std::string& line, bool& tooLong) {
        // A newline at the very end starts no further line: "A\nB\n" gives two lines, just as
        // "A\nB" does.
        if (!*at)
            return false;
        const char* end = std::strchr(at, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        tooLong = length > kMaxLineLength;
        // The text of an overlong line is not copied, as LoadLines stops on the flag without
        // reading it.
        line.assign(at, tooLong ? 0 : length);
        at += length + (end ? 1 : 0);
        return true;
    });
}

// Stops at the first refused line. What was read up to then stays in the members, so the object is
// only fit for use after true is returned.
bool Post::LoadLines(const LineSource& next)
{
    SetDefaults();
    definitionLine = 0;
    errorMessage.clear();
    std::string line;
    bool tooLong = false;
    while (next(line, tooLong)) {
        ++definitionLine;
        if (tooLong) {
            errorMessage = bv::TranslateFormat("Post Processor Error: Line {} is invalid.", definitionLine);
            return false;
        }
        if (!HandleLine(line))
            return false;
    }
    // Keys may come in any order, so a missing one can only be told after the last line. When both
    // are missing, the feed move is the one reported.
    if (feedTemplate.empty())
        errorMessage = bv::Translate("Post Processor Error: FEED_RATE_MOVE not defined.");
    else if (!unitsDefined)
        errorMessage = bv::Translate("Post Processor Error: UNITS not defined.");
    // The width check runs only on a definition that has passed all the others.
    return errorMessage.empty() && CheckLineWidths();
}

// Returns false only with errorMessage set. Blank lines, lines starting with ";" and unknown keys
// with a value are accepted without effect.
bool Post::HandleLine(std::string line)
{
    Trim(line);
    if (line.empty() || line.front() == ';')
        return true;
    // The first "=" splits the line, so a value may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        errorMessage = bv::TranslateFormat("Post Processor Error: Line {} is invalid.", definitionLine);
        return false;
    }
    const std::string key = Trimmed(line.substr(0, equals));
    std::string value = Trimmed(line.substr(equals + 1));
    // Trimming came before this, so quotes keep blanks at the ends of a value: "G0 " in quotes
    // keeps its last space. Each end loses at most one quote, whether or not the other end has
    // one. A value of just two quotes becomes empty and is refused below.
    if (!value.empty() && value.front() == '"')
        value.erase(0, 1);
    if (!value.empty() && value.back() == '"')
        value.pop_back();
    if (value.empty()) {
        errorMessage = bv::TranslateFormat("Post Processor Error in Line {}: Right-Hand Side is Blank", definitionLine);
        return false;
    }

    struct Appended {
        const char* key;
        std::string Post::*target;
    };
    // Repeated lines with one of these keys add up to a template of several lines, in the order
    // read.
    static constexpr Appended kAppended[] = {
        {"START", &Post::startTemplate},           {"END", &Post::endTemplate},
        {"RAPID_RATE_MOVE", &Post::rapidTemplate}, {"FIRST_RAPID_RATE_MOVE", &Post::firstRapidTemplate},
        {"FEED_RATE_MOVE", &Post::feedTemplate},   {"FIRST_FEED_RATE_MOVE", &Post::firstFeedTemplate},
        {"RETRACT_MOVE", &Post::retractTemplate},  {"TOOLCHANGE", &Post::toolChangeTemplate},
        {"CHANGERPM", &Post::changeRpmTemplate},
    };
    // For these keys a later line takes the place of the earlier one.
    static constexpr Appended kReplaced[] = {
        {"CW_ARC_MOVE", &Post::cwArcTemplate},
        {"FIRST_CW_ARC_MOVE", &Post::firstCwArcTemplate},
        {"CCW_ARC_MOVE", &Post::ccwArcTemplate},
        {"FIRST_CCW_ARC_MOVE", &Post::firstCcwArcTemplate},
    };
    // What a template writes goes to the controller as it stands: a byte the
    // controller acts on wherever it stands (a feed hold, a reset, an
    // override) is no G-code any controller reads from a file.
    const bool writesText = key == "COMMENT_START" || key == "COMMENT_END" ||
                            std::any_of(std::begin(kAppended), std::end(kAppended),
                                        [&](const Appended& a) { return key == a.key; }) ||
                            std::any_of(std::begin(kReplaced), std::end(kReplaced),
                                        [&](const Appended& r) { return key == r.key; });
    // Tested before anything is stored, so refused text reaches neither templateLines nor a
    // template.
    if (writesText && std::any_of(value.begin(), value.end(),
                                  [](char c) { return post_text::IsRealtimeByte(static_cast<unsigned char>(c)); })) {
        errorMessage = bv::TranslateFormat("Post Processor Error in Line {}: {} holds a character a controller acts "
                                           "on wherever it stands (\"!\", \"~\", \"?\", control-X or a byte "
                                           "above 127)",
                                           definitionLine, ToWide(key));
        return false;
    }
    // Keeps a record of template lines that matches what the templates hold. Two CW_ARC_MOVE lines
    // at 12 and 30 leave only the entry for 30, while two FEED_RATE_MOVE lines leave both. The
    // comment keys are in neither table and count as replaced.
    if (writesText) {
        // A key read once keeps only its last line.
        const bool appended = std::any_of(std::begin(kAppended), std::end(kAppended),
                                          [&](const Appended& a) { return key == a.key; });
        if (!appended)
            std::erase_if(templateLines, [&](const TemplateLine& t) { return t.key == key; });
        templateLines.push_back({definitionLine, key, value});
    }
    for (const auto& a : kAppended)
        if (key == a.key) {
            (this->*a.target) += value + "\n";
            return true;
        }
    for (const auto& r : kReplaced)
        if (key == r.key) {
            // The value was stripped of its line end, so the newline is put back here.
            this->*r.target = value + "\n";
            return true;
        }

    if (key == "FORMAT")
        return DefineVariable(value);
    if (key == "COMMENT_START") {
        commentStart = value;
        // Either comment key alone turns comments on; the other part then keeps its default, an
        // empty start or a bare newline as the end.
        commentsEnabled = true;
    } else if (key == "COMMENT_END") {
        commentEnd = value + "\n";
        commentsEnabled = true;
    } else if (key == "LINE_NUM_START" || key == "LINE_NUM_INCREMENT" || key == "LINE_NUM_MAXIMUM") {
        const LineNumberRange range = LineNumberRangeOf(key);
        const std::optional<int> number = ReadLineNumberSetting(value, range);
        // Refusing here leaves the setting at the value it had.
        if (!number) {
            errorMessage = bv::TranslateFormat("Post Processor Error in Line {}: {} must be a whole number from {} to {}",
                                               definitionLine, ToWide(key), range.least, range.most);
            return false;
        }
        (key == "LINE_NUM_START" ? lineNumberStart : key == "LINE_NUM_INCREMENT" ? lineNumberIncrement
                                                                                 : lineNumberMaximum) = *number;
    } else if (key == "DESCRIPTION") {
        description = value;
    } else if (key == "FILE_EXTENSION") {
        fileExtension = value;
    } else if (key == "UNITS") {
        // Only the first letter decides, so "mm" and "Metric" give millimetres and "inches" gives
        // inches. front() is valid because blank values were refused above.
        if (value.front() == 'm' || value.front() == 'M') {
            units = Dimension::kMM;
        } else if (value.front() == 'i' || value.front() == 'I') {
            units = Dimension::kInch;
        } else {
            errorMessage = bv::TranslateFormat("Post Processor Error in Line {}: Invalid Unit Type", definitionLine);
            return false;
        }
        unitsDefined = true;
    } else if (key == "ROTARY_AXIS_SIGNED") {
        rotaryAxis = true;
    }
    // Any other key (END_OF_LINE, WARNING and unknown ones) has no effect here.
    return true;
}

// Reads the format into a variable of its own and stores it only after all checks, so a refused
// line leaves the existing variable as it was. The refusals with a message of their own are
// handled first, and the plain message takes the rest.
bool Post::DefineVariable(const std::string& definition)
{
    PostVar variable;
    const PostVar::Refusal refusal = variable.Read(definition);
    if (refusal == PostVar::Refusal::Scale || refusal == PostVar::Refusal::Vanishing) {
        // The grammar held, so the name runs from "[" to the first "|".
        const PostVar::Reach reach = PostVar::ReachOf(definition.substr(1, definition.find('|') - 1));
        const std::wstring reachWord = bv::Translate(PostVar::ReachWord(reach));
        errorMessage =
            refusal == PostVar::Refusal::Scale
                ? bv::TranslateFormat("Post Processor Error in line {}: Bad Variable Format: its scale cannot write a "
                                      "{} of {} as a number of at most {} digits\n",
                                      definitionLine, reachWord, PostVar::LargestValue(reach),
                                      PostVar::kMostWordDigits)
                : bv::TranslateFormat("Post Processor Error in line {}: Bad Variable Format: its scale writes a {} of "
                                      "{} as 0\n",
                                      definitionLine, reachWord, PostVar::LargestValue(reach));
        return false;
    }
    if (refusal == PostVar::Refusal::Negative || refusal == PostVar::Refusal::Coarse) {
        // With "[XH|" at the start, the bar is at index 3, so substr takes 3 - 1 = 2 characters
        // from index 1, giving XH.
        const PostVar::Reach reach = PostVar::ReachOf(definition.substr(1, definition.find('|') - 1));
        const std::wstring reachWord = bv::Translate(PostVar::ReachWord(reach));
        errorMessage = refusal == PostVar::Refusal::Negative
                           ? bv::TranslateFormat("Post Processor Error in line {}: Bad Variable Format: its scale "
                                                 "writes every {} as a negative number\n",
                                                 definitionLine, reachWord)
                           : bv::TranslateFormat("Post Processor Error in line {}: Bad Variable Format: its scale "
                                                 "writes a {} in steps coarser than {}\n",
                                                 definitionLine, reachWord, PostVar::CoarsestStep(reach));
        return false;
    }
    if (refusal == PostVar::Refusal::NoScale) {
        errorMessage = bv::TranslateFormat(
            "Post Processor Error in line {}: Bad Variable Format: its scale is no finite number other than 0\n",
            definitionLine);
        return false;
    }
    // This catches the remaining refusals and so must stay after the specific ones.
    if (refusal != PostVar::Refusal::None) {
        errorMessage = bv::TranslateFormat("Post Processor Error in line {}: Bad Variable Format\n", definitionLine);
        return false;
    }
    // The set of names is fixed by SetDefaults: a definition can change the format of a variable
    // but not introduce a new one.
    const auto it = variables.find(variable.GetName());
    if (it == variables.end()) {
        errorMessage = bv::TranslateFormat("Post Processor Error in line {}: No Variable Named \"{}\".\n",
                                           definitionLine, ToWide(variable.GetName()));
        return false;
    }
    // Giving R a format marks the axis as rotary, just as the ROTARY_AXIS_SIGNED key does.
    if (variable.GetName() == "R")
        rotaryAxis = true;
    // Assigning into the existing entry keeps its address, so pointers already held in varCache
    // remain good.
    it->second = variable;
    return true;
}
