// A STEP file into shapes: its text read into entities, refused when its
// reading cannot fit this computer's memory or its values cannot be shapes,
// and its roots transferred (and healed) into shapes.
#include <Message_ProgressScope.hxx>
#include <STEPControl_Reader.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <streambuf>
#include <system_error>

#include "StepImportCosts.h"
#include "StepImportOcc.h"
#include "StepKnots.h"
#include "bv/Exception.h"
#include "bv/MemoryNeed.h"

namespace {

// The file's bytes for the library's reader, a block at a time. Each block
// moves the reading's progress on and asks whether to go on; once told to
// stop, the file ends there, and the reader stops at its next entity.
class ReportingFileBuffer : public std::streambuf {
public:
    ReportingFileBuffer(std::filebuf& file, std::uintmax_t size, StepProgress& progress,
                        const Message_ProgressRange& range)
        : file_(file),
          progress_(progress),
          scope_(range, "Reading", std::max<double>(1.0, std::ceil(double(size) / kBlock)))
    {
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (!progress_.Going())
            return traits_type::eof();
        const std::streamsize n = file_.sgetn(block_, kBlock);
        if (n <= 0)
            return traits_type::eof();
        setg(block_, block_, block_ + n);
        scope_.Next();
        return traits_type::to_int_type(block_[0]);
    }

private:
    static constexpr std::streamsize kBlock = 1 << 16;
    std::filebuf& file_;
    StepProgress& progress_;
    Message_ProgressScope scope_;
    char block_[kBlock];
};

// The reader's own: the entities' text into the reader's model. Its reading
// of the records it has lexed into entities makes no reports, so a stop
// while it does that takes effect when it is done.
IFSelect_ReturnStatus ReadEntities(STEPControl_Reader& reader, const std::string& path, std::uintmax_t size,
                                   StepProgress& progress, const Message_ProgressRange& range)
{
    std::filebuf file;
    if (!file.open(path, std::ios::in | std::ios::binary))
        return IFSelect_RetVoid;
    ReportingFileBuffer buffer(file, size, progress, range);
    std::istream stream(&buffer);
    return reader.ReadStream(path.c_str(), stream);
}

}  // namespace

StepFileShapes ReadStepFile(const std::string& path, const Handle(TopTools_HSequenceOfShape) & shapes,
                            StepProgress& progress, const Message_ProgressRange& range, spdlog::logger& log)
{
    shapes->Clear();
    StepFileShapes result;
    const std::string name = std::filesystem::path(path).filename().string();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return result;
    try {
        bv::RequireMemory(double(size) * kStepReadingBytesPerFileByte, name, "to read");
    } catch (const bv::Exception& e) {
        result.refusal = StepImportStatus::TooLarge;
        result.message = e.what();
        return result;
    }

    // Reading counts as much as transfer and healing together.
    Message_ProgressScope scope(range, "STEP file", 2);
    progress.SetPhase(StepImportPhase::Reading);
    STEPControl_Reader reader;
    result.status = ReadEntities(reader, path, size, progress, scope.Next());
    if (result.status != IFSelect_RetDone || !progress.Going())
        return result;
    if (auto knots = FindKnotsPastParameters(reader.StepModel(), [&] { return progress.Going(); })) {
        result.refusal = StepImportStatus::Broken;
        result.message = name + ": " + *knots + ".";
        log.warn("STEP file {} refused: {}", path, *knots);
        return result;
    }
    if (!progress.Going())
        return result;

    progress.SetPhase(StepImportPhase::Transferring);
    reader.WS()->TransferReader()->TransientProcess()->SetTraceLevel(2);
    reader.PrintCheckLoad(Standard_False, IFSelect_ItemsByEntity);
    reader.PrintCheckLoad(Standard_False, IFSelect_ListByItem);
    const int roots = reader.NbRootsForTransfer();
    reader.PrintCheckTransfer(Standard_False, IFSelect_ItemsByEntity);
    Message_ProgressScope transfer(scope.Next(), "Transferring", std::max(roots, 1));
    for (int i = 1; i <= roots && transfer.More(); ++i) {
        log.info("STEP Transferring Root: {}", i);
        reader.TransferRoot(i, transfer.Next());
    }
    if (!progress.Going()) {
        result.status = IFSelect_RetStop;
        return result;
    }
    const int count = reader.NbShapes();
    if (count == 0) {
        log.info("STEP: No Shapes Found");
        result.status = IFSelect_RetVoid;
        return result;
    }
    for (int i = 1; i <= count; ++i)
        shapes->Append(reader.Shape(i));
    return result;
}
