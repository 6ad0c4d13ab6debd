/*
 * Starts a path picking through the installed maker or, when there is none, through an adapter
 * that owns a PolylinePicker over the main window.
 */
#include "ContourPicking.h"

#include "MainFrameWindow.h"
#include "view/PolylinePicker.h"

namespace {

ContourPickingMaker& Maker()
{
    static ContourPickingMaker maker;
    return maker;
}

class ViewContourPicking : public ContourPicking {
public:
    ViewContourPicking(const std::vector<OpContour>& current, ContourPickingDone done, double radius)
        : picker(std::make_unique<PolylinePicker>(GetMainFrameWindow(), &current, std::move(done), radius))
    {
    }
    // Replaces whatever out held, so no paths from an earlier call remain.
    void GetSelection(std::vector<OpContour>& out) override
    {
        out.clear();
        picker->CollectSelected(&out);
    }

private:
    std::unique_ptr<PolylinePicker> picker;
};

}  // namespace

void SetContourPickingMaker(ContourPickingMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<ContourPicking> StartContourPicking(const std::vector<OpContour>& current, ContourPickingDone done,
                                                    double radius)
{
    // An installed maker takes over completely: no PolylinePicker is created and the main window
    // is not asked for.
    if (Maker())
        return Maker()(current, std::move(done), radius);
    return std::make_unique<ViewContourPicking>(current, std::move(done), radius);
}
