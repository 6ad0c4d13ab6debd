#pragma once
// The output that writes G-code: each toolpath event becomes the text of a loaded
// post-processor definition (Post), with lengths converted from the unit the
// toolpaths come in to the definition's unit. Arcs leave as arc lines when the
// definition has both arc templates, as feed moves otherwise.
//
// A controller reads an arc from the words as printed: an end that rounds onto
// its start is a full turn, an end rounded past its start the long way round,
// and a centre whose rounding leaves the start and end radii apart is refused.
// So an arc is written as an arc only when its printed words make the arc asked
// for (the same sweep, within the arc tolerance or a few of the format's last
// digits, and radii that agree); otherwise a short one becomes a feed move to
// its end, and a longer one is written in two halves, each of which again
// becomes feed moves within the arc tolerance when its words do not make it.
//
// A file is written beside its target under a temporary name and takes the
// target's place only when Close succeeds after a complete write: a cancelled or
// failed write (Discard, or a sink destroyed without Close) leaves an existing
// file byte for byte as it was and no temporary file behind.

#include <memory>
#include <string>

#include "bv/dimension.h"
#include "bv/platform/ReplacingFile.h"
#include "camlib/Output.h"
#include "camlib/Post.h"

class CPostOutput : public COutput {
public:
    explicit CPostOutput(Dimension arcTolerance);
    ~CPostOutput() override;

    bool Load(const std::wstring& path);
    bool LoadFromText(const char* text);
    bool IsLoaded() const { return isLoaded; }
    std::string GetDescription() const { return post.GetDescription(); }
    std::string GetFileExtension() const { return post.GetFileExtension(); }
    std::wstring GetErrorMessage() const { return post.GetErrorMessage(); }
    void SetInputUnits(int units) { inputUnits = units; }  // millimetres until set
    void SetHome(const Point& home);

    // Opens the G-code file; on a sink already open only the remembered path changes.
    // [FILENAME] and [PATHNAME] name the final file, split at its last "/" or "\".
    // Each file opened is a program of its own: it writes its first tool change
    // and states the position again, whatever an earlier file wrote.
    bool Open(const std::wstring& path);
    // Collects the text in memory only (GetWrittenText).
    void OpenMemory();
    // Writes END and makes the file whole and lasting under its temporary
    // name, the target as it was (on the writing thread, so that Close after
    // a last question only renames); false when any write or the sync failed.
    bool Complete();
    // Completes the file when that was not done, and puts it in place; false
    // when the sink was not open or any write, flush or the rename failed (the
    // target is then unchanged).
    bool Close();
    // Abandons the file being written (after a cancel or a failed write).
    void Discard();
    bool IsOpen() const { return isOpen; }
    const std::wstring& GetOutputPath() const { return outputPath; }
    // Everything written since OpenMemory; empty for a file.
    const std::string& GetWrittenText() const { return writtenText; }
    // Line ends of the file: a line feed (the default) or a carriage return and a line feed.
    void SetCrLfLineEnds(bool crlf) { crlfLineEnds = crlf; }

    void Retract() override;
    void Plunge(double z) override;
    void Rapid(const Point& target) override;
    void RapidXY(const Point& target) override;
    void RapidZ(double z) override;
    void Linear(const Point& target) override;
    void ArcXY(const Point& center, const Point& start, const Point& end, bool counterClockwise) override;
    void RotaryMove(double degrees) override;
    void SetSpindleSpeed(int rpm) override;
    bool SupportsRotary() override { return isOpen && post.IsRotaryEnabled(); }
    void SetPlungeRate(double rate) override;
    void SetRapidRate(double rate) override;
    void SetFeedrate(double rate) override;
    void SetRetractHeight(double z) override;
    double GetRetractHeight() override { return retractHeight; }  // in the definition's unit
    bool ToolChange(std::shared_ptr<CTool> tool) override;
    using COutput::Comment;
    bool Comment(const char* text) override;
    void SetExtents(const Point& min, const Point& max) override;
    bool SetStock(CoordFrame programZero, std::shared_ptr<CStock> stock) override;
    bool Start() override;
    bool WantsHeader() override { return true; }

protected:
    // The file layer; tests replace it to inject write errors.
    virtual std::unique_ptr<bv::ReplacingFile> CreateFile();

private:
    double ToPost(double length) const;
    // One arc, judged by its printed words (PostOutputArcs.cpp).
    void WriteArc(const Point& center, const Point& start, const Point& end, bool counterClockwise, bool maySplit);
    double VariableValue(const char* name) const;
    bool Write(const std::string& text);
    void NewProgram();

    Post post;
    bool isOpen = false;
    bool completed = false;
    std::unique_ptr<bv::ReplacingFile> file;
    double retractHeight = 0.0;
    bool isLoaded = false;
    int inputUnits = Dimension::kMM;
    std::shared_ptr<CTool> currentTool;
    std::wstring outputPath;
    Dimension arcTolerance;
    std::string writtenText;
    bool crlfLineEnds = false;
};
