#pragma once
// Drilling: one drill plunged straight down at each picked hole position inside
// the machining region, nearest hole next. Spot drilling differs only in its
// name and program comment. The setup hands it the surface-model form of
// Generate, though it uses only the region and the program zero.

#include <functional>
#include <optional>
#include <vector>

#include "camlib/DrillHole.h"
#include "camlib/OpCommon.h"

struct DrillLocation {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;  // model coordinates, the depth the drill goes down to
    // The hole measured there; positions from older job files have none.
    std::optional<DrillHole> hole;
};

// Puts the holes in drilling order: first the lowest in y of those leftmost in x
// (the last one in the list on a tie), then each time the nearest remaining hole
// in XY, the earlier one in the list on a tie (for a few thousand holes, in the
// list as the exchanges of nearer holes into each slot leave it).
void OrderDrillLocations(std::vector<DrillLocation>& holes);
// The same, calling `step` with the number of holes ordered since its last call
// (a few thousand at a time); false from it stops the ordering, which then
// returns false with the holes in no particular order.
bool OrderDrillLocations(std::vector<DrillLocation>& holes, const std::function<bool(std::size_t)>& step);

class bvOpDrilling : public OpSettings<CMachineOp3D> {
public:
    using CMachineOp::SetFeedrate;

    std::wstring GetDisplayName() const override;
    // A null drill is stored too.
    void SetTool(std::shared_ptr<CTool> value) override;
    std::shared_ptr<CMachineOp> Clone() const override { return CloneOperation(*this); }
    // The only rate: the plunge rate is the feed rate.
    Dimension GetFeedrate() const override { return plungerate; }
    void SetFeedrate(const Dimension& value) override { plungerate = value; }
    const char* GetDefaultsKey() const override { return "drillingDefaults"; }
    json_value ToJSON() const override;
    bool FromJSON(const json_value& value) override;
    const char* GetTypeKey() const override { return "drilling"; }
    bool IsThreeD() const override { return false; }
    // The model, net and box are not used; positions are offset by the origin
    // and kept when inside the region.
    bool Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> net, const BoundingBox& box,
                  const MachineRegion::Polylines& region, const Point& origin,
                  std::shared_ptr<bv::progress> progress) override;
    bool SetRegion(const MachineRegion::Polylines&) override { return true; }
    void ClearRegion() override {}

    void AddLocation(double x, double y, double z);
    void AddLocation(double x, double y, double z, const DrillHole& hole);
    // Every position through the map, as when the part is scaled or turned.
    void MapLocations(const std::function<Point(const Point&)>& map);
    const std::vector<DrillLocation>& GetLocations() const { return locations; }
    // Measured holes that no longer open upwards (a blind hole turned over, a
    // hole turned on its side); they are not drilled.
    int CountHolesClosedFromAbove() const;
    // Measured holes the tool cuts wider than, where it reaches down to.
    int CountHolesNarrowerThanTool() const;
    // The positions (model coordinates) where the last calculation found the
    // part's material above the drill's depth: no hole of the part lies there
    // any more (the part was replaced or moved apart from them). They are not
    // drilled.
    const std::vector<Point>& GetPointsOffHoles() const { return pointsOffHoles; }
    void SetSpotDrill(bool spot);
    bool IsSpotDrill() const { return spotDrill; }

protected:
    const char* PostTitle() const override { return spotDrill ? "Spot Drilling" : "Drilling"; }
    const char* ProgressTitle() const override { return "Drilling"; }

private:
    std::vector<DrillLocation> locations;
    std::vector<Point> pointsOffHoles;
    bool spotDrill = false;
};
