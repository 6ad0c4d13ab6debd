#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bv/StlReader.h"
#include "bv/str.h"
#include "stl_fixtures.h"
#include "temp_dir.h"

namespace {

// Both forms over the same bytes.
struct Both {
    StlReadResult file, memory;
    std::vector<CFace2> fileFaces, memoryFaces;
};

Both ReadBoth(const std::string& bytes, std::uint32_t limit = kStlMaxFaces)
{
    TempDir dir;
    Both r;
    r.file = ReadBinaryStl(ToWide(dir.Write("part.stl", bytes)), r.fileFaces, limit);
    r.memory = ReadBinaryStlFromMemory(bytes, r.memoryFaces, limit);
    return r;
}

TEST(BinaryStl, HeaderAndCountChecksInBothForms)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"83 bytes", std::string(83, 'x'), "Error in STL header."},
        {"count at the limit", BinaryStl({}, kStlMaxFaces), "Too many faces in file."},
        {"count 1 ending after the header", BinaryStl({}, 1), "Error reading face data."},
        {"count 0", BinaryStl({}, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Both r = ReadBoth(c.bytes);
        EXPECT_EQ(r.file.message, c.message);
        EXPECT_EQ(r.memory.message, c.message);
        EXPECT_EQ(r.file.ok, r.file.message.empty());
        EXPECT_EQ(r.memory.ok, r.memory.message.empty());
        EXPECT_TRUE(r.fileFaces.empty());
    }
}

TEST(BinaryStl, CountJustBelowTheLimitIsAcceptedWithoutReservingIt)
{
    // Count 9,999,999 over a file that holds one record: the count is accepted
    // (the data, not the count, is what fails) without asking for room for
    // ten million facets.
    const std::string bytes = BinaryStl({UnitTriangle()}, kStlMaxFaces - 1);
    const Both r = ReadBoth(bytes);
    for (const StlReadResult* result : {&r.file, &r.memory}) {
        EXPECT_EQ(result->message, "Error reading face data.");
        EXPECT_EQ(result->declared, kStlMaxFaces - 1);
        EXPECT_EQ(result->held, 1u);
    }
    EXPECT_LE(r.fileFaces.capacity(), 1u);
    EXPECT_LE(r.memoryFaces.capacity(), 1u);
}

// A file cut short is refused by both forms, naming the count it declares and
// the complete records it holds; nothing of it is kept.
TEST(BinaryStl, DataShorterThanItsCountIsRefusedInBothForms)
{
    const auto records = [](int n) {
        std::vector<StlRecord> list;
        for (int i = 0; i < n; ++i)
            list.push_back(UnitTriangle(0, 0, 1, float(i + 1)));
        return list;
    };
    struct Case {
        const char* what;
        int declared, held;
        std::size_t extraBytes;
        std::string header;
    };
    const Case cases[] = {
        {"a header of text, half the records and 17 bytes", 1728, 864, 17, "solid block"},
        {"40 records and half the 41st of 100", 100, 40, 25, "binary"},
        {"one whole record of two", 2, 1, 0, "binary"},
        {"a partial first record", 1, 0, 20, "binary"},
        {"a block of records, then the end", 5000, 4096, 0, "binary"},
        {"one block and a partial record", 5000, 4096, 49, "binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = BinaryStl(records(c.held), c.declared, c.header) + std::string(c.extraBytes, '\x01');
        const Both r = ReadBoth(bytes);
        for (const StlReadResult* result : {&r.file, &r.memory}) {
            EXPECT_FALSE(result->ok);
            EXPECT_EQ(result->message, "Error reading face data.");
            EXPECT_EQ(result->dataEnd, bytes.size());
            EXPECT_EQ(result->declared, std::uint32_t(c.declared));
            EXPECT_EQ(result->held, std::uint64_t(c.held));
        }
        EXPECT_TRUE(r.fileFaces.empty());
        EXPECT_TRUE(r.memoryFaces.empty());
    }
}

TEST(BinaryStl, NormalsAreMadeUnitOrRecomputed)
{
    // The last one is so small that squaring it in single precision loses it.
    const Both r = ReadBoth(BinaryStl(
        {UnitTriangle(0, 0, 2), UnitTriangle(0, 0, 0), UnitTriangle(0, 0, -3), UnitTriangle(0, 0, 3.2e-23f)}));
    ASSERT_TRUE(r.file.ok);
    ASSERT_EQ(r.fileFaces.size(), 4u);
    EXPECT_TRUE(r.fileFaces[3].normal.IsIdentical(Pointf(0, 0, 1)));
    for (const auto* faces : {&r.fileFaces, &r.memoryFaces}) {
        EXPECT_TRUE((*faces)[0].normal.IsIdentical(Pointf(0, 0, 1)));
        EXPECT_TRUE((*faces)[1].normal.IsIdentical(Pointf(0, 0, 1)));
        // A normal against the vertex order is only normalised.
        EXPECT_TRUE((*faces)[2].normal.IsIdentical(Pointf(0, 0, -1)));
    }
}

// Every facet is kept as the file holds it, however small (the file has no
// unit; a facet of a model drawn in metres is a few millionths wide), far or
// flat, which the weld and the importer judge; those with a corner that is no
// number are left out and counted for the user.
TEST(BinaryStl, FacetsOfAnySizeOrDistanceAreKeptAndNonFiniteOnesCounted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float reach = 100000.0f;
    const float beyond = std::nextafter(reach, inf);
    const std::vector<StlRecord> records = {
        {{0, 0, 1}, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}},        // two equal vertices
        {{0, 0, 1}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},        // collinear
        {{0, 0, 1}, {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}},      // no number
        {{0, 0, 1}, {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}}},      // infinite
        {{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, -beyond, 0}}},  // a hundred metres of a millimetre file
        {{0, 0, 1}, {{0, 0, 0}, {1, 0, 3e38f}, {0, 1, 0}}},    // near float's largest
        {{0, 0, 1}, {{nan, 0, 0}, {1, 0, 3e38f}, {0, 1, 0}}},  // both: counted once, as no number
        UnitTriangle(),
        {{nan, nan, nan}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},  // a normal that is no number is recomputed
        {{0, 0, 1}, {{-reach, 0, 0}, {reach, 0, 0}, {0, reach, 0}}},  // two hundred metres across
        {{0, 0, 1e30f}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},  // a normal's size is no corner's
        {{0, 0, 0}, {{0, 0, 0}, {2e-6f, 0, 0}, {0, 3e-6f, 0}}},  // microns of a file in metres
        {{0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},  // one point: no direction to make
    };
    const Both r = ReadBoth(BinaryStl(records));
    ASSERT_TRUE(r.file.ok);
    ASSERT_EQ(r.fileFaces.size(), 10u);
    EXPECT_EQ(r.memoryFaces.size(), 10u);
    EXPECT_EQ(r.fileFaces[2].v[2].y, -beyond);
    EXPECT_EQ(r.fileFaces[3].v[1].z, 3e38f);
    EXPECT_TRUE(r.fileFaces[5].normal.IsIdentical(Pointf(0, 0, 1)));
    EXPECT_TRUE(r.fileFaces[8].normal.IsIdentical(Pointf(0, 0, 1)));
    EXPECT_EQ(r.fileFaces[8].v[1].x, 2e-6f);
    EXPECT_TRUE(r.fileFaces[9].normal.IsIdentical(Pointf()));
    for (const StlReadResult* result : {&r.file, &r.memory})
        EXPECT_EQ(result->leftOut.notFinite, 3u);
}

TEST(BinaryStl, HeaderTextAndAttributesDoNotMatter)
{
    std::string bytes = BinaryStl({UnitTriangle(), UnitTriangle(0, 0, 1, 2)}, -1, "solid looks like text");
    bytes[84 + 48] = '\x7f';
    bytes[84 + 49] = '\x7f';
    bytes += "trailing bytes after the counted records";
    const Both r = ReadBoth(bytes);
    EXPECT_TRUE(r.file.ok);
    EXPECT_TRUE(r.memory.ok);
    EXPECT_EQ(r.fileFaces.size(), 2u);
    EXPECT_EQ(r.memoryFaces.size(), 2u);
}

TEST(BinaryStl, MissingFileCannotBeOpened)
{
    std::vector<CFace2> faces;
    EXPECT_EQ(ReadBinaryStl(L"/nonexistent/part.stl", faces, kStlMaxFaces).message, "Cannot open file for read.");
}

TEST(StlKind, SizeDecidesBeforeTheSolidWord)
{
    const std::string binaryWithSolid = BinaryStl({UnitTriangle()}, -1, "solid but binary");
    const std::string ascii = "solid part\n" + AsciiFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") + "endsolid part\n";
    EXPECT_FALSE(LooksLikeAsciiStl(binaryWithSolid, binaryWithSolid.size()));
    EXPECT_TRUE(LooksLikeAsciiStl(ascii, ascii.size()));
    EXPECT_TRUE(LooksLikeAsciiStl("SOLID x\n", 8));
    EXPECT_FALSE(LooksLikeAsciiStl("", 0));
    // Text, STL or not, goes to the text reader, which says where it stops.
    EXPECT_TRUE(LooksLikeAsciiStl(std::string(90, 'a'), 90));
    EXPECT_TRUE(LooksLikeAsciiStl("# made by hand\nsolid x\n", 23));
    EXPECT_FALSE(LooksLikeAsciiStl(std::string(30, '\0'), 30));
}

// A binary file cut short keeps its count; many exporters begin its header with
// "solid". It goes to the binary reader, which says where its records end.
TEST(StlKind, TruncatedBinaryWithSolidHeaderIsBinary)
{
    const std::string whole =
        BinaryStl({UnitTriangle(), UnitTriangle(0, 0, 1, 2), UnitTriangle(1, 1, 1, 3)}, -1, "solid exported");
    const std::string ascii = "solid part\n" + AsciiFacet("0 0 1", "0 0 0", "1 0 0", "0 1 0") + "endsolid part\n";
    const struct {
        std::string head;
        std::uint64_t size;
        bool ascii;
    } cases[] = {
        {whole.substr(0, 84 + 50 + 20), 84 + 50 + 20, false},  // in the second record
        {whole.substr(0, 84), 84, false},                      // no record at all
        {whole, 84 + 2 * 50, false},                           // the file's size told apart from the head read
        {ascii.substr(0, 84), ascii.size(), true},             // text cut at 84 bytes: its size is short too
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeAsciiStl(c.head, c.size), c.ascii) << c.head.size() << " bytes of " << c.size;
}

}  // namespace
