/*
 * Exercises json_value as a container, mostly without parsing: kinds, getters, members, copies and
 * memory use. Getters take an output argument and report success, and the tests preload that
 * output to show that a refused read leaves it alone. Writing through operator[] or Append changes
 * a value's kind and discards what it held, and copies must share nothing with their source. The
 * last test delegates number checks to a helper from number_checks.h.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bv/dimension.h"
#include "bv/json.h"

namespace {

using T = json_value::Type;

TEST(JsonValue, NewValueIsUndefinedAndKindsAreTagged)
{
    json_value v;
    EXPECT_FALSE(v.IsDefined());
    // The numeric tags are pinned by value, so reordering the enumeration fails here even if every
    // named use still compiles.
    EXPECT_EQ(static_cast<int>(v.GetType()), 8);
    EXPECT_EQ(static_cast<int>(json_value::Null().GetType()), 0);
    EXPECT_EQ(static_cast<int>(json_value::Bool(true).GetType()), 1);
    EXPECT_EQ(static_cast<int>(json_value::Int(1).GetType()), 2);
    EXPECT_EQ(static_cast<int>(json_value::Long(1).GetType()), 3);
    EXPECT_EQ(static_cast<int>(json_value::Double(1).GetType()), 4);
    EXPECT_EQ(static_cast<int>(json_value::String("s").GetType()), 5);
    EXPECT_EQ(static_cast<int>(json_value::Array().GetType()), 6);
    EXPECT_EQ(static_cast<int>(json_value::Object().GetType()), 7);
    EXPECT_TRUE(json_value::String(L"\u00e9").IsString());
}

TEST(JsonValue, GettersWithAndWithoutConversion)
{
    int i = -99;
    double d = -99;
    bool b = false;

    // Own kinds.
    EXPECT_TRUE(json_value::Int(5).GetInt(i) && i == 5);
    EXPECT_TRUE(json_value::Double(2.5).GetDouble(d) && d == 2.5);
    EXPECT_TRUE(json_value::Bool(true).GetBool(b) && b);

    // Refused without convert; output unchanged.
    i = -99;
    EXPECT_FALSE(json_value::Double(3.7).GetInt(i));
    EXPECT_FALSE(json_value::Int(3).GetDouble(d));
    EXPECT_FALSE(json_value::Bool(true).GetInt(i));
    EXPECT_EQ(i, -99);
    // 2.5 is left over from the successful read above, so it shows that the refused read did not
    // write.
    EXPECT_EQ(d, 2.5);

    // Conversion rounds down, not towards zero: -3.2 gives -4. 2147483647.5 is refused although
    // rounding down would fit. 4294967297 is 2 to the power 32 plus 1 and would wrap to 1. Strings
    // follow other rules: leading blanks are skipped, reading stops at the first character that
    // does not fit, no digits gives 0, and a value too large is held at 2147483647 instead of
    // refused.
    struct IntCase {
        json_value v;
        bool ok;
        int value;
    } ints[] = {
        {json_value::Double(3.7), true, 3},
        {json_value::Double(-3.2), true, -4},
        {json_value::Double(2147483647.0), true, 2147483647},
        {json_value::Double(2147483647.5), false, 0},
        {json_value::Double(-2147483648.0), true, -2147483647 - 1},
        {json_value::Double(std::nan("")), false, 0},
        {json_value::Bool(true), true, 1},
        {json_value::Long(-1), true, -1},
        {json_value::Long(4294967297LL), false, 0},  // no silent wrap
        {json_value::String("  -42abc"), true, -42},
        {json_value::String("abc"), true, 0},
        {json_value::String("99999999999"), true, 2147483647},
        {json_value::Null(), false, 0},
        {json_value::Array(), false, 0},
    };
    // 12345 is not an expected result in any row, so finding it afterwards proves that the failed
    // call wrote nothing.
    for (const auto& c : ints) {
        int out = 12345;
        EXPECT_EQ(c.v.GetInt(out, true), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : 12345);
    }

    EXPECT_TRUE(json_value::Bool(true).GetDouble(d, true) && d == 1.0);
    EXPECT_TRUE(json_value::Long(4294967297LL).GetDouble(d, true) && d == 4294967297.0);
    EXPECT_TRUE(json_value::String("1.5e3x").GetDouble(d, true) && d == 1500.0);
    EXPECT_TRUE(json_value::String("x").GetDouble(d, true) && d == 0.0);

    // NaN converts to true because it does not equal zero. The text "true" is refused even with
    // conversion.
    EXPECT_TRUE(json_value::Double(std::nan("")).GetBool(b, true) && b);
    EXPECT_TRUE(json_value::Int(0).GetBool(b, true) && !b);
    EXPECT_FALSE(json_value::String("true").GetBool(b, true));

    std::int64_t big = 0;
    EXPECT_TRUE(json_value::Long(4294967297LL).GetLong(big) && big == 4294967297LL);
    EXPECT_TRUE(json_value::Int(7).GetLong(big, true) && big == 7);
    // GetLong also accepts an int as output. The kind rule is the same for it: an Int is refused
    // without convert, although it would fit.
    EXPECT_TRUE(json_value::Long(-1).GetLong(i) && i == -1);
    EXPECT_TRUE(json_value::Int(3).GetLong(i, true) && i == 3);
    EXPECT_FALSE(json_value::Int(3).GetLong(i));

    std::wstring w;
    std::string s;
    EXPECT_TRUE(json_value::String("d\xC3\xA9j\xC3\xA0").GetString(w) && w == L"d\u00e9j\u00e0");
    // Conversion does not extend to text: a number gives no string even when asked to convert.
    EXPECT_FALSE(json_value::Int(1).GetString(s, true));
}

TEST(JsonValue, DimensionIsStoredAsItsText)
{
    json_value v;
    // The value is held as a string with four decimals and a unit, so GetString sees it and
    // GetDimension parses it back. A bare number fails for want of a unit, and keep then retains
    // its inch value.
    v.SetDimension(Dimension::FromMM(25.4));
    std::string s;
    EXPECT_TRUE(v.GetString(s) && s == "25.4000 mm");
    Dimension d;
    EXPECT_TRUE(v.GetDimension(d) && d.IsMM() && d.GetValue() == 25.4);
    Dimension keep = Dimension::FromInch(1);
    EXPECT_FALSE(json_value::String("2.5").GetDimension(keep, true));  // a unit is required
    EXPECT_FALSE(json_value::Double(2.5).GetDimension(keep, true));
    EXPECT_TRUE(keep.IsInch() && keep.GetValue() == 1.0);
}

TEST(JsonValue, MembersAreOrderedAndOwned)
{
    json_value o;
    // Keys are added out of order on purpose. They sort by character rather than by number, so x10
    // precedes x9 because 1 is less than 9, and the capital B comes before a.
    o["x9"] = json_value::Int(1);
    o["x10"] = json_value::Int(2);
    o["a"] = json_value::Int(3);
    o["B"] = json_value::Int(4);
    ASSERT_EQ(o.MemberCount(), 4);
    EXPECT_EQ(o.GetKey(0), "B");
    EXPECT_EQ(o.GetKey(1), "a");
    EXPECT_EQ(o.GetKey(2), "x10");
    EXPECT_EQ(o.GetKey(3), "x9");
    EXPECT_EQ(o.GetKey(-1), "");
    EXPECT_EQ(o.GetKey(4), "");
    EXPECT_EQ(json_value::Array().GetKey(0), "");

    // Get never adds; operator[] adds an Undefined member.
    EXPECT_FALSE(o.Get("missing").IsDefined());
    // The addresses are compared because a missing key yields one shared Undefined value and not a
    // new member.
    EXPECT_EQ(&o.Get("missing"), &json_value::Undefined());
    EXPECT_EQ(o.MemberCount(), 4);
    EXPECT_FALSE(o["missing"].IsDefined());
    EXPECT_EQ(o.MemberCount(), 5);
    // A member can exist and still be Undefined, so HasMember and IsDefined answer different
    // questions.
    EXPECT_TRUE(o.HasMember("missing"));

    o.SetMember("a", json_value::String("replaced"));
    std::string s;
    EXPECT_TRUE(o.Get("a").GetString(s) && s == "replaced");
    EXPECT_TRUE(o.RemoveMember("a"));
    EXPECT_FALSE(o.RemoveMember("a"));
    EXPECT_FALSE(o.HasMember("a"));
}

TEST(JsonValue, KindChangesDestroyTheOldContents)
{
    json_value v;
    v.Append(1);
    v.Append(2.5);
    v.Append(std::string("s"));
    // A string literal is a pointer, which C++ would rather convert to bool than to std::string.
    // The IsString check below makes sure that it is stored as text.
    v.Append("c");
    v.Append(true);
    EXPECT_EQ(v.Size(), 5);
    EXPECT_TRUE(v[3].IsString());
    EXPECT_TRUE(v.Item(4).IsBool());

    v["k"] = json_value::Int(1);  // an Array becomes an empty Object first
    EXPECT_TRUE(v.IsObject());
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(v.MemberCount(), 1);

    v.Append(json_value::Null());  // and back to an Array
    EXPECT_TRUE(v.IsArray());
    EXPECT_EQ(v.MemberCount(), 0);
    EXPECT_EQ(v.Size(), 1);

    // Size answers 0 for a value that is not an array, so it can be called without checking the
    // kind first.
    v.SetInt(3);
    EXPECT_EQ(v.Size(), 0);
    v.Clear();
    EXPECT_FALSE(v.IsDefined());
}

TEST(JsonValue, CopiesAreDeep)
{
    json_value a;
    a["list"].Append(1);
    a["list"].Append(2);
    json_value b(a);
    json_value c;
    c.Assign(a);
    // The source is changed after both copies exist; if either shared its list, its size would
    // drop to 1 as well.
    a["list"].RemoveItem(0);
    EXPECT_EQ(a["list"].Size(), 1);
    EXPECT_EQ(b["list"].Size(), 2);
    EXPECT_EQ(c["list"].Size(), 2);
    int i = 0;
    EXPECT_TRUE(b["list"][1].GetInt(i) && i == 2);

    json_value d;
    d.Swap(b);
    EXPECT_FALSE(b.IsDefined());
    EXPECT_EQ(d["list"].Size(), 2);

    // A value assigned from inside its own subtree.
    json_value e;
    e["inner"]["x"] = json_value::Int(9);
    // The temporary copies the subtree before the assignment destroys the tree holding it. Without
    // that copy, the source would vanish along with the old contents of e.
    e = json_value(e["inner"]);
    EXPECT_TRUE(e.Get("x").GetInt(i) && i == 9);
    json_value f;
    f["s"] = json_value::String("text");
    std::string s;
    f.Get("s").GetString(s);
    f.SetString(s);
    EXPECT_TRUE(f.GetString(s) && s == "text");
}

// A copy holds what it copies: a small value copied many times over (as a
// reader keeps the items of a list) takes memory in proportion, not a region
// of the size a large copy would fill.
TEST(JsonValue, CopiesOfASmallValueHoldLittle)
{
    json_value item;
    item["x"] = json_value::Int(1);
    item["at"].Append(2);
    item["at"].Append(3);
    constexpr int kCopies = 2000;
    std::vector<json_value> copies;
    // Space for the vector is reserved before the first measurement, so its own buffer is not
    // counted against the copies.
    copies.reserve(kCopies);
    // mallinfo2 belongs to glibc; uordblks is the number of bytes currently allocated, so the
    // difference is what the copies still hold.
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kCopies; ++i)
        copies.emplace_back(item);
    const std::size_t held = mallinfo2().uordblks - before;
    // The bound is 1 KiB for each copy, 2,048,000 bytes in all. A fixed region of several
    // kilobytes per copy would exceed it.
    EXPECT_LT(held, std::size_t{kCopies} * 1024);
    int at = 0;
    EXPECT_TRUE(copies.back()["at"][1].GetInt(at) && at == 3);

    // A large value still copies whole, across as many regions as it needs.
    json_value large;
    // Each of the 5000 items carries a nested object and list. Reading inside the last one shows
    // that the copy is complete to its end, not just of the right size.
    for (int i = 0; i < 5000; ++i)
        large.Append(item);
    json_value copy(large);
    ASSERT_EQ(copy.Size(), 5000);
    EXPECT_TRUE(copy[4999]["at"][0].GetInt(at) && at == 2);
}

}  // namespace

#include "number_checks.h"

TEST(JsonValue, Numbers) { CheckJsonNumbers(); }
