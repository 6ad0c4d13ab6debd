/*
 * Checks how the bv file writers choose a format, lay out their bytes and put a finished file in
 * place. The writing tests work in a TempDir and judge the result from outside, by the bytes on
 * disk or the number of entries in the folder, where a leftover temporary shows as a wrong count.
 * The calls run Open, AddFacet, optionally Seal, then Close; a writer destroyed before Close must
 * leave the target as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bv/FileWriter3d.h"
#include "bv/Point.h"
#include "temp_dir.h"
#include "file_bytes.h"

namespace {

} // namespace

TEST(FileWriter3d, FactoryPicksTheWriterByExtension)
{
    struct Case {
        const wchar_t* path;
        const char* kind;  // "stl", "dxf" or null
    };
    // Outer spaces, letter case and trailing dots must not matter. The last extension decides, so
    // "part.stl.bak" gives null, and a bare "stl" has no extension at all.
    for (const Case& c : {Case{L"  part.STL  ", "stl"}, Case{L"x.Dxf", "dxf"}, Case{L"part.stl.bak", nullptr},
                          Case{L" a.s ", nullptr}, Case{L"model", nullptr}, Case{L"model.stl..", "stl"},
                          Case{L"stl", nullptr}}) {
        const auto writer = bv::CreateFileWriter3d(c.path);
        if (!c.kind) {
            EXPECT_TRUE(writer == nullptr);
            continue;
        }
        ASSERT_TRUE(writer != nullptr);
        EXPECT_EQ(dynamic_cast<bv::STLWriter*>(writer.get()) != nullptr, std::string(c.kind) == "stl");
        EXPECT_FALSE(writer->IsOpen());
    }
}

TEST(FileWriter3d, StlHeaderCountAndRecords)
{
    TempDir dir;
    bv::STLWriter writer;
    EXPECT_FALSE(writer.AddFacet(Point(), Point(), Point(), Point()));
    EXPECT_FALSE(writer.Close());
    ASSERT_TRUE(writer.Open(std::filesystem::path(dir / "m.stl").wstring()));
    EXPECT_TRUE(writer.AddFacet(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1)));
    EXPECT_TRUE(writer.AddFacet(Point(1, 1, 1), Point(2, 1, 1), Point(1, 2, 1.5), Point(0.5, 0, 7)));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
    const std::string bytes = ReadAll(dir / "m.stl");
    // 80 bytes of header and 4 of count make 84; a facet takes 50, twelve floats (48) and two more
    // bytes. Two facets give 184.
    ASSERT_EQ(bytes.size(), 84u + 2 * 50u);
    EXPECT_EQ(bytes.substr(0, 13), "Brenvik Solid");
    EXPECT_EQ(bytes.substr(13, 67), std::string(67, '\0'));
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(count, 2u);
    float record[12];
    // The second facet starts at byte 134. AddFacet takes the normal last but the record holds it
    // first, so floats 0 to 2 are (0.5, 0, 7) and float 11 is the z of the third corner.
    std::memcpy(record, bytes.data() + 84 + 50, sizeof(record));
    // The normal is written as given, then the three corners.
    EXPECT_EQ(record[0], 0.5f);
    EXPECT_EQ(record[2], 7.0f);
    EXPECT_EQ(record[11], 1.5f);
    EXPECT_EQ(FileCount(dir), 1u);
}

TEST(FileWriter3d, DxfPreambleFacetAndEnd)
{
    TempDir dir;
    bv::DXFWriter writer;
    ASSERT_TRUE(writer.Open(std::filesystem::path(dir / "m.dxf").wstring()));
    writer.AddFacet(Point(1, 2, 3), Point(4.5, 5, 6), Point(-7, 8, 9.25), Point(0, 0, 1));
    ASSERT_TRUE(writer.Close());
    const std::string text = ReadAll(dir / "m.dxf");
    EXPECT_EQ(text.rfind("999\r\nDXF created by Brenvik\r\n0\r\nSECTION\r\n2\r\nHEADER\r\n", 0), 0u);
    EXPECT_NE(text.find("9\r\n$EXTMAX\r\n10\r\n1000.0\r\n20\r\n1000.0\r\n0\r\nENDSEC\r\n"), std::string::npos);
    EXPECT_NE(text.find("0\r\nSECTION\r\n2\r\nENTITIES\r\n 0\r\n3DFACE\r\n 8\r\n2\r\n 10\r\n1.000000\r\n"),
              std::string::npos);
    // A 3DFACE has four corners, so a triangle's third is written again under codes 13, 23 and 33.
    // ENDSEC follows at once, with no normal after the corners.
    EXPECT_NE(text.find(" 12\r\n-7.000000\r\n 22\r\n8.000000\r\n 32\r\n9.250000\r\n"
                        " 13\r\n-7.000000\r\n 23\r\n8.000000\r\n 33\r\n9.250000\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"),
              std::string::npos);
}

TEST(FileWriter3d, OnlyACompletedFileTakesTheTargetsPlace)
{
    TempDir dir;
    const std::string target = dir / "keep.stl";
    // The unnamed stream closes at the end of this statement, so "old" is on disk before the
    // writer opens.
    std::ofstream(target) << "old";
    {
        bv::STLWriter writer;
        ASSERT_TRUE(writer.Open(std::filesystem::path(target).wstring()));
        writer.AddFacet(Point(), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
        // Dropped without Close: the old file stays and no temporary is left.
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(FileCount(dir), 1u);

    bv::DXFWriter writer;
    EXPECT_FALSE(writer.Open((dir.path() / "missing" / "m.dxf").wstring()));
    EXPECT_FALSE(writer.IsOpen());

    // A target that is a folder is never replaced: refused before anything is written.
    std::filesystem::create_directories(dir.path() / "folder.dxf" / "inside");
    EXPECT_FALSE(writer.Open(std::filesystem::path(dir / "folder.dxf").wstring()));
    EXPECT_FALSE(writer.Close());
    // The two are keep.stl and folder.dxf: the refused Opens made neither the folder "missing" nor
    // a temporary.
    EXPECT_EQ(FileCount(dir), 2u);
}

// A sealed file is complete beside the old one, which it replaces only at
// Close; a writer dropped after sealing leaves the old file and no other.
TEST(FileWriter3d, ASealedFileWaitsBesideTheTargetUntilClose)
{
    TempDir dir;
    const std::string target = dir / "sealed.stl";
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "dropped");
        std::ofstream(target) << "old";
        {
            bv::STLWriter writer;
            ASSERT_TRUE(writer.Open(std::filesystem::path(target).wstring()));
            writer.AddFacet(Point(), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
            ASSERT_TRUE(writer.Seal());
            EXPECT_TRUE(writer.Seal()) << "sealed once, sealed still";
            EXPECT_EQ(ReadAll(target), "old");
            EXPECT_EQ(FileCount(dir), 2u) << "the sealed file beside the target";
            if (close)
                EXPECT_TRUE(writer.Close());
        }
        EXPECT_EQ(FileCount(dir), 1u);
        // One facet gives 134 bytes; 3 is the length of "old".
        EXPECT_EQ(ReadAll(target).size(), close ? 84u + 50u : 3u);
    }
}
