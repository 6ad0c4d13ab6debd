#pragma once
// The storage of json_value, shared by the value, its reader and its writer.
//
// Scalars and short strings live in the value's own 16 bytes. An Array or
// Object points to one block: a small header, the entries (a child pointer,
// with the key before it for an Object, keys kept in byte order), and, for a
// block made whole by the reader or a copy, the children themselves right
// after the entries; the reader and a copy cut such blocks from shared
// regions, so that a parsed file is a few large allocations. A child added
// later is allocated on its own (its pointer tagged with the low bit). Children
// never move while they are children: a block that grows keeps the block that
// holds its first children alive instead of moving them, so references to
// members and items stay valid as they were with node-based containers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bv/json.h"

struct json_value_access {
    using Type = json_value::Type;

    // A child: its address, low bit set when it was allocated on its own.
    using Slot = std::uintptr_t;
    struct Member {
        json_value key;  // a String
        Slot node;
    };
    // Memory the reader cuts many blocks from, freed with the last of them.
    struct Region {
        std::atomic<std::uint32_t> blocks;
        std::uint32_t spare;
    };
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity : 31;
        std::uint32_t holdsChildren : 1;  // the children of its first entries follow the entries
        Block* keep;                      // an earlier block whose children are still in use
        Region* region;                   // where the block was cut from; null when allocated alone
    };

    // Cuts the reader's blocks from regions of a fixed size, so that a file of
    // millions of small objects does not take millions of allocations.
    class Arena {
    public:
        Arena() = default;
        // An arena whose blocks are known to take `expected` bytes in all: its
        // first region is no larger than they need, so that a small value
        // copied holds a small region.
        explicit Arena(std::size_t expected) : expected_(expected) {}
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;
        ~Arena();
        // Memory for a block of `bytes`, its region set.
        Block* Allocate(std::size_t bytes);
        // What Allocate takes for a block of `bytes` from a region.
        static std::size_t RegionShare(std::size_t bytes);

    private:
        Region* region_ = nullptr;  // held once by the arena itself
        std::size_t used_ = 0;
        std::size_t size_ = 0;      // of region_
        std::size_t expected_ = 0;  // 0: unknown
    };

    static constexpr unsigned char kHeapText = 0xFF;
    static constexpr std::size_t kInlineText = 14;

    static Type TypeOf(const json_value& v) { return static_cast<Type>(v.tag_); }
    static void SetTag(json_value& v, Type t) { v.tag_ = static_cast<std::uint8_t>(t); }

    template <class T>
    static T Load(const json_value& v, std::size_t at = 0)
    {
        T t;
        std::memcpy(&t, v.data_ + at, sizeof(T));
        return t;
    }
    template <class T>
    static void Store(json_value& v, T t, std::size_t at = 0)
    {
        std::memcpy(v.data_ + at, &t, sizeof(T));
    }

    static std::int64_t Integer(const json_value& v) { return Load<std::int64_t>(v); }
    static double Number(const json_value& v) { return Load<double>(v); }
    static Block* GetBlock(const json_value& v) { return Load<Block*>(v); }

    static std::string_view Text(const json_value& v)
    {
        if (v.data_[14] != kHeapText)
            return std::string_view(reinterpret_cast<const char*>(v.data_), v.data_[14]);
        return std::string_view(Load<const char*>(v), Load<std::uint32_t>(v, 8));
    }

    static json_value* Node(Slot s) { return reinterpret_cast<json_value*>(s & ~Slot(1)); }
    static Slot* Items(Block* b) { return reinterpret_cast<Slot*>(b + 1); }
    static Member* Members(Block* b) { return reinterpret_cast<Member*>(b + 1); }
    static std::size_t EntrySize(Type t) { return t == Type::Object ? sizeof(Member) : sizeof(Slot); }

    // The child at entry i of an Array's or Object's block.
    static json_value& Child(const json_value& v, std::uint32_t i)
    {
        Block* b = GetBlock(v);
        return *Node(TypeOf(v) == Type::Object ? Members(b)[i].node : Items(b)[i]);
    }
    static std::uint32_t Count(const json_value& v)
    {
        const Block* b = GetBlock(v);
        return b ? b->size : 0;
    }

    // Makes v (Undefined, nothing held) a String of the text.
    static void MakeString(json_value& v, std::string_view text);
    // A block of n entries with room for their n children, which the caller
    // constructs at Children(block, type)[0 .. n) and points the entries to.
    static Block* NewWholeBlock(Type t, std::uint32_t n, Arena* arena = nullptr);
    static void FreeBlock(Block* b);
    static void ReleaseRegion(Region* r);
    static json_value* Children(Block* b, Type t)
    {
        return reinterpret_cast<json_value*>(reinterpret_cast<char*>(b + 1) + b->capacity * EntrySize(t));
    }
    static void SetBlock(json_value& v, Type t, Block* b)
    {
        SetTag(v, t);
        Store(v, b);
    }
    // Frees what v holds (not v itself) and leaves it Undefined.
    static void Destroy(json_value& v);
};
