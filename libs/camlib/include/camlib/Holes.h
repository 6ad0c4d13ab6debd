#pragma once
// Circular vertical holes of a mesh: which edge loops are holes, merging the
// records of one hole found at several heights, and grouping hole diameters
// for drilling.
#include <memory>
#include <vector>

#include "bv/Point.h"
#include "bv/Polyline.h"

class json_value;
class bvPolygonObject;

enum HoleType : int { kHoleUnknown = 0, kHoleBlind = 1, kHoleThrough = 2, kHoleCountersink = 3 };

struct hole {
    Point2d p;  // centre
    double zmin = 0.0;
    double zmax = 0.0;
    double diameter = 0.0;
    bool enabled = true;
    int type = kHoleUnknown;
    std::vector<CPolylinef> profiles;  // the edge loops the record was made from
};

using HoleList = std::vector<hole>;

// One drill size: the holes it drills and the drill's settings. Hole
// clustering fills diameter and holes; the drill command owns the rest.
struct drill_group {
    double diameter = 0.1;
    std::vector<hole> holes;
    int toolNumber = 1;
    double breakThru = 0.0;   // extra depth below a through hole
    double tipAngle = 0.0;    // degrees; 0 is a flat tip
    bool enabled = true;
    bool spot = false;
    double spotDepth = 0.0;
    double plungeRate = 10.0;  // document unit per minute
    int rpm = 5000;

    // Mean of the members' diameters; 0 without members.
    double MeanDiameter() const;
    // Largest distance of a member's diameter from the cluster's; 0 without members.
    double MaxDeviation() const;
    // Rounds the diameter (halves away from zero) and gives it to every member.
    void SnapDiameter(int decimals);
};

using HoleCluster = drill_group;

// Accepts a loop of at least minPoints points whose box is square within
// 20 * tolerance and whose points lie at nearly one distance from the box
// centre; fills p, diameter, zmin, zmax and appends the loop to profiles.
bool HoleFromLoop(hole& record, const CPolylinef& loop, double tolerance, int minPoints);
// As HoleFromLoop, with the centre of the circle through three of the points.
bool HoleFromLoopByCircle(hole& record, const CPolylinef& loop, double tolerance, int minPoints);

// Merges records whose centres and diameters agree within the tolerance;
// the first survives, spanning all their heights and holding all their loops.
bool FilterHoles(std::vector<hole>& holes, double tolerance);
bool FilterHoles(const std::shared_ptr<std::vector<hole>>& holes, double tolerance);
void MergeHoles(hole& into, const hole& from);
// Drops later members whose centres lie within the distance of an earlier one,
// widening the earlier one's heights.
void MergeNearbyHoles(drill_group& cluster, double distance);

// One-dimensional k-means of the diameters. Returns the largest deviation of
// a member from its cluster at the start of the last pass; 0 for no holes.
double ClusterHoleDiameters(const std::vector<hole>& holes, int k, std::vector<drill_group>& clusters,
                            bool onlyEnabled, int iterations);
void SortClustersAscending(std::vector<drill_group>& clusters);
void SortClustersDescending(std::vector<drill_group>& clusters);
void SnapClusterDiameters(std::vector<drill_group>& clusters, int decimals);

// The hole candidates among the object's edges (at least 10 points each),
// but for loops whose flat faces lie only within them (outer boundaries),
// then merged with the holes already in the list. A loop that is no hole
// whole but passes within the mesh's weld of itself (holes touching at a
// corner) is tried a part at a time, cut there.
void FindHoles(const std::shared_ptr<bvPolygonObject>& object, std::vector<hole>& holes, double tolerance);

bool JsonArchive(json_value& value, int mode, hole& record);
int GetHoleMemorySize(const hole& record);
std::shared_ptr<std::vector<hole>> MakeHoleList();
