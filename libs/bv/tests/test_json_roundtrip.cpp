/*
 * Writes json_value trees out, reads them back and demands the same content from the compact and
 * the pretty form. RandomValues builds the trees from a seed, under a limit on depth and a budget
 * shared by the whole recursion, and ExpectSame walks the two trees side by side. The other tests
 * check that references to children survive changes to their parent, and that repeated keys are
 * resolved and ordered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bv/json.h"

namespace {

using T = json_value::Type;

// Random values of every kind, deep and wide, that their text can hold
// exactly: Doubles in 1/64ths, Longs outside the Int range, valid UTF-8 with
// quotes, backslashes, control bytes and characters beyond the BMP, short and
// long strings and keys, and now and then an Undefined member or item, which
// the writers skip.
class RandomValues {
public:
    explicit RandomValues(unsigned seed) : rng_(seed) {}

    // At most about `budget` values in all.
    json_value Make(int depth, int budget)
    {
        // The budget is refilled here once per tree; the private overload draws it down through
        // all the levels below.
        budget_ = budget;
        return Make(depth);
    }

private:
    json_value Make(int depth)
    {
        // Containers are charged as well as leaves. A container's width is fixed before its
        // children are made, so the count can fall below zero, which is why the budget is
        // approximate.
        --budget_;
        // Kinds 7 to 9 are containers and come into the draw while both depth and budget remain.
        // This ends the recursion and means Width is called with a positive budget.
        const int kind = Pick(depth > 0 && budget_ > 0 ? 10 : 7);
        switch (kind) {
        case 0: return json_value::Null();
        case 1: return json_value::Bool(Pick(2) == 1);
        // The lower bound leaves out -2147483648, which the reader returns as a Long, so the types
        // would differ in ExpectSame.
        case 2: return json_value::Int(static_cast<int>(Between(-2147483647LL, 2147483647LL)));
        case 3: {
            // Starting at 2147483648 keeps either sign out of the Int range. The upper bound is
            // below the int64 maximum, so negating it cannot overflow.
            const std::int64_t big = Between(2147483648LL, 4000000000000000000LL);
            return json_value::Long(Pick(2) ? big : -big);
        }
        // Dividing by 64 is exact in binary, and the fraction needs at most six decimals (1/64 is
        // 0.015625). A whole result such as 64/64 must still come back as a Double, because types
        // are compared.
        case 4: return json_value::Double(static_cast<double>(Between(-(1LL << 40), 1LL << 40)) / 64.0);
        case 5:
        case 6: return json_value::String(Text());
        case 7:
        case 8: {
            json_value a = json_value::Array();
            const int n = Width();
            for (int i = 0; i < n; ++i)
                a.Append(Pick(30) == 0 ? json_value() : Make(depth - 1));
            return a;
        }
        default: {
            json_value o = json_value::Object();
            // Keys are drawn at random and may be empty or repeat; a repeat overwrites the earlier
            // member, so the object can end up with fewer than n.
            const int n = Width();
            for (int i = 0; i < n; ++i)
                o[Text()] = Pick(30) == 0 ? json_value() : Make(depth - 1);
            return o;
        }
        }
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::int64_t Between(std::int64_t a, std::int64_t b) { return std::uniform_int_distribution<std::int64_t>(a, b)(rng_); }
    // About one container in eight is wide, with 200 to 499 children, and the others have 0 to 5;
    // the remaining budget caps both.
    int Width() { return std::min(budget_, Pick(8) == 0 ? 200 + Pick(300) : Pick(6)); }

    std::string Text()
    {
        // Twelve entries, matched by the Pick(12) below; the two have to change together.
        static const char32_t kSpecial[] = {U'"', U'\\', U'\n', U'\t', U'\r', 0x01, 0x1F, U'/', 0xE9, 0x20AC, 0x1F600, 0xFFFD};
        std::string s;
        const int n = Pick(4) == 0 ? 15 + Pick(40) : Pick(15);
        for (int i = 0; i < n; ++i) {
            const char32_t c = Pick(4) == 0 ? kSpecial[Pick(12)] : static_cast<char32_t>('a' + Pick(26));
            AppendUtf8(s, c);
        }
        return s;
    }

    // Picks the length by the size of the code point. 0x20AC takes three bytes: 0xE0 | 2, 0x80 |
    // 0x02 and 0x80 | 0x2C give E2 82 AC. Surrogates are not checked for, and Text passes none.
    static void AppendUtf8(std::string& s, char32_t c)
    {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    std::mt19937_64 rng_;
    int budget_ = 0;
};

// Equal as the text sees them: Undefined members and items do not count.
void ExpectSame(const json_value& a, const json_value& b, const std::string& path)
{
    // ASSERT returns from this call alone, so a mismatch deep down does not stop the callers above
    // it from comparing the remaining children.
    ASSERT_EQ(a.GetType(), b.GetType()) << path;
    switch (a.GetType()) {
    case T::Array: {
        // Defined items are collected first because skipping shifts positions: 1, Undefined, 2 is
        // written as [1,2], so index 2 in one tree matches index 1 in the other.
        std::vector<const json_value*> x, y;
        for (int i = 0; i < a.Size(); ++i)
            if (a.Item(i).IsDefined())
                x.push_back(&a.Item(i));
        for (int i = 0; i < b.Size(); ++i)
            if (b.Item(i).IsDefined())
                y.push_back(&b.Item(i));
        ASSERT_EQ(x.size(), y.size()) << path;
        for (std::size_t i = 0; i < x.size(); ++i)
            ExpectSame(*x[i], *y[i], path + "[" + std::to_string(i) + "]");
        return;
    }
    case T::Object: {
        std::vector<std::string> keys;
        for (int i = 0; i < a.MemberCount(); ++i)
            if (a.Get(a.GetKey(i)).IsDefined())
                keys.push_back(a.GetKey(i));
        int defined = 0;
        for (int i = 0; i < b.MemberCount(); ++i)
            defined += b.Get(b.GetKey(i)).IsDefined() ? 1 : 0;
        // Equal counts, together with each key of a being found in b, mean that b has no extra
        // members.
        ASSERT_EQ(static_cast<int>(keys.size()), defined) << path;
        for (const std::string& k : keys) {
            ASSERT_TRUE(b.HasMember(k)) << path << "/" << k;
            ExpectSame(a.Get(k), b.Get(k), path + "/" + k);
        }
        return;
    }
    case T::String: {
        std::string s, t;
        a.GetString(s);
        b.GetString(t);
        EXPECT_EQ(s, t) << path;
        return;
    }
    default: {
        // Both comparisons are needed: a large Long can lose digits as a double, but its text
        // shows them all. The results of the two GetDouble calls are compared rather than required
        // to be true, since a Null has no number to give.
        std::string s, t;
        a.Write(s);
        b.Write(t);
        EXPECT_EQ(s, t) << path;
        double x = 0, y = 0;
        EXPECT_EQ(a.GetDouble(x, true), b.GetDouble(y, true)) << path;
        EXPECT_EQ(x, y) << path;
    }
    }
}

TEST(JsonRoundTrip, RandomValuesReadBackEqualFromBothForms)
{
    RandomValues random(68);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        json_value v = json_value::Object();
        v["root"] = random.Make(round % 4 == 0 ? 40 : 5, 3000);
        if (round == 0) {
            // Deep: nested to within one level of the reader's limit.
            json_value* inner = &v["deep"];
            // Even levels turn the current value into an array and step into its new item; odd
            // levels turn it into an object and step into k. With v itself that makes 1 + 510 =
            // 511 nested containers.
            for (int level = 0; level < 510; ++level)
                inner = &(level % 2 ? (*inner)["k"] : (inner->Append(json_value()), (*inner)[0]));
            *inner = json_value::String("bottom");
        }
        std::string compact, pretty;
        ASSERT_TRUE(v.Write(compact));
        ASSERT_TRUE(v.WritePretty(pretty));
        json_value fromCompact, fromPretty;
        ASSERT_TRUE(fromCompact.Parse(compact));
        ASSERT_TRUE(fromPretty.Parse(pretty));
        ExpectSame(v, fromCompact, "");
        ExpectSame(v, fromPretty, "");
        // And a copy of what was read writes the same text again.
        const json_value copy(fromPretty);
        std::string again;
        copy.WritePretty(again);
        EXPECT_EQ(again, pretty);
    }
}

TEST(JsonRoundTrip, MembersAndItemsKeepTheirPlaceWhileTheirParentChanges)
{
    // References into a value read from text, and into one built here, stay
    // valid while their parent grows, loses other children and is moved.
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "read" : "built");
        json_value doc;
        if (read) {
            ASSERT_TRUE(doc.Parse(R"({"a":1,"b":[10,20,30],"c":"a string longer than inline"})"));
        } else {
            doc["a"] = json_value::Int(1);
            for (int i : {10, 20, 30})
                doc["b"].Append(i);
            doc["c"] = json_value::String("a string longer than inline");
        }
        json_value& a = doc["a"];
        json_value& list = doc["b"];
        json_value& second = list[1];
        json_value& c = doc["c"];
        // A hundred additions to both parents would leave the references dangling if children
        // moved whenever their storage grew.
        for (int i = 0; i < 100; ++i) {
            doc["k" + std::to_string(i)] = json_value::Int(i);
            list.Append(i);
        }
        // Removing 10 shifts 20 to index 0, and the address check below shows that the item itself
        // stayed where it was.
        list.RemoveItem(0);
        EXPECT_TRUE(doc.RemoveMember("k50"));
        json_value moved(std::move(doc));
        int n = 0;
        EXPECT_TRUE(a.GetInt(n) && n == 1);
        EXPECT_TRUE(second.GetInt(n) && n == 20);
        EXPECT_EQ(&list[0], &second);
        std::string s;
        EXPECT_TRUE(c.GetString(s) && s == "a string longer than inline");
        EXPECT_EQ(&moved["a"], &a);
        // Three members plus 100 less k50 makes 102. The list also ends at 102: three items plus
        // 100 less the first.
        EXPECT_EQ(moved.MemberCount(), 102);
        EXPECT_EQ(moved.GetKey(3), "k0");

        // A child taken out of its tree outlives the tree it came from.
        json_value kept(std::move(moved["b"]));
        moved.Clear();
        EXPECT_EQ(kept.Size(), 102);
        EXPECT_TRUE(kept[0].GetInt(n) && n == 20);
    }
}

TEST(JsonRoundTrip, RepeatedKeysKeepTheLastAndOrderTheRest)
{
    json_value v;
    // Order is by byte value, so the empty key comes first and B (0x42) precedes a (0x61),
    // wherever the keys stood in the text.
    ASSERT_TRUE(v.Parse(R"({"b":1,"a":2,"b":3,"":4,"B":5,"a":6})"));
    std::string text;
    v.Write(text);
    EXPECT_EQ(text, R"({"":4,"B":5,"a":6,"b":3})");
    EXPECT_EQ(v.GetKey(2), "a");
}

}  // namespace
