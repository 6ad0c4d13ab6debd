// The relief's job-file record from outside: any text is read or refused, and
// a relief that was read writes a record that reads back to the same record.

#include <spdlog/spdlog.h>

#include "RecordRoundTrip.h"
#include "brenvik/ReliefModel.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckRecordRoundTrip<bvReliefModel>(data, size);
    return 0;
}
