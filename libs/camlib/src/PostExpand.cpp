// The output half of Post: each toolpath event stores its numbers in the
// variables, picks a template by the kind of line and what came before, and
// expands the template's references into the event's G-code text.

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "PostOutsideText.h"
#include "PostVariables.h"
#include "bv/str.h"
#include "camlib/Output.h"
#include "camlib/Post.h"
#include "camlib/Tool.h"
#include "camlib/Translate.h"

namespace {

enum MoveKind { kNone = 0, kRapid = 1, kFeed = 2, kRetract = 3, kPlunge = 4, kCwArc = 5, kCcwArc = 6 };

const std::string& FirstNonEmpty(std::initializer_list<const std::string*> templates)
{
    for (const std::string* t : templates)
        if (!t->empty())
            return *t;
    return **(templates.end() - 1);
}

enum class TextName { kNone, kFileName, kPathName, kToolDesc, kCutViewerTool, kCutViewerStock };

TextName FindTextName(std::string_view name)
{
    static constexpr std::pair<std::string_view, TextName> kNames[] = {
        {"FILENAME", TextName::kFileName},          {"PATHNAME", TextName::kPathName},
        {"TOOLDESC", TextName::kToolDesc},          {"CUTVIEWERTOOL", TextName::kCutViewerTool},
        {"CUTVIEWERSTOCK", TextName::kCutViewerStock},
    };
    for (const auto& [text, id] : kNames)
        if (name == text)
            return id;
    return TextName::kNone;
}

}  // namespace

std::string Post::InsertableText(const std::wstring& text) const
{
    const wchar_t commentChar = commentStart.empty() ? L'(' : static_cast<unsigned char>(commentStart.front());
    return post_text::Insertable(text, commentChar);
}

std::size_t Post::WidestLine(std::string_view line) const
{
    std::size_t width = 0;
    std::size_t at = 0;
    for (std::size_t open = line.find('['); open != std::string_view::npos; open = line.find('[', open + 1)) {
        const std::size_t close = line.find(']', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view name = line.substr(open + 1, close - open - 1);
        if (name.size() > 2 && name.substr(name.size() - 2) == "|@")
            name.remove_suffix(2);
        const bool text = FindTextName(name) != TextName::kNone;
        const int variable = text ? -1 : FindPostVariable(name);
        if (!text && variable < 0)
            continue;
        width += open - at;
        if (variable >= 0) {
            // Line numbers count up to what a hundred million lines reach;
            // anything else stays within twice the largest value of its kind
            // (an arc's centre may lie beyond the travel).
            const auto v = variables.find(name);
            const double largest = variable == kVarN ? 1e15 : 2 * PostVar::LargestValue(PostVar::ReachOf(name));
            width += v->second.WidestWord(largest);
        }
        at = close + 1;
        open = close;
    }
    return width + (line.size() - at);
}

bool Post::CheckLineWidths()
{
    for (const TemplateLine& t : templateLines) {
        std::size_t width = WidestLine(t.text);
        // A comment line holds both ends around its text.
        if (t.key == "COMMENT_START" || t.key == "COMMENT_END")
            width = WidestLine(commentStart) + WidestLine(commentEnd.substr(0, commentEnd.size() - 1));
        if (width > post_text::kLongestLine) {
            errorMessage = bv::TranslateFormat("Post Processor Error in Line {}: {} can write a line of {} bytes, "
                                               "more than the {} a controller takes in",
                                               t.definitionLine, ToWide(t.key), width, post_text::kLongestLine);
            return false;
        }
    }
    return true;
}

std::string Post::NextLineNumber()
{
    PostVar& n = Var(kVarN);
    std::string taken = n.GetOutput();
    n.Format(n.GetValue() + lineNumberIncrement, false);
    return taken;
}

// References are looked for only in the template as written: a value inserted
// for one is never searched again. Every plain reference is expanded, left to
// right, before any forced one ("[X|@]"), which matters for a modal variable
// referenced both ways. Anything else in brackets stays as written. False when
// variables were referenced and every one of them came out empty. The bytes
// from outsideBegin to outsideEnd are outside text (a comment's), as are the
// texts inserted for the text names: those are what a long line loses.
bool Post::Expand(std::string& text, std::size_t outsideBegin, std::size_t outsideEnd)
{
    struct Token {
        std::size_t begin, end;
        std::string_view name;
        bool forced;
        TextName text;
        int variable;
        std::string replacement;
    };
    thread_local std::vector<Token> tokens;
    tokens.clear();
    const std::string_view source = text;
    for (std::size_t open = source.find('['); open != std::string_view::npos; open = source.find('[', open + 1)) {
        const std::size_t close = source.find(']', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view name = source.substr(open + 1, close - open - 1);
        const bool forced = name.size() > 2 && name.substr(name.size() - 2) == "|@";
        if (forced)
            name.remove_suffix(2);
        const TextName text = FindTextName(name);
        const int variable = text == TextName::kNone ? FindPostVariable(name) : -1;
        if (text == TextName::kNone && variable < 0)
            continue;
        tokens.push_back({open, close + 1, name, forced, text, variable, {}});
        open = close;
    }
    if (tokens.empty()) {
        if (outsideBegin < outsideEnd) {
            std::vector<bool> outside(text.size(), false);
            std::fill(outside.begin() + outsideBegin, outside.begin() + outsideEnd, true);
            post_text::FitOutsideText(text, outside);
        }
        return true;
    }

    bool referenced = false;
    bool produced = false;
    for (const bool forcedPass : {false, true}) {
        for (Token& t : tokens) {
            if (t.forced != forcedPass)
                continue;
            if (t.variable == kVarN) {
                t.replacement = NextLineNumber();
                continue;
            }
            switch (t.text) {
            case TextName::kFileName: t.replacement = InsertableText(fileName); break;
            case TextName::kPathName: t.replacement = InsertableText(pathName); break;
            case TextName::kToolDesc: t.replacement = InsertableText(toolDescription); break;
            case TextName::kCutViewerTool: t.replacement = InsertableText(cutViewerTool); break;
            case TextName::kCutViewerStock: t.replacement = InsertableText(ToWide(cutViewerStock)); break;
            case TextName::kNone: {
                PostVar& v = Var(t.variable);
                t.replacement = forcedPass ? v.GetForcedOutput() : v.GetOutput();
                referenced = true;
                produced = produced || !t.replacement.empty();
                continue;
            }
            }
            produced = true;
        }
    }

    std::string result;
    result.reserve(text.size() + 16 * tokens.size());
    // Which bytes came from outside, kept only for a line that holds any.
    const bool anyOutside = outsideBegin < outsideEnd || std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
                                return t.text != TextName::kNone;
                            });
    thread_local std::vector<bool> outside;
    outside.clear();
    const auto appendTemplate = [&](std::size_t from, std::size_t to) {
        result.append(source.substr(from, to - from));
        if (anyOutside)
            for (std::size_t k = from; k < to; ++k)
                outside.push_back(k >= outsideBegin && k < outsideEnd);
    };
    std::size_t at = 0;
    for (const Token& t : tokens) {
        appendTemplate(at, t.begin);
        result += t.replacement;
        // A name in a comment's text is the comment's as much as its letters.
        if (anyOutside)
            outside.insert(outside.end(), t.replacement.size(),
                           t.text != TextName::kNone || (t.begin >= outsideBegin && t.end <= outsideEnd));
        at = t.end;
    }
    appendTemplate(at, source.size());
    if (anyOutside)
        post_text::FitOutsideText(result, outside);
    text.swap(result);
    return !referenced || produced;
}

const std::string& Post::Emit(const std::string& lineTemplate, bool dropEmpty, std::size_t outsideBegin,
                              std::size_t outsideEnd)
{
    output = lineTemplate;
    if (!Expand(output, outsideBegin, outsideEnd) && dropEmpty)
        output.clear();
    return output;
}

const std::string& Post::Rapid(double x, double y, double z)
{
    Var(kVarX).Format(x, false);
    Var(kVarY).Format(y, false);
    Var(kVarZ).Format(z, false);
    const std::string& chosen =
        lastMove == kRapid ? FirstNonEmpty({&rapidTemplate, &feedTemplate})
                           : FirstNonEmpty({&firstRapidTemplate, &rapidTemplate, &firstFeedTemplate, &feedTemplate});
    return EmitMove(kRapid, chosen);
}

// A move line in which every variable came out empty goes nowhere: it is
// dropped, and the run of moves goes on as if it had not been asked for, so the
// next line still uses the template that states its motion (and F).
const std::string& Post::EmitMove(int kind, const std::string& lineTemplate)
{
    const int before = lastMove;
    lastMove = kind;
    if (Emit(lineTemplate, true).empty())
        lastMove = before;
    return output;
}

// The position in the variables is where the program sends the cutter, but
// the machine may stand elsewhere: every axis is stated again at its next
// reference, whatever its mode.
void Post::ForgetPosition()
{
    Var(kVarX).Forget();
    Var(kVarY).Forget();
    Var(kVarZ).Forget();
}

void Post::NewProgram()
{
    ForgetPosition();
    Var(kVarF).Forget();
    lastMove = kNone;
}

// A cutting move: the feed is printed again at the first move of a run, whose
// FIRST_ template (when there is one) is used; a line in which nothing changed is dropped.
const std::string& Post::Cut(int kind, const std::string& firstTemplate, const std::string& plainTemplate)
{
    if (lastMove != kind)
        SetFeedWord(feedRate);
    const std::string& chosen = lastMove == kind || firstTemplate.empty() ? plainTemplate : firstTemplate;
    return EmitMove(kind, chosen);
}

void Post::SetFeedWord(double rate)
{
    PostVar& f = Var(kVarF);
    f.SetValue(f.NotPrintedAsZero(rate));
}

double Post::PlungeFeed() const { return PlungeMoveRate(plungeRate, feedRate); }

const std::string& Post::Feed(double x, double y, double z)
{
    Var(kVarX).Format(x, false);
    Var(kVarY).Format(y, false);
    Var(kVarZ).Format(z, false);
    return Cut(kFeed, firstFeedTemplate, feedTemplate);
}

const std::string& Post::Rotary(double angle)
{
    Var(kVarR).SetValue(angle);
    Cut(kFeed, firstFeedTemplate, feedTemplate);
    // Turning the part moves it under the cutter: the coordinates that follow
    // are in the turned part's frame.
    ForgetPosition();
    return output;
}

const std::string& Post::Plunge(double z)
{
    Var(kVarZ).Format(z, false);
    if (lastMove != kPlunge)
        SetFeedWord(PlungeFeed());
    return EmitMove(kPlunge, FirstNonEmpty({&firstFeedTemplate, &feedTemplate}));
}

const std::string& Post::Retract()
{
    Var(kVarZ).SetValue(Var(kVarSZ).GetValue());
    const std::string* chosen = &retractTemplate;
    if (chosen->empty())
        chosen = lastMove == kRapid || lastMove == kRetract
                     ? &FirstNonEmpty({&rapidTemplate, &feedTemplate})
                     : &FirstNonEmpty({&firstRapidTemplate, &rapidTemplate, &firstFeedTemplate, &feedTemplate});
    lastMove = kRetract;
    return Emit(*chosen, false);
}

const std::string& Post::ArcCW(double x, double y, double i, double j)
{
    SetArcVariables(x, y, i, j);
    return Cut(kCwArc, firstCwArcTemplate, cwArcTemplate);
}

const std::string& Post::ArcCCW(double x, double y, double i, double j)
{
    SetArcVariables(x, y, i, j);
    return Cut(kCcwArc, firstCcwArcTemplate, ccwArcTemplate);
}

void Post::SetArcVariables(double x, double y, double i, double j)
{
    Var(kVarX).Format(x, false);
    Var(kVarY).Format(y, false);
    Var(kVarI).Format(i, false);
    Var(kVarJ).Format(j, false);
}

const std::string& Post::Start()
{
    Var(kVarN).SetValue(lineNumberStart);
    Emit(startTemplate, false);
    // A controller starts a program wherever the machine stands.
    ForgetPosition();
    return output;
}

const std::string& Post::End() { return Emit(endTemplate, false); }

const std::string& Post::ChangeRPM(int rpm)
{
    Var(kVarS).SetValue(rpm);
    Var(kVarN).SetValue(lineNumberStart);
    return Emit(changeRpmTemplate, false);
}

const std::string& Post::ToolChange(const CTool& tool)
{
    if (toolSeen)
        Var(kVarTP).Format(Var(kVarT).GetValue(), false);
    Var(kVarT).Format(tool.GetToolNumber(), false);
    Var(kVarS).Format(tool.GetRPM(), false);
    toolSeen = true;
    toolDescription = tool.GetDescriptionText();
    cutViewerTool = tool.GetAPTLine(units);
    Emit(toolChangeTemplate, false);
    // The change (and any stop in its block) leaves the machine wherever the
    // changer or the operator left it.
    ForgetPosition();
    return output;
}

const std::string& Post::Comment(std::string text)
{
    if (!commentsEnabled) {
        output.clear();
        return output;
    }
    const std::string inserted = InsertableText(ToWide(text));
    return Emit(commentStart + inserted + commentEnd, false, commentStart.size(),
                commentStart.size() + inserted.size());
}

void Post::SetFeedRate(double f)
{
    feedRate = f;
    // A definition without rapid templates writes rapids and retracts as feed
    // moves, which print F as it stands: before the first cut it holds the
    // feedrate, not the zero it starts with.
    if (!(Var(kVarF).GetValue() > 0.0))
        SetFeedWord(f);
    Var(kVarFC).SetValue(f);
    Var(kVarFP).SetValue(PlungeFeed());
    lastMove = kNone;
    output.clear();
}

void Post::SetPlungeRate(double f)
{
    plungeRate = f;
    Var(kVarFP).SetValue(PlungeFeed());
    lastMove = kNone;
    output.clear();
}

void Post::SetRapidRate(double f)
{
    Var(kVarFR).SetValue(f);
    output.clear();
}

void Post::SetRetractHeight(double z) { Var(kVarSZ).Format(z, false); }

void Post::SetHome(double x, double y, double z)
{
    Var(kVarXH).SetValue(x);
    Var(kVarYH).SetValue(y);
    Var(kVarZH).SetValue(z);
}

void Post::SetExtents(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax)
{
    Var(kVarXMIN).Format(xmin, false);
    Var(kVarYMIN).Format(ymin, false);
    Var(kVarZMIN).Format(zmin, false);
    Var(kVarXMAX).Format(xmax, false);
    Var(kVarYMAX).Format(ymax, false);
    Var(kVarZMAX).Format(zmax, false);
    SetStockSize(xmax - xmin, ymax - ymin, zmax - zmin);
}

void Post::SetStockSize(double x, double y, double z)
{
    Var(kVarSTOCKX).Format(x, false);
    Var(kVarSTOCKY).Format(y, false);
    Var(kVarSTOCKZ).Format(z, false);
}
