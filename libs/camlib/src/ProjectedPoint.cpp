/*
 * Packs a point's U value into a whole number and keeps points in a doubly linked ring. The list's
 * head node holds no point and links to itself when empty, so insert and erase need no special
 * case at either end. Nodes belong to the list; the points they refer to are not deleted here.
 */
#include "camlib/ProjectedPoint.h"

#include <cmath>
#include <utility>

void ProjectedPoint::SetU(double v)
{
    v = std::fabs(v);
    if (v > 1.0)
        v = 1.0;
    // Stored in hundred-thousandths, rounded to the nearest: 0.25 becomes 25000.
    SetURaw(static_cast<std::uint32_t>(std::floor(100000.0 * v + 0.5)));
}

void ProjectedPoint::SetUFromNormal(const Pointf& n)
{
    // A normal is unit length; the cut to 18 bits only guards a bad one.
    const double v = std::floor(100000.0 * std::fabs(static_cast<double>(n.z)) + 0.5);
    SetURaw(v < static_cast<double>(kUMask) ? static_cast<std::uint32_t>(v) : kUMask);
}

ProjectedPointList::ProjectedPointList() : head_(new Node{nullptr, nullptr, nullptr})
{
    head_->prev = head_->next = head_;
}

ProjectedPointList::~ProjectedPointList()
{
    clear();
    delete head_;
}

ProjectedPointList::ProjectedPointList(ProjectedPointList&& other) noexcept : ProjectedPointList()
{
    // The delegated constructor has made an empty ring, so the swap leaves other a usable empty
    // list.
    Swap(other);
}

ProjectedPointList& ProjectedPointList::operator=(ProjectedPointList&& other) noexcept
{
    if (this != &other) {
        clear();
        Swap(other);
    }
    return *this;
}

void ProjectedPointList::Swap(ProjectedPointList& other) noexcept
{
    std::swap(head_, other.head_);
}

// Walks the whole ring, so the cost grows with the list.
int ProjectedPointList::size() const
{
    int n = 0;
    for (const Node* node = head_->next; node != head_; node = node->next)
        ++n;
    return n;
}

ProjectedPointList::iterator ProjectedPointList::insert(iterator pos, ProjectedPoint* p)
{
    Node* after = pos.node_;
    Node* n = new Node{after->prev, after, p};
    after->prev->next = n;
    after->prev = n;
    return iterator(n);
}

ProjectedPointList::iterator ProjectedPointList::erase(iterator pos)
{
    // Must not be the end position, since that would delete the head.
    Node* n = pos.node_;
    Node* next = n->next;
    n->prev->next = next;
    next->prev = n->prev;
    delete n;
    return iterator(next);
}

void ProjectedPointList::clear()
{
    Node* n = head_->next;
    while (n != head_) {
        // Read before the delete, after which the node's links are gone.
        Node* next = n->next;
        delete n;
        n = next;
    }
    head_->prev = head_->next = head_;
}
