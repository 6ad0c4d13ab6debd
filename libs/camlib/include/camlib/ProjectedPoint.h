#pragma once
// The 16-byte record in which path points travel while they are dropped onto
// the model, refined and linked: the position in floats and every per-point
// fact packed into one word.
#include <cstdint>
#include <list>

#include "bv/Point.h"

class ProjectedPoint {
public:
    Pointf p;

    ProjectedPoint() = default;
    explicit ProjectedPoint(const Point& q) : p(q) {}
    ProjectedPoint(const ProjectedPoint& o) : p(o.p), bits_(o.bits_ & kCopied) {}
    ProjectedPoint& operator=(const ProjectedPoint& o)
    {
        p = o.p;
        bits_ = o.bits_ & kCopied;
        return *this;
    }

    double GetU() const { return static_cast<double>(bits_ & kUMask) / 100000.0; }
    // |v| capped at 1.
    void SetU(double v);
    // The absolute z of a contact normal.
    void SetUFromNormal(const Pointf& n);
    bool IsUUnset() const { return (bits_ & kUUnset) != 0; }

    // Direction code of a crossing or bend: 1 +X, 2 -X, 3 +Y, 4 -Y, 0 none.
    int GetKind() const { return static_cast<int>((bits_ >> 18) & 7u); }
    void SetKind(int k) { SetField(18, 7u, static_cast<std::uint32_t>(k)); }
    // What fixed the height in the last drop: 0 none, 1 point, 2 segment, 3 triangle.
    int GetContact() const { return static_cast<int>((bits_ >> 21) & 3u); }
    void SetContact(int c) { SetField(21, 3u, static_cast<std::uint32_t>(c)); }
    bool IsMarked() const { return Bit(23); }
    void SetMarked(bool on) { SetBit(23, on); }
    bool IsBend() const { return Bit(24); }
    void SetBend(bool on) { SetBit(24, on); }
    bool IsGridSample() const { return Bit(25); }
    void SetGridSample(bool on) { SetBit(25, on); }
    bool IsExcluded() const { return Bit(26); }
    void SetExcluded(bool on) { SetBit(26, on); }

    std::uint32_t GetPackedWord() const { return bits_; }
    // For tests of the copy rule: the word as stored, spare bits included.
    void SetPackedWord(std::uint32_t w) { bits_ = w; }

private:
    static constexpr std::uint32_t kUMask = (1u << 18) - 1u;
    static constexpr std::uint32_t kUUnset = 1u << 27;
    static constexpr std::uint32_t kCopied = (1u << 28) - 1u;

    bool Bit(int b) const { return (bits_ >> b) & 1u; }
    void SetBit(int b, bool on) { bits_ = on ? (bits_ | (1u << b)) : (bits_ & ~(1u << b)); }
    void SetField(int shift, std::uint32_t mask, std::uint32_t v)
    {
        bits_ = (bits_ & ~(mask << shift)) | ((v & mask) << shift);
    }
    void SetURaw(std::uint32_t u) { bits_ = (bits_ & ~(kUMask | kUUnset)) | (u & kUMask); }

    std::uint32_t bits_ = (1u << 23) | kUUnset;
};

static_assert(sizeof(ProjectedPoint) == 16, "a path point must stay 16 bytes");

// Crossings, bends and traced contours: points held by value.
using ProjectedPointChain = std::list<ProjectedPoint>;

// The points of one path, by pointer, while it is projected and refined. The
// list does not own the points (they come from a PointHeap). Insertions may
// run on several threads at once as long as each thread works between its own
// two positions: an insertion touches only its two neighbours' links.
class ProjectedPointList {
    struct Node {
        Node* prev;
        Node* next;
        ProjectedPoint* value;
    };

public:
    class iterator {
    public:
        iterator() = default;
        ProjectedPoint*& operator*() const { return node_->value; }
        iterator& operator++() { node_ = node_->next; return *this; }
        iterator& operator--() { node_ = node_->prev; return *this; }
        iterator operator++(int) { iterator t = *this; node_ = node_->next; return t; }
        iterator operator--(int) { iterator t = *this; node_ = node_->prev; return t; }
        bool operator==(const iterator& o) const { return node_ == o.node_; }
        bool operator!=(const iterator& o) const { return node_ != o.node_; }

    private:
        friend class ProjectedPointList;
        explicit iterator(Node* n) : node_(n) {}
        Node* node_ = nullptr;
    };

    ProjectedPointList();
    ~ProjectedPointList();
    ProjectedPointList(const ProjectedPointList&) = delete;
    ProjectedPointList& operator=(const ProjectedPointList&) = delete;
    ProjectedPointList(ProjectedPointList&& other) noexcept;
    ProjectedPointList& operator=(ProjectedPointList&& other) noexcept;

    iterator begin() const { return iterator(head_->next); }
    iterator end() const { return iterator(head_); }
    // Walks the list: a count every insertion kept would be one word all the
    // threads inserting at once write to.
    int size() const;
    bool empty() const { return head_->next == head_; }
    ProjectedPoint* front() const { return head_->next->value; }
    ProjectedPoint* back() const { return head_->prev->value; }

    void push_back(ProjectedPoint* p) { insert(end(), p); }
    void push_front(ProjectedPoint* p) { insert(begin(), p); }
    // Inserts before pos and returns the new position.
    iterator insert(iterator pos, ProjectedPoint* p);
    iterator erase(iterator pos);
    void clear();

private:
    void Swap(ProjectedPointList& other) noexcept;

    Node* head_; // sentinel
};
