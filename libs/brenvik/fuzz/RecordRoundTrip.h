#pragma once
// Shared by the job-record fuzz targets: a record read from any JSON text and
// written again must read back and write the same text. A refused text (false,
// or the readers' documented json_archive_error) ends the run of that input only.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bv/JsonArchive.h"
#include "bv/json.h"

template <typename Record>
std::string WriteRecord(Record& record)
{
    json_value value;
    if (!JsonArchive(value, 0, record))
        std::abort();
    std::string text;
    value.Write(text);
    return text;
}

template <typename Record>
void CheckRecordRoundTrip(const std::uint8_t* data, std::size_t size)
{
    json_value value;
    Record record;
    if (!value.Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return;
    // A reader may refuse a value by throwing, as the job loader expects of it.
    try {
        if (!JsonArchive(value, 1, record))
            return;
    } catch (const json_archive_error&) {
        return;
    }
    const std::string first = WriteRecord(record);
    json_value written;
    Record again;
    if (!written.Parse(first) || !JsonArchive(written, 1, again) || WriteRecord(again) != first)
        std::abort();
}
