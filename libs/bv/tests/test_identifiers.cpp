/*
 * Pins down the two ways MakeUUID makes an identifier. With a name it is repeatable, the SHA-256
 * hex of prefix, dash and name; with a prefix alone it is fresh on each call. IsIdentifier checks
 * the 64-digit lowercase shape, and sets reveal repeats within one thread and across four.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bv/sha256.h"
#include "bv/Identifiers.h"

namespace {

bool IsIdentifier(const std::string& id)
{
    if (id.size() != 64)
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

TEST(Identifiers, NamedIdentifiersDigestPrefixDashAndName)
{
    // Computed once with sha256sum: the default material's identifier.
    EXPECT_EQ(MakeUUID("MAT", "Aluminum - 6061"), "a96511294beb9bc46a8aa7bb1b95bb97d49e95d284537c946dfe0a797dd46e51");
    EXPECT_EQ(MakeUUID("MAT", "Aluminum - 6061"), bv::Sha256Hex("MAT-Aluminum - 6061"));
    // No dash for an empty prefix: a preset machine's key alone.
    EXPECT_EQ(MakeUUID("", "shapeoko"), bv::Sha256Hex("shapeoko"));
    EXPECT_EQ(MakeUUID("", ""), bv::Sha256Hex(""));
    // The dash is plain text in the digest: both calls hash "A-B", so these two spellings share
    // one identifier.
    EXPECT_EQ(MakeUUID("A", "B"), MakeUUID("", "A-B"));
}

TEST(Identifiers, FreshIdentifiersAreHexDigestsThatNeverRepeat)
{
    std::set<std::string> seen;
    for (const char* prefix : {"MOP", "TOOL", "GEOM", "PGEDGE", "BOUNDARY", ""}) {
        for (int k = 0; k < 50; ++k) {
            const std::string id = MakeUUID(prefix);
            EXPECT_TRUE(IsIdentifier(id)) << id;
            EXPECT_TRUE(seen.insert(id).second) << prefix;
        }
    }
    EXPECT_TRUE(IsIdentifier(MakeUUID("MAT", "Aluminum - 6061")));
}

TEST(Identifiers, FreshIdentifiersFromManyThreadsNeverRepeat)
{
    // Sized before the threads start, so each thread appends to a list of its own without a lock.
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& list : made)
        threads.emplace_back([&list] {
            for (int k = 0; k < 500; ++k)
                list.push_back(MakeUUID("TOOL"));
        });
    for (auto& t : threads)
        t.join();
    std::set<std::string> all;
    for (const auto& list : made)
        all.insert(list.begin(), list.end());
    // Four lists of 500: one repeat, within a list or between two, would leave fewer than 2000.
    EXPECT_EQ(all.size(), 2000u);
}
