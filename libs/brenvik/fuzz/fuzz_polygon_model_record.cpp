// The polygon model's job-file record from outside: any text is read or
// refused, and a model that was read writes a record that reads back to the
// same record.

#include <spdlog/spdlog.h>

#include "RecordRoundTrip.h"
#include "brenvik/PolygonModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckRecordRoundTrip<CPolygonModel2>(data, size);
    return 0;
}
