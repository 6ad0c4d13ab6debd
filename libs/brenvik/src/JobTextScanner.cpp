#include "JobTextScanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brenvik/ReliefModel.h"
#include "bv/JsonArchive.h"
#include "bv/json_decoder.h"

namespace jobfile {

namespace {

// Longer keys are none of those the scanner looks for.
constexpr std::size_t kKeyLength = 15;

// Characters that continue a number or a literal: all but the structure,
// blanks and quotes.
struct TokenChars {
    bool table[256];
    constexpr TokenChars() : table()
    {
        for (int c = 0; c < 256; ++c)
            table[c] = true;
        for (const char c : std::string_view("\"{}[],: \t\n\r"))
            table[static_cast<unsigned char>(c)] = false;
    }
};
constexpr TokenChars kTokenChars;
const bool* const kTokenChar = kTokenChars.table;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A plain decimal, -?d+(.d+)?, of at most 38 whole digits: it fits a float.
bool PlainDecimal(std::string_view t)
{
    std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    const std::size_t start = i;
    while (i < t.size() && IsDigit(t[i]))
        ++i;
    if (i == start || i - start > 38)
        return false;
    if (i == t.size())
        return true;
    if (t[i] != '.' || ++i == t.size())
        return false;
    while (i < t.size() && IsDigit(t[i]))
        ++i;
    return i == t.size();
}

// A number the list readers take: the whole token read as the decoder reads
// it, within a float's range.
bool ListNumber(std::string_view token)
{
    if (PlainDecimal(token))
        return true;
    if (token.empty() || !(token[0] == '-' || IsDigit(token[0])))
        return false;
    const char* p = token.data();
    const char* end = p + token.size();
    const double v = JSON_ReadNumber(p, end);
    return p == end && bv::json_archive_detail::FitsFloat(v);
}

}  // namespace

void TextScanner::WeighAgainstFile(std::size_t fileBytes)
{
    mostFaces_ = FacesHeldByFile(fileBytes);
    mostPoints_ = PointsHeldByFile(fileBytes);
    mostTree_ = TreeValuesHeldByFile(fileBytes);
}

JobTally TextScanner::Tally() const
{
    JobTally t;
    t.textBytes = double(bytes_);
    t.faces = double(faces_);
    t.points = double(points_);
    t.heights = double(heights_);
    t.pictureText = double(pictureText_);
    t.treeValues = double(tree_);
    t.stringText = double(stringText_);
    return t;
}

TextScanner::TextScanner()
{
    frames_.reserve(64);
}

bool TextScanner::Refuse(TextFault fault)
{
    if (fault_ == TextFault::None)
        fault_ = fault;
    return false;
}

bool TextScanner::Add(std::string_view piece)
{
    if (fault_ != TextFault::None)
        return false;
    bytes_ += piece.size();
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        if (inString_) {
            if (!StringPart(p, end))
                return false;
        } else if (kTokenChar[static_cast<unsigned char>(*p)]) {
            // Numbers and literals, most of a relief's or a flood's text.
            const char* q = p;
            while (q < end && kTokenChar[static_cast<unsigned char>(*q)])
                ++q;
            inToken_ = true;
            token_.append(p, q);
            unquoted_ += static_cast<std::size_t>(q - p);
            p = q;
        } else if (IsBlank(*p)) {
            // Indents: a pretty text's most common characters.
            if (!EndToken())
                return false;
            const char* q = p;
            while (q < end && IsBlank(*q))
                ++q;
            unquoted_ += static_cast<std::size_t>(q - p);
            p = q;
        } else if (!Char(*p++)) {
            return false;
        }
    }
    // The rest of a long string counts as it comes, so that a gigabyte of one
    // is refused at its first stretch too.
    if (inString_ && !stringIsPicture_ && !InBulk() && !TreeWithin(tree_, stringText_ + stringRaw_))
        return false;
    if (unquoted_ > kUnquotedSlack + kMostUnquotedPerValue * separators_)
        return Refuse(TextFault::FarMoreText);
    return true;
}

// Up to the end of the string or the piece. Only the string's end and its
// escapes matter, and a key's first characters.
bool TextScanner::StringPart(const char*& p, const char* end)
{
    while (p < end) {
        if (escaped_) {
            escaped_ = false;
            stringEscapes_ += *p == 'u' ? 5 : 1;
        } else if (*p == '"') {
            ++p;
            inString_ = false;
            return EndString();
        } else if (*p != '\\' && !stringIsKey_) {
            // A run without quotes or escapes at once: a picture is megabytes of one.
            const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
            const char* stop = quote ? quote : end;
            const char* escape = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(stop - p)));
            if (escape)
                stop = escape;
            stringRaw_ += static_cast<std::size_t>(stop - p);
            p = stop;
            continue;
        } else if (*p == '\\') {
            escaped_ = true;
        }
        if (stringIsKey_ && key_.size() <= kKeyLength)
            key_.push_back(*p);
        ++stringRaw_;
        ++p;
    }
    return true;
}

bool TextScanner::Char(char c)
{
    bool ok = true;
    switch (c) {
    case '"': {
        ok = EndToken();
        inString_ = true;
        stringRaw_ = 0;
        stringEscapes_ = 0;
        const Frame* top = frames_.empty() ? nullptr : &frames_.back();
        stringIsKey_ = top && top->object && top->expectKey;
        stringIsPicture_ = top && !stringIsKey_ && !InBulk() && top->role == Role::Image && !top->keyTooLong &&
                           top->key == "data";
        key_.clear();
        return ok;
    }
    case '{':
    case '[':
        ++separators_;
        ok = EndToken() && Open(c == '{');
        break;
    case '}':
    case ']':
        ok = EndToken() && Close();
        break;
    case ',':
        ++separators_;
        ok = EndToken();
        if (!frames_.empty() && frames_.back().object)
            frames_.back().expectKey = true;
        break;
    case ':':
        ok = EndToken();
        if (!frames_.empty() && frames_.back().object)
            frames_.back().expectKey = false;
        break;
    default:  // the scan takes tokens and blanks itself
        break;
    }
    ++unquoted_;
    return ok;
}

TextScanner::Role TextScanner::ChildRole(bool object) const
{
    if (frames_.empty())
        return object ? Role::Root : Role::Other;
    const Frame& top = frames_.back();
    if (top.role == Role::Objects)
        return object ? Role::Object : Role::Other;
    if (!top.object || top.keyTooLong)
        return Role::Other;
    if (top.role == Role::Root && object && top.key == "relief")
        return Role::Relief;
    if (top.role == Role::Root && object && top.key == "model")
        return Role::Model;
    if (top.role == Role::Relief && object && top.key == "relief")
        return Role::Grid;
    if (top.role == Role::Relief && object && top.key == "image")
        return Role::Image;
    if (top.role == Role::Model && !object && top.key == "objects")
        return Role::Objects;
    return Role::Other;
}

bool TextScanner::Open(bool object)
{
    if (frames_.size() >= static_cast<std::size_t>(kJsonMaxDepth))
        return Refuse(TextFault::TooDeep);
    ListKind kind = ListKind::None;
    if (!object && !InBulk() && !frames_.empty() && frames_.back().object && !frames_.back().keyTooLong) {
        const Frame& top = frames_.back();
        if (top.role == Role::Grid && top.key == "data")
            kind = ListKind::Heights;
        else if (top.role == Role::Object && top.key == "triangles")
            kind = ListKind::Triangles;
        else if (AtPointListPath())
            kind = ListKind::Points;
    }
    Frame frame;
    frame.role = ChildRole(object);
    frame.object = object;
    frame.expectKey = object;
    if (kind != ListKind::None) {
        // Read by a reader, the list costs the tree nothing; left to the tree,
        // one value for itself.
        bulk_ = BulkList();
        bulk_.kind = kind;
        bulk_.depth = frames_.size();
        bulk_.treeCost = 1;
    } else if (!Spend(0) || !InForm(object ? Token::Object : Token::Array)) {
        return false;
    }
    frames_.push_back(std::move(frame));
    return true;
}

bool TextScanner::Close()
{
    if (frames_.empty())
        return true;  // the parse refuses such a text
    const Frame closed = std::move(frames_.back());
    frames_.pop_back();
    if (closed.role == Role::Image)
        pictureRead_ = true;
    if (!InBulk())
        return true;
    const std::size_t level = frames_.size() - bulk_.depth;
    if (level == 0) {
        if (bulk_.taken) {
            heights_ += bulk_.numbers;
            faces_ += bulk_.faces;
            points_ += bulk_.points;
            if (bulk_.kind == ListKind::Triangles)
                faceLists_.push_back(bulk_.faces);
            else if (bulk_.kind == ListKind::Heights)
                heightLists_.push_back(bulk_.numbers);
        }
        bulk_ = BulkList();
        return true;
    }
    if (bulk_.taken && bulk_.kind == ListKind::Points) {
        // A point is three coordinates.
        if (closed.items != 3)
            return Decline();
        if (++bulk_.points + points_ > mostPoints_)
            return Refuse(TextFault::BulkBeyondFileSize);
        return true;
    }
    if (!bulk_.taken || bulk_.kind != ListKind::Triangles)
        return true;
    // A face is four points or, flat, twelve coordinates; a point three.
    const bool whole = level == 1 ? (closed.items == 4 && closed.numbers == 0) ||
                                        (closed.items == 0 && closed.numbers == 12)
                                  : closed.items == 3;
    if (!whole)
        return Decline();
    if (level == 1 && ++bulk_.faces + faces_ > mostFaces_)
        return Refuse(TextFault::BulkBeyondFileSize);
    return true;
}

bool TextScanner::EndToken()
{
    if (!inToken_)
        return true;
    inToken_ = false;
    bool ok = Spend(0) && InForm(Token::Scalar, token_);
    if (ok && !InBulk())
        ok = SizeMember(token_);
    token_.clear();
    return ok;
}

bool TextScanner::EndString()
{
    if (stringIsKey_) {
        Frame& top = frames_.back();
        top.keyTooLong = key_.size() > kKeyLength;
        top.key = top.keyTooLong ? std::string() : key_;
        return Spend(stringRaw_) && InForm(Token::Key);
    }
    if (stringIsPicture_)
        pictureText_ += stringRaw_ - std::min(stringRaw_, stringEscapes_);
    return Spend(stringIsPicture_ ? 0 : stringRaw_) && InForm(Token::String);
}

bool TextScanner::Spend(std::size_t stringText)
{
    if (InBulk() && bulk_.taken) {
        ++bulk_.treeCost;
        bulk_.stringText += stringText;
        return true;
    }
    ++tree_;
    stringText_ += stringText;
    return TreeWithinBounds();
}

bool TextScanner::TreeWithinBounds() { return TreeWithin(tree_, stringText_); }

// The tree's values, its strings weighing as values, against the file's share.
bool TextScanner::TreeWithin(std::size_t values, std::size_t stringText)
{
    const std::size_t asValues = stringText / kStringBytesPerValue;
    if (values + asValues <= mostTree_)
        return true;
    return Refuse(asValues > values ? TextFault::FarMoreText : TextFault::BulkBeyondFileSize);
}

// One value inside a list that is still in its reader's form: a relief's
// heights are plain numbers; a triangle list holds faces of four points, each
// "x", "y" and "z" in that order.
bool TextScanner::BulkValue(Token token, std::string_view scalar)
{
    const std::size_t level = frames_.size() - 1 - bulk_.depth;
    if (bulk_.kind == ListKind::Heights) {
        if (level != 0 || token != Token::Scalar || !ListNumber(scalar))
            return Decline();
        const std::size_t count = ++bulk_.numbers + heights_;
        if (count > static_cast<std::size_t>(bvReliefModel::kMaxCells))
            return Refuse(TextFault::FarMoreValues);
        // The grid is made at its picture's size and keeps it, and the picture
        // comes first in a job as written: past the cells it holds (its
        // stated size, and four characters a cell of it) a list of heights is
        // refused as it arrives, not once the grid's own size follows it.
        if (pictureRead_) {
            const double held = std::min(pictureSize_[0] * pictureSize_[1], double(pictureText_) / 4);
            if (double(count) > std::max(held, gridSize_[0] * gridSize_[1]))
                return Refuse(TextFault::ReliefLargerThanItsSize);
        }
        return true;
    }
    Frame& container = frames_.back();
    bool kept = false;
    if (bulk_.kind == ListKind::Points) {
        // Points of "x", "y" and "z" in that order.
        if (level == 0)
            kept = token == Token::Object;
        else if (level == 1 && token == Token::Key)
            kept = XyzKey(container);
        else if (level == 1)
            kept = token == Token::Scalar && ListNumber(scalar);
        return kept || Decline();
    }
    switch (level) {
    case 0:  // a face
        kept = token == Token::Array;
        break;
    case 1:  // a point of a face, or a coordinate of a flat one
        if (token == Token::Object)
            kept = container.numbers == 0 && ++container.items <= 4;
        else
            kept = token == Token::Scalar && container.items == 0 && ++container.numbers <= 12 && ListNumber(scalar);
        break;
    case 2:  // a coordinate's key, then its value
        if (token == Token::Key) {
            kept = XyzKey(container);
        } else {
            kept = token == Token::Scalar && ListNumber(scalar);
        }
        break;
    default:
        break;
    }
    return kept || Decline();
}

// The next coordinate's key of a point: "x", "y", then "z".
bool TextScanner::XyzKey(Frame& point)
{
    static const char* const kNames[3] = {"x", "y", "z"};
    const bool kept = point.items < 3 && key_ == kNames[point.items];
    ++point.items;
    return kept;
}

// Whether the array about to open sits at a point list's path: the member
// keys of the objects and the items of the arrays from the root down.
bool TextScanner::AtPointListPath() const
{
    for (const auto& path : kPointListPaths) {
        if (path.size() != frames_.size())
            continue;
        bool same = true;
        for (std::size_t j = 0; j < path.size() && same; ++j) {
            const Frame& f = frames_[j];
            same = f.object ? !f.keyTooLong && !path[j].empty() && f.key == path[j] : path[j].empty();
        }
        if (same)
            return true;
    }
    return false;
}

bool TextScanner::Decline()
{
    if (!bulk_.taken)
        return true;
    bulk_.taken = false;
    tree_ += bulk_.treeCost;
    stringText_ += bulk_.stringText;
    return TreeWithinBounds();
}

// The sizes the relief states for its heights and its picture; of repeated
// members the largest.
bool TextScanner::SizeMember(std::string_view scalar)
{
    if (frames_.empty() || !frames_.back().object || frames_.back().keyTooLong)
        return true;
    const Frame& top = frames_.back();
    double* size = top.role == Role::Grid ? gridSize_ : top.role == Role::Image ? pictureSize_ : nullptr;
    const int axis = top.key == "w" ? 0 : top.key == "h" ? 1 : -1;
    if (!size || axis < 0 || scalar.empty() || !(scalar[0] == '-' || (scalar[0] >= '0' && scalar[0] <= '9')))
        return true;
    const char* p = scalar.data();
    const double v = JSON_ReadNumber(p, scalar.data() + scalar.size());
    if (std::isfinite(v) && v > size[axis])
        size[axis] = v;
    return true;
}

bool TextScanner::Finish()
{
    if (fault_ != TextFault::None || !EndToken())
        return false;
    // Heights beyond the stated size would never be used; a picture is its
    // pixels' three bytes in base64, four characters for each pixel.
    const double cells = gridSize_[0] * gridSize_[1];
    const double pixels = pictureSize_[0] * pictureSize_[1];
    if (double(heights_) > cells || double(pictureText_) > 4 * pixels + 4)
        return Refuse(TextFault::ReliefLargerThanItsSize);
    return true;
}

}  // namespace jobfile
