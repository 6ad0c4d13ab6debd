// The DXF reader's groups, header units, sections and layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <istream>
#include <sstream>
#include <streambuf>

#include "comma_locale.h"
#include "dxf_text.h"
#include "temp_dir.h"
#include "bv/BoundingBox.h"
#include "bv/str.h"

namespace {

DxfPairs Header(std::initializer_list<std::pair<int, std::string>> variables)
{
    return DxfPairs(variables);
}

struct UnitCase {
    const char* name;
    DxfPairs header;
    bool known, metric;
    double scale;
};

TEST(DxfReader, HeaderUnits)
{
    const UnitCase cases[] = {
        {"INSUNITS mm beats MEASUREMENT", Header({{9, "$INSUNITS"}, {70, "4"}, {9, "$MEASUREMENT"}, {70, "0"}}),
         true, false, 1.0},
        {"unitless INSUNITS hides MEASUREMENT", Header({{9, "$INSUNITS"}, {70, "0"}, {9, "$MEASUREMENT"}, {70, "1"}}),
         false, false, 1.0},
        {"MEASUREMENT metric", Header({{9, "$MEASUREMENT"}, {70, "1"}}), true, true, 1.0},
        {"MEASUREMENT imperial", Header({{9, "$MEASUREMENT"}, {70, "0"}}), true, false, 25.4},
        {"MEASUREMENT without code 70", Header({{9, "$MEASUREMENT"}, {280, "1"}}), false, false, 1.0},
        {"INSUNITS inches", Header({{9, "$INSUNITS"}, {70, "1"}}), true, false, 25.4},
        {"INSUNITS feet", Header({{9, "$INSUNITS"}, {70, "2"}}), true, false, 304.8},
        {"INSUNITS cm", Header({{9, "$INSUNITS"}, {70, "5"}}), true, false, 10.0},
        {"INSUNITS metres", Header({{9, "$INSUNITS"}, {70, "6"}}), true, false, 1000.0},
        {"INSUNITS mils", Header({{9, "$INSUNITS"}, {70, "9"}}), true, false, 0.0254},
        {"INSUNITS microns", Header({{9, "$INSUNITS"}, {70, "13"}}), true, false, 0.001},
        {"INSUNITS huge code", Header({{9, "$INSUNITS"}, {70, "1e300"}}), false, false, 1.0},
        {"nothing", Header({{9, "$ACADVER"}, {1, "AC1015"}}), false, false, 1.0},
    };
    for (const UnitCase& c : cases) {
        DXFReader reader;
        reader.ReadDxfText(DxfEntities(DxfLine(0, 0, 1, 0), c.header));
        EXPECT_EQ(reader.UnitsKnown(), c.known) << c.name;
        EXPECT_EQ(reader.IsMetric(), c.metric) << c.name;
        EXPECT_DOUBLE_EQ(reader.GetUnitScale(), c.scale) << c.name;
    }
}

// Line ends, blanks and an odd last line do not change what is read.
TEST(DxfReader, LineEndsAndBlanksReadAlike)
{
    const DxfPairs entity = DxfLine(1, 2, 3, 4, "cut");
    const std::string lf = DxfEntities(entity);
    std::string crlf, cr;
    for (char ch : lf) {
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        cr += ch == '\n' ? '\r' : ch;
    }
    // Leading blanks on code lines, trailing blanks on values, and an unpaired last line.
    std::string padded = "  0\nSECTION  \n  2\nENTITIES\n  0\nLINE\n  8\ncut \n 10\n1\n 20\n2\n 11\n3\n 21\n4\n"
                         "  0\nENDSEC\n  0\nEOF\n999";
    for (const std::string& text : {lf, crlf, cr, padded}) {
        DXFReader reader;
        reader.ReadDxfText(text);
        const DxfLayer* layer = FindLayer(reader, "cut");
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->polylines.size(), 1u);
        const CPolyline& line = layer->polylines[0];
        ASSERT_EQ(line.Size(), 2);
        EXPECT_EQ(line.At(0), Point(1, 2, 0));
        EXPECT_EQ(line.At(1), Point(3, 4, 0));
    }
}

TEST(DxfReader, GroupsKeepTextAndNumberWhereTheCodeHasOne)
{
    std::istringstream in("  62\n7\n90\n  12 \n10\n1.5e1\n70\n3\n40\n2.5\n");
    const DxfGroupList groups = ReadDxfGroups(in);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].code, 62);
    EXPECT_EQ(groups[0].value, 0.0);
    EXPECT_EQ(groups[0].text, "7");
    EXPECT_EQ(groups[1].value, 0.0);
    EXPECT_EQ(groups[1].text, "12");
    EXPECT_EQ(groups[2].value, 15.0);
    EXPECT_EQ(groups[3].value, 3.0);
    EXPECT_EQ(groups[4].value, 2.5);
    EXPECT_EQ(groups[4].line, 9);
    double v = -1;
    std::string text;
    EXPECT_TRUE(GetGroupText(groups, 90, text));
    EXPECT_EQ(text, "12");
    EXPECT_TRUE(GetGroupDouble(groups, 10, v));
    EXPECT_EQ(v, 15.0);
    EXPECT_FALSE(GetGroupDouble(groups, 41, v));
}

TEST(DxfReader, NumbersReadWithoutTheLocaleAndWithoutOverflow)
{
    EXPECT_EQ(ParseDxfDouble("1.5"), 1.5);
    EXPECT_EQ(ParseDxfDouble("+2.5e2"), 250.0);
    EXPECT_EQ(ParseDxfDouble("-.5"), -0.5);
    EXPECT_TRUE(std::isnan(ParseDxfDouble("3abc")));
    EXPECT_TRUE(std::isnan(ParseDxfDouble("abc")));
    EXPECT_TRUE(std::isnan(ParseDxfDouble("")));
    EXPECT_EQ(ParseDxfDouble("1e-400"), 0.0);
    EXPECT_TRUE(std::isnan(ParseDxfDouble("1e999")));
    EXPECT_TRUE(std::isnan(ParseDxfDouble("-1e13")));
    EXPECT_EQ(ParseDxfDouble("1e12"), 1e12);
    EXPECT_FALSE(std::isfinite(ParseDxfDouble("inf")));
    EXPECT_EQ(ParseDxfInt("42"), 42);
    EXPECT_EQ(ParseDxfInt("+7"), 7);
    EXPECT_EQ(ParseDxfInt("-3x"), -3);
    EXPECT_EQ(ParseDxfInt("x"), 0);
    EXPECT_EQ(ParseDxfInt("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(ParseDxfInt("-99999999999"), std::numeric_limits<int>::min());
}

// A binary DXF is refused by name; a text drawing whose first comment
// mentions binary DXF is still read.
TEST(DxfReader, BinaryDxfIsRefusedByName)
{
    std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
    binary += std::string("\0\0SECTION\0\x02\0ENTITIES\0\0\0LINE\0", 29);
    DXFReader reader;
    reader.ReadDxfText(binary);
    EXPECT_TRUE(reader.GetLayers().empty());
    ASSERT_EQ(reader.GetErrors().size(), 1u);
    EXPECT_NE(reader.GetErrors()[0].find(L"Binary DXF"), std::wstring::npos);

    DXFReader text;
    text.ReadDxfText("999\nAutoCAD Binary DXF was not used\n" + DxfEntities(DxfLine(0, 0, 1, 0)));
    EXPECT_TRUE(text.GetErrors().empty());
    ASSERT_NE(FindLayer(text, "0"), nullptr);
    EXPECT_EQ(FindLayer(text, "0")->polylines.size(), 1u);
}

class DxfReaderCommaLocale : public CommaLocale {};

TEST_F(DxfReaderCommaLocale, DecimalPointStillReads)
{
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(DxfLine(0.5, 1.25, 2.75, 3.5)));
    const DxfLayer* layer = FindLayer(reader, "0");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->polylines.size(), 1u);
    EXPECT_EQ(layer->polylines[0].At(0), Point(0.5, 1.25, 0));
    EXPECT_EQ(layer->polylines[0].At(1), Point(2.75, 3.5, 0));
}

TEST(DxfReader, LayersFollowGroupEightInOrderOfFirstUse)
{
    DxfPairs noLayer = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
    DxfPairs lowerCase = {{0, "line"}, {8, "lower"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}};
    DXFReader reader;
    reader.ReadDxfText(DxfEntities(DxfLine(0, 0, 1, 1, "B") + DxfLine(0, 0, 2, 2, "A") + noLayer + lowerCase +
                                   DxfLine(0, 0, 3, 3, "B")));
    std::vector<std::string> names;
    for (const DxfLayer& layer : reader.GetLayers())
        names.push_back(layer.name);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "B");
    EXPECT_EQ(names[1], "A");
    EXPECT_EQ(FindLayer(reader, "B")->polylines.size(), 2u);
    // The entity without a layer lands in the empty-named one; the lower-case
    // keyword is no entity at all, so its groups land there too but add nothing.
    ASSERT_NE(FindLayer(reader, ""), nullptr);
    EXPECT_EQ(FindLayer(reader, "")->polylines.size(), 1u);
    EXPECT_EQ(FindLayer(reader, "lower"), nullptr);
}

TEST(DxfReader, FileWithoutEntitiesGivesNoLayers)
{
    TempDir dir;
    const std::string path = dir.Write("header.dxf", DxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$MEASUREMENT"},
                                                             {70, "1"}, {0, "ENDSEC"}, {0, "EOF"}}));
    DXFReader reader;
    EXPECT_TRUE(reader.ReadDxfFile(ToWide(path)));
    EXPECT_TRUE(reader.GetLayers().empty());
    EXPECT_TRUE(reader.IsMetric());
    DXFReader missing;
    EXPECT_FALSE(missing.ReadDxfFile(ToWide(dir / "missing.dxf")));
}

// TABLES, BLOCKS, OBJECTS and unknown sections are passed over; the entities after them still read.
TEST(DxfReader, SkipsOtherSectionsAndKeepsBlocksApart)
{
    DxfPairs all = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"},
                    {0, "ENDTAB"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "bolt"}, {5, "1F"}, {10, "1"},
                    {20, "2"}, {30, "0"}};
    all = all + DxfLine(0, 0, 5, 0, "inside") + DxfPairs{{0, "ENDBLK"}, {0, "ENDSEC"}};
    all = all + DxfPairs{{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {0, "ENDSEC"},
                         {0, "SECTION"}, {2, "MYSTERY"}, {0, "LINE"}, {0, "ENDSEC"},
                         {0, "SECTION"}, {2, "ENTITIES"}};
    all = all + DxfLine(0, 0, 1, 0, "outside") +
          DxfPairs{{0, "INSERT"}, {8, "outside"}, {2, "bolt"}, {5, "2A"}, {10, "0"}, {20, "0"}, {30, "0"}} +
          DxfLine(0, 0, 2, 0, "outside") + DxfPairs{{0, "ENDSEC"}, {0, "EOF"}};
    DXFReader reader;
    reader.ReadDxfText(DxfText(all));
    ASSERT_EQ(reader.GetBlocks().size(), 1u);
    const DxfLayer& block = reader.GetBlocks()[0];
    EXPECT_EQ(block.name, "bolt");
    EXPECT_EQ(block.handle, "1F");
    EXPECT_EQ(block.basePoint, Point(1, 2, 0));
    EXPECT_EQ(block.polylines.size(), 1u);
    EXPECT_EQ(FindLayer(reader, "inside"), nullptr);
    ASSERT_NE(FindLayer(reader, "outside"), nullptr);
    // The insert places nothing and says so, at the line of the next entity.
    EXPECT_EQ(FindLayer(reader, "outside")->polylines.size(), 2u);
    ASSERT_EQ(reader.GetErrors().size(), 1u);
    const std::wstring& error = reader.GetErrors()[0];
    EXPECT_EQ(error.rfind(L"LINE ", 0), 0u) << error;
    EXPECT_NE(error.find(L": INSERT BLOCK NOT IMPLEMENTED"), std::wstring::npos) << error;
}

TEST(DxfReader, ErrorsNameTheLineAfterTheEntity)
{
    // A LINE without group 21: the error names the code line of the next group.
    DxfPairs broken = {{0, "LINE"}, {8, "x"}, {10, "0"}, {20, "0"}, {11, "1"}};
    DXFReader reader;
    const std::string text = DxfEntities(broken + DxfLine(0, 0, 1, 1));
    reader.ReadDxfText(text);
    ASSERT_EQ(reader.GetErrors().size(), 1u);
    // SECTION, ENTITIES and the five groups of the broken LINE: the next LINE's code is line 15.
    EXPECT_EQ(reader.GetErrors()[0], L"LINE 15: Line error");
    EXPECT_EQ(FindLayer(reader, "x"), nullptr);
}

// A table cut short by its section's end does not swallow the sections after it.
TEST(DxfReader, UnclosedTableEndsWithItsSection)
{
    DxfPairs all = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "ENDSEC"},
                    {0, "SECTION"}, {2, "ENTITIES"}};
    all = all + DxfLine(0, 0, 1, 0, "kept") + DxfPairs{{0, "ENDSEC"}, {0, "EOF"}};
    DXFReader reader;
    reader.ReadDxfText(DxfText(all));
    ASSERT_NE(FindLayer(reader, "kept"), nullptr);
}

}  // namespace

namespace {

// The text of a drawing handed out as a stream that presses the progress's
// Cancel once `cancelAt` bytes have been taken, and counts what was taken.
class CancellingText : public std::streambuf {
public:
    CancellingText(std::string text, bv::progress& progress, std::size_t cancelAt)
        : text(std::move(text)), progress(progress), cancelAt(cancelAt)
    {
    }
    std::size_t taken = 0;

protected:
    int_type underflow() override
    {
        if (taken >= text.size())
            return traits_type::eof();
        if (taken >= cancelAt)
            progress.Cancel();
        // Small pieces, so the count says closely where the reading stopped.
        const std::size_t piece = std::min<std::size_t>(64, text.size() - taken);
        char* begin = text.data() + taken;
        setg(begin, begin, begin + piece);
        taken += piece;
        return traits_type::to_int_type(*begin);
    }

private:
    std::string text;
    bv::progress& progress;
    std::size_t cancelAt;
};

}  // namespace

// A Cancel pressed while a large file is still being split into groups stops
// the reading within a few thousand groups, at the start and past half alike.
TEST(DxfReader, CancelStopsTheReadingWhileTheFileIsSplitIntoGroups)
{
    DxfPairs lines;
    for (int i = 0; i < 20000; ++i) {
        const DxfPairs line = DxfLine(i, 0, i, 10, "cut");
        lines.insert(lines.end(), line.begin(), line.end());
    }
    const std::string text = DxfEntities(lines);
    // A poll every 4096 groups: never more than this read past the cancel.
    const std::size_t slack = 5000 * 2 * 24;
    ASSERT_GT(text.size(), 4 * slack);
    for (const std::size_t cancelAt : {std::size_t(0), text.size() / 2}) {
        SCOPED_TRACE(cancelAt);
        const auto progress = bv::progress::Create();
        CancellingText source(text, *progress, cancelAt);
        std::istream in(&source);
        DXFReader reader;
        reader.SetProgress(progress);
        EXPECT_THROW(reader.ReadDxfStream(in, text.size()), bv::progress_exception);
        EXPECT_LT(source.taken, cancelAt + slack);
        EXPECT_TRUE(reader.GetLayers().empty() || reader.GetLayers().front().polylines.empty());
    }
}

// One hostile set for every number a file gives, here a circle's centre X
// (its value is line 10 of the file), a line's end X and a polyline vertex's X. Each reads as a
// finite coordinate where it is one, or refuses its entity naming the line.
TEST(DxfReader, HostileCoordinatesAreReadOrRefusedNamingTheLine)
{
    const std::string longToken(400, '7');
    const struct {
        std::string value;
        bool read;
        double x;  // the centre read, when read
    } cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"4.9e-324", true, 4.9e-324},
        {"1e-320", true, 1e-320},
        {"12345678901.234567", true, 12345678901.234567},  // 17 digits, inside the reach
        {"1e308", false, 0},
        {"1e999", false, 0},
        {"-1e999", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"", false, 0},
        {"mm", false, 0},
        {"0x1p4", false, 0},
        {"1,5", false, 0},
        {"12345678901234567", false, 0},  // 17 digits beyond any drawing
        {longToken, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("value '" + c.value.substr(0, 20) + "'");
        DXFReader circle;
        circle.ReadDxfText(DxfEntities({{0, "CIRCLE"}, {8, "c"}, {10, c.value}, {20, "0"}, {30, "0"}, {40, "3"}}));
        const DxfLayer* layer = FindLayer(circle, "c");
        if (c.read) {
            EXPECT_TRUE(circle.GetErrors().empty());
            ASSERT_NE(layer, nullptr);
            ASSERT_EQ(layer->polylines.size(), 1u);
            const BoundingBox box = layer->polylines[0].GetBoundingBox();
            EXPECT_NEAR((box.min.x + box.max.x) / 2, c.x, 1e-3);
        } else {
            ASSERT_EQ(circle.GetErrors().size(), 1u);
            // SECTION, ENTITIES, CIRCLE and its layer: the centre's value is line 10.
            EXPECT_EQ(circle.GetErrors()[0], L"LINE 10: Number out of range");
            EXPECT_TRUE(layer == nullptr || layer->polylines.empty());
        }
        DXFReader line, polyline;
        line.ReadDxfText(DxfEntities({{0, "LINE"}, {8, "l"}, {10, "0"}, {20, "0"}, {11, c.value}, {21, "5"}}));
        EXPECT_EQ(line.GetErrors().empty(), c.read);
        polyline.ReadDxfText(DxfEntities({{0, "LWPOLYLINE"}, {8, "p"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"},
                                          {10, c.value}, {20, "0"}, {10, "5"}, {20, "5"}}));
        if (c.read) {
            EXPECT_TRUE(polyline.GetErrors().empty());
        } else {
            ASSERT_EQ(polyline.GetErrors().size(), 1u);
            EXPECT_EQ(polyline.GetErrors()[0], L"LINE 18: Number out of range");  // the second vertex's X
        }
        for (const DXFReader* reader : {&line, &polyline})
            for (const DxfLayer& l : reader->GetLayers())
                for (const CPolyline& p : l.polylines)
                    for (const Point& q : p)
                        EXPECT_TRUE(std::isfinite(q.x) && std::fabs(q.x) <= kMaxDxfNumber);
    }
}
