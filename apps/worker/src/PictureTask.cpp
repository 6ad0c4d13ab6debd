// The worker's end of the picture decode: the file read and decoded here, the
// picture sent to the waiting program as its size and its bytes in pieces, or
// the message met.
#include "PictureTask.h"

#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string_view>

#include "AllocationFailures.h"
#include "ImageFileLoad.h"
#include "ImageWorkerFrames.h"
#include "bv/platform/WorkerFrameReading.h"
#include "bv/platform/WorkerProcess.h"
#include "bv/str.h"

int RunPictureWorkerTask(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return bv::kWorkerBadStart;
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return bv::kWorkerBadStart;
    wxInitAllImageHandlers();
    ReliefImage image;
    std::wstring message;
    // A failed allocation is memory, whoever made it: never a file that
    // could not be read.
    try {
        // The name's bytes as they came, UTF-8 or not: the file the program named.
        if (!LoadImageFile(std::filesystem::path(arguments[0]), image, message)) {
            if (AnAllocationFailed())
                return bv::kWorkerOutOfMemory;
            const std::string text = bv::AsWorkerText(ToUtf8(message));
            bv::WriteWorkerFrameHeader(char(ImageFrame::Message), bv::WorkerTextBytes(text));
            bv::WriteWorkerText(text);
            return bv::kWorkerRefused;
        }
    } catch (const std::bad_alloc&) {
        return bv::kWorkerOutOfMemory;
    }
    const ImageFrameSize size{image.GetWidth(), image.GetHeight()};
    bv::WriteWorkerFrame(char(ImageFrame::Size), std::string_view(reinterpret_cast<const char*>(&size), sizeof size));
    const char* rgb = reinterpret_cast<const char*>(image.GetData());
    for (std::size_t at = 0; at < image.GetByteCount(); at += kImageFramePiece)
        bv::WriteWorkerFrame(char(ImageFrame::Pixels),
                             std::string_view(rgb + at, std::min(kImageFramePiece, image.GetByteCount() - at)));
    return bv::kWorkerFinished;
}
