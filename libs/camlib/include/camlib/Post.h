#pragma once
// A loaded post-processor definition: the templates a controller dialect needs
// for each kind of line, the print definitions of its 28 variables, line
// numbering, the output unit, and the operations that turn one toolpath event
// into G-code text. Numbers given to the output operations are already in the
// definition's unit; angles are degrees.
//
// Texts inserted for [FILENAME], [PATHNAME], [TOOLDESC], [CUTVIEWERTOOL],
// [CUTVIEWERSTOCK] and comments cannot break out of their line or comment, nor
// reach a controller as a command: control characters, characters outside
// ASCII, "(", ")", ";", the first character of COMMENT_START and the bytes GRBL
// acts on wherever they stand ("!", "~", "?") each become "_"; a comment that
// such text opens with a word LinuxCNC acts on (MSG, and the like) loses that
// word's first inserted letter; and a line longer than 120 bytes is shortened
// by cutting the inserted texts, never the definition's own text or numbers
// (PostOutsideText.h). A definition whose own templates hold such a byte, or
// whose own text and words (at the largest values they print) can make a line
// longer than that, is not loaded. The forced forms of those five names ("[FILENAME|@]" ...) insert
// the same text as the plain forms.
//
// A controller starts a program, ends a tool change and turns a rotary axis
// wherever the machine happens to stand, so the moves after the start of a
// program, a tool change or a rotary move state X, Y and Z again at their next
// reference, whatever their modes. A move line in which nothing is left to
// state (every variable came out empty) is not written.
//
// No move is written with a feed of zero, which controllers refuse: a plunge
// rate of 0 plunges at the cutting feed ([F] and [FP] print that feed), and a
// feed too slow for F's format prints as the least feed the format writes.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "camlib/PostVar.h"

class CTool;

class Post {
public:
    Post();

    void SetDefaults();
    // False with GetErrorMessage set; what was read before the error stays.
    bool Load(const std::wstring& path);
    bool LoadFromText(const char* text);
    // A FORMAT line's value: redefines one of the existing variables.
    bool DefineVariable(const std::string& definition);

    std::wstring GetErrorMessage() const { return errorMessage; }
    std::string GetDescription() const { return description; }
    std::string GetFileExtension() const { return fileExtension; }
    int GetUnits() const { return units; }  // Dimension::kInch or Dimension::kMM
    bool IsRotaryEnabled() const { return rotaryAxis; }
    // Both CW_ARC_MOVE and CCW_ARC_MOVE; the FIRST_ forms do not count.
    bool SupportsArcs() const { return !cwArcTemplate.empty() && !ccwArcTemplate.empty(); }
    bool HasVariable(const std::string& name) const { return variables.count(name) != 0; }

    // Header scans of a file that is not loaded: the quoted value of the first
    // DESCRIPTION or FILE_EXTENSION line, and every WARNING line followed by a
    // line feed. False (or "") when the file cannot be read or has no such line.
    static bool ReadDescription(const std::wstring& path, std::string& out);
    static bool ReadFileExtension(const std::wstring& path, std::string& out);
    static std::string ReadWarnings(const std::wstring& path);

    // The output operations; each returns the text produced, valid until the next one.
    const std::string& Rapid(double x, double y, double z);
    const std::string& Feed(double x, double y, double z);
    const std::string& Rotary(double angle);
    const std::string& Plunge(double z);
    const std::string& Retract();
    const std::string& ArcCW(double x, double y, double i, double j);
    const std::string& ArcCCW(double x, double y, double i, double j);
    const std::string& Start();
    const std::string& End();
    const std::string& ChangeRPM(int rpm);
    const std::string& ToolChange(const CTool& tool);
    const std::string& Comment(std::string text);

    // The next output goes to a new program (a new file): no move of the last
    // one is taken as stated, and the next move starts its run again.
    void NewProgram();

    void SetFeedRate(double f);
    void SetPlungeRate(double f);
    void SetRapidRate(double f);
    void SetRetractHeight(double z);
    void SetHome(double x, double y, double z);
    void SetExtents(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax);
    void SetStockSize(double x, double y, double z);
    void SetStockText(std::string text) { cutViewerStock = std::move(text); }
    void SetFileName(std::wstring name) { fileName = std::move(name); }
    void SetPathName(std::wstring folder) { pathName = std::move(folder); }
    // The unscaled value; false for a name that is not a variable.
    bool GetVariableValue(std::string name, double& out) const;
    // What a controller reads back when the variable prints that value, and
    // the change one step of its last digit stands for (PostVar); the value
    // itself and 0 for a name that is not a variable.
    double AsPrinted(std::string_view name, double value) const;
    double PrintedStep(std::string_view name) const;

    // The longest definition line read; a longer one is invalid.
    static constexpr std::size_t kMaxLineLength = 64 * 1024;
    static constexpr int kVariableCount = 28;

private:
    using LineSource = std::function<bool(std::string& line, bool& tooLong)>;
    bool LoadLines(const LineSource& next);
    bool HandleLine(std::string line);
    bool Expand(std::string& text, std::size_t outsideBegin = 0, std::size_t outsideEnd = 0);
    // The most bytes a template line can print, its inserted texts left out
    // (they are cut to fit).
    std::size_t WidestLine(std::string_view line) const;
    // False, with the message, when a template line read can print a line
    // longer than a controller takes in.
    bool CheckLineWidths();
    std::string NextLineNumber();
    // The variable of that index (PostVariables.h).
    PostVar& Var(int index);
    std::string InsertableText(const std::wstring& text) const;
    const std::string& Emit(const std::string& lineTemplate, bool dropEmpty, std::size_t outsideBegin = 0,
                            std::size_t outsideEnd = 0);
    const std::string& EmitMove(int kind, const std::string& lineTemplate);
    void ForgetPosition();
    const std::string& Cut(int kind, const std::string& firstTemplate, const std::string& plainTemplate);
    void SetArcVariables(double x, double y, double i, double j);
    // F for the first move of a run: never printed as a feed of zero.
    void SetFeedWord(double rate);
    // A plunge rate of 0 (or less) plunges at the cutting feed.
    double PlungeFeed() const;

    int lastMove = 0;
    std::wstring errorMessage;
    std::string startTemplate;
    std::string endTemplate;
    std::string output;
    bool rotaryAxis = false;
    bool toolSeen = false;
    std::wstring cutViewerTool;
    std::wstring toolDescription;
    int lineNumberStart = 10;
    int lineNumberIncrement = 2;
    int lineNumberMaximum = 999999;
    int definitionLine = 0;
    std::map<std::string, PostVar, std::less<>> variables;
    // Each template line read, with its key and definition line, for CheckLineWidths.
    struct TemplateLine {
        int definitionLine;
        std::string key;
        std::string text;
    };
    std::vector<TemplateLine> templateLines;
    std::string toolChangeTemplate;
    std::string firstFeedTemplate;
    std::string feedTemplate;
    std::string rapidTemplate;
    std::string firstRapidTemplate;
    std::string retractTemplate;
    std::string changeRpmTemplate;
    std::string firstCwArcTemplate;
    std::string cwArcTemplate;
    std::string firstCcwArcTemplate;
    std::string ccwArcTemplate;
    std::string commentStart;
    std::string commentEnd;
    bool commentsEnabled = false;
    std::string cutViewerStock;
    std::string description;
    std::string fileExtension;
    std::wstring fileName;
    std::wstring pathName;
    double feedRate = 0.0;
    double plungeRate = 0.0;
    // A definition must name its unit: one without a UNITS line does not load.
    int units = 1;
    bool unitsDefined = false;
    // Pointers into `variables`; a copy starts without them, as its map is another.
    struct VarCache {
        std::array<PostVar*, kVariableCount> slots{};
        bool valid = false;
        VarCache() = default;
        VarCache(const VarCache&) {}
        VarCache& operator=(const VarCache&)
        {
            valid = false;
            return *this;
        }
    };
    VarCache varCache;
};
