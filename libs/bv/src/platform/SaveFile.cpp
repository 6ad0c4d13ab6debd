/*
 * Replaces a file with a buffer; a failed write is discarded by the destructor.
 */
#include "bv/platform/SaveFile.h"

#include "bv/platform/ReplacingFile.h"

bool SaveFileReplacing(const std::string& utf8Path, const char* data, std::size_t size)
{
    bv::ReplacingFile file;
    return file.Open(utf8Path) && file.Write(data, size) && file.Commit();
}
