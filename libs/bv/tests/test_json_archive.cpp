/*
 * Tests the JSON bindings, which store or load a value through one call whose mode argument gives
 * the direction. RoundTrip drives most of the success cases by writing a value, turning the tree
 * into text, parsing that and reading it into a second variable. The failure cases parse
 * hand-written JSON and check both the result and what is left in the target, because the bindings
 * differ there: some keep the old value, some clear it, some throw. The last test compares a face
 * list written directly as text with the same list written through a tree.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "bv/BoundingBox.h"
#include "bv/JsonArchive.h"
#include "bv/JsonArchiveList.h"
#include "bv/Polyline.h"
#include "bv/Polyline2d.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/json.h"

namespace {

// The mode passed to the bindings: with kWrite the json_value is filled from the variable, with
// kRead the variable from the json_value.
constexpr int kWrite = 0;
constexpr int kRead = 1;

json_value ParseJson(const std::string& text)
{
    json_value v;
    // A text that does not parse is reported here with its content, but the test goes on with
    // whatever v then holds.
    EXPECT_TRUE(v.Parse(text)) << text;
    return v;
}

std::string Text(const json_value& v)
{
    std::string out;
    v.Write(out);
    return out;
}

// A value written and then read through its compact text, as a file would carry it.
template <class T>
bool RoundTrip(T& written, T& read)
{
    json_value v;
    EXPECT_TRUE(JsonArchive(v, kWrite, written));
    // Going through text rather than reading v directly also exposes anything the number
    // formatting or string escaping would lose.
    json_value back = ParseJson(Text(v));
    return JsonArchive(back, kRead, read);
}

}  // namespace

TEST(JsonArchive, ScalarsRoundTrip)
{
    double d = 1.25, d2 = 0;
    EXPECT_TRUE(RoundTrip(d, d2));
    EXPECT_EQ(d2, 1.25);
    int i = -7, i2 = 0;
    EXPECT_TRUE(RoundTrip(i, i2));
    EXPECT_EQ(i2, -7);
    bool b = true, b2 = false;
    EXPECT_TRUE(RoundTrip(b, b2));
    EXPECT_TRUE(b2);
    std::string s = "h\xc3\xa9llo", s2;
    EXPECT_TRUE(RoundTrip(s, s2));
    EXPECT_EQ(s2, s);
    std::wstring w = L"w\u00e9de", w2;
    EXPECT_TRUE(RoundTrip(w, w2));
    EXPECT_EQ(w2, w);
    unsigned char c = 200, c2 = 0;
    EXPECT_TRUE(RoundTrip(c, c2));
    EXPECT_EQ(c2, 200);
    float f = 0.1f, f2 = 0;
    EXPECT_TRUE(RoundTrip(f, f2));
    EXPECT_EQ(f2, 0.1f);

    Dimension len = Dimension::FromMM(25.4), len2;
    EXPECT_TRUE(RoundTrip(len, len2));
    // The unit has to travel with the number: 25.4 alone would not say whether millimetres or
    // inches were meant.
    EXPECT_TRUE(len2.IsMM());
    EXPECT_DOUBLE_EQ(len2.GetValue(), 25.4);
}

TEST(JsonArchive, UnsignedKeepsAllThirtyTwoBits)
{
    unsigned int u = 4294967295u;
    json_value v;
    JsonArchive(v, kWrite, u);
    // The value is stored as a signed 32-bit integer, so 4294967295 appears as -1; reading
    // converts it back modulo 2^32 and no bit is lost.
    EXPECT_EQ(Text(v), "-1");
    unsigned int back = 0;
    EXPECT_TRUE(JsonArchive(v, kRead, back));
    EXPECT_EQ(back, 4294967295u);
}

TEST(JsonArchive, NumbersConvertAndFailuresLeaveTheField)
{
    json_value intValue = json_value::Int(3);
    double d = 0;
    EXPECT_TRUE(JsonArchive(intValue, kRead, d));
    EXPECT_EQ(d, 3.0);
    json_value doubleValue = json_value::Double(2.75);
    int i = 0;
    EXPECT_TRUE(JsonArchive(doubleValue, kRead, i));
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(i, 2);

    json_value array = json_value::Array();
    // A value set beforehand makes an unwanted write visible: the failed read must return false
    // and leave the 9.
    d = 9;
    EXPECT_FALSE(JsonArchive(array, kRead, d));
    EXPECT_EQ(d, 9);

    json_value object = json_value::Object();
    float f = 4;
    // The float binding reports failure differently from the double one above: it throws instead
    // of returning false. FAIL() is reached only when nothing was thrown, and the field must still
    // hold its 4 afterwards.
    try {
        JsonArchive(object, kRead, f);
        FAIL() << "an unreadable float must throw";
    } catch (const json_archive_error& e) {
        EXPECT_EQ(e.message, L"Cannot Read Double");
    }
    EXPECT_EQ(f, 4.0f);
}

TEST(JsonArchive, PointRoundTripsAndPartialReads)
{
    // All three coordinates fit in the six decimals that the text carries, so the point can be
    // compared exactly after the round trip.
    Point p(1.5, -2.25, 1e-3), p2;
    EXPECT_TRUE(RoundTrip(p, p2));
    EXPECT_TRUE(p2.IsIdentical(p));
    Pointf pf(0.1f, 0.2f, 0.3f), pf2;
    EXPECT_TRUE(RoundTrip(pf, pf2));
    EXPECT_NEAR(pf2.x, 0.1f, 1e-6);
    Point2d q(3, 4), q2;
    EXPECT_TRUE(RoundTrip(q, q2));
    EXPECT_TRUE(q2.IsIdentical(q));

    // Missing z: x and y are read, the old z stays, and the source is not changed.
    json_value noZ = ParseJson(R"({"x":1,"y":2})");
    Point old(9, 9, 9);
    EXPECT_FALSE(JsonArchive(noZ, kRead, old));
    EXPECT_TRUE(old.IsIdentical(Point(1, 2, 9)));
    EXPECT_EQ(Text(noZ), R"({"x":1,"y":2})");

    // Reading a point from an Array fails and leaves the Array alone.
    json_value array = ParseJson("[1,2,3]");
    Point fromArray(5, 5, 5);
    EXPECT_FALSE(JsonArchive(array, kRead, fromArray));
    EXPECT_EQ(array.Size(), 3);
    EXPECT_TRUE(fromArray.IsIdentical(Point(5, 5, 5)));

    // The Pointf binding goes through the float binding and throws.
    json_value badPointf = ParseJson(R"({"x":1,"y":"abc","z":[]})");
    Pointf pfBad;
    EXPECT_THROW(JsonArchive(badPointf, kRead, pfBad), json_archive_error);

    EXPECT_EQ(Text(ToJson(Point2d(1, 2))), R"({"x":1.000000,"y":2.000000})");
}

TEST(JsonArchive, FromJsonReadsArraysAndObjects)
{
    Point p(7, 7, 7);
    // FromJson takes a point as an array as well as an object, whereas JsonArchive refuses the
    // array form.
    EXPECT_TRUE(FromJson(ParseJson("[1,2,3]"), p));
    EXPECT_TRUE(p.IsIdentical(Point(1, 2, 3)));
    EXPECT_FALSE(FromJson(ParseJson(R"({"x":1,"y":2})"), p));
    // An object without z resets the whole point to zero here; JsonArchive would have kept the x
    // and y it read and the old z.
    EXPECT_TRUE(p.IsIdentical(Point(0, 0, 0)));

    // An Array too short to hold three coordinates fails without reading past it.
    p = Point(7, 7, 7);
    EXPECT_FALSE(FromJson(ParseJson("[1,2]"), p));
    EXPECT_TRUE(p.IsIdentical(Point(0, 0, 0)));
    p = Point(7, 7, 7);
    EXPECT_FALSE(FromJson(json_value::Double(3), p));
    // A value that is neither array nor object fails before the point is touched, so the 7s stay.
    EXPECT_TRUE(p.IsIdentical(Point(7, 7, 7)));

    CPolylinef list;
    list.Add(9, 9, 9);
    // The old point is dropped first, and the stray 5 is skipped without failing the read: two
    // points remain, the last with z 6.
    EXPECT_TRUE(FromJson(ParseJson(R"([{"x":1,"y":2,"z":3},5,{"x":4,"y":5,"z":6}])"), list));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(list.Last().z, 6.0f);
    EXPECT_FALSE(FromJson(json_value::Object(), list));
    // A value that is not an array fails and keeps the two points already there, unlike
    // JsonArchive on a polyline, which empties it.
    EXPECT_EQ(list.Size(), 2);
}

TEST(JsonArchive, BoxesReadBackValid)
{
    BoundingBox invalid;
    // The corners are the wrong way round on purpose. They come back in order, with (0,0,0) as min
    // and (3,2,1) as max.
    invalid.min = Point(3, 2, 1);
    invalid.max = Point(0, 0, 0);
    BoundingBox back;
    EXPECT_TRUE(RoundTrip(invalid, back));
    EXPECT_TRUE(back.IsValid());
    EXPECT_TRUE(back.min.IsIdentical(Point(0, 0, 0)));
    EXPECT_TRUE(back.max.IsIdentical(Point(3, 2, 1)));

    json_value onlyMin = ParseJson(R"({"min":{"x":1,"y":1,"z":1}})");
    BoundingBox unchanged(Point(5, 5, 5), Point(6, 6, 6));
    // With max missing, JsonArchive must not store the min it could read, or the box would mix old
    // and new corners.
    EXPECT_FALSE(JsonArchive(onlyMin, kRead, unchanged));
    EXPECT_TRUE(unchanged.min.IsIdentical(Point(5, 5, 5)));

    BoundingBox viaFrom;
    EXPECT_TRUE(FromJson(ToJson(BoundingBox(Point(1, 2, 3), Point(4, 5, 6))), viaFrom));
    EXPECT_TRUE(viaFrom.max.IsIdentical(Point(4, 5, 6)));
    // FromJson fails on the same input but does change the box: the result is what min (1,1,1) and
    // a zeroed max give once the corners are put in order.
    EXPECT_FALSE(FromJson(onlyMin, viaFrom));
    EXPECT_TRUE(viaFrom.min.IsIdentical(Point(0, 0, 0)));
    EXPECT_TRUE(viaFrom.max.IsIdentical(Point(1, 1, 1)));
}

TEST(JsonArchive, FacesAreFourPoints)
{
    // The first three points are the corners and the fourth is the normal, which is also their
    // order in the JSON array.
    CFace2 face(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
    CFace2 back;
    EXPECT_TRUE(RoundTrip(face, back));
    EXPECT_EQ(back.v[1].x, 1.0f);
    EXPECT_EQ(back.normal.z, 1.0f);

    // The scale applies to the corners only: corner (1,0,0) becomes x 2, while the normal keeps
    // its length of 1.
    json_value scaled = ToJson(face, 2.0);
    ASSERT_EQ(scaled.Size(), 4);
    EXPECT_EQ(Text(scaled.Item(1)), R"({"x":2.000000,"y":0.000000,"z":0.000000})");
    EXPECT_EQ(Text(scaled.Item(3)), R"({"x":0.000000,"y":0.000000,"z":1.000000})");

    // Fewer than four points: a failed read, the face unchanged.
    json_value shortList = ParseJson(R"([{"x":1,"y":1,"z":1},{"x":2,"y":2,"z":2}])");
    CFace2 kept = face;
    EXPECT_FALSE(JsonArchive(shortList, kRead, kept));
    EXPECT_EQ(kept.v[0].x, 0.0f);
    json_value notArray = json_value::Object();
    EXPECT_FALSE(JsonArchive(notArray, kRead, kept));
}

// A coordinate such as 1e999 reads as infinity and 1e39 overflows a float: a face
// or point holding one is refused, where it used to reach the outline raster as
// NaN. The largest float still reads.
TEST(JsonArchive, NonFiniteOrFloatOverflowingCoordinatesAreRefused)
{
    const std::string ok = R"({"x":0,"y":0,"z":0})";
    for (const char* bad : {"1e39", "-1e39", "1e999", "-1e999"}) {
        const std::string point = std::string(R"({"x":1,"y":)") + bad + R"(,"z":0})";
        // The bad coordinate sits in the third point, after two good ones, so a reader that stored
        // points as it went would already have overwritten the first corner. That corner keeping
        // its 5 shows that the face is changed only when the whole read succeeds.
        json_value faceJson = ParseJson("[" + ok + "," + ok + "," + point + "," + ok + "]");
        CFace2 face(Point(5, 5, 5), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1));
        EXPECT_FALSE(JsonArchive(faceJson, kRead, face)) << bad;
        EXPECT_EQ(face.v[0].x, 5.0f) << bad;

        json_value pointJson = ParseJson(point);
        Pointf pf;
        EXPECT_THROW(JsonArchive(pointJson, kRead, pf), json_archive_error) << bad;
        // The same number standing alone is refused too, so the limit holds for any float and not
        // just for coordinates.
        json_value floatJson = ParseJson(bad);
        float f = 2;
        EXPECT_THROW(JsonArchive(floatJson, kRead, f), json_archive_error) << bad;
    }
    // Here the infinite coordinate comes first, so x itself shows whether anything was stored.
    json_value infinite = ParseJson(R"({"x":1e999,"y":0,"z":0})");
    Point p(4, 4, 4);
    EXPECT_FALSE(JsonArchive(infinite, kRead, p));
    EXPECT_EQ(p.x, 4.0);

    json_value largest = ParseJson(R"([{"x":3.4028234663852886e38,"y":0,"z":0},)" + ok + "," + ok + "," + ok + "]");
    CFace2 face;
    EXPECT_TRUE(JsonArchive(largest, kRead, face));
}

TEST(JsonArchive, PolylinesStopAtTheFirstBadElement)
{
    CPolyline p;
    p.Add(1, 2, 3);
    p.Add(4, 5, 6);
    CPolyline back;
    EXPECT_TRUE(RoundTrip(p, back));
    ASSERT_EQ(back.Size(), 2);
    EXPECT_TRUE(back.Last().IsIdentical(Point(4, 5, 6)));

    // Reading a non-array empties the polyline.
    json_value object = json_value::Object();
    EXPECT_FALSE(JsonArchive(object, kRead, back));
    EXPECT_EQ(back.Size(), 0);

    // The second element is bad and the third is good. Reading stops at the second, so one point
    // is kept and the good third is not picked up.
    const std::string broken = R"([{"x":1,"y":2,"z":3},{"x":"a","y":2,"z":[]},{"x":7,"y":8,"z":9}])";
    json_value v = ParseJson(broken);
    CPolyline points;
    EXPECT_FALSE(JsonArchive(v, kRead, points));
    EXPECT_EQ(points.Size(), 1);
    // The single-precision list follows the same rule instead of throwing.
    CPolylinef pointsf;
    EXPECT_FALSE(JsonArchive(v, kRead, pointsf));
    EXPECT_EQ(pointsf.Size(), 1);

    CPolyline2d flat;
    flat.AddPoint(1, 2).AddPoint(3, 4);
    CPolyline2d flatBack;
    EXPECT_TRUE(RoundTrip(flat, flatBack));
    EXPECT_EQ(flatBack.Size(), 2);
    json_value written;
    JsonArchive(written, kWrite, flat);
    EXPECT_EQ(Text(written), R"([{"x":1.000000,"y":2.000000},{"x":3.000000,"y":4.000000}])");
    json_value missingY = ParseJson(R"([{"x":1,"y":2},{"x":3}])");
    // The two points from the round trip are gone and only the first new one is there: old content
    // is dropped even when the read then fails.
    EXPECT_FALSE(JsonArchive(missingY, kRead, flatBack));
    EXPECT_EQ(flatBack.Size(), 1);
}

TEST(JsonArchive, Companions)
{
    // A flag is an int stored as a JSON boolean. The value 2 does not count as true: writing gives
    // false and also sets the variable itself to 0.
    int flag = 2;
    json_value v;
    EXPECT_TRUE(JsonArchiveFlag(v, kWrite, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Text(v), "false");
    json_value yes = json_value::Bool(true);
    EXPECT_TRUE(JsonArchiveFlag(yes, kRead, flag));
    EXPECT_EQ(flag, 1);
    json_value text = json_value::String("x");
    flag = 1;
    EXPECT_FALSE(JsonArchiveFlag(text, kRead, flag));
    EXPECT_EQ(flag, 1);

    struct Case {
        json_value stored;
        bool passes;
    };
    // The stored version may be a number or text: "1" matches 1, while "abc" matches nothing and
    // fails.
    const Case versions[] = {
        {json_value::Int(1), true},
        {json_value::Int(2), false},
        {json_value::String("1"), true},
        {json_value::String("abc"), false},
    };
    for (const Case& c : versions) {
        // JsonArchiveCheck needs a json_value it may change, and the table is const, so each case
        // is copied.
        json_value stored = c.stored;
        EXPECT_EQ(JsonArchiveCheck(stored, kRead, 1), c.passes) << Text(c.stored);
    }
    json_value magic = json_value::String("BVV1");
    EXPECT_TRUE(JsonArchiveCheck(magic, kRead, "BVV1"));
    EXPECT_FALSE(JsonArchiveCheck(magic, kRead, "BVV2"));

    json_value list = json_value::Int(5);
    EXPECT_FALSE(JsonArchiveArray(list, kRead));
    // Writing turns the Int into an empty array in place, which is why reading the same value
    // succeeds on the next line.
    EXPECT_TRUE(JsonArchiveArray(list, kWrite));
    EXPECT_TRUE(JsonArchiveArray(list, kRead));
    EXPECT_EQ(list.Size(), 0);
}

TEST(JsonArchive, Base64RefusesTruncatedText)
{
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    std::string bytes("\x00\x01\xfe\xff", 4), back;
    json_value v;
    EXPECT_TRUE(JsonArchiveBase64(v, kWrite, bytes));
    // The first three bytes 00 01 FE become "AAH+"; the single FF left over becomes "/w" and two
    // padding signs.
    EXPECT_EQ(Text(v), "\"AAH+/w==\"");
    EXPECT_TRUE(JsonArchiveBase64(v, kRead, back));
    EXPECT_EQ(back, bytes);

    std::vector<unsigned char> raw{1, 2, 3}, rawBack;
    json_value r;
    JsonArchiveBase64(r, kWrite, raw);
    EXPECT_TRUE(JsonArchiveBase64(r, kRead, rawBack));
    EXPECT_EQ(rawBack, raw);

    // The length is still a multiple of four; it is the "!", which is not in the Base64 alphabet,
    // that makes the read fail.
    json_value cut = json_value::String("AAH+!w==");
    EXPECT_FALSE(JsonArchiveBase64(cut, kRead, back));
}

// The face list written straight to a sink is the text of the same list
// written as a tree, at any level, with the numbers' edge cases.
TEST(JsonArchive, FaceListTextIsTheTreesText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Besides the empty list and a plain face, the values include negative zero, numbers too small
    // for six decimals or close to a rounding step at the sixth, a NaN, and magnitudes near the
    // top of the float range.
    const std::vector<CFace2> cases[] = {
        {},
        {CFace2(Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1))},
        {CFace2(Point(-0.0, 1e-9, -1e-7), Point(12345678.9, -0.5, 0.1), Point(1.0 / 3, 2.0 / 3, 1e30), Point(0, 0, -1)),
         CFace2(Point(nan, 2, 3), Point(4, 5, 6), Point(7, 8, 9), Point(0.6, 0.8, 0)),
         CFace2(Point(0.0000005, 0.0000015, 99.9999995), Point(-3e38, 3e38, 1), Point(2, 2, 2), Point(1, 0, 0))},
    };
    for (const auto& faces : cases)
        for (int level : {0, 1, 4}) {
            json_value tree;
            std::vector<CFace2> copy = faces;
            // The tree version, written with mode 0, is the reference: the direct writer has to
            // match its pretty text character for character.
            JsonArchiveList(tree, 0, copy, [](json_value& v, int m, CFace2& f) { return JsonArchive(v, m, f); });
            std::string expected;
            tree.WritePretty(expected, level);
            std::string gathered;
            json_text_sink sink([&gathered](std::string& text) {
                // Appending makes the result independent of how many pieces the sink delivers the
                // text in.
                gathered += text;
                return true;
            }, 100);
            EXPECT_TRUE(WriteFacesPretty(sink, faces, level));
            // The sink has to be finished before the comparison, so that gathered holds the
            // complete text.
            ASSERT_TRUE(sink.Finish());
            EXPECT_EQ(gathered, expected) << faces.size() << " faces at level " << level;
        }
}
