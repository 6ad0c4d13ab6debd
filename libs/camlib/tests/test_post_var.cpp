#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "bv/Exception.h"
#include "bv/dimension.h"
#include "camlib/PostVar.h"
#include "post_test_support.h"

namespace {

class PostVarTest : public PostLocaleTest {};
POST_LOCALES(PostVarTest);

// printf in the "C" locale, whatever the locale of the test.
std::string Printf(double value, const std::string& format)
{
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string keep = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "C");
    const std::string conversion = "%" + format + "f";
    std::vector<char> buf(1024);
    std::snprintf(buf.data(), buf.size(), conversion.c_str(), value);
    std::setlocale(LC_NUMERIC, keep.c_str());
    return buf.data();
}

// Every format the validator admits, by construction.
std::vector<std::string> AdmittedFormats()
{
    std::vector<std::string> formats;
    for (const char* sign : {"", "+"})
        for (const char* zeros : {"", "0", "00"})
            for (char width = '0'; width <= '9'; ++width) {
                const std::string head = std::string(sign) + zeros + width;
                formats.push_back(head);
                for (char precision = '0'; precision <= '9'; ++precision)
                    formats.push_back(head + "." + precision);
            }
    return formats;
}

}  // namespace

TEST_P(PostVarTest, Validators)
{
    for (const char* good : {"1.3", "+1.3", "1", "+1", "01.3", "0", "00.0", "+09.9"})
        EXPECT_TRUE(PostVar::ValidateNumFormat(good)) << good;
    for (const char* bad : {"+10.3", "10", "+10", "+1.03", "10a", "+a1", "", "+", "1.", ".3", "-1.3", "1.3 "})
        EXPECT_FALSE(PostVar::ValidateNumFormat(bad)) << bad;
    for (const char* good : {"1", "1.0", "1.00", "11.0", "-11.0", "+11.0", "-11", "+11"})
        EXPECT_TRUE(PostVar::ValidateScale(good)) << good;
    for (const char* bad : {"-", "+", "1.", ".1", ".", "", "+-1", "1e3", "1.0.0"})
        EXPECT_FALSE(PostVar::ValidateScale(bad)) << bad;
}

// The hand-written readers against the patterns they stand for, on random text
// made of the characters that matter.
TEST(PostVarPatterns, HandReadersAgreeWithThePatterns)
{
    const std::regex definition(R"(^\[([\w\d]+)\|([@#]?)\|([\w\d\s\t]+)?\|([\d\.\+]+)?(\|\-?[\.\w\d]*)?\]$)");
    const std::regex numFormat(R"(^\+?0*[0-9](\.[0-9])?$)");
    const std::regex scale(R"(^[\+\-]?[0-9]+(\.[0-9]+)?$)");
    const std::string alphabet = "[]|@#X_ \t019.+-a";
    std::mt19937 rng(7);
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        const int length = static_cast<int>(rng() % 12);
        if (n % 2)
            text = "[X|";  // steer half the cases towards real definitions
        for (int i = 0; i < length; ++i)
            text.push_back(alphabet[rng() % alphabet.size()]);
        if (n % 4 == 1)
            text += "]";
        PostVar v;
        ASSERT_EQ(v.ReadFormat(text), std::regex_match(text, definition) && [&] {
            std::smatch m;
            std::regex_match(text, m, definition);
            // The scale as atof reads it (the alphabet spells no exponent nor
            // hexadecimal), which must be a number other than 0 and write its words.
            double scale = 1.0;
            if (m[5].length() > 1) {
                const std::string s = m[5].str().substr(1);
                const char* start = s.data() + (s.size() > 0 && (s[0] == '-' || s[0] == '+') ? 1 : 0);
                if (std::from_chars(start, s.data() + s.size(), scale).ec != std::errc() || scale == 0.0)
                    return false;
            }
            return std::regex_match(m[4].str(), numFormat) && PostVar::WritesSaneWords(scale, m[4].str());
        }()) << text;
        ASSERT_EQ(PostVar::ValidateNumFormat(text), std::regex_match(text, numFormat)) << text;
        ASSERT_EQ(PostVar::ValidateScale(text), std::regex_match(text, scale)) << text;
    }
}

TEST_P(PostVarTest, OutputSequences)
{
    struct Step {
        const char* call;
        double value;
        const char* expected;
    };
    struct Case {
        const char* definition;
        double startValue;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"[X|@|Y|1.3|1]", 0, {{"Output", 1, "Y1.000"}, {"Output", 2, "Y2.000"}, {"Output", 2, "Y2.000"}}},
        {"[X|#||1.2|1]",
         2,
         {{"Output", 1, "1.00"},
          {"Output", 1, ""},
          {"Output", 2, "2.00"},
          {"Format+GetOutput", 2, ""},
          {"SetValue+GetOutput", 2, "2.00"},
          {"GetForcedOutput", 0, "2.00"},
          {"ForceOutput", 2, "2.00"},
          {"Output", 2, ""}}},
        {"[X|#| X|+1.2|1]", 0, {{"Output", 1, " X+1.00"}, {"Output", 1, ""}, {"Output", 2, " X+2.00"}}},
        {"[X|#| X|+1.2|]", 0, {{"Output", 1, " X+1.00"}, {"Output", 1, ""}, {"Output", 2, " X+2.00"}}},
        {"[X|#| X|+1.2|-10]",
         0,
         {{"Output", 1, " X-10.00"}, {"Output", 1, ""}, {"Output", 2, " X-20.00"}, {"Output", -2, " X+20.00"}}},
        // Modal suppression compares the raw values, not the printed texts.
        {"[X|#|X|1.3|1]", 0, {{"Output", 1.0001, "X1.000"}, {"Output", 1.0002, "X1.000"}}},
        {"[X|@|X|1.3]", 0, {{"Output", 2.5, "X2.500"}}},
        {"[X||X|1.3|1.0]", 0, {{"Output", 2, "X2.000"}, {"Output", 2, "X2.000"}}},
        {"[X|@|X|1.3|1.2.3]", 0, {{"Output", 1, "X1.200"}}},
        {"[X|@|X|1.3|0x10]", 0, {{"Output", 1, "X16.000"}}},
        {"[X|@|X|1.3|1e2]", 0, {{"Output", 1, "X100.000"}}},
        {"[S|@|S|05.1|1]", 0, {{"Output", 2.25, "S002.2"}, {"Output", -2.25, "S-02.2"}}},
    };
    for (const Case& c : cases) {
        PostVar v;
        v.ForceValue(c.startValue);
        ASSERT_TRUE(v.ReadFormat(c.definition)) << c.definition;
        for (const Step& s : c.steps) {
            std::string got;
            const std::string call = s.call;
            if (call == "Output")
                got = v.Output(s.value);
            else if (call == "ForceOutput")
                got = v.ForceOutput(s.value);
            else if (call == "GetForcedOutput")
                got = v.GetForcedOutput();
            else if (call == "Format+GetOutput")
                (v.Format(s.value, false), got = v.GetOutput());
            else if (call == "SetValue+GetOutput")
                (v.SetValue(s.value), got = v.GetOutput());
            EXPECT_EQ(got, s.expected) << c.definition << " " << call << " " << s.value;
        }
    }
}

TEST_P(PostVarTest, SelfCheckNamesAreTheSameOperations)
{
    PostVar v;
    ASSERT_TRUE(v.ReadFormat("[X|#||1.2|1]"));
    EXPECT_EQ(v.TakeText(), "0.00");
    v.SetValue(2, false);
    EXPECT_EQ(v.TakeText(), "2.00");
    v.SetValue(2, false);
    EXPECT_EQ(v.TakeText(), "");
    v.ForceValue(2);
    EXPECT_EQ(v.TakeText(), "2.00");
    EXPECT_EQ(v.RepeatValue(), "2.00");
    EXPECT_EQ(v.OutputForced(3), "3.00");
    v.SetValue(2);  // the one-argument form stays forced
    EXPECT_EQ(v.TakeText(), "2.00");
}

TEST_P(PostVarTest, DefaultsAndRefusedDefinitions)
{
    PostVar plain;
    EXPECT_EQ(plain.ForceOutput(0.1), "0.100000");
    EXPECT_EQ(plain.GetName(), "");

    PostVar v;
    ASSERT_TRUE(v.ReadFormat("[X|@|X|1.3|2]"));
    v.SetValue(1.5);
    for (const char* bad : {"[X|@|X||1.0]", "X|@|X|1.3|1.0", "[X|@|X|1.3|1.0", "[|@|X|1.3|1.0]",
                            "[X|!|X|1.3|1.0]", "[X|@|X|1.33|1.0]", "[X|@|X-|1.3|1.0]", "[X|@|X|1.3|inf]",
                            "[X|@|X|1.3|nan]", "[X|@|X|1.3|1e999]", "[X|@|X|1.3|-1e999]",
                            "[X|@|X|1.3|infinity]", "[X|@|X|1.3|-inf]", "[X Y|@|X|1.3]",
                            // finite, but X at the largest travel would print as
                            // "Xinf" or with hundreds or tens of digits
                            "[X|@|X|1.3|1e308]", "[X|@|X|1.3|-1e300]", "[X|@|X|1.3|0x1p600]",
                            "[X|@|X|1.0|1e12]", "[X|@|X|1.9|1000]",
                            // every word would be 0: no number, zero, or too small to print the travel
                            "[X|@|X|1.3|abc]", "[X|@|X|1.3|-]", "[X|@|X|1.3|mm]", "[X|@|X|1.3|0]",
                            "[X|@|X|1.3|-0]", "[X|@|X|1.3|0.0]", "[X|@|X|1.3|4.9e-324]", "[X|@|X|1.3|1e-320]",
                            "[X|@|X|1.3|1e-10]"}) {
        EXPECT_FALSE(v.ReadFormat(bad)) << bad;
        EXPECT_EQ(v.GetName(), "X");
        EXPECT_EQ(v.GetValue(), 1.5);
        EXPECT_EQ(v.GetForcedOutput(), "X3.000") << "changed by " << bad;
    }
    EXPECT_THROW(PostVar("[X|@|X||1.0]"), bv::Exception);
    try {
        PostVar bad("nonsense");
    } catch (const bv::Exception& e) {
        EXPECT_EQ(e.GetMessage(), "PostVar::PostVar() Error reading format");
    }
    // Blanks and tabs belong to the prefix.
    PostVar spaced("[X|@| \tX |1.1]");
    EXPECT_EQ(spaced.ForceOutput(1), " \tX 1.0");
}

// The locale-free number text is exactly what printf prints in the "C" locale,
// for every format the validator admits, halfway cases included.
TEST_P(PostVarTest, NumbersMatchPrintfForEveryAdmittedFormat)
{
    const auto formats = AdmittedFormats();
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.0625, 1.0005, 2.675, 1e-7,
                                  -1e-7, 123456.5, 9.9999999, 99.95, -0.0004, 1e15, 1e21, 4503599627370497.5,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(wide(rng));
        // Exact halves at several decimals: the ties printf rounds to even.
        const double half = std::ldexp(static_cast<double>(rng() % 100000) * 2 + 1, -static_cast<int>(rng() % 12 + 1));
        values.push_back(i % 2 ? half : -half);
    }
    for (const std::string& f : formats) {
        ASSERT_TRUE(PostVar::ValidateNumFormat(f)) << f;
        for (double v : values)
            ASSERT_EQ(FormatPostNumber(v, f), Printf(v, f)) << f << " " << v;
    }
    EXPECT_EQ(FormatPostNumber(0.1, ""), Printf(0.1, ""));
}

// Values that do not fit a fixed buffer print in full, as printf prints them.
TEST_P(PostVarTest, ExtremeValuesPrintWithoutOverflow)
{
    const double values[] = {BV_UNSET_VALUE, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (const char* f : {"1.3", "+09.9", "0", ""})
        for (double v : values)
            EXPECT_EQ(FormatPostNumber(v, f), Printf(v, f)) << f << " " << v;
    const std::string prefix(200, 'X');
    PostVar v(("[X|@|" + prefix + "|+1.3|1]").c_str());
    EXPECT_EQ(v.ForceOutput(BV_UNSET_VALUE), prefix + Printf(BV_UNSET_VALUE, "+1.3"));
}

TEST_P(PostVarTest, ScaleReadsWhateverTheLocale)
{
    PostVar inch("[X|@|X|1.4|0.0393701]");
    EXPECT_EQ(inch.ForceOutput(25.4), "X1.0000");
    EXPECT_EQ(inch.ForceOutput(100), "X3.9370");
}

// A scale is a machine's own unit or count, whole or not: motor steps per inch
// run to tens of thousands, millionths of an inch per millimetre to 39370.0787,
// and the largest travel still writes in at most 15 digits.
TEST_P(PostVarTest, MachineCountsAreRead)
{
    const struct {
        const char* definition;
        double value;
        const char* printed;
    } cases[] = {
        {"[X|@|X|1.3|25400]", 1.5, "X38100.000"},
        {"[X|@|X|1.0|10000]", 2, "X20000"},
        {"[X|@|X|1.0|9999.5]", 2, "X19999"},
        {"[X|@|X|1.0|-250000]", 0.5, "X-125000"},
        {"[X|@|X|1.3|1000]", 10000, "X10000000.000"},
        {"[X|@|X|1.9|10]", 10000, "X100000.000000000"},
        {"[X|@|X|1.0|1e10]", -10000, "X-100000000000000"},
        {"[X|@|X|1.3|39370.0787]", 1, "X39370.079"},
        {"[X|@|X|1.0|10000.5]", 2, "X20001"},
        {"[X|@|X|1.0|-25400.25]", 2, "X-50800"},
        {"[X|@|X|1.3|0.001]", 1000, "X1.000"},
    };
    for (const auto& c : cases) {
        PostVar v;
        ASSERT_TRUE(v.ReadFormat(c.definition)) << c.definition;
        EXPECT_EQ(v.ForceOutput(c.value), c.printed) << c.definition;
    }
}

// A positive feed the format would print as zeros is raised to the least it
// prints; any other value is left as it is.
TEST(PostVarFeeds, APositiveValueNeverPrintsAsZero)
{
    const struct {
        const char* definition;
        double value, kept;
    } cases[] = {
        {"[F|#| F|1.0]", 0.3, 1.0},       // F0 -> F1
        {"[F|#| F|1.0]", 0.6, 0.6},       // prints F1 already
        {"[F|#| F|1.1]", 0.0394, 0.1},    // 1 mm/min in inches
        {"[F|#| F|1.3]", 0.0004, 0.001},
        {"[F|#| F|1.1|10]", 0.001, 0.01},  // printed ten times over
        {"[F|#| F|1.0]", 0.0, 0.0},       // no feed is not raised
        {"[F|#| F|1.0]", -0.3, -0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.definition << " " << c.value);
        PostVar f(c.definition);
        EXPECT_DOUBLE_EQ(f.NotPrintedAsZero(c.value), c.kept);
    }
}
