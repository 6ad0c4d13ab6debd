// A lenient recursive-descent JSON reader: trailing commas, raw control
// characters, leading zeros, lax UTF-8 and text after the value are accepted.

#include "bv/json_decoder.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The handles are opaque pointers, so this is how DecodeObject learns, through last_, whether the
// name it has just read was a string.
enum class Kind { None, String, Number, Literal, Array, Object };

// One comparison covers both ends, because a character below '0' wraps round to a large unsigned
// value: '/' gives 255 and ':' gives 10.
bool IsJsonDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

const char* SkipDigits(const char* p, const char* end)
{
    while (p < end && IsJsonDigit(*p))
        ++p;
    return p;
}

// Whether a number that from_chars found beyond the range of a double lies
// beyond its largest (else below its least): the power of ten of its first
// significant digit, the exponent's sign deciding when it has more digits than
// any count could hold.
bool BeyondLargest(const char* token, const char* end)
{
    const char* p = token + (*token == '-' ? 1 : 0);
    const char* wholeEnd = SkipDigits(p, end);
    // Leading zeros say nothing about size: in 000123 the first significant digit is the 1, with
    // two digits after it, so power becomes 2.
    while (p < wholeEnd && *p == '0')
        ++p;
    long long power = 0;
    if (p < wholeEnd) {
        power = wholeEnd - p - 1;
    } else if (wholeEnd < end && *wholeEnd == '.') {
        const char* q = wholeEnd + 1;
        while (q < end && *q == '0')
            ++q;
        // The distance from the point counts one more than the zeros skipped: 0.001 has two of
        // them, q - wholeEnd is 3 and power is -3, the power of ten of its 1.
        power = -(q - wholeEnd);
    }
    const char* e = SkipDigits(wholeEnd < end && *wholeEnd == '.' ? wholeEnd + 1 : wholeEnd, end);
    if (e < end && (*e == 'e' || *e == 'E')) {
        ++e;
        const bool negative = e < end && *e == '-';
        if (e < end && (*e == '-' || *e == '+'))
            ++e;
        long long exponent = 0;
        for (; e < end && IsJsonDigit(*e); ++e) {
            // Tested before the next multiplication, so exponent stays near 10^10 at most and
            // cannot overflow.
            if (exponent > 1'000'000'000)
                return !negative;
            exponent = exponent * 10 + (*e - '0');
        }
        power += negative ? -exponent : exponent;
    }
    // The exact threshold does not matter, since only numbers already found out of range come
    // here: 1e400 gives 400 and 1e-400 gives -400, both far from 0.
    return power > 0;
}

// Whether the text before `at` ends with an exponent (a letter, a sign and digits).
bool AfterExponent(const char* token, const char* at)
{
    // Walks back over the digits, then over one sign, and looks for the letter. In 1e5e3 the
    // second e has e5 before it, so it is not taken for another exponent and is left for the
    // caller to meet.
    const char* r = at;
    while (r > token && IsJsonDigit(r[-1]))
        --r;
    if (r == at)
        return false;
    if (r > token && (r[-1] == '+' || r[-1] == '-'))
        --r;
    return r > token && (r[-1] == 'e' || r[-1] == 'E');
}

// The kind says which field holds the number: whole for Int and Long, value for Double. The other
// one is 0.
struct Number {
    enum Kind { Int, Long, Double } kind;
    std::int64_t whole;
    double value;
};

// Passes over what the lenient grammar takes after the standard reader has
// stopped: the letter and sign of an exponent without digits.
const char* PastLenientTail(const char* token, const char* q, const char* end)
{
    // For 1e+ the standard reader stops at the e with the value 1. The e and the + are passed
    // here, so they do not turn up as stray characters after the number.
    if (q < end && (*q == 'e' || *q == 'E') && !AfterExponent(token, q)) {
        ++q;
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        q = SkipDigits(q, end);
    }
    return q;
}

// The number at pos (a '-' or a digit); pos moves past it. It is read once, by
// the standard library (no locale), as the nearest double to its whole text:
// a number written in full reads back as itself. A text of digits alone is
// then kept whole (Int or Long) while it fits 63 bits; only a whole value is
// looked at again for that, so the fractions a saved job is made of are read
// once and only once.
Number ScanNumber(const char*& pos, const char* end)
{
    const char* token = pos;
    const bool negative = token < end && *token == '-';
    // The standard reader would also take "-inf" and "-nan": after a sign only
    // a digit or a point starts a number.
    const char* afterSign = token + (negative ? 1 : 0);
    const bool startsNumber = afterSign < end && (IsJsonDigit(*afterSign) || *afterSign == '.');
    double value = 0.0;
    auto read = startsNumber ? std::from_chars(token, end, value) : std::from_chars_result{token, std::errc::invalid_argument};
    if (read.ec == std::errc::invalid_argument) {
        // No digit at all ("-", "-e"): nothing, or a signed zero with the
        // point and exponent the grammar takes.
        const char* q = afterSign;
        // A lone "-" gives the integer 0 with pos just after the sign. "-e3" goes on below, is
        // passed over whole and gives the double -0.0. At the end of the text pos does not move.
        if (q >= end || (*q != '.' && *q != 'e' && *q != 'E')) {
            pos = q;
            return {Number::Int, 0, 0.0};
        }
        if (*q == '.')
            q = SkipDigits(q + 1, end);
        pos = PastLenientTail(token, q, end);
        return {Number::Double, 0, negative ? -0.0 : 0.0};
    }
    const char* q = read.ptr;
    if (read.ec == std::errc::result_out_of_range) {
        // from_chars leaves value unset when the number is out of range, so it is chosen here:
        // 1e400 becomes infinity and 1e-400 zero. BeyondLargest ignores the sign, which the next
        // line puts back.
        value = BeyondLargest(token, end) ? HUGE_VAL : 0.0;
        value = negative ? -value : value;
    }
    // The text 1e has the value 1 but stays a Double, because the e still waiting at q shows that
    // it is not digits alone. 1.0 passes this test and is turned away by the digit check below.
    const bool fractionFollows = q < end && (*q == '.' || *q == 'e' || *q == 'E');
    if ((value == std::trunc(value) || std::isinf(value)) && !fractionFollows) {
        const char* p = afterSign;
        if (SkipDigits(p, q) == q) {
            std::int64_t whole = 0;
            bool overflow = false;
            for (; p < q && !overflow; ++p) {
                const int d = *p - '0';
                // Checked before multiplying, so the arithmetic itself cannot overflow. With
                // 922337203685477580 read so far, a final 7 still fits, while for a final 8 the
                // limit is 922337203685477579 and the number becomes a Double. The sign plays no
                // part, so -9223372036854775808 is a Double as well.
                overflow = whole > (std::numeric_limits<std::int64_t>::max() - d) / 10;
                whole = overflow ? whole : whole * 10 + d;
            }
            if (!overflow) {
                pos = q;
                const std::int64_t signedWhole = negative ? -whole : whole;
                // The magnitude decides: up to 2147483647 the result is Int, so the cast to 32
                // bits in DecodeNumber loses nothing. 2147483648 is a Long, and so is -2147483648.
                if ((whole >> 31) == 0)
                    return {Number::Int, signedWhole, 0.0};
                return {Number::Long, signedWhole, 0.0};
            }
        }
    }
    pos = PastLenientTail(token, q, end);
    return {Number::Double, 0, value};
}

// Walks the text once and lets the callbacks of the table build the values, holding only their
// handles. A Decode method starts with pos_ on the first character of its value and leaves it just
// past the last one. A null result means failure, and a method that made a container releases it
// before passing the failure on.
class Decoder {
public:
    // The text ends at length or at the first NUL, whichever comes first, so whatever follows an
    // embedded NUL is not read.
    Decoder(JSONObjectDecoder& table, const char* text, std::size_t length)
        : t_(table), pos_(text), end_(text + ::strnlen(text, length))
    {
    }

    void* DecodeAny()
    {
        SkipWhite();
        switch (Peek()) {
        case '"':
            return DecodeString();
        case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            return DecodeNumber();
        case '[':
            return DecodeArray();
        case '{':
            return DecodeObject();
        case 't':
            return DecodeLiteral("true", "Unexpected character found when decoding 'true'", t_.newTrue);
        case 'f':
            return DecodeLiteral("false", "Unexpected character found when decoding 'false'", t_.newFalse);
        case 'n':
            return DecodeLiteral("null", "Unexpected character found when decoding 'null'", t_.newNull);
        default:
            // An empty or exhausted text also lands here, because Peek gives NUL at the end.
            return Fail("Expected object or value", pos_);
        }
    }

private:
    // The end of the text reads as NUL, and nothing beyond it is ever read.
    char Peek() const { return pos_ < end_ ? *pos_ : '\0'; }
    // At the end pos_ stays put. An error placed at pos_ - 1 after a call therefore points at the
    // offending character, or at the last character of a text that broke off.
    char Next() { return pos_ < end_ ? *pos_++ : '\0'; }
    bool AtEnd() const { return pos_ >= end_; }

    void SkipWhite()
    {
        // A bit set indexed by character code. The comparison with ' ' in the loop must come
        // before the shift, because shifting a 64-bit value by 64 or more is undefined.
        constexpr std::uint64_t kBlanks = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\r');
        const char* p = pos_;
        while (p < end_ && static_cast<unsigned char>(*p) <= ' ' && ((kBlanks >> static_cast<unsigned char>(*p)) & 1u))
            ++p;
        pos_ = p;
    }

    void* Fail(const char* message, const char* where)
    {
        // The first fault wins: it is recorded where it happens, and callers that report again
        // while unwinding do not replace it. The null result lets a caller fail and return in one
        // statement.
        if (!t_.errorStr) {
            t_.errorStr = message;
            t_.errorOffset = where;
        }
        return nullptr;
    }

    void Release(void* v)
    {
        if (v)
            t_.releaseObject(t_.prv, v);
    }

    // A fault is placed at the start of the word, where a reader looks for it.
    void* DecodeLiteral(const char* word, const char* message, void* (*make)(void*))
    {
        const char* start = pos_++;  // the first letter, already seen
        // Only the letters of the word are checked, not what comes after them: [truex] reads true
        // and then fails in DecodeArray on the x.
        for (const char* w = word + 1; *w; ++w) {
            if (Peek() != *w)
                return Fail(message, start);
            ++pos_;
        }
        last_ = Kind::Literal;
        return make(t_.prv);
    }

    void* DecodeNumber()
    {
        const Number n = ScanNumber(pos_, end_);
        last_ = Kind::Number;
        switch (n.kind) {
        case Number::Int:
            return t_.newInt(t_.prv, static_cast<std::int32_t>(n.whole));
        case Number::Long:
            return t_.newLong(t_.prv, n.whole);
        default:
            return t_.newDouble(t_.prv, n.value);
        }
    }

    // Reads exactly four hex digits, highest first, in either case. On false the fault is already
    // recorded at the opening quote, so the caller only passes the failure on.
    bool ReadHex4(const char* quote, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd()) {
                Fail("Unterminated unicode escape sequence when decoding 'string'", quote);
                return false;
            }
            const char c = *pos_++;
            std::uint32_t d;
            if (c >= '0' && c <= '9')
                d = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<std::uint32_t>(c - 'A' + 10);
            else {
                Fail("Unexpected character in unicode escape sequence when decoding 'string'", quote);
                return false;
            }
            value = (value << 4) | d;
        }
        return true;
    }

    void* DecodeString()
    {
        const char* quote = pos_++;
        // This callback is optional. An escape, a non-ASCII byte or a missing closing quote leaves
        // pos_ where it was, and the string is read again from its start below.
        if (t_.newStringUtf8) {
            // Plain ASCII up to the closing quote reads as it stands: the same
            // text the units below would give.
            const char* p = pos_;
            while (p < end_ && static_cast<unsigned char>(*p) < 0x80 && *p != '"' && *p != '\\')
                ++p;
            if (p < end_ && *p == '"') {
                const char* start = pos_;
                pos_ = p + 1;
                last_ = Kind::String;
                return t_.newStringUtf8(t_.prv, start, p);
            }
        }
        // The buffer is shared by successive strings, so the pointers given to newString hold only
        // until the next one is decoded this way.
        scratch_.clear();
        for (;;) {
            if (AtEnd())
                return Fail("Unmatched '\"' when when decoding 'string'", quote);
            const unsigned char b = static_cast<unsigned char>(*pos_);
            if (b == '"') {
                ++pos_;
                last_ = Kind::String;
                return t_.newString(t_.prv, scratch_.data(), scratch_.data() + scratch_.size());
            }
            if (b == '\\') {
                ++pos_;
                if (!DecodeEscape(quote))
                    return nullptr;
                continue;
            }
            if (b < 0xC0) {
                // ASCII, and a lone continuation byte taken as the unit of its value.
                scratch_.push_back(static_cast<char16_t>(b));
                ++pos_;
                continue;
            }
            if (b >= 0xF8)
                return Fail("Invalid UTF-8 sequence length when decoding 'string'", quote);
            int extra;
            std::uint32_t c;
            // The lead byte gives the number of bytes to follow and the top bits of the character.
            // For E2 82 AC, extra is 2 and c starts as 0x2, then becomes 0x82 and finally 0x20AC.
            if (b < 0xE0) {
                extra = 1;
                c = b & 0x1Fu;
            } else if (b < 0xF0) {
                extra = 2;
                c = b & 0x0Fu;
            } else {
                extra = 3;
                c = b & 0x07u;
            }
            ++pos_;
            for (int i = 0; i < extra; ++i) {
                if (AtEnd())
                    return Fail("Unmatched '\"' when when decoding 'string'", quote);
                const unsigned char cont = static_cast<unsigned char>(*pos_++);
                // Only the top bit is tested, so a byte from 0xC0 up also counts as a
                // continuation. An ASCII byte is a fault, so a sequence cut short cannot swallow
                // the closing quote.
                if (!(cont & 0x80))
                    return Fail("Invalid octet in UTF-8 sequence when decoding 'string'", quote);
                c = (c << 6) | (cont & 0x3Fu);
            }
            // A value that a shorter form could hold is refused: C0 AF would give 0x2F, which fits
            // in one byte.
            if (extra == 1 && c < 0x80)
                return Fail("Overlong 2 byte UTF-8 sequence detected when decoding 'string'", quote);
            if (extra == 2 && c < 0x800)
                return Fail("Overlong 3 byte UTF-8 sequence detected when encoding string", quote);
            if (extra == 3 && c < 0x10000)
                return Fail("Overlong 4 byte UTF-8 sequence detected when decoding 'string'", quote);
            if (extra < 3) {
                scratch_.push_back(static_cast<char16_t>(c));
            } else {
                // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same
                // addition. For 0x1F600, c >> 10 is 0x7D and gives 0xD83D, and the low ten bits
                // are 0x200 and give 0xDE00.
                scratch_.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
                scratch_.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
            }
        }
    }

    // Entered with pos_ just past the backslash. Success appends one unit to scratch_, or two for
    // a surrogate pair.
    bool DecodeEscape(const char* quote)
    {
        if (AtEnd()) {
            Fail("Unterminated escape sequence when decoding 'string'", quote);
            return false;
        }
        const char c = *pos_++;
        switch (c) {
        case '"': scratch_.push_back(u'"'); return true;
        case '\\': scratch_.push_back(u'\\'); return true;
        case '/': scratch_.push_back(u'/'); return true;
        case 'b': scratch_.push_back(u'\b'); return true;
        case 'f': scratch_.push_back(u'\f'); return true;
        case 'n': scratch_.push_back(u'\n'); return true;
        case 'r': scratch_.push_back(u'\r'); return true;
        case 't': scratch_.push_back(u'\t'); return true;
        case 'u': break;
        default:
            Fail("Unrecognized escape sequence when decoding 'string'", quote);
            return false;
        }
        std::uint32_t u = 0;
        if (!ReadHex4(quote, u))
            return false;
        // Only a high surrogate needs a partner; a low one standing alone is kept as it is.
        if (u < 0xD800 || u > 0xDBFF) {
            scratch_.push_back(static_cast<char16_t>(u));
            return true;
        }
        // A high surrogate must be followed directly by the escape of a low one.
        if (Peek() != '\\' || pos_ + 1 >= end_ || pos_[1] != 'u') {
            Fail("Unpaired high surrogate when decoding 'string'", quote);
            return false;
        }
        pos_ += 2;
        std::uint32_t low = 0;
        if (!ReadHex4(quote, low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF) {
            Fail("Unpaired high surrogate when decoding 'string'", quote);
            return false;
        }
        scratch_.push_back(static_cast<char16_t>(u));
        scratch_.push_back(static_cast<char16_t>(low));
        return true;
    }

    // Counts one level of nesting for as long as it lives.
    struct Level {
        explicit Level(int& depth) : depth_(++depth) {}
        ~Level() { --depth_; }
        int& depth_;
    };

    void* DecodeArray()
    {
        Level level(depth_);
        // The level being entered is already counted, so kJsonMaxDepth containers may nest and the
        // next one fails. This bounds the recursion through DecodeAny, and with it the use of the
        // call stack.
        if (depth_ > kJsonMaxDepth)
            return Fail("Nesting too deep", pos_);
        ++pos_;
        void* arr = t_.newArray(t_.prv);
        if (!arr)
            return Fail("The array cannot be made", pos_);
        for (;;) {
            SkipWhite();
            // Tested at the start of each round, so it closes an empty array as well as one with a
            // trailing comma: [1,] gives one item.
            if (Peek() == ']') {
                ++pos_;
                last_ = Kind::Array;
                return arr;
            }
            void* item = DecodeAny();
            if (!item) {
                Release(arr);
                return nullptr;
            }
            // From here on the item belongs to arr, so the failure path below releases arr alone.
            t_.arrayAddItem(t_.prv, arr, item);
            SkipWhite();
            const char c = Next();
            if (c == ']') {
                last_ = Kind::Array;
                return arr;
            }
            if (c != ',') {
                Release(arr);
                return Fail("Unexpected character in found when decoding array value", pos_ - 1);
            }
        }
    }

    void* DecodeObject()
    {
        Level level(depth_);
        if (depth_ > kJsonMaxDepth)
            return Fail("Nesting too deep", pos_);
        ++pos_;
        void* obj = t_.newObject(t_.prv);
        if (!obj)
            return Fail("The object cannot be made", pos_);
        for (;;) {
            SkipWhite();
            if (Peek() == '}') {
                ++pos_;
                last_ = Kind::Object;
                return obj;
            }
            void* name = DecodeAny();
            if (!name) {
                Release(obj);
                return nullptr;
            }
            // This must be tested before another value is decoded, since that would overwrite
            // last_. A key such as 1 is therefore read in full first and then rejected.
            if (last_ != Kind::String) {
                Release(obj);
                Release(name);
                return Fail("Key name of object must be 'string' when decoding 'object'", pos_ - 1);
            }
            SkipWhite();
            if (Next() != ':') {
                Release(obj);
                Release(name);
                return Fail("No ':' found when decoding object value", pos_ - 1);
            }
            SkipWhite();
            void* value = nullptr;
            // An optional callback may read the whole array itself, starting at the '['. It must
            // then set after to the place behind the array, where decoding goes on. On null pos_
            // has not moved, and DecodeAny reads the same array in the ordinary way.
            if (t_.readArrayMember && Peek() == '[') {
                const char* after = pos_;
                value = t_.readArrayMember(t_.prv, name, pos_, end_, &after);
                if (value) {
                    pos_ = after;
                    last_ = Kind::Array;
                }
            }
            if (!value)
                value = DecodeAny();
            if (!value) {
                Release(obj);
                Release(name);
                return nullptr;
            }
            // Name and value pass to obj here. Failures before this line release the name as well
            // as obj, the one after it only obj.
            t_.objectAddKey(t_.prv, obj, name, value);
            SkipWhite();
            const char c = Next();
            if (c == '}') {
                last_ = Kind::Object;
                return obj;
            }
            if (c != ',') {
                Release(obj);
                return Fail("Unexpected character in found when decoding object value", pos_ - 1);
            }
        }
    }

    JSONObjectDecoder& t_;
    const char* pos_;
    const char* end_;
    std::u16string scratch_;
    // Kind of the value completed last. A container sets it again when it closes, because its
    // items have changed it meanwhile.
    Kind last_ = Kind::None;
    int depth_ = 0;
};

}  // namespace

// Uses the decoder's own scanner, so a number read through here follows the same rules. A Long
// beyond 2^53 is rounded by the cast: 9007199254740993 becomes 9007199254740992.
double JSON_ReadNumber(const char*& p, const char* end)
{
    const Number n = ScanNumber(p, end);
    return n.kind == Number::Double ? n.value : static_cast<double>(n.whole);
}

// Returns the handle of the root, or null with errorStr set. The table must have its callbacks
// filled in beforehand; only newStringUtf8 and readArrayMember are tested and may be null.
void* JSON_DecodeObject(JSONObjectDecoder* decoder, const char* text, std::size_t length)
{
    // Cleared first because Fail keeps a message it finds already there, so a table used twice
    // would report the old fault.
    decoder->errorStr = nullptr;
    decoder->errorOffset = nullptr;
    if (!text)
        text = "";
    Decoder d(*decoder, text, length);
    void* root = d.DecodeAny();
    // A callback that refuses a scalar by returning null ends the read without a call to Fail. The
    // message is supplied here, and errorOffset stays null.
    if (!root && !decoder->errorStr)
        decoder->errorStr = "Expected object or value";
    return root;
}
