/*
 * Gives points stable indices by merging each one with the nearest earlier point within a
 * tolerance. GetIndex asks the k-d tree for such a point and, when there is none, appends the new
 * one both to the tree and to the flat array mVertices. The two must grow in step, since a node's
 * index is also its position in the array. SaveAsObj writes the collected vertices with the
 * caller's faces as text.
 */
#include "bv/VertexLookup.h"

#include <string>

#include <fmt/format.h>

#include "InternalCheck.h"
#include "bv/platform/SaveFile.h"

// The nodes vector owns the nodes and the child links only borrow them, so deleting through the
// vector frees each node once without walking a tree that may be very deep.
void VertexKdTree::Clear()
{
    for (VertexKdNode* node : nodes)
        delete node;
    nodes.clear();
    root = nullptr;
}

namespace {

float AxisValue(const VertexKdNode& n, int axis)
{
    return axis == 0 ? n.x : (axis == 1 ? n.y : n.z);
}

} // namespace

uint32_t VertexKdTree::Add(float x, float y, float z)
{
    auto* node = new VertexKdNode;
    node->index = static_cast<int32_t>(nodes.size());
    node->x = x;
    node->y = y;
    node->z = z;
    nodes.push_back(node);
    if (!root) {
        root = node;
        return static_cast<uint32_t>(node->index);
    }
    VertexKdNode* at = root;
    int axis = 0;
    for (;;) {
        // Depth picks the axis in turn, x, y, z, and equal values go left. Search descends by the
        // same rule, so the two must change together.
        VertexKdNode*& child = AxisValue(*node, axis) <= AxisValue(*at, axis) ? at->left : at->right;
        if (!child) {
            child = node;
            break;
        }
        at = child;
        axis = (axis + 1) % 3;
    }
    return static_cast<uint32_t>(node->index);
}

// Visits each node before its near subtree and that before its far subtree,
// through an explicit stack: the tree is never balanced, and sorted input
// makes it as deep as it has nodes.
uint32_t VertexKdTree::Search(const Pointf& p, float radius, uint32_t maxResults, KdSearchResult* results) const
{
    if (!root || maxResults == 0)
        return 0;
    uint32_t count = 0;
    struct Pending {
        const VertexKdNode* node;
        int axis;
    };
    std::vector<Pending> stack;
    stack.push_back({root, 0});
    const float radius2 = radius * radius;
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        const VertexKdNode& n = *at.node;
        const float dx = p.x - n.x, dy = p.y - n.y, dz = p.z - n.z;
        const float d = at.axis == 0 ? dx : (at.axis == 1 ? dy : dz);
        const VertexKdNode* nearSide = d <= 0 ? n.left : n.right;
        // The far side matters only when the splitting plane is nearer than the radius: with
        // radius 2, a query 3 to the right of the plane skips the left subtree.
        const VertexKdNode* farSide = d <= 0 ? (radius > -d ? n.right : nullptr) : (radius > d ? n.left : nullptr);

        const float distance2 = dx * dx + dy * dy + dz * dz;
        // The comparison is strict, so a node exactly at the radius is no match and radius 0 finds
        // nothing.
        if (radius2 > distance2) {
            // Insertion keeps the results in ascending distance, ties in order of visit; when they
            // are full, the farthest falls off the end.
            uint32_t slot = count;
            while (slot > 0 && results[slot - 1].distance2 > distance2)
                --slot;
            if (slot < maxResults) {
                const uint32_t last = count < maxResults ? count : maxResults - 1;
                for (uint32_t k = last; k > slot; --k)
                    results[k] = results[k - 1];
                results[slot] = {const_cast<VertexKdNode*>(&n), distance2};
                if (count < maxResults)
                    ++count;
            }
        }
        const int next = (at.axis + 1) % 3;
        if (farSide)
            stack.push_back({farSide, next});
        if (nearSide)
            stack.push_back({nearSide, next});
    }
    return count;
}

uint32_t VertexKdTree::FindNearest(const Pointf& p, float radius, bool& found) const
{
    KdSearchResult result;
    found = Search(p, radius, 1, &result) > 0;
    // 0 is also a valid index, so callers must test found.
    return found ? static_cast<uint32_t>(result.node->index) : 0;
}

uint32_t VertexLookup::GetIndex(const Pointf& p)
{
    bool found = false;
    const uint32_t index = tree.FindNearest(p, tolerance, found);
    if (found)
        return index;
    const uint32_t ret = tree.Add(p.x, p.y, p.z);
    BV_VERIFY(ret == mVertices.size() / 3, "ret == mVertices.size()/3");
    mVertices.push_back(p.x);
    mVertices.push_back(p.y);
    mVertices.push_back(p.z);
    return ret;
}

const float* VertexLookup::GetVertices() const
{
    static const float none[3] = {0, 0, 0};
    if (mVertices.empty()) {
        InternalCheckFailed("index >= 0 && index < (mVertices.size()/3)", __FILE__, __LINE__);
        return none;
    }
    return mVertices.data();
}

bool VertexLookup::SaveAsObj(const char* path, uint32_t faceCount, const uint32_t* faces) const
{
    std::string text;
    for (std::size_t i = 0; i + 2 < mVertices.size(); i += 3)
        fmt::format_to(std::back_inserter(text), "v {:.9f} {:.9f} {:.9f}\r\n", static_cast<double>(mVertices[i]),
                       static_cast<double>(mVertices[i + 1]), static_cast<double>(mVertices[i + 2]));
    // OBJ counts vertices from 1 and the faces here from 0: indices 0 1 2 are written as 1 2 3.
    for (uint32_t f = 0; f < faceCount; ++f)
        fmt::format_to(std::back_inserter(text), "f {} {} {}\r\n", faces[3 * f] + 1, faces[3 * f + 1] + 1,
                       faces[3 * f + 2] + 1);
    return SaveFileReplacing(path ? path : "", text.data(), text.size());
}
