#pragma once
// Welds the corners of a triangle soup by distance: a corner closer than the
// tolerance to a known vertex gets that vertex's index, any other corner
// becomes a new vertex with the next index. Candidates are found through a
// k-d tree that grows with every vertex and is never rebalanced.
#include <cstdint>
#include <vector>

#include "bv/Point.h"

struct VertexKdNode {
    int32_t index = 0;
    float x = 0, y = 0, z = 0;
    VertexKdNode* left = nullptr;
    VertexKdNode* right = nullptr;
};

struct KdSearchResult {
    VertexKdNode* node = nullptr;
    float distance2 = 0;
};

class VertexKdTree {
public:
    VertexKdTree() = default;
    VertexKdTree(const VertexKdTree&) = delete;
    VertexKdTree& operator=(const VertexKdTree&) = delete;
    ~VertexKdTree() { Clear(); }

    void Clear();
    uint32_t Add(float x, float y, float z);
    // The nodes strictly closer than the radius, nearest first; among equal
    // distances the one met first (node, near side, far side) comes first.
    uint32_t Search(const Pointf& p, float radius, uint32_t maxResults, KdSearchResult* results) const;
    uint32_t FindNearest(const Pointf& p, float radius, bool& found) const;
    std::size_t size() const { return nodes.size(); }

private:
    VertexKdNode* root = nullptr;
    std::vector<VertexKdNode*> nodes;
};

class VertexLookup {
public:
    explicit VertexLookup(float tolerance) : tolerance(tolerance) {}

    uint32_t GetIndex(const Pointf& p);
    // x, y, z of every vertex in index order; requires at least one vertex.
    const float* GetVertices() const;
    uint32_t GetVertexCount() const { return static_cast<uint32_t>(mVertices.size() / 3); }
    // The vertices and faceCount index triples (0-based) as a text mesh with
    // CR LF line ends. False when the file cannot be created.
    bool SaveAsObj(const char* path, uint32_t faceCount, const uint32_t* faces) const;

private:
    float tolerance;
    std::vector<float> mVertices;
    VertexKdTree tree;
};
