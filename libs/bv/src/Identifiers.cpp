#include "bv/Identifiers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "bv/sha256.h"

namespace {

std::string PrefixPart(const char* prefix)
{
    std::string text = prefix ? prefix : "";
    if (!text.empty())
        text += '-';
    return text;
}

// Counter and clock alone repeat across two runs started within one second,
// and a shared plain counter repeats across threads; a per-run random salt
// and an atomic counter keep fresh identifiers apart.
const std::string& RunSalt()
{
    static const std::string salt = [] {
        std::random_device device;
        std::string text;
        for (int k = 0; k < 4; ++k)
            text += fmt::format("{:08x}", static_cast<std::uint32_t>(device()));
        return text;
    }();
    return salt;
}

std::atomic<std::int32_t> freshCount{0};

} // namespace

std::string MakeUUID(const char* prefix)
{
    const std::int32_t count = freshCount.fetch_add(1) + 1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string text =
        fmt::format("{}{}{}{}", PrefixPart(prefix), count, static_cast<std::int32_t>(seconds), RunSalt());
    return bv::Sha256Hex(text);
}

std::string MakeUUID(const char* prefix, const char* text)
{
    return bv::Sha256Hex(PrefixPart(prefix) + (text ? text : ""));
}
