/*
 * Checks how JSON text becomes a json_value: the decoder's messages, the kinds and values of
 * numbers, string escapes, the structure it tolerates and the place where it stops. Tables of
 * cases go through Read, which parses and reports a failure without ending the test; Compact turns
 * the result back into text for comparison. DecoderMessage drives the decoder table directly,
 * because json_value's own error text does not tell one failure from another. The later tests use
 * seeded random input and compare against a second reading, either the writer's output or the C
 * library's.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <random>
#include <string>

#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/json_array_reader.h"
#include "bv/json_decoder.h"
#include "bv/json_stop_place.h"
#include "hostile_numbers.h"
#include "json_value_decoder.h"

namespace {

using T = json_value::Type;

// The decoder's own message for the text; empty when it decodes.
std::string DecoderMessage(const std::string& text)
{
    // Runs the decoder without json_value::Parse in between, so the specific message can be seen.
    // On success the root belongs to this function and goes back through the table that made it.
    JsonValueDecoder decoder;
    void* root = JSON_DecodeObject(&decoder.table, text.data(), text.size());
    if (root) {
        decoder.table.releaseObject(decoder.table.prv, root);
        return {};
    }
    // A failure without a message still returns visible text, since callers take an empty string
    // to mean that the text decoded.
    return decoder.table.errorStr ? decoder.table.errorStr : "(no message)";
}

// EXPECT rather than ASSERT: a bad text marks the test as failed, but the caller still receives v
// and goes on. gtest evaluates the streamed part on failure alone, so the second decode costs
// nothing when the parse succeeds.
json_value Read(const std::string& text)
{
    json_value v;
    EXPECT_TRUE(v.Parse(text)) << text << ": " << DecoderMessage(text);
    return v;
}

std::string Compact(const json_value& v)
{
    std::string out;
    v.Write(out);
    return out;
}

TEST(JsonReader, EveryMessage)
{
    // The text is a std::string so that the two nesting cases can be built by count. The literal
    // "\xE9" "a\"" is split because a hex escape takes every hex digit that follows, and the
    // letter a would be read as part of it.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Expected object or value"},
        {" \t\r\n", "Expected object or value"},
        {"[,1]", "Expected object or value"},
        {"+1", "Expected object or value"},
        {".5", "Expected object or value"},
        {"\xEF\xBB\xBF{}", "Expected object or value"},
        {"tru", "Unexpected character found when decoding 'true'"},
        {"trUe", "Unexpected character found when decoding 'true'"},
        {"fals", "Unexpected character found when decoding 'false'"},
        {"nulL", "Unexpected character found when decoding 'null'"},
        {"\"abc", "Unmatched '\"' when when decoding 'string'"},
        {"\"ab\xC3", "Unmatched '\"' when when decoding 'string'"},
        {"\"\xF8\"", "Invalid UTF-8 sequence length when decoding 'string'"},
        {"\"\xE9" "a\"", "Invalid octet in UTF-8 sequence when decoding 'string'"},
        {"\"\xC1\x81\"", "Overlong 2 byte UTF-8 sequence detected when decoding 'string'"},
        {"\"\xE0\x81\x81\"", "Overlong 3 byte UTF-8 sequence detected when encoding string"},
        {"\"\xF0\x81\x81\x81\"", "Overlong 4 byte UTF-8 sequence detected when decoding 'string'"},
        {"\"\\", "Unterminated escape sequence when decoding 'string'"},
        {"\"\\x\"", "Unrecognized escape sequence when decoding 'string'"},
        {"\"\\u12", "Unterminated unicode escape sequence when decoding 'string'"},
        {"\"\\u12G4\"", "Unexpected character in unicode escape sequence when decoding 'string'"},
        {"\"\\ud83dx\"", "Unpaired high surrogate when decoding 'string'"},
        {"\"\\ud83d\"", "Unpaired high surrogate when decoding 'string'"},
        {"\"\\ud83d\\u0041\"", "Unpaired high surrogate when decoding 'string'"},
        {"[1 2]", "Unexpected character in found when decoding array value"},
        {"[1", "Unexpected character in found when decoding array value"},
        {"{1:2}", "Key name of object must be 'string' when decoding 'object'"},
        {"{[\"a\"]:2}", "Key name of object must be 'string' when decoding 'object'"},
        {"{\"a\" 2}", "No ':' found when decoding object value"},
        {"{\"a\":2 \"b\":3}", "Unexpected character in found when decoding object value"},
        {"{\"a\":}", "Expected object or value"},
        {std::string(kJsonMaxDepth + 1, '['), "Nesting too deep"},
        {std::string(100000, '['), "Nesting too deep"},
    };
    // Each text is decoded twice: directly for the exact message, then through Parse, where every
    // one of these failures gives the same "No JSON decoded".
    for (const auto& c : cases) {
        EXPECT_EQ(DecoderMessage(c.text), c.message) << c.text;
        // The target starts with a known value, so a parse that clears or half fills it before
        // failing shows up below.
        json_value target = json_value::Int(42);
        std::wstring error;
        EXPECT_FALSE(target.Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, L"No JSON decoded");
        int i = 0;
        EXPECT_TRUE(target.GetInt(i) && i == 42) << "a failed read left the target changed: " << c.text;
    }
}

TEST(JsonReader, NestingUpToTheLimitReads)
{
    // Exactly kJsonMaxDepth arrays inside one another must read; EveryMessage covers one bracket
    // more. Objects are tried apart from arrays so that both kinds are shown to count towards the
    // limit.
    std::string arrays = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    EXPECT_TRUE(json_value().Parse(arrays));
    std::string objects;
    for (int i = 0; i < kJsonMaxDepth; ++i)
        objects += "{\"k\":";
    objects += "1" + std::string(kJsonMaxDepth, '}');
    EXPECT_TRUE(json_value().Parse(objects));
    // The text that has just been read gets one more object around it, which makes kJsonMaxDepth +
    // 1 levels.
    EXPECT_EQ(DecoderMessage("{\"k\":" + objects + "}"), "Nesting too deep");
}

TEST(JsonReader, Numbers)
{
    // The type column matters as much as the value. 9223372036854775807 and 9223372036854775808
    // both compare as 2 to the power 63 once they are doubles, so the kind alone tells the kept
    // Long from the Double. -2147483648 reads as a Long although an int could hold it, because the
    // Int range here is symmetric.
    struct Case {
        const char* text;
        T type;
        double value;
    } cases[] = {
        {"007", T::Int, 7},
        {"-", T::Int, 0},
        {"-0", T::Int, 0},
        {"1.", T::Double, 1.0},
        {"1e", T::Double, 1.0},
        {"-.5", T::Double, -0.5},
        {"1E2", T::Double, 100.0},
        {"2.5e-1", T::Double, 0.25},
        {"0.1234567891", T::Double, 0.1234567891},
        // Every digit counts: a double written in full reads back as itself.
        {"0.30000000000000004", T::Double, 0.1 + 0.2},
        {"-1.2345678901234567e-7", T::Double, -1.2345678901234567e-7},
        {"2147483647", T::Int, 2147483647.0},
        {"-2147483647", T::Int, -2147483647.0},
        {"-2147483648", T::Long, -2147483648.0},
        // Beyond 32 bits the true value is kept (a 64-bit Long, then a Double).
        {"2147483648", T::Long, 2147483648.0},
        {"4294967297", T::Long, 4294967297.0},
        {"9223372036854775807", T::Long, 9223372036854775807.0},
        {"9223372036854775808", T::Double, 9223372036854775808.0},
        {"-18446744073709551616", T::Double, -18446744073709551616.0},
        {"18446744073709551616.5e1", T::Double, 184467440737095516165.0},
    };
    // The second argument allows conversion, which the Int and Long rows need before they can be
    // compared as doubles.
    for (const auto& c : cases) {
        json_value v = Read(c.text);
        EXPECT_EQ(v.GetType(), c.type) << c.text;
        double d = 0;
        EXPECT_TRUE(v.GetDouble(d, true));
        EXPECT_EQ(d, c.value) << c.text;
    }
    // Read as an integer because a double has 53 bits of precision and would round this value to
    // -9223372036854775808. Without the convert argument, the call also shows that the kind is
    // Long.
    std::int64_t big = 0;
    EXPECT_TRUE(Read("-9223372036854775807").GetLong(big) && big == -9223372036854775807LL);

    // A 400-digit integer is out of any double's range: it reads, but as infinity,
    // never as a wrapped small number.
    double d = 0;
    EXPECT_TRUE(Read(std::string(400, '9')).GetDouble(d) && std::isinf(d) && d > 0);
}

TEST(JsonReader, IntegersRoundTrip)
{
    // The least value is -9223372036854775807, one above the int64 minimum. The getter converts
    // because small values come back as Int.
    for (std::int64_t i : {0LL, 1LL, -1LL, 2147483647LL, -2147483648LL, 4294967297LL, -9223372036854775807LL}) {
        json_value back = Read(Compact(json_value::Long(i)));
        std::int64_t r = 0;
        EXPECT_TRUE(back.GetLong(r, true) && r == i) << i;
    }
    // The text holds no kind, so the reader chooses it by size: Long 5 is written as 5 and returns
    // as Int, while the least int returns as Long.
    EXPECT_TRUE(Read(Compact(json_value::Long(5))).IsInt());
    EXPECT_TRUE(Read(Compact(json_value::Int(-2147483647 - 1))).IsLong());
}

TEST(JsonReader, Strings)
{
    // Expected bytes are given as std::string so that an embedded zero survives; that row passes
    // its length of 2, as the literal would otherwise end at the zero.
    struct Case {
        std::string text;
        std::string utf8;
    } cases[] = {
        {"\"line\nbreak\ttab\"", "line\nbreak\ttab"},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
        {"\"\\u00e9\"", "\xC3\xA9"},
        {"\"\\u20AC\"", "\xE2\x82\xAC"},
        {"\"\\u0000x\"", std::string("\0x", 2)},
        // A surrogate pair becomes the standard 4-byte form, raw or escaped.
        {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
        {"\"\xF0\x9F\x98\x80\"", "\xF0\x9F\x98\x80"},
        {"\"\\udc00\"", "\xED\xB0\x80"},  // a lone low surrogate is kept as it is
        {"\"\x80\"", "\xC2\x80"},          // a lone continuation byte is the unit of its value
    };
    for (const auto& c : cases) {
        std::string s;
        EXPECT_TRUE(Read(c.text).GetString(s)) << c.text;
        EXPECT_EQ(s, c.utf8) << c.text;
    }

    // Text outside the Basic Multilingual Plane survives write and read.
    const std::wstring emoji = std::wstring(L"a") + static_cast<wchar_t>(0x1F600);
    std::wstring w;
    EXPECT_TRUE(Read(Compact(json_value::String(emoji))).GetString(w));
    EXPECT_EQ(w, emoji);
}

TEST(JsonReader, LongStringNearTheEnd)
{
    // After the 70000 characters just the closing quote and bracket remain, so a scan that looks
    // ahead in blocks would meet the end of the buffer here.
    const std::string body(70000, 'x');
    json_value v = Read("[1,\"" + body + "\"]");
    std::string s;
    EXPECT_TRUE(v[1].GetString(s) && s == body);
}

TEST(JsonReader, LenientStructure)
{
    // What is accepted beyond strict JSON: a comma before the closing bracket, and anything after
    // the first complete value. A repeated key keeps its last value. In the last line the length
    // of 7 carries the zero byte and the second array into the text, and reading still ends after
    // the first.
    EXPECT_EQ(Compact(Read("[1,2,]")), "[1,2]");
    EXPECT_EQ(Compact(Read("{\"a\":1,}")), "{\"a\":1}");
    EXPECT_EQ(Compact(Read("[1] trailing text")), "[1]");
    EXPECT_EQ(Compact(Read("{\"a\":1}{\"b\":2}")), "{\"a\":1}");
    EXPECT_EQ(Compact(Read("{\"k\":1,\"k\":[2]}")), "{\"k\":[2]}");
    EXPECT_EQ(Compact(Read(" \r\n[ true , false , null ] ")), "[true,false,null]");
    EXPECT_EQ(Compact(Read(std::string("[1]\0[2]", 7))), "[1]");

    // A successful parse replaces the target instead of merging into it, so the old member has to
    // vanish. The wide text also shows that keys are held as UTF-8: the single wide character
    // becomes the bytes C3 A9.
    json_value target;
    target["old"] = json_value::Int(1);
    std::wstring error;
    ASSERT_TRUE(target.Parse(std::wstring(L"{\"n\u00e9w\":2}"), error));
    EXPECT_FALSE(target.HasMember("old"));
    EXPECT_TRUE(target.HasMember("n\xC3\xA9w"));
}

TEST(JsonReader, EveryTruncationFailsCleanlyOrReadsAPrefix)
{
    std::string doc;
    json_value(Read(R"({"a":[1,2.5,{"b":"\u00e9x"}],"c":"t\"q","d":true,"e":null,"f":-12e-1})")).WritePretty(doc);
    for (size_t n = 0; n < doc.size(); ++n) {
        // Starting from an Int makes a failed parse that touched its target visible, since the
        // document itself is an object. A prefix that does parse is accepted without further
        // checks.
        json_value v = json_value::Int(7);
        if (!v.Parse(doc.substr(0, n))) {
            EXPECT_TRUE(v.IsInt()) << n;
        }
    }
}

// Random damage to a valid document: every result either reads or fails with a
// message, and a successful read writes text that reads back the same.
TEST(JsonReader, DamagedDocumentsNeverMisbehave)
{
    std::string doc;
    Read(R"({"a":[1,-2.5e3,{"b":"\u00e9\ud83d\ude00x"}],"c":"t\"q","d":[true,false,null],"e":{}})").Write(doc);
    // The fixed seed yields the same edits on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    const char alphabet[] = "{}[],:\"\\u0123456789.eE-+tfnrl \x80\xC3\xE2\xF0\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::string text = doc;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a text that is not empty. At most four edits are made, and the
            // document is far longer than the four bytes they could erase.
            const size_t at = rng() % text.size();
            // sizeof counts the literal's closing zero, and subtracting one keeps it out of the
            // draw.
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
            case 0: text[at] = c; break;
            case 1: text.insert(text.begin() + static_cast<long>(at), c); break;
            default: text.erase(at, 1); break;
            }
        }
        json_value v;
        if (v.Parse(text)) {
            // The damaged text cannot be compared with the output directly, because stray commas,
            // repeated keys and trailing bytes are dropped on reading. The comparison is between
            // the first writing and the writing of its own reading, which must be identical.
            const std::string once = Compact(v);
            json_value again;
            ASSERT_TRUE(again.Parse(once)) << text;
            EXPECT_EQ(Compact(again), once) << text;
        } else {
            EXPECT_FALSE(DecoderMessage(text).empty());
        }
    }
}

// Each number is read once, as the nearest double to its whole text: a
// seeded draw over plain decimals, long digit runs, the edges of the double
// range (near the largest, near the least subnormal, beyond both) against the
// C library's reading in the "C" locale.
TEST(JsonReader, EveryNumberReadsAsTheNearestDoubleToItsText)
{
    // An explicit "C" locale fixes the decimal point for the reference, whatever locale the
    // process runs in.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(c, static_cast<locale_t>(0));
    std::mt19937 rng(20261216);
    // A count of zero gives an empty string, so some texts end their mantissa in a bare point, as
    // in 5.e-310. Leading zeros occur too.
    const auto digits = [&](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>('0' + rng() % 10);
        return out;
    };
    for (int round = 0; round < 200000; ++round) {
        std::string text = rng() % 2 ? "-" : "";
        switch (rng() % 4) {
        case 0:  // plain decimals
            text += digits(1 + rng() % 6) + "." + digits(1 + rng() % 8);
            break;
        case 1:  // near the largest double, on both sides of its rounding edge
            // The largest double is about 1.7976931348623157e308. An added 7 gives that value,
            // while an added 9 lies past the rounding edge and reads as infinity.
            text += "1.797693134862315" + digits(1 + rng() % 4) + "e308";
            break;
        case 2:  // near the least subnormal and below it
            // Exponents run from -300 to -329. The least subnormal is about 4.9e-324, so the draw
            // covers normal values, subnormals and texts that round to zero.
            text += digits(1) + "." + digits(rng() % 18) + "e-" + std::to_string(300 + rng() % 30);
            break;
        default:  // long runs, any exponent
            text += digits(1 + rng() % 40) + "." + digits(rng() % 30) + "e" + std::to_string(int(rng() % 700) - 350);
            break;
        }
        const char* p = text.data();
        // p is passed by reference and moves past what was read. The check below that it reached
        // the end catches a reader that stops early with a plausible value.
        const double read = JSON_ReadNumber(p, text.data() + text.size());
        const double expected = strtod_l(text.c_str(), nullptr, c);
        ASSERT_EQ(p, text.data() + text.size()) << text;
        // The sign is compared separately because -0.0 == 0.0 holds, and a lost minus on a value
        // rounded to zero would otherwise pass.
        ASSERT_TRUE(read == expected && std::signbit(read) == std::signbit(expected))
            << text << " read " << read << " expected " << expected;
    }
    freelocale(c);
}

// The hostile set as a value of a member on the second line: a number reads
// (beyond the double range as infinity, which the readers above refuse), and
// anything else stops the reader at its own word, on its line.
TEST(JsonReader, HostileNumbersReadOrStopTheReaderAtTheirWord)
{
    for (const HostileNumber& number : HostileNumbers()) {
        SCOPED_TRACE(number.label);
        const std::string text = "{\n\"stepover\": " + number.text + ",\n\"x\": 1}";
        json_value root;
        json_parse_limits limits;
        if (ParseJson(text, root, limits)) {
            double d = 0.0;
            ASSERT_TRUE(root.Get("stepover").GetDouble(d, true));
            // A text that reads must be finite unless it is one of the two 1e999 forms or has 400
            // characters or more.
            EXPECT_EQ(std::isfinite(d), number.text != "1e999" && number.text != "-1e999" && number.text.size() < 400);
            continue;
        }
        // SIZE_MAX would mean that no stop position was recorded, so it is ruled out before the
        // offset is used. For an empty number the reader meets the comma first, which is then the
        // word expected.
        ASSERT_NE(limits.stoppedAt, SIZE_MAX);
        const json_stop_place place = JsonStopPlace(text, limits.stoppedAt);
        EXPECT_EQ(place.line, 2u);
        EXPECT_EQ(place.token, number.text.empty() ? "," : number.text);
    }
}

TEST(JsonReader, TheStopPlaceNamesTheLineAndTheWord)
{
    // Offsets 7 and 9 are the first and last letters of nan, and both yield the whole word. A
    // comma between digits stays in the word, so 0,3 is shown entire, while the comma in 1,nan
    // divides it. An offset at the end of the text gives an empty token. In the last row the
    // two-byte character after 39 letters is left out whole, not cut in half.
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t line;
        std::string token;
    } cases[] = {
        {"[1,\n2,\nnan]", 7, 3, "nan"},
        {"[1,\n2,\nnan]", 9, 3, "nan"},
        {"{\"a\":0,3}", 7, 1, "0,3"},
        {"[1,nan]", 3, 1, "nan"},
        {"{\"a\": }", 6, 1, "}"},
        {"{\"a\": 1", 7, 1, ""},
        {"[" + std::string(400, 'x') + "]", 200, 1, std::string(kJsonStopTokenShown, 'x') + "..."},
        {"[\"\xC3\xA9\xC3\xA9\", " + std::string(39, 'y') + "\xC3\xA9]", 9, 1, std::string(39, 'y') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        const json_stop_place place = JsonStopPlace(c.text, c.at);
        EXPECT_EQ(place.line, c.line);
        EXPECT_EQ(place.token, c.token);
    }
}

}  // namespace
