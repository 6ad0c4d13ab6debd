/*
 * Stores, copies, reads and changes JSON values that each fit in 16 bytes: scalars and short texts
 * sit in the value itself, longer texts and containers behind a pointer. The setters empty the
 * value or build its replacement first, then write payload and tag; the getters check the tag and
 * convert on request. Containers grow through Grow and find members by binary search over sorted
 * keys, while a deep copy measures its source, then cuts its blocks from an arena's regions.
 * Regions are counted, so they outlive the arena until their last block goes. Destroy undoes all
 * of this, and children have to be destroyed before the blocks that hold them are freed.
 */
#include "bv/json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

#include "bv/dimension.h"
#include "bv/str.h"
#include "json_value_access.h"

namespace {

// Compares against fixed characters, so the result depends neither on the global locale nor on the
// sign of a char above 127.
bool IsCBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading integer of the text, as the C runtime's atol reads it, but clamped
// to the int range instead of overflowing.
int LeadingInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsCBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Holding v at 2147483648, one above INT_MAX, keeps the next v * 10 far from overflow and
    // still lets a negated value reach INT_MIN. "-99999999999" stops at 2147483648 and gives
    // -2147483648; the same digits without a sign are clamped to 2147483647 at the end. "12abc"
    // gives 12, and text without leading digits gives 0.
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The leading number of the text in the "C" locale's notation; 0 when there is none.
double LeadingDouble(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsCBlank(s[i]))
        ++i;
    // from_chars accepts a minus but no plus, so a plus is stepped over here. In "+-5" it is left
    // in place, which makes from_chars fail and the result 0 instead of -5.
    if (i < s.size() && s[i] == '+' && i + 1 < s.size() && s[i + 1] != '-')
        ++i;
    double v = 0.0;
    // Parsing stops at the first character that cannot continue the number, and the decimal sign
    // is a point whatever the locale: "1.5mm" gives 1.5 and "0,3" gives 0.
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    return v;  // out of range gives the value from_chars left (unchanged: 0)
}

bool FitsInt(std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

}  // namespace

using A = json_value_access;
using Type = json_value::Type;

// MakeString, Swap and the moves count on this layout: text or payload from byte 0, the inline
// length or the heap mark in byte 14, and the tag beside them.
static_assert(sizeof(json_value) == 16, "a value is a number, a short string or a pointer, and a tag");

namespace {

json_value& NewChild(A::Slot& slot)
{
    // Allocated before the slot is written, so a failed allocation leaves the slot as it was. The
    // address is aligned, which leaves the low bit free for the mark that DestroyChild tests.
    json_value* node = new json_value();
    slot = reinterpret_cast<A::Slot>(node) | 1u;
    return *node;
}

void DestroyChild(A::Slot slot)
{
    // An untagged child lies inside a block, so only its destructor may run here; its memory goes
    // when that block is freed.
    json_value* node = A::Node(slot);
    if (slot & 1u)
        delete node;
    else
        node->~json_value();
}

// Room for one more entry at the end; the children stay where they are.
A::Block* Grow(json_value& v, Type t, std::uint32_t atLeast)
{
    // The tag of v is not touched, so v must already be of type t. Pointers to the old block are
    // stale afterwards, and callers go on with the returned one.
    A::Block* old = A::GetBlock(v);
    const std::uint32_t size = old ? old->size : 0;
    // Capacity doubles from a minimum of 4, or jumps to atLeast when that is larger. A copied
    // Array of 3 items grows to max(4, 6) = 6 on the next Append, and to 12 when a seventh item
    // comes.
    std::uint64_t capacity = std::max<std::uint64_t>(4, old ? 2ull * old->capacity : 0);
    capacity = std::max<std::uint64_t>(capacity, atLeast);
    // The capacity field has 31 bits; a larger count would be cut off when stored.
    if (capacity >= (1u << 31))
        throw std::length_error("json_value: too many entries");
    const std::size_t entry = A::EntrySize(t);
    auto* block = static_cast<A::Block*>(::operator new(sizeof(A::Block) + capacity * entry));
    block->size = size;
    block->capacity = static_cast<std::uint32_t>(capacity);
    // The children of the copied entries lie elsewhere, so nothing follows the entries of this
    // block.
    block->holdsChildren = 0;
    block->keep = nullptr;
    block->region = nullptr;
    if (old) {
        // Entries are plain bytes to move: pointers, and keys that point to nothing
        // of their own.
        std::memcpy(static_cast<void*>(block + 1), static_cast<const void*>(old + 1), size * entry);
        // The copied entries still point at children inside the old block, so it has to stay
        // allocated until Destroy.
        if (old->holdsChildren) {
            block->keep = old;
        } else {
            // The old block held entries only and can go, while the block it kept is handed on. A
            // block that holds children is created with no keep of its own, so the chain is at
            // most one block long.
            block->keep = old->keep;
            A::FreeBlock(old);
        }
    }
    A::Store(v, block);
    return block;
}

// Index of the first member whose key is not below `key`.
std::uint32_t LowerBound(const A::Block* b, std::string_view key)
{
    const A::Member* m = A::Members(const_cast<A::Block*>(b));
    // Keys before lo are below the key and keys from hi on are not, until both meet. The result
    // may equal b->size, so a caller checks it before reading that entry. The search relies on the
    // members being in byte order, which MemberSlot keeps when it inserts.
    std::uint32_t lo = 0, hi = b->size;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (A::Text(m[mid].key) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

const json_value* FindMember(const json_value& v, std::string_view key)
{
    // A null result means that there is no such member. A member that exists but is Undefined is
    // still found, which lets HasMember tell apart two cases that look the same through Get.
    if (A::TypeOf(v) != Type::Object || !A::GetBlock(v))
        return nullptr;
    A::Block* b = A::GetBlock(v);
    const std::uint32_t i = LowerBound(b, key);
    if (i < b->size && A::Text(A::Members(b)[i].key) == key)
        return A::Node(A::Members(b)[i].node);
    return nullptr;
}

// The member of an Object, added (Undefined) when missing.
json_value& MemberSlot(json_value& v, std::string_view key)
{
    A::Block* b = A::GetBlock(v);
    std::uint32_t i = 0;
    if (b) {
        // Keys usually arrive in order: try the end first.
        const std::uint32_t n = b->size;
        // A key above the last one is appended after a single comparison. Otherwise the last key
        // is not below the wanted one, so LowerBound returns an index under n and the entry can be
        // read without a bounds check.
        if (n == 0 || A::Text(A::Members(b)[n - 1].key) < key) {
            i = n;
        } else {
            i = LowerBound(b, key);
            if (A::Text(A::Members(b)[i].key) == key)
                return *A::Node(A::Members(b)[i].node);
        }
    }
    // Grow may replace the block but keeps the order of the entries, so the index i found above
    // still holds.
    if (!b || b->size == b->capacity)
        b = Grow(v, Type::Object, 0);
    A::Member* m = A::Members(b);
    std::memmove(static_cast<void*>(m + i + 1), static_cast<const void*>(m + i), (b->size - i) * sizeof(A::Member));
    // The bytes at m[i] are a leftover image of the member that was just shifted up and owns its
    // text there. The key is therefore constructed over them, not assigned, since assigning would
    // free that text.
    new (&m[i].key) json_value();
    A::MakeString(m[i].key, key);
    m[i].node = 0;
    ++b->size;
    try {
        return NewChild(m[i].node);
    } catch (...) {
        // When the child cannot be allocated, the new key is destroyed and the tail moves back, so
        // no entry is left with an empty slot.
        m[i].key.~json_value();
        std::memmove(static_cast<void*>(m + i), static_cast<const void*>(m + i + 1),
                     (b->size - i - 1) * sizeof(A::Member));
        --b->size;
        throw;
    }
}

// What the blocks of a deep copy of `src` take of its arena's regions, or at
// least `enough` where they take more.
std::size_t RegionBytesOf(const json_value& src, std::size_t enough)
{
    const Type t = A::TypeOf(src);
    if (t != Type::Array && t != Type::Object)
        return 0;
    const std::uint32_t n = A::Count(src);
    if (n == 0)
        return 0;
    // Only the block is counted, because long texts are allocated separately. With 8-byte
    // pointers, an Array of three numbers takes 24 + 3 * (8 + 16) = 96 bytes. A block too large
    // for a region adds 0, but its children are still visited.
    std::size_t bytes = A::Arena::RegionShare(sizeof(A::Block) + n * (A::EntrySize(t) + sizeof(json_value)));
    // The walk ends once a full region is known to be needed, so a large tree is not traversed
    // twice in full.
    for (std::uint32_t i = 0; i < n && bytes < enough; ++i)
        bytes += RegionBytesOf(A::Child(src, i), enough - bytes);
    return bytes;
}

// Deep copy into dst, which holds nothing.
void CopyInto(json_value& dst, const json_value& src, A::Arena& arena)
{
    const Type t = A::TypeOf(src);
    if (t == Type::String) {
        A::MakeString(dst, A::Text(src));
        return;
    }
    if (t != Type::Array && t != Type::Object) {
        // Scalars own nothing, so payload and tag are copied as plain bytes.
        std::memcpy(static_cast<void*>(&dst), static_cast<const void*>(&src), sizeof(json_value));
        return;
    }
    const std::uint32_t n = A::Count(src);
    // An empty container is copied without a block, even if the source has reserved capacity.
    if (n == 0) {
        A::SetBlock(dst, t, nullptr);
        return;
    }
    A::Block* b = A::NewWholeBlock(t, n, &arena);
    A::SetBlock(dst, t, b);
    json_value* kids = A::Children(b, t);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (t == Type::Object) {
            A::Member& m = A::Members(b)[i];
            new (&m.key) json_value();
            // The slot stays untagged because the child is built inside the block. The size goes
            // up only after key, slot and child exist, so it counts nothing but entries that
            // Destroy can walk.
            m.node = reinterpret_cast<A::Slot>(new (&kids[i]) json_value());
            ++b->size;
            A::MakeString(m.key, A::Text(A::Members(A::GetBlock(src))[i].key));
        } else {
            A::Items(b)[i] = reinterpret_cast<A::Slot>(new (&kids[i]) json_value());
            ++b->size;
        }
        CopyInto(kids[i], A::Child(src, i), arena);
    }
}

}  // namespace

void json_value_access::MakeString(json_value& v, std::string_view text)
{
    // Up to 14 bytes fit inline, with the length in byte 14: "name" stores 4 there. A longer text
    // puts its pointer at byte 0, its length at byte 8 and 0xFF in byte 14, which cannot be
    // mistaken for an inline length. No terminating zero is stored, so the text has to be read
    // through Text with its length.
    if (text.size() <= kInlineText) {
        std::memcpy(v.data_, text.data(), text.size());
        v.data_[14] = static_cast<unsigned char>(text.size());
    } else {
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("json_value: string too long");
        char* heap = new char[text.size()];
        std::memcpy(heap, text.data(), text.size());
        Store(v, heap);
        Store(v, static_cast<std::uint32_t>(text.size()), 8);
        v.data_[14] = kHeapText;
    }
    // Tagged last, so v is still Undefined if the length check or the allocation above throws.
    SetTag(v, Type::String);
}

namespace {

// Below the allocator's own threshold for mapping memory afresh, so that freed
// regions serve the next read.
constexpr std::size_t kRegionBytes = 64 * 1024;
// Larger blocks are allocated alone: a region holds many.
constexpr std::size_t kLargestCut = kRegionBytes / 16;

}  // namespace

json_value_access::Arena::~Arena()
{
    // Gives up the arena's own hold. The region is freed here only if no block cut from it is
    // left; otherwise the last FreeBlock does it.
    if (region_)
        ReleaseRegion(region_);
}

std::size_t json_value_access::Arena::RegionShare(std::size_t bytes)
{
    // The rounding and the limit must match Allocate, or the first region would be sized wrongly
    // for the blocks of a copy. With 8-byte alignment, 100 bytes count as 104.
    bytes = (bytes + alignof(Block) - 1) & ~(alignof(Block) - 1);
    return bytes > kLargestCut ? 0 : bytes;
}

json_value_access::Block* json_value_access::Arena::Allocate(std::size_t bytes)
{
    bytes = (bytes + alignof(Block) - 1) & ~(alignof(Block) - 1);
    if (bytes > kLargestCut) {
        auto* b = static_cast<Block*>(::operator new(bytes));
        b->region = nullptr;
        return b;
    }
    // A block is not split, so when it does not fit, the rest of the current region stays unused.
    if (!region_ || used_ + bytes > size_) {
        std::size_t size = kRegionBytes;
        // The expected total shapes the first region only and is then cleared, so later ones have
        // the full size. For 96 expected bytes the first region is 96 plus its header. The lower
        // bound makes sure that the block at hand fits.
        if (expected_ > 0)
            size = std::clamp(sizeof(Region) + expected_, sizeof(Region) + bytes, kRegionBytes);
        expected_ = 0;
        auto* r = static_cast<Region*>(::operator new(size));
        // The count starts at 1 for the arena itself, so freeing blocks cannot release a region
        // that is still being cut.
        new (&r->blocks) std::atomic<std::uint32_t>(1);
        if (region_)
            ReleaseRegion(region_);
        region_ = r;
        size_ = size;
        used_ = sizeof(Region);
    }
    auto* b = reinterpret_cast<Block*>(reinterpret_cast<char*>(region_) + used_);
    used_ += bytes;
    // Relaxed order is enough, since the arena's own hold keeps the count above zero while it adds
    // one.
    region_->blocks.fetch_add(1, std::memory_order_relaxed);
    b->region = region_;
    return b;
}

void json_value_access::ReleaseRegion(Region* r)
{
    // Values sharing a region may be destroyed on different threads. The acquire-release order
    // makes their last writes to the region happen before the thread that reaches zero deletes it.
    if (r->blocks.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ::operator delete(r);
}

// Frees memory only; the children in the block must have been destroyed before.
void json_value_access::FreeBlock(Block* b)
{
    if (!b)
        return;
    if (b->region)
        ReleaseRegion(b->region);
    else
        ::operator delete(b);
}

json_value_access::Block* json_value_access::NewWholeBlock(Type t, std::uint32_t n, Arena* arena)
{
    if (n >= (1u << 31))
        throw std::length_error("json_value: too many entries");
    const std::size_t bytes = sizeof(Block) + n * (EntrySize(t) + sizeof(json_value));
    Block* b;
    if (arena) {
        b = arena->Allocate(bytes);
    } else {
        b = static_cast<Block*>(::operator new(bytes));
        b->region = nullptr;
    }
    // The size starts at 0 and the caller raises it as entries are built. The capacity must stay
    // n, because Children finds the first child by skipping that many entries.
    b->size = 0;
    b->capacity = n;
    b->holdsChildren = 1;
    b->keep = nullptr;
    return b;
}

void json_value_access::Destroy(json_value& v)
{
    // The type is kept in a local, since the tag is reset before the contents go and the loop
    // below still has to tell Object from Array.
    const Type t = TypeOf(v);
    SetTag(v, Type::Undefined);
    if (t == Type::String) {
        if (v.data_[14] == kHeapText)
            delete[] Load<char*>(v);
        // Clears the heap mark, so that the freed pointer is no longer taken for text.
        v.data_[14] = 0;
        return;
    }
    if (t != Type::Array && t != Type::Object)
        return;
    Block* b = GetBlock(v);
    if (!b)
        return;
    for (std::uint32_t i = 0; i < b->size; ++i) {
        if (t == Type::Object) {
            DestroyChild(Members(b)[i].node);
            Destroy(Members(b)[i].key);
        } else {
            DestroyChild(Items(b)[i]);
        }
    }
    // Comes after the loop, because untagged slots may point into the kept block as well as into
    // this one.
    FreeBlock(b->keep);
    FreeBlock(b);
}

json_value::json_value(const json_value& other)
{
    // The arena lives only for this copy; the blocks hold their regions from then on.
    A::Arena arena(RegionBytesOf(other, kRegionBytes));
    CopyInto(*this, other, arena);
}

json_value::json_value(json_value&& other) noexcept
{
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(json_value));
    // Resetting the tag is enough to hand over ownership, as an Undefined value owns nothing
    // whatever its bytes say.
    A::SetTag(other, Type::Undefined);
}

json_value& json_value::operator=(const json_value& other)
{
    if (this != &other) {
        // The copy is complete before this value changes, so a failed allocation leaves it intact
        // and other may be part of its subtree. The old contents are destroyed with the local.
        json_value copy(other);
        Swap(copy);
    }
    return *this;
}

json_value& json_value::operator=(json_value&& other) noexcept
{
    if (this != &other) {
        // Taking the contents out first lets a value be replaced by one of its own descendants,
        // which would otherwise be destroyed with the old tree.
        json_value taken(std::move(other));
        Swap(taken);
    }
    return *this;
}

void json_value::Release() { A::Destroy(*this); }

json_value json_value::Null()
{
    json_value v;
    v.SetNull();
    return v;
}
json_value json_value::Bool(bool b)
{
    json_value v;
    v.SetBool(b);
    return v;
}
json_value json_value::Int(int i)
{
    json_value v;
    v.SetInt(i);
    return v;
}
json_value json_value::Long(std::int64_t i)
{
    json_value v;
    v.SetLong(i);
    return v;
}
json_value json_value::Double(double d)
{
    json_value v;
    v.SetDouble(d);
    return v;
}
json_value json_value::String(const std::wstring& s)
{
    json_value v;
    v.SetString(s);
    return v;
}
json_value json_value::String(const std::string& utf8)
{
    json_value v;
    v.SetString(utf8);
    return v;
}
json_value json_value::String(const char* utf8)
{
    json_value v;
    v.SetString(utf8);
    return v;
}
json_value json_value::Array()
{
    json_value v;
    v.SetArray();
    return v;
}
json_value json_value::Object()
{
    json_value v;
    v.SetObject();
    return v;
}

const json_value& json_value::Undefined()
{
    // One shared constant, so the reference that Get returns for a missing member stays valid and
    // cannot be used to change a tree.
    static const json_value undefined;
    return undefined;
}

void json_value::Assign(const json_value& other)
{
    if (this == &other)
        return;
    json_value copy(other);  // first: other may live inside this value's subtree
    Swap(copy);
}

void json_value::Clear()
{
    // Taken out first so that a value cleared from inside its own subtree stays valid.
    json_value taken(std::move(*this));
}

void json_value::Swap(json_value& other) noexcept
{
    // Plain bytes can be exchanged because a value holds no pointer to itself: inline text is
    // found from the address of the value that holds it.
    json_value* a = this;
    unsigned char bytes[sizeof(json_value)];
    std::memcpy(bytes, static_cast<const void*>(a), sizeof(json_value));
    std::memcpy(static_cast<void*>(a), static_cast<const void*>(&other), sizeof(json_value));
    std::memcpy(static_cast<void*>(&other), bytes, sizeof(json_value));
}

void json_value::SetNull()
{
    Clear();
    A::SetTag(*this, Type::Null);
}

void json_value::SetBool(bool b)
{
    Clear();
    // Bool, Int and Long all use the same 64-bit payload, so Integer reads any of them without a
    // case for each.
    A::Store<std::int64_t>(*this, b ? 1 : 0);
    A::SetTag(*this, Type::Bool);
}

void json_value::SetInt(int i)
{
    Clear();
    A::Store<std::int64_t>(*this, i);
    A::SetTag(*this, Type::Int);
}

void json_value::SetLong(std::int64_t i)
{
    Clear();
    A::Store<std::int64_t>(*this, i);
    A::SetTag(*this, Type::Long);
}

void json_value::SetDouble(double d)
{
    Clear();
    A::Store(*this, d);
    A::SetTag(*this, Type::Double);
}

void json_value::SetString(const std::wstring& s) { SetString(ToUtf8(s)); }
void json_value::SetString(const wchar_t* s) { SetString(ToUtf8(s ? s : L"")); }

void json_value::SetString(const std::string& utf8)
{
    json_value text;  // made first: the text may live inside this value's subtree
    A::MakeString(text, utf8);
    Swap(text);
}

void json_value::SetString(const char* utf8)
{
    json_value text;
    A::MakeString(text, utf8 ? std::string_view(utf8) : std::string_view());
    Swap(text);
}

void json_value::SetArray()
{
    Clear();
    // A null block stands for an empty container; the first Append or Reserve allocates one.
    // SetObject works the same way.
    A::SetBlock(*this, Type::Array, nullptr);
}

void json_value::SetObject()
{
    Clear();
    A::SetBlock(*this, Type::Object, nullptr);
}

// There is no kind of its own for a Dimension: it is kept as text, which GetDimension parses
// again.
void json_value::SetDimension(const Dimension& d) { SetString(d.ToString(-1, true)); }

bool json_value::GetInt(int& out, bool convert) const
{
    switch (GetType()) {
    case Type::Int:
        out = static_cast<int>(A::Integer(*this));
        return true;
    case Type::Bool:
    case Type::Long:
        if (!convert || !FitsInt(A::Integer(*this)))
            return false;
        out = static_cast<int>(A::Integer(*this));
        return true;
    case Type::Double: {
        const double number = A::Number(*this);
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too. The check also keeps the cast below within int.
        if (!convert || !(number >= -2147483648.0 && number <= 2147483647.0))
            return false;
        // Rounds down, not toward zero: -1.5 gives -2.
        out = static_cast<int>(std::floor(number));
        return true;
    }
    case Type::String:
        if (!convert)
            return false;
        // With convert, text always succeeds: text without a leading number gives 0, not false.
        out = LeadingInt(std::string(A::Text(*this)));
        return true;
    default:
        return false;
    }
}

bool json_value::GetLong(int& out, bool convert) const
{
    if (GetType() == Type::Long) {
        if (!FitsInt(A::Integer(*this)))
            return false;
        out = static_cast<int>(A::Integer(*this));
        return true;
    }
    // Without convert only a Long is accepted, so an Int is refused although it would fit.
    if (GetType() == Type::Int)
        return convert ? GetInt(out, false) : false;
    return convert ? GetInt(out, true) : false;
}

bool json_value::GetLong(std::int64_t& out, bool convert) const
{
    const Type t = GetType();
    if (t == Type::Long || (convert && (t == Type::Int || t == Type::Bool))) {
        out = A::Integer(*this);
        return true;
    }
    int i = 0;
    // Doubles and text go through GetInt and follow its int range: a Double of 3e9 returns false.
    if (convert && GetInt(i, true)) {
        out = i;
        return true;
    }
    return false;
}

bool json_value::GetDouble(double& out, bool convert) const
{
    switch (GetType()) {
    case Type::Double:
        out = A::Number(*this);
        return true;
    case Type::Bool:
    case Type::Int:
    case Type::Long:
        if (!convert)
            return false;
        // Integers beyond 2^53 are rounded to the nearest double.
        out = static_cast<double>(A::Integer(*this));
        return true;
    case Type::String:
        if (!convert)
            return false;
        out = LeadingDouble(std::string(A::Text(*this)));
        return true;
    default:
        return false;
    }
}

bool json_value::GetBool(bool& out, bool convert) const
{
    switch (GetType()) {
    case Type::Bool:
        out = A::Integer(*this) != 0;
        return true;
    case Type::Int:
    case Type::Long:
        if (!convert)
            return false;
        out = A::Integer(*this) != 0;
        return true;
    case Type::Double:
        if (!convert)
            return false;
        out = A::Number(*this) != 0.0;  // NaN counts as true
        return true;
    // Text ends up here even with convert: "true" or "1" as a String is not read as a Bool.
    default:
        return false;
    }
}

bool json_value::GetString(std::string& out, bool) const
{
    if (GetType() != Type::String)
        return false;
    out = A::Text(*this);
    return true;
}

bool json_value::GetString(std::wstring& out, bool) const
{
    if (GetType() != Type::String)
        return false;
    Utf8ToWide(out, std::string(A::Text(*this)));
    return true;
}

bool json_value::GetDimension(Dimension& out, bool) const
{
    return GetType() == Type::String && out.FromString(std::string(A::Text(*this)), false);
}

int json_value::MemberCount() const { return IsObject() ? static_cast<int>(A::Count(*this)) : 0; }

std::string json_value::GetKey(int i) const
{
    // The index follows the byte order of the keys, not the order in which they were added, so
    // adding or removing a member can shift it.
    if (!IsObject() || i < 0 || i >= static_cast<int>(A::Count(*this)))
        return {};
    return std::string(A::Text(A::Members(A::GetBlock(*this))[i].key));
}

bool json_value::HasMember(const std::string& key) const { return FindMember(*this, key) != nullptr; }

bool json_value::RemoveMember(const std::string& key)
{
    if (!IsObject() || !A::GetBlock(*this))
        return false;
    A::Block* b = A::GetBlock(*this);
    const std::uint32_t i = LowerBound(b, key);
    if (i == b->size || A::Text(A::Members(b)[i].key) != key)
        return false;
    // Out of the object first, destroyed after.
    A::Member* m = A::Members(b);
    // Its key starts Undefined and owns nothing, so the entry can be copied over it as bytes.
    // Ownership moves along, because the array then closes over the old place.
    A::Member taken;
    std::memcpy(static_cast<void*>(&taken), static_cast<const void*>(&m[i]), sizeof(A::Member));
    std::memmove(static_cast<void*>(m + i), static_cast<const void*>(m + i + 1), (b->size - i - 1) * sizeof(A::Member));
    --b->size;
    // Runs once the object is consistent again, and after the last use of key, which may be a text
    // that belongs to the removed member's owner.
    DestroyChild(taken.node);
    return true;  // the key goes with `taken`
}

void json_value::SetMember(const std::string& key, json_value&& value)
{
    json_value taken(std::move(value));  // value may live inside the member it replaces
    // Only an Object has members, and this does not change the kind: anything
    // else drops the value.
    if (IsObject())
        MemberSlot(*this, key).Swap(taken);  // the old value is destroyed with `taken`
}

json_value& json_value::operator[](const char* key) { return (*this)[std::string(key)]; }

json_value& json_value::operator[](const std::string& key)
{
    // Any other kind is replaced by an empty Object and its contents are lost; Get is the lookup
    // that changes nothing.
    if (!IsObject()) {
        std::string k = key;  // the key may live inside this value's subtree
        SetObject();
        return MemberSlot(*this, k);
    }
    return MemberSlot(*this, key);
}

const json_value& json_value::Get(const char* key) const
{
    const json_value* v = FindMember(*this, key);
    return v ? *v : Undefined();
}

const json_value& json_value::Get(const std::string& key) const
{
    const json_value* v = FindMember(*this, key);
    return v ? *v : Undefined();
}

int json_value::Size() const { return IsArray() ? static_cast<int>(A::Count(*this)) : 0; }

void json_value::Reserve(int n)
{
    // Only makes room and does not shrink; on anything but an Array it does nothing.
    if (IsArray() && n > 0 && static_cast<std::uint32_t>(n) > (A::GetBlock(*this) ? A::GetBlock(*this)->capacity : 0))
        Grow(*this, Type::Array, static_cast<std::uint32_t>(n));
}

// The copy is made before the array changes, so v may be one of its items or the array itself.
void json_value::Append(const json_value& v) { Append(json_value(v)); }

void json_value::Append(json_value&& v)
{
    // Taken out first, since v may live in the contents that SetArray is about to discard.
    json_value taken(std::move(v));
    if (!IsArray())
        SetArray();
    A::Block* b = A::GetBlock(*this);
    if (!b || b->size == b->capacity)
        b = Grow(*this, Type::Array, 0);
    NewChild(A::Items(b)[b->size]).Swap(taken);
    // Raised only once the child exists, so a failed allocation leaves no empty slot within the
    // size.
    ++b->size;
}

void json_value::Append(int i) { Append(Int(i)); }
void json_value::Append(const std::string& utf8) { Append(String(utf8)); }
void json_value::Append(const char* utf8) { Append(String(utf8)); }
void json_value::Append(double d) { Append(Double(d)); }
void json_value::Append(bool b) { Append(Bool(b)); }

void json_value::RemoveItem(int i)
{
    // The value must be an Array and i must lie in 0 to Size() - 1, as nothing is checked here.
    // The item leaves the list before it is destroyed, and the capacity stays.
    A::Block* b = A::GetBlock(*this);
    A::Slot* items = A::Items(b);
    const A::Slot taken = items[i];
    std::memmove(items + i, items + i + 1, (b->size - static_cast<std::uint32_t>(i) - 1) * sizeof(A::Slot));
    --b->size;
    DestroyChild(taken);
}

// Same precondition as RemoveItem: unlike the operator that takes a key, this one adds nothing and
// does not check the index.
json_value& json_value::operator[](int i) { return A::Child(*this, static_cast<std::uint32_t>(i)); }
const json_value& json_value::Item(int i) const { return A::Child(*this, static_cast<std::uint32_t>(i)); }
