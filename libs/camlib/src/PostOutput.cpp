/*
 * Turns toolpath calls given in input units into program text: lengths and rates are converted to
 * the post's units, Post expands the matching template, and Write sends the text to a replacing
 * file or, when there is none, to memory. Open or OpenMemory must come first, since Write refuses
 * text while nothing is open. Complete adds the end block and seals the file; Close completes if
 * needed and commits it. The current position is not kept here but read back from the post's
 * variables.
 */
#include "camlib/PostOutput.h"

#include "bv/Matrix.h"
#include "bv/str.h"
#include "camlib/Stock.h"
#include "camlib/Tool.h"

CPostOutput::CPostOutput(Dimension arcTolerance) : arcTolerance(arcTolerance) {}

CPostOutput::~CPostOutput() = default;

bool CPostOutput::Load(const std::wstring& path) { return isLoaded = post.Load(path); }

bool CPostOutput::LoadFromText(const char* text) { return isLoaded = post.LoadFromText(text); }

std::unique_ptr<bv::ReplacingFile> CPostOutput::CreateFile() { return std::make_unique<bv::ReplacingFile>(); }

// Rates pass through here as well as lengths, since the minutes do not change: 10 inches becomes
// 254 for a millimetre post, and so does 10 inches per minute.
double CPostOutput::ToPost(double length) const { return Dimension::Convert(length, inputUnits, post.GetUnits()); }

double CPostOutput::VariableValue(const char* name) const
{
    // The result is in the post's units, so callers hand it back to Post without ToPost.
    double value = 0.0;
    post.GetVariableValue(name, value);
    return value;
}

bool CPostOutput::Open(const std::wstring& path)
{
    // An output already open carries on with its text and program state; just the recorded path
    // changes.
    if (isOpen) {
        outputPath = path;
        return true;
    }
    writtenText.clear();
    auto created = CreateFile();
    if (!created || !created->Open(ToUtf8(path)))
        return false;
    // The old file is let go after the new one has opened, so a failed open leaves it in place.
    file = std::move(created);
    completed = false;
    NewProgram();
    // "out/part.nc" gives the name "part.nc" and the path "out/"; without a slash both get the
    // whole string.
    const std::size_t slash = path.find_last_of(L"/\\");
    post.SetFileName(slash == std::wstring::npos ? path : path.substr(slash + 1));
    post.SetPathName(slash == std::wstring::npos ? path : path.substr(0, slash + 1));
    outputPath = path;
    isOpen = true;
    return true;
}

void CPostOutput::OpenMemory()
{
    // Dropping the file is what makes Write collect into writtenText.
    Discard();
    NewProgram();
    post.SetFileName(L"");
    post.SetPathName(L"");
    outputPath.clear();
    writtenText.clear();
    isOpen = true;
}

bool CPostOutput::Complete()
{
    if (!isOpen)
        return completed;
    // The end block must go out before isOpen is cleared, or Write would refuse it.
    Write(post.End());
    isOpen = false;
    completed = true;
    return !file || file->Seal();
}

bool CPostOutput::Close()
{
    if (!isOpen && !completed)
        return false;
    Complete();
    completed = false;
    if (!file)
        return true;
    const bool ok = file->Commit();
    file.reset();
    return ok;
}

// A new file is a program of its own: it starts with its first tool's change
// and states where the cutter goes.
void CPostOutput::NewProgram()
{
    post.NewProgram();
    currentTool.reset();
}

void CPostOutput::Discard()
{
    if (file)
        file->Discard();
    file.reset();
    isOpen = false;
    completed = false;
}

bool CPostOutput::Write(const std::string& text)
{
    // The caller's Post call has already run by now, so variables and line numbers advance even
    // when the text is refused.
    if (!isOpen)
        return false;
    // A move that changed nothing expands to empty text; skipping it counts as success and leaves
    // no blank line.
    if (text.empty() || text == "\n")
        return true;
    if (!file) {
        writtenText += text;
        return true;
    }
    if (!crlfLineEnds)
        return file->Write(text);
    std::string converted;
    converted.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return file->Write(converted);
}

void CPostOutput::SetHome(const Point& home) { post.SetHome(ToPost(home.x), ToPost(home.y), ToPost(home.z)); }

void CPostOutput::Retract() { Write(post.Retract()); }

void CPostOutput::Plunge(double z) { Write(post.Plunge(ToPost(z))); }

void CPostOutput::Rapid(const Point& target)
{
    Write(post.Rapid(ToPost(target.x), ToPost(target.y), ToPost(target.z)));
}

void CPostOutput::RapidXY(const Point& target)
{
    // Z is passed back unchanged, so a modal Z has nothing new to print.
    Write(post.Rapid(ToPost(target.x), ToPost(target.y), VariableValue("Z")));
}

void CPostOutput::RapidZ(double z) { Write(post.Rapid(VariableValue("X"), VariableValue("Y"), ToPost(z))); }

void CPostOutput::Linear(const Point& target)
{
    Write(post.Feed(ToPost(target.x), ToPost(target.y), ToPost(target.z)));
}

void CPostOutput::RotaryMove(double degrees) { Write(post.Rotary(degrees)); }

void CPostOutput::SetSpindleSpeed(int rpm) { Write(post.ChangeRPM(rpm)); }

void CPostOutput::SetPlungeRate(double rate) { post.SetPlungeRate(ToPost(rate)); }

void CPostOutput::SetRapidRate(double rate) { post.SetRapidRate(ToPost(rate)); }

void CPostOutput::SetFeedrate(double rate) { post.SetFeedRate(ToPost(rate)); }

void CPostOutput::SetRetractHeight(double z)
{
    retractHeight = ToPost(z);
    post.SetRetractHeight(retractHeight);
}

bool CPostOutput::ToolChange(std::shared_ptr<CTool> tool)
{
    if (!isOpen || !tool)
        return false;
    if (tool == currentTool)
        return true;
    // A separate object describing the same tool at the same speed needs no change block; a
    // different speed does.
    if (currentTool && currentTool->IsSame(*tool) && currentTool->GetRPM() == tool->GetRPM())
        return true;
    const bool written = Write(post.ToolChange(*tool));
    currentTool = std::move(tool);
    return written;
}

bool CPostOutput::Comment(const char* text) { return Write(post.Comment(text ? text : "")); }

void CPostOutput::SetExtents(const Point& min, const Point& max)
{
    post.SetExtents(ToPost(min.x), ToPost(min.y), ToPost(min.z), ToPost(max.x), ToPost(max.y), ToPost(max.z));
}

bool CPostOutput::SetStock(CoordFrame programZero, std::shared_ptr<CStock> stock)
{
    if (!stock)
        return true;
    if (programZero.IsUnrotated()) {
        post.SetStockText(stock->Description(programZero, inputUnits, post.GetUnits()));
    } else {
        // The block line maps only two corners, so a rotated frame gets the block
        // spanning the stock's box in that frame.
        const CRectStock block(stock->GetBoundingBox(programZero));
        // The box is already measured in the rotated frame, so an identity frame keeps it from
        // being transformed twice.
        post.SetStockText(block.Description(CoordFrame(), inputUnits, post.GetUnits()));
    }
    return true;
}

bool CPostOutput::Start() { return Write(post.Start()); }
