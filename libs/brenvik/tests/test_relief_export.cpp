/*
 * Saves small reliefs as STL, DXF and PNG, then reads the files back and checks their geometry,
 * pixels and progress reports. The two readers turn a mesh file into a plain list of facets, on
 * which the closedness and volume checks work whatever the format was. The fixture gives each test
 * an empty folder and passes in handlers that collect message texts and hand out a recording
 * progress display. That display can be scripted to cancel at a chosen part and update, so a test
 * must put its own display in place before it calls a save. The picture tests at the end work
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "ReliefTestSupport.h"
#include "bv/PngEncode.h"
#include "bv/testing/PolledBarEndHook.h"

namespace fs = std::filesystem;

namespace {

using Vertex = std::array<float, 3>;
// One triangle as read from a file. The coordinates stay the floats that were read, without
// rounding or merging, because the edge check compares them exactly.
struct Facet {
    Vertex v[3];
    Vertex normal;
};

// Reads a binary STL: an 80-byte header, a 4-byte facet count, then 50 bytes per facet, so 12
// facets take 84 + 600 = 684 bytes. A file too short for header and count gives an empty list.
std::vector<Facet> ReadStl(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Facet> facets;
    if (bytes.size() < 84)
        return facets;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t(count));
    for (std::uint32_t k = 0; k < count; ++k) {
        Facet f;
        // A record holds the normal in bytes 0 to 11 and the corners from bytes 12, 24 and 36; the
        // last 2 bytes are not read.
        const char* record = bytes.data() + 84 + 50 * k;
        std::memcpy(f.normal.data(), record, 12);
        for (int c = 0; c < 3; ++c)
            std::memcpy(f.v[c].data(), record + 12 + 12 * c, 12);
        facets.push_back(f);
    }
    return facets;
}

// Reads the 3DFACE entities of a text DXF, in which a line with a group code alternates with a
// line holding its value. Coordinates go to the facet opened last.
std::vector<Facet> ReadDxf(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Codes may be padded and lines may end in a carriage return, so both ends are trimmed
        // before comparing. A blank line is kept as an empty string, since dropping it would shift
        // the pairing of codes and values.
        const std::size_t first = line.find_first_not_of(" \r");
        const std::size_t last = line.find_last_not_of(" \r");
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
    }
    std::vector<Facet> facets;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == "0" && lines[i + 1] == "3DFACE") {
            // Zeroed because a 3DFACE brings no normal: facets from a DXF keep a zero normal, and
            // only those from an STL can have it checked.
            Facet f{};
            facets.push_back(f);
            continue;
        }
        const int code = std::stoi(lines[i]);
        if (facets.empty() || code < 10 || code > 32)
            continue;
        // The last digit of the code is the corner and the tens digit the axis: 21 gives corner 1
        // and axis 1, the y of the second corner.
        const int corner = code % 10, axis = code / 10 - 1;
        // A 3DFACE has four corners. Codes 13 and 23 of the fourth are dropped here, and 33
        // already by the range check above.
        if (corner < 3)
            facets.back().v[corner][std::size_t(axis)] = std::stof(lines[i + 1]);
    }
    return facets;
}

// Every edge of the mesh is shared by exactly two facets that run it in opposite
// directions: the mesh is closed and consistently turned.
void ExpectClosed(const std::vector<Facet>& facets)
{
    // Corners are matched by exact float values, so neighbouring facets must carry identical
    // coordinates for a shared point; a difference in the last digit shows up as an open edge. An
    // empty list has no edges and passes.
    std::map<std::pair<Vertex, Vertex>, int> directed;
    for (const Facet& f : facets)
        for (int c = 0; c < 3; ++c)
            ++directed[{f.v[c], f.v[(c + 1) % 3]}];
    for (const auto& [edge, n] : directed) {
        ASSERT_EQ(n, 1) << "edge used twice in one direction " << edge.first[0] << "," << edge.first[1] << "," << edge.first[2] << " -> " << edge.second[0] << "," << edge.second[1] << "," << edge.second[2];
        const auto reverse = directed.find({edge.second, edge.first});
        ASSERT_TRUE(reverse != directed.end()) << "open edge";
    }
}

// Outward facets: the signed volume is positive.
double SignedVolume(const std::vector<Facet>& facets)
{
    double v = 0;
    for (const Facet& f : facets) {
        const Point a(f.v[0][0], f.v[0][1], f.v[0][2]), b(f.v[1][0], f.v[1][1], f.v[1][2]),
            c(f.v[2][0], f.v[2][1], f.v[2][2]);
        // Each facet spans a tetrahedron with the origin, whose signed volume is a.(b x c) / 6.
        // Over a closed mesh the parts outside the solid cancel, so the sum does not depend on
        // where the solid lies.
        v += a.Dot(b.Cross(c)) / 6.0;
    }
    return v;
}

// Repeatable heights from 0.0 to 9.9 in steps of 0.1: the same seed gives the same relief on every
// run. Seed 1, for example, starts with 16838 % 100 = 38, hence 3.8. The unsigned arithmetic wraps
// around by definition.
std::vector<float> Noise(int n, unsigned seed)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v.push_back(float((seed >> 16) % 100) / 10.0f);
    }
    return v;
}

class ReliefExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name, so tests do not see each other's files. Clearing it
        // first removes what an aborted run left, which would upset the counts of FilesInDir.
        dir = fs::path(::testing::TempDir()) /
              ("relief_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ui.messageBox = [this](const std::wstring& text, const std::wstring& title) {
            messages.push_back(title + L": " + text);
        };
        // The member is looked up when a save asks for its display, not when the handler is set,
        // so a test can assign a new composite between two saves.
        ui.createCompositeBar = [this](const std::wstring&, int parts) {
            askedParts = parts;
            return composite;
        };
        scoped = std::make_unique<ScopedReliefUi>(ui);
    }
    void TearDown() override
    {
        // Released here while every member the handlers use is still alive; left to the
        // destructor, it would outlive messages and composite, which are declared after it.
        scoped.reset();
        fs::remove_all(dir);
    }
    std::wstring PathOf(const std::string& name) const { return (dir / name).wstring(); }
    // Counts the direct entries of the folder, subfolders included, so a stray temporary file
    // beside the target is noticed too.
    std::size_t FilesInDir() const
    {
        return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
    ReliefUi ui;
    std::unique_ptr<ScopedReliefUi> scoped;
    std::shared_ptr<RecordingComposite> composite = std::make_shared<RecordingComposite>();
    std::vector<std::wstring> messages;
    // The parts of the last display asked for.
    int askedParts = 0;
};

} // namespace

// Cells are points, so 5 x 4 of them at pitch 0.5 span 2.0 x 1.5. The solid is 0.1 thick and its
// volume 0.3; were it to stand on z = 0, the height 2.0 would give 6.0. Twelve facets are two for
// each side of the box, so the flat inner cells must have been left out.
TEST_F(ReliefExport, FlatReliefIsAClosedBoxInBothFormats)
{
    auto relief = MakeRelief(5, 4, std::vector<float>(20, 2.0f), 0.5);
    ASSERT_TRUE(relief->SaveSolid(PathOf("flat.stl")));
    ASSERT_TRUE(relief->SaveSolid(PathOf("flat.dxf")));
    for (const auto& facets : {ReadStl(dir / "flat.stl"), ReadDxf(dir / "flat.dxf")}) {
        ASSERT_EQ(facets.size(), 12u);
        ExpectClosed(facets);
        EXPECT_NEAR(SignedVolume(facets), 2.0 * 1.5 * 0.1, 1e-5);
    }
    // STL normals agree with the turning of their facets.
    for (const Facet& f : ReadStl(dir / "flat.stl")) {
        const Point a(f.v[0][0], f.v[0][1], f.v[0][2]), b(f.v[1][0], f.v[1][1], f.v[1][2]),
            c(f.v[2][0], f.v[2][1], f.v[2][2]);
        const Point n = (b - a).Cross(c - a);
        EXPECT_GT(n.Dot(Point(f.normal[0], f.normal[1], f.normal[2])), 0);
    }
    EXPECT_EQ(FilesInDir(), 2u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ReliefExport, UnevenReliefsAreWatertight)
{
    struct Case {
        int w, h;
        std::vector<float> heights;
        double pitch;
    };
    std::vector<float> ramp;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i)
            ramp.push_back(float(i) * 0.5f);
    // The grids two cells wide or high have no inner cells at all: every point lies on the rim.
    // All cases save under one name, so each later one also replaces an existing file.
    const std::vector<Case> cases = {{7, 6, ramp, 1.0}, {23, 17, Noise(23 * 17, 7), 0.25}, {2, 9, Noise(18, 3), 2.0},
                                     {31, 2, Noise(62, 5), 0.1}};
    for (const Case& c : cases) {
        auto relief = MakeRelief(c.w, c.h, c.heights, c.pitch);
        ASSERT_TRUE(relief->SaveSolid(PathOf("solid.stl"))) << c.w << "x" << c.h;
        const auto facets = ReadStl(dir / "solid.stl");
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ExpectClosed(facets);
        EXPECT_GT(SignedVolume(facets), 0);
    }
    // The even ramp keeps its first and last rows only: 2 x 7 points, front and
    // back 12 triangles each, 14 walls of two facets.
    auto ramped = MakeRelief(7, 6, ramp);
    ASSERT_TRUE(ramped->SaveSolid(PathOf("ramp.stl")));
    // Fourteen rim points without inner ones make 14 - 2 = 12 triangles on each side, and each of
    // the 14 rim edges gives one wall.
    EXPECT_EQ(ReadStl(dir / "ramp.stl").size(), 12u + 12u + 28u);
}

TEST_F(ReliefExport, ExtensionsAreMatchedWithoutCaseAndOthersRefused)
{
    auto relief = MakeRelief(3, 3, {});
    EXPECT_TRUE(relief->SaveSolid(PathOf("UPPER.STL")));
    EXPECT_TRUE(relief->SaveGrid(PathOf("Mixed.Dxf")));
    EXPECT_EQ(ReadDxf(dir / "Mixed.Dxf").size(), 8u);
    EXPECT_EQ(FilesInDir(), 2u);
    // A folder with a dot in its name: the extension must come from the file name alone, or
    // "a.stl/plain" would pass as an STL.
    fs::create_directories(dir / "a.stl");
    for (const char* name : {"model.obj", "noextension", "a.stl/plain"}) {
        EXPECT_FALSE(relief->SaveSolid(PathOf(name))) << name;
        EXPECT_FALSE(relief->SaveGrid(PathOf(name))) << name;
    }
    // The two files saved above and the folder. An unknown extension is refused by the return
    // value alone, without a message.
    EXPECT_EQ(FilesInDir(), 3u);
    EXPECT_TRUE(fs::is_empty(dir / "a.stl"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ReliefExport, AFileThatCannotBeCreatedIsReported)
{
    auto relief = MakeRelief(3, 3, Noise(9, 1));
    EXPECT_FALSE(relief->SaveSolid(PathOf("missing/out.stl")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"STL Save Error: Couldn't open file for writing");
    // No part past the triangulations was started.
    for (int index : composite->partIndices)
        EXPECT_LE(index, 2);
    EXPECT_FALSE(relief->SaveGrid(PathOf("missing/out.dxf")));
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(ReliefExport, AFailedWriteIsReportedAndLeavesNoFile)
{
    // A file never takes the place of a folder of that name: refused before writing.
    fs::create_directories(dir / "taken.stl" / "inside");
    auto relief = MakeRelief(4, 4, Noise(16, 2));
    EXPECT_FALSE(relief->SaveSolid(PathOf("taken.stl")));
    EXPECT_FALSE(relief->SaveGrid(PathOf("taken.stl")));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], L"STL Save Error: Couldn't open file for writing");
    // Only the folder is left, so the refused saves put no temporary file beside it.
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(ReliefExport, CancelBeforeWritingLeavesNoFile)
{
    auto relief = MakeRelief(6, 6, Noise(36, 4));
    // Parts 0 to 2 come before the first facet is written. The display must be closed exactly once
    // on a cancelled export too.
    for (int part : {0, 1, 2}) {
        composite = std::make_shared<RecordingComposite>(part);
        EXPECT_FALSE(relief->SaveSolid(PathOf("cancelled.stl"))) << part;
        EXPECT_EQ(FilesInDir(), 0u) << part;
        EXPECT_EQ(composite->doneCalls, 1) << part;
    }
}

// A Cancel while the front is triangulated or the facets go out stops the
// export at that update and leaves the file that was there before, at the
// first update of a part, past its half and at the last update before the
// file goes in alike; the closed mesh and the plain grid of cells alike.
TEST_F(ReliefExport, CancelWhileTriangulatingOrWritingStopsAndKeepsTheOldFile)
{
    // Large enough for several updates in each part: the rim has about 500
    // cells, the front 15,000 points and some 30,000 triangles.
    auto relief = MakeRelief(150, 100, Noise(15000, 11), 0.5);
    const fs::path target = dir / "kept.stl";
    struct Case {
        int part;
        bool pastHalf;
        bool last = false;  // at the last answer, as the file is about to go in
        bool grid = false;  // the grid of cells rather than the closed mesh
    };
    for (const Case c : {Case{1, true}, Case{3, false}, Case{3, true}, Case{4, false}, Case{4, true}, Case{5, false},
                         Case{5, true}, Case{5, true, true}, Case{0, false, false, true}, Case{0, true, false, true},
                         Case{0, true, true, true}}) {
        SCOPED_TRACE(std::string(c.grid ? "grid " : "solid ") + "part " + std::to_string(c.part) +
                     (c.last ? " at the end" : c.pastHalf ? " past half" : " at once"));
        const auto save = [&](const char* name) {
            return c.grid ? relief->SaveGrid(PathOf(name)) : relief->SaveSolid(PathOf(name));
        };
        {
            std::ofstream old(target, std::ios::binary);
            old << "old";
        }
        // The number of updates the part makes, from an uncancelled run.
        composite = std::make_shared<RecordingComposite>();
        ASSERT_TRUE(save("whole.stl"));
        // In a full run the parts are started in order from 0, so the part number is also its
        // index. In the cancelled run below, the part in question is the last one started.
        const int updates = int(composite->parts[std::size_t(c.part)]->positions.size());
        ASSERT_GE(updates, 2);
        // Only kept.stl may remain, as the count after the cancelled run includes every file.
        fs::remove(dir / "whole.stl");

        // The last answer comes after the file has reached the disk, which
        // the display answers through as often as that takes.
        int cancelAt = c.last ? -1 : c.pastHalf ? updates / 2 + 1 : 0;
        composite = std::make_shared<RecordingComposite>(c.part, cancelAt);
        if (c.last)
            bv::BeforeTheLastAnswer() = [&] {
                // How many updates precede the last answer varies with the disk, so the position
                // is taken at that moment: the number of updates so far is the index of the next
                // one, which then cancels. The local copy is set as well for the check after the
                // save.
                ScriptedBar& part = *composite->parts.back();
                cancelAt = part.cancelAt = int(part.positions.size());
            };
        EXPECT_FALSE(save("kept.stl"));
        // The hook refers to locals of this round and must not stay set for the next save.
        bv::BeforeTheLastAnswer() = nullptr;
        ASSERT_EQ(composite->partIndices.back(), c.part);
        // Positions count from 0, so a cancel at position 76 leaves 77 recorded updates. One more
        // would mean that the work went on after the cancel.
        EXPECT_EQ(int(composite->parts.back()->positions.size()), cancelAt + 1);
        EXPECT_EQ(FilesInDir(), 1u);
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
        EXPECT_EQ(composite->doneCalls, 1);
    }
    // A cancel is the user's choice and not an error, so no message box appears.
    EXPECT_TRUE(messages.empty());
}

TEST_F(ReliefExport, EachPhaseReportsOnItsOwnPart)
{
    auto relief = MakeRelief(40, 30, Noise(1200, 9));
    ASSERT_TRUE(relief->SaveSolid(PathOf("parts.stl")));
    EXPECT_EQ(askedParts, 6);
    EXPECT_EQ(composite->partIndices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(composite->parts.size(), 6u);
    // The first part advances once per row of the 40 x 30 grid.
    EXPECT_EQ(composite->parts[0]->rangeMax, 30);
    EXPECT_EQ(composite->parts[0]->positions.size(), 30u);
    EXPECT_EQ(composite->parts[1]->messages.back(), L"Triangulating Front");
    EXPECT_EQ(composite->parts[4]->messages.back(), L"Writing back");
    const auto facets = ReadStl(dir / "parts.stl");
    // The front phase updates every 200 facets, from facet 0.
    const int front = composite->parts[3]->rangeMax;
    // Rounded up, since facet 0 already counts: 401 facets would update at 0, 200 and 400, and
    // (401 + 199) / 200 = 3.
    EXPECT_EQ(int(composite->parts[3]->positions.size()), (front + 199) / 200);
    for (const auto& part : composite->parts)
        EXPECT_EQ(part->doneCalls, 1);
    EXPECT_EQ(composite->doneCalls, 1);
    ExpectClosed(facets);
}

// The grid form writes the surface only, two facets per square of four cells, with no back or
// walls. It is an open mesh, so ExpectClosed does not apply, and it needs just one part of the
// display.
TEST_F(ReliefExport, TopSurfaceOfATwoByTwoGridIsTwoUpwardFacets)
{
    auto relief = MakeRelief(2, 2, {0, 1, 2, 3});
    ASSERT_TRUE(relief->SaveGrid(PathOf("grid.stl")));
    const auto facets = ReadStl(dir / "grid.stl");
    ASSERT_EQ(facets.size(), 2u);
    for (const Facet& f : facets)
        EXPECT_GT(f.normal[2], 0);
    EXPECT_EQ(askedParts, 1);
    EXPECT_EQ(composite->partIndices, std::vector<int>{0});
}

TEST_F(ReliefExport, GreyPngOfFlatAndSingleHighCell)
{
    auto check = [&](const std::vector<float>& heights, int whiteX, int whiteY) {
        auto relief = MakeRelief(4, 3, heights);
        ASSERT_TRUE(relief->SaveImage(PathOf("relief.png")));
        int w = 0, h = 0, channels = 0;
        const std::string file = (dir / "relief.png").string();
        unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
        ASSERT_TRUE(pixels != nullptr);
        ASSERT_EQ(w, 4);
        ASSERT_EQ(h, 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char want = x == whiteX && y == whiteY ? 255 : 0;
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(pixels[(y * w + x) * 3 + c], want) << x << "," << y;
            }
        stbi_image_free(pixels);
    };
    // A flat relief has a height range of zero and must come out black all over; -1, -1 matches no
    // pixel.
    check(std::vector<float>(12, 3.0f), -1, -1);
    std::vector<float> one(12, 0.0f);
    one[0] = 5.0f;
    check(one, 0, 2);  // grid cell (0, 0) is the bottom-left pixel
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST(ReliefPicture, HighestCellIsWhiteAndLowestBlackForAnyRange)
{
    // Ranges for which 255 / range, multiplied back, falls a hair short of 255.
    const struct {
        float low, high;
    } cases[] = {{0.0f, 0.013f}, {0.0f, 0.015f}, {0.0f, 0.075f}, {-2.5f, 0.03f}, {1.0f, 1.7f}, {0.0f, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high);
        // Row 1 of the grid is the top row of the picture, so the middle height set at cell (2, 1)
        // is looked for at pixel (2, 0). The cells not set stay at the low value.
        ReliefGrid grid(3, 2, c.low);
        grid.SetData(0, 0, c.high);
        grid.SetData(2, 1, (c.low + c.high) / 2);
        const ReliefImage picture = MakeHeightImage(grid);
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetRed(0, 1), 255);    // cell (0, 0): bottom-left
        EXPECT_EQ(picture.GetGreen(0, 1), 255);
        EXPECT_EQ(picture.GetBlue(0, 1), 255);
        EXPECT_EQ(picture.GetRed(1, 1), 0);
        EXPECT_EQ(picture.GetRed(1, 0), 0);
        EXPECT_NEAR(picture.GetRed(2, 0), 127, 1);  // the middle height
    }
}

// The picture is encoded as its rows are made: the same file as the whole
// picture gives, asked all along with a share that only grows, and a stop at
// any share ends it with no bytes.
TEST(ReliefPicture, EncodedRowByRowAndStoppedAtAnyShare)
{
    auto relief = MakeRelief(23, 17, Noise(23 * 17, 3));
    const ReliefImage picture = MakeHeightImage(*relief->GetGrid());
    std::string whole;
    ASSERT_TRUE(EncodePng(picture.GetData(), picture.GetWidth(), picture.GetHeight(), 3, whole));
    std::string png;
    std::vector<double> shares;
    ASSERT_TRUE(relief->EncodeImage(png, [&](double share) {
        shares.push_back(share);
        return true;
    }));
    EXPECT_EQ(png, whole);
    // At least two asks for each of the 17 rows.
    ASSERT_GE(shares.size(), 2u * 17);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(shares.front(), 0.0);
    EXPECT_LT(shares.back(), 1.0);
    for (const double stopAt : {0.0, 0.02, 0.5, 0.9}) {
        SCOPED_TRACE(stopAt);
        // Earlier content shows that a stopped encoding empties the string rather than leaving it
        // alone.
        png = "earlier";
        bool askedAfterStop = false, stopped = false;
        EXPECT_FALSE(relief->EncodeImage(png, [&](double share) {
            // Tested before stopped is updated, so the ask that says no does not count itself,
            // only a later one. With stopAt 0.0 the very first ask is refused.
            askedAfterStop = askedAfterStop || stopped;
            stopped = share >= stopAt;
            return !stopped;
        }));
        EXPECT_TRUE(png.empty());
        EXPECT_FALSE(askedAfterStop);
    }
}
