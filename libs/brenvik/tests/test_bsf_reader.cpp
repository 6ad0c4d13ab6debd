// Saved-setup text: lenient OBJ-subset lines into vertices and groups.

#include <gtest/gtest.h>

#include <sstream>

#include "brenvik/BsfReader.h"
#include "../../bv/tests/comma_locale.h"
#include "../../bv/tests/temp_dir.h"

namespace {

// Each call starts from fresh data, so no case sees the vertices or groups of another.
BsfData Parse(const std::string& text)
{
    BsfData data;
    std::istringstream in(text);
    ReadBsfStream(data, in, "test");
    return data;
}

// Plain lists of ints compare whole and print readably on a failure. The numbers are as stored,
// from zero: "f 1 2 3" comes back as {0, 1, 2}.
std::vector<std::vector<int>> Faces(const BsfGroup& g)
{
    std::vector<std::vector<int>> out;
    for (const IndexedFace& f : g.faces)
        out.push_back({f.i0, f.i1, f.i2});
    return out;
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

TEST(BsfReader, EmptyFileGivesOnlyTheDefaultGroupAndMissingFileNoGroup)
{
    TempDir dir;
    BsfData data;
    // A vertex left over from before: the read has to clear it, or the check for no vertices below
    // fails.
    data.vertices.emplace_back(1, 2, 3);
    EXPECT_TRUE(ReadBsfFile(data, dir.Write("empty.bsf", "")));
    ASSERT_EQ(data.groups.size(), 1u);
    EXPECT_EQ(data.groups[0].name, "DEFAULT");
    EXPECT_TRUE(data.vertices.empty());

    // A missing file also answers true, so only the absent DEFAULT group tells it from an empty
    // one. The group left by the read above must go as well.
    EXPECT_TRUE(ReadBsfFile(data, dir / "missing.bsf"));
    EXPECT_TRUE(data.groups.empty());
    EXPECT_TRUE(data.vertices.empty());
}

struct FaceCase {
    const char* name;
    std::string text;
    std::vector<std::vector<int>> faces;
};

TEST(BsfReader, FaceLines)
{
    // An index counts only if its vertex has already been read: the first case loses its face
    // though the vertices follow. Of "1/4/7" only the part before the first slash is used. A
    // refused face leaves the list empty and the rest of the text is still read.
    const FaceCase cases[] = {
        {"before any vertex", "f 1 2 3\n" + kTriangle, {}},
        {"after three vertices", kTriangle + "f 1 2 3\n", {{0, 1, 2}}},
        {"slashes", kTriangle + "f 1/4/7 2/5/8 3/6/9\n", {{0, 1, 2}}},
        {"four indices keep the first triangle", kTriangle + "v 1 1 0\nf 1 2 3 4\n", {{0, 1, 2}}},
        {"two indices", kTriangle + "f 1 2\n", {}},
        {"upper case", kTriangle + "F 3 2 1\n", {{2, 1, 0}}},
        {"negative index", kTriangle + "f 1 2 -3\n", {}},
        {"trailing comment", kTriangle + "f 1 2 3 # tri\n", {{0, 1, 2}}},
        // 2^32 + 1 would become 1 if narrowed before the range check.
        {"index beyond 32 bits", kTriangle + "f 4294967297 2 3\n", {}},
        {"index beyond 64 bits", kTriangle + "f 99999999999999999999999 2 3\n", {}},
    };
    for (const FaceCase& c : cases) {
        const BsfData data = Parse(c.text);
        // Checked before groups[0] is used, and it shows that a refused line adds no group.
        ASSERT_EQ(data.groups.size(), 1u) << c.name;
        EXPECT_EQ(Faces(data.groups[0]), c.faces) << c.name;
    }
}

struct VertexCase {
    const char* name;
    std::string text;
    std::vector<Point> vertices;
};

TEST(BsfReader, VertexLines)
{
    // A vertex needs exactly three fields. Each gives its leading number as atof would, so "1.5.5"
    // is 1.5, "2e" is 2, "3-1" is 3 and a field without digits is 0. A number too large for a
    // double loses the whole vertex instead of storing infinity.
    const VertexCase cases[] = {
        {"plain", "v 1 -2.5 3e1\n", {{1, -2.5, 30}}},
        {"upper case and exponent", "V 1E2 +2 .5\n", {{100, 2, 0.5}}},
        {"two numbers", "v 1 2\n", {}},
        {"two numbers and blanks", "v 1 2   \t\n", {}},
        {"fourth number", "v 1 2 3 1\n", {}},
        {"atof prefix", "v 1.5.5 2e 3-1\n", {{1.5, 2, 3}}},
        {"no number at all", "v - + e\n", {{0, 0, 0}}},
        {"overflow is refused", "v 1e999 0 0\n", {}},
        {"normals and texture", "vn 0 0 1\nvt 0 1 0\n", {}},
    };
    for (const VertexCase& c : cases)
        EXPECT_EQ(Parse(c.text).vertices, c.vertices) << c.name;
}

TEST(BsfReader, RefusedVertexShiftsLaterNumbers)
{
    // The line with four numbers takes no place in the count, so "v 1 0 0" is the file's vertex 2.
    // "f 2 3 4" then means stored vertices 1, 2 and 3, the last three that were accepted.
    const BsfData data = Parse("v 0 0 0\nv 9 9 9 1\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 2 3 4\n");
    ASSERT_EQ(data.vertices.size(), 4u);
    EXPECT_EQ(Faces(data.groups[0]), (std::vector<std::vector<int>>{{1, 2, 3}}));
    EXPECT_EQ(data.vertices[1], Point(1, 0, 0));
}

TEST(BsfReader, GroupsKeepFirstAppearanceOrder)
{
    // A group name is a single word: "g bad name" is passed over and group a stays current, so a
    // gets the face after it as its third. The o, s, usemtl and mtllib lines open no group.
    const BsfData data = Parse(kTriangle + "g a\nf 1 2 3\nG b\nf 2 3 1\ng a\nf 3 1 2\ng bad name\nf 1 3 2\n"
                                           "o obj\ns 1\nusemtl x\nmtllib y.mtl\n");
    ASSERT_EQ(data.groups.size(), 3u);
    EXPECT_EQ(data.groups[0].name, "DEFAULT");
    EXPECT_EQ(data.groups[1].name, "a");
    EXPECT_EQ(data.groups[2].name, "b");
    EXPECT_EQ(Faces(data.groups[1]), (std::vector<std::vector<int>>{{0, 1, 2}, {2, 0, 1}, {0, 2, 1}}));
    EXPECT_EQ(Faces(data.groups[2]), (std::vector<std::vector<int>>{{1, 2, 0}}));
    EXPECT_TRUE(data.groups[0].faces.empty());
}

// A million-byte file of distinct group names reads in one pass: the names are
// found by table, and a name seen again still finds its own group.
TEST(BsfReader, ManyDistinctGroupsAreFoundByName)
{
    constexpr int kGroups = 100'000;
    std::string text = kTriangle;
    for (int i = 0; i < kGroups; ++i)
        text += "g group" + std::to_string(i) + "\n";
    // Goes back to the first name, the last and DEFAULT itself, which sit at indices 1, kGroups
    // and 0. Each face must land there without a new group being added.
    text += "g group0\nf 1 2 3\ng group" + std::to_string(kGroups - 1) + "\nf 2 3 1\ng DEFAULT\nf 3 1 2\n";
    const BsfData data = Parse(text);
    ASSERT_EQ(data.groups.size(), kGroups + 1u);
    EXPECT_EQ(data.groups[1].name, "group0");
    EXPECT_EQ(Faces(data.groups[1]), (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(Faces(data.groups[kGroups]), (std::vector<std::vector<int>>{{1, 2, 0}}));
    EXPECT_EQ(Faces(data.groups[0]), (std::vector<std::vector<int>>{{2, 0, 1}}));

    // Line by line, with groups the caller adds in between.
    BsfData lines;
    lines.groups.emplace_back("DEFAULT");
    BsfCurrentGroup current;
    ParseBsfLine(lines, current, "g a");
    // Added behind the parser's back: "g b" must find this group at index 2, so a name table
    // carried from line to line has to take in groups it did not add itself.
    lines.groups.emplace_back("b");
    ParseBsfLine(lines, current, "g b");
    EXPECT_EQ(current.index, 2u);
    ParseBsfLine(lines, current, "g a");
    EXPECT_EQ(current.index, 1u);
    EXPECT_EQ(lines.groups.size(), 3u);
}

TEST(BsfReader, PolylineLines)
{
    const BsfData data = Parse(kTriangle + "l 1 2 3 1\nl 7\nl\nl 0 2 99999999999 +3 2/9\n");
    ASSERT_EQ(data.groups.size(), 1u);
    EXPECT_EQ(data.groups[0].polylines,
              (std::vector<std::vector<int>>{{0, 1, 2, 0}, {1, 2, 1}}));
}

TEST(BsfReader, LineEndingsAllReadTheSame)
{
    const std::string lf = "g a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nl 1 2\n";
    auto replaced = [&](const std::string& ending) {
        std::string out;
        for (char c : lf)
            out += c == '\n' ? ending : std::string(1, c);
        return out;
    };
    const BsfData expected = Parse(lf);
    // The third text lacks its final newline, so the closing "l 1 2" must be taken at the end of
    // input too.
    for (const std::string& text : {replaced("\r\n"), replaced("\r"), lf.substr(0, lf.size() - 1)}) {
        const BsfData data = Parse(text);
        EXPECT_EQ(data.vertices, expected.vertices);
        ASSERT_EQ(data.groups.size(), 2u);
        EXPECT_EQ(Faces(data.groups[1]), Faces(expected.groups[1]));
        EXPECT_EQ(data.groups[1].polylines, expected.groups[1].polylines);
    }
}

TEST(BsfReader, LongLineDoesNotExhaustTheStack)
{
    // A number and a name of two million characters each: a parser that recursed once per
    // character would run out of stack here.
    const std::string line = "v 0." + std::string(2'000'000, '5') + " 2 3\n";
    const BsfData data = Parse(line + "g " + std::string(2'000'000, 'x') + "\n");
    EXPECT_EQ(data.vertices.size(), 1u);
    EXPECT_EQ(data.groups.size(), 2u);
}

// Empty, to give the locale test a suite name of its own.
class BsfReaderComma : public CommaLocale {};

TEST_F(BsfReaderComma, NumbersIgnoreTheLocale)
{
    TempDir dir;
    BsfData data;
    // Where the comma is the decimal sign, a parse that followed the locale would stop at the
    // point and read 1.25 as 1.
    ReadBsfFile(data, dir.Write("p.bsf", "v 1.25 -0.5 2.75e-1\n"));
    ASSERT_EQ(data.vertices.size(), 1u);
    EXPECT_EQ(data.vertices[0], Point(1.25, -0.5, 0.275));
}

}  // namespace
