#pragma once
// The work of "Save as 3D" that takes seconds on a large relief, run on the
// worker: the triangulation, which hears a cancel of its progress before
// every pass and hands the edges of its preview over to the GUI thread as it
// goes, and the write of its mesh.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brenvik/ReliefTriangulation.h"
#include "bv/Polyline.h"

namespace bv {
class FileWriter3d;
class progress;
}  // namespace bv

// The latest preview's edges, from the worker to the GUI thread: a newer
// picture replaces one not yet taken.
class PreviewHandover {
public:
    void Put(std::vector<CPolylinef> edges);
    // False when nothing was put since the last take.
    bool Take(std::vector<CPolylinef>& edges);

private:
    std::mutex lock;
    std::vector<CPolylinef> waiting;
    bool put = false;
};

// Every inner edge of the mesh as a two-point polyline.
std::vector<CPolylinef> PreviewEdges(DelaunaySubdivision& mesh);

// The refinement at `tolerance` (mm), its previews put into `previews`; the
// progress moves from `from` to `to` as the error comes down, and a cancel of
// it stops the refinement (`stopped`).
ReliefTriangulation TriangulateOnWorker(const bvReliefModel& relief, double tolerance, bv::progress& progress,
                                        double from, double to, PreviewHandover& previews);

// The mesh's triangles inside the relief, written and sealed beside `path`,
// the progress moving from `from` to its end. False after a cancel or a
// failure; `opened` tells whether the file could be opened.
bool WriteMeshOnWorker(DelaunaySubdivision& mesh, bv::FileWriter3d& writer, const std::wstring& path,
                       bv::progress& progress, double from, bool& opened);
