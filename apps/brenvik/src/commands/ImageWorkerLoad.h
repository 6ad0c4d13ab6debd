#pragma once
// LoadImageFile in the worker program, so that a Cancel can end a decoder that
// never stops to ask: the worker reads and decodes the file and sends the
// picture, or the message it met, back through a pipe; the caller's thread
// polls the pipe, the progress's cancel and the worker's memory, and ends the
// worker at a Cancel or when the worker and this process near what the
// computer holds.

#include <memory>
#include <string>

#include "brenvik/ReliefImage.h"

namespace bv {
class progress;
}

enum class ImageLoadOutcome {
    Loaded,
    Refused,   // the message says why: as LoadImageFile says it, or why the worker failed
    Cancelled, // the progress was cancelled; nothing to say
};

// `path` is the file name's bytes, whatever they are: the worker opens the
// same name. Call on a worker thread (RunPolled's): it returns within a poll
// of a Cancel. Throws bv::Exception naming memory when the decode outgrew the
// computer.
ImageLoadOutcome LoadImageFileInWorker(const std::string& path, ReliefImage& image, std::wstring& message,
                                       const std::shared_ptr<bv::progress>& progress);
