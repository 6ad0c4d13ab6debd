#pragma once
// Which side of an edge loop the object's material lies on at the loop's
// height, told by the flat faces that meet the loop.
#include <vector>

class CPolylinef;
struct CFace2;

// For each loop (closed, about its box's centre), whether it is an outer
// boundary of the material at its height, never a hole: the flat faces that
// share its segments lie within it along more of its length than beyond it
// (a loop the weld ran through pieces touching at points meets some beyond)
// and face away from the walls that meet it (a plate's top and bottom, a
// boss's top; a blind hole's floor faces its walls). A loop that no flat
// face meets is not outer.
std::vector<char> LoopsWithMaterialInside(const std::vector<const CPolylinef*>& loops,
                                          const std::vector<CFace2>& faces);
