#pragma once
// Which side of an edge loop the object's material lies on at the loop's
// height, told by the flat faces that meet the loop.
#include <vector>

class CPolylinef;
struct CFace2;

// For each loop (closed, about the centre given for it), whether the flat
// faces that share one of its segments lie only within it: the loop is then
// an outer boundary of the material at its height, never a hole. A loop that
// no flat face meets (walls only, or no faces) is not outer.
std::vector<char> LoopsWithMaterialInside(const std::vector<const CPolylinef*>& loops,
                                          const std::vector<CFace2>& faces);
