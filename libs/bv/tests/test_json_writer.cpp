/*
 * Checks the text that json_value trees are written as, compact and pretty, and that this text
 * reads back as the same values. Nested, Empties and Scalars build small trees that several tests
 * share; their pretty form is compared with files on disk, while compact text is mostly spelled
 * out in place. The number tests write a value, parse the text and compare, first for chosen
 * values and then for random ones, with floats held to their own precision. The last tests send
 * pretty text through json_text_sink in pieces, let a json_deferred writer supply one subtree, and
 * stop when the sink refuses.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bv/dimension.h"
#include "bv/json.h"

namespace {

std::string ReadGolden(const char* name)
{
    // Binary mode keeps line endings as they are on disk, so the comparison is byte for byte. A
    // file that cannot be opened gives an empty string, which then fails against the written text.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/json/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string CompactWritten(const json_value& v)
{
    std::string out;
    v.Write(out);
    return out;
}

std::string Pretty(const json_value& v)
{
    std::string out;
    v.WritePretty(out);
    return out;
}

// The keys go in as g, a, b, e, but the texts expected below have them sorted, so the order of
// insertion must not show in the output.
json_value Nested()
{
    json_value v;
    v["g"] = json_value::Double(2.5);
    v["a"] = json_value::Int(1);
    v["b"]["d"] = json_value::String("x");
    v["b"]["c"].Append(1);
    v["b"]["c"].Append(2);
    json_value item;
    item["f"].SetNull();
    v["e"].Append(std::move(item));
    v["b"]["skipped"];  // Undefined: never written
    return v;
}

json_value Empties()
{
    json_value v;
    v["empty"].SetObject();
    // Reading a missing key creates an Undefined member, so this object has an entry and must
    // still be written as {}. The Undefined element appended to the list below must likewise leave
    // [].
    v["empty"]["u"];
    v["list"].SetArray();
    v["list"].Append(json_value());
    v["nulls"].Append(json_value::Null());
    v["nulls"].Append(json_value::Array());
    v["nulls"].Append(json_value::Object());
    return v;
}

// The keys are in byte order, where capital B comes before a and x10 before x9. The values cover
// escapes, the sign of negative zero and the largest 32-bit int.
json_value Scalars()
{
    json_value v;
    v["B"] = json_value::String("quote \" backslash \\ line\nbreak\ttab");
    v["a"] = json_value::Double(-0.0);
    v["big"] = json_value::Int(2147483647);
    v["long"] = json_value::Long(-1);
    v["neg"] = json_value::Double(-2.5);
    v["tenth"] = json_value::Double(0.1);
    v["x10"] = json_value::Bool(true);
    v["x9"] = json_value::Bool(false);
    return v;
}

TEST(JsonWriter, PrettyFormMatchesGoldenFiles)
{
    EXPECT_EQ(Pretty(Nested()), ReadGolden("nested.json"));
    EXPECT_EQ(Pretty(json_value::Object()), ReadGolden("empty_object.json"));
    EXPECT_EQ(Pretty(Empties()), ReadGolden("empties.json"));
    EXPECT_EQ(Pretty(Scalars()), ReadGolden("scalars.json"));
}

TEST(JsonWriter, CompactForm)
{
    // The integers stay bare while 2.5 gets six decimals, and the Undefined member "skipped"
    // leaves neither a key nor a stray comma.
    EXPECT_EQ(CompactWritten(Nested()), R"({"a":1,"b":{"c":[1,2],"d":"x"},"e":[{"f":null}],"g":2.500000})");
    EXPECT_EQ(CompactWritten(json_value::Object()), "{}");
    EXPECT_EQ(CompactWritten(json_value::Array()), "[]");
    EXPECT_EQ(CompactWritten(Empties()), R"({"empty":{},"list":[],"nulls":[null,[],{}]})");
    EXPECT_EQ(Pretty(json_value::Array()), "[]");
}

// The doubles show both number forms. 0.1 prints as 0.100000, which reads back as the same double
// and is kept; 1e-7 would print as 0.000000, so the short form 1e-07 is used. The string with a
// zero byte is built with an explicit length of 5, since a plain C string would end at that byte.
TEST(JsonWriter, Scalars)
{
    struct Case {
        json_value v;
        const char* text;
    } cases[] = {
        {json_value::Null(), "null"},
        {json_value::Bool(true), "true"},
        {json_value::Int(-2147483647 - 1), "-2147483648"},
        {json_value::Long(4294967297LL), "4294967297"},
        {json_value::Double(0.1), "0.100000"},
        {json_value::Double(1e-7), "1e-07"},
        {json_value::Double(-1e-7), "-1e-07"},
        {json_value::Double(0.0000015), "1.5e-06"},
        {json_value::Double(2.0 / 3.0), "0.6666666666666666"},
        {json_value::Double(1e20), "100000000000000000000.000000"},
        {json_value::String(""), "\"\""},
        {json_value::String(std::string("a\0b\x1f\x7f", 5)), "\"a\\u0000b\\u001f\x7f\""},
        {json_value::String("\xC3\xA9"), "\"\xC3\xA9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompactWritten(c.v), c.text);
        EXPECT_EQ(Pretty(c.v), c.text);
    }
    // An Undefined root has no text: both writers must return false and leave what the caller's
    // string already held.
    std::string out = "keep";
    EXPECT_FALSE(json_value().Write(out));
    EXPECT_FALSE(json_value().WritePretty(out));
    EXPECT_EQ(out, "keep");
}

// The number a text reads as, as the reader reads it.
double ReadBack(const std::string& text)
{
    json_value back;
    // NaN equals nothing, not even itself, so a read that leaves d untouched cannot pass the
    // caller's comparison by luck. The checks are EXPECT because gtest's ASSERT macros need a
    // function returning void.
    double d = std::nan("");
    EXPECT_TRUE(back.Parse(text)) << text;
    EXPECT_TRUE(back.GetDouble(d, true)) << text;
    return d;
}

// The format is "%f" in the "C" locale where those digits read back as the
// same double, and the shortest text that does elsewhere: what a file holds
// opens as itself, however large or small.
void ExpectPrintfOrExact(double d)
{
    // Room for the longest "%f" text: the largest double has 309 digits before the point, then the
    // point, six decimals, a sign and the end byte.
    char buf[1000];
    std::snprintf(buf, sizeof buf, "%f", d);
    const std::string written = CompactWritten(json_value::Double(d));
    const double back = ReadBack(written);
    // Negative zero compares equal to zero, so the sign bit is checked separately.
    ASSERT_TRUE(back == d && std::signbit(back) == std::signbit(d)) << std::hexfloat << d << " written " << written;
    double printed = 0.0;
    std::from_chars(buf, buf + std::strlen(buf), printed);
    // Decides which form is due. For 0.1 the digits 0.100000 read back equal, so they must be
    // written exactly; for 2.0 / 3.0 the digits 0.666667 do not, and only the length is bounded.
    // The shortest exact text of a double takes at most 24 characters, as in
    // -1.7976931348623157e+308.
    if (printed == d)
        ASSERT_EQ(written, buf) << std::hexfloat << d;
    else
        ASSERT_LT(written.size(), 26u) << std::hexfloat << d;
}

TEST(JsonWriter, DoublesHaveTheDigitsOfPrintfOrReadBackExactly)
{
    for (double d : {0.1, -2.5, 1e-7, 5e-7, 0.0000015, 2.0 / 3.0, 123456.7890125, 1e20, 1.7976931348623157e308,
                     BV_UNSET_VALUE, 4.9e-324, -0.0, 9007199254740993.0, 0.1 + 0.2, 25.4 / 3.0})
        ExpectPrintfOrExact(d);
}

TEST(JsonWriter, RandomDoublesHaveTheDigitsOfPrintfOrReadBackExactly)
{
    // Every scale a model uses and then some, both signs, and numbers on or a
    // hair beside a rounding half of the sixth decimal.
    std::mt19937_64 rng(68);
    // Powers of ten are drawn by exponent, so small and large magnitudes come up equally often; a
    // plain uniform draw would give almost no tiny numbers.
    std::uniform_real_distribution<double> exponent(-12.0, 9.0);
    std::uniform_int_distribution<std::int64_t> millionths(0, 20000000000000LL);
    for (int i = 0; i < 200000; ++i) {
        const double sign = (i & 1) ? -1.0 : 1.0;
        ExpectPrintfOrExact(sign * std::pow(10.0, exponent(rng)));
        // For example 1234567 millionths gives 1.2345675, halfway between 1.234567 and 1.234568.
        // The two nextafter calls below step to the neighbouring doubles on each side.
        const double half = (static_cast<double>(millionths(rng)) + 0.5) / 1e6;
        ExpectPrintfOrExact(sign * half);
        ExpectPrintfOrExact(sign * std::nextafter(half, 0.0));
        ExpectPrintfOrExact(sign * std::nextafter(half, 1e300));
        // Dividing by 128 is exact in binary, and an odd numerator ends in a 5 at the seventh
        // decimal: 1/128 is 0.0078125, a true tie for six decimals.
        ExpectPrintfOrExact(sign * std::ldexp(static_cast<double>(millionths(rng) % 100000), -7));  // exact halves
    }
}

// A float's text reads back as that float, and a tree holding JsonFloat of it
// writes the same text as the float written straight.
TEST(JsonWriter, FloatsReadBackAsThemselves)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> exponent(-9.0f, 7.0f);
    std::vector<float> floats = {0.1f, -1.5f, 8.0000005f, 1e-30f, 3.4e38f, -0.0f, 1.0f / 3.0f};
    for (int i = 0; i < 100000; ++i)
        floats.push_back(((i & 1) ? -1.0f : 1.0f) * std::pow(10.0f, exponent(rng)));
    for (const float f : floats) {
        std::string straight;
        AppendJsonNumber(straight, f);
        ASSERT_EQ(static_cast<float>(ReadBack(straight)), f) << std::hexfloat << f << " written " << straight;
        // Widened to double as it is, 0.1f would be written as 0.10000000149011612, so JsonFloat
        // has to give a double whose text is the float's own.
        ASSERT_EQ(CompactWritten(json_value::Double(JsonFloat(f))), straight) << std::hexfloat << f;
        // Beyond 1e7 a float is whole, and printed whole as before.
        if (std::fabs(f) < 1e7f)
            ASSERT_LT(straight.size(), 16u) << straight;
    }
    // Floats that six decimals hold keep them, as before.
    std::string six;
    AppendJsonNumber(six, 1.5f);
    EXPECT_EQ(six, "1.500000");
}

// JSON has no spelling for infinity or NaN. Writing null keeps the array's length and lets the
// text still be parsed.
TEST(JsonWriter, NonFiniteNumbersBecomeNull)
{
    json_value v;
    v.Append(std::numeric_limits<double>::infinity());
    v.Append(-std::numeric_limits<double>::infinity());
    v.Append(std::nan(""));
    EXPECT_EQ(CompactWritten(v), "[null,null,null]");
    json_value back;
    EXPECT_TRUE(back.Parse(CompactWritten(v)));
    EXPECT_TRUE(back[2].IsNull());
}

// The compact texts are compared rather than the trees, because Undefined entries are not written
// and so cannot come back from the parse.
TEST(JsonWriter, PrettyThenParseThenCompactEqualsCompact)
{
    for (const json_value& v : {Nested(), Empties(), Scalars()}) {
        json_value back;
        ASSERT_TRUE(back.Parse(Pretty(v)));
        EXPECT_EQ(CompactWritten(back), CompactWritten(v));
    }
}

TEST(JsonWriter, LargeDoublesReadBackToThemselves)
{
    // 9.2233720368547758e18 is 2 to the 63rd, one past the largest signed 64-bit integer, so a
    // reader going through an integer would spoil it. No value here is zero, so an r left at its
    // start value would fail.
    for (double d : {BV_UNSET_VALUE, -BV_UNSET_VALUE, 9.2233720368547758e18, 1e300, -1.7976931348623157e308,
                     123456789012.25, 4.9e-324}) {
        json_value v = json_value::Double(d);
        json_value back;
        ASSERT_TRUE(back.Parse(CompactWritten(v)));
        double r = 0;
        ASSERT_TRUE(back.GetDouble(r)) << d;
        EXPECT_EQ(r, d);
    }
}

}  // namespace

namespace {

// The pretty text through a sink of `piece`-byte pieces, gathered back.
std::string PrettyInPieces(const json_value& v, const json_deferred& deferred, std::size_t piece, int level = 0)
{
    std::string gathered;
    // The callback only copies the text and does not clear it; if the sink did not empty its
    // buffer after each piece, bytes would be gathered twice.
    json_text_sink sink([&gathered](std::string& text) {
        gathered += text;
        return true;
    }, piece);
    EXPECT_TRUE(v.WritePretty(sink, deferred, level));
    // The last piece is usually shorter than the limit, and WritePretty must hand it over itself
    // without a further call from here.
    EXPECT_TRUE(sink.text.empty());
    return gathered;
}

}  // namespace

TEST(JsonWriter, PrettyTextInPiecesIsTheWholeText)
{
    json_value big;
    for (int i = 0; i < 300; ++i) {
        json_value item = Nested();
        item["i"] = json_value::Int(i);
        big["list"].Append(std::move(item));
    }
    big["scalars"] = Scalars();
    big["empties"] = Empties();
    const json_deferred none;
    for (const json_value* v : {&big, &big["scalars"], &big["empties"]})
        for (std::size_t piece : {std::size_t(1), std::size_t(100), std::size_t(1) << 20})
            for (int level : {0, 3}) {
                // The string overload is the reference. Pieces of one byte, of 100 bytes and of 1
                // MiB must join to the same text, at the outer level and when indented as if three
                // levels deep.
                std::string whole;
                v->WritePretty(whole, level);
                EXPECT_EQ(PrettyInPieces(*v, none, piece, level), whole) << piece << " " << level;
            }
    json_value undefined;
    json_text_sink sink([](std::string&) { return true; });
    EXPECT_FALSE(undefined.WritePretty(sink, none));
}

TEST(JsonWriter, DeferredWritersStandInForTheirValues)
{
    // The writer is handed the level its value sits at, and writes what the
    // value itself would have written there.
    json_value full = Nested();
    json_value cut = Nested();
    json_deferred deferred;
    // The writer is found by the address of this node, so cut must not be copied, moved or rebuilt
    // between here and the writing.
    json_value& stand = cut["b"]["c"];
    stand.SetArray();
    // A writer appends to the sink's text and passes on what Drain returns, so that a refusal
    // reaches the caller. With pieces of 4 bytes its output is split as well.
    deferred.writers[&stand] = [&full](json_text_sink& sink, int level) {
        full["b"]["c"].WritePretty(sink.text, level);
        return sink.Drain();
    };
    EXPECT_EQ(PrettyInPieces(cut, deferred, 4), Pretty(full));
}

TEST(JsonWriter, ARefusingSinkStopsTheWriting)
{
    json_value big;
    for (int i = 0; i < 1000; ++i)
        big.Append(Nested());
    int taken = 0;
    // Accepts two pieces and refuses the third. The count must then stay at 3, showing that
    // WritePretty offers nothing more, and later calls on the sink must still report failure.
    json_text_sink sink([&taken](std::string&) { return ++taken < 3; }, 64);
    EXPECT_FALSE(big.WritePretty(sink, json_deferred()));
    EXPECT_EQ(taken, 3);
    EXPECT_FALSE(sink.Drain());
    EXPECT_FALSE(sink.Finish());
}
