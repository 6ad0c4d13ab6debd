#pragma once
// Picking the model's outlines for a contour toolpath: every edge of the
// polygon model is a candidate, a click toggles the one under the cursor, and
// a small modeless dialog lists the chosen ones, most recently picked first.
// The owner is told once through its callback (true for OK, false for Cancel
// or destruction) and then collects the selection. GUI thread only.

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "camlib/OpContour.h"
#include "view/Pickable.h"
#include "view/Scene.h"

class SelectDialog;
class wxWindow;

struct SelectableContour : OpContour {
    // 0 when never picked, or unpicked by a click; the latest pick has the highest.
    int selectOrder = 0;
    // Position among all edges at creation; shown in the list.
    int index = 0;
    bool selected = false;
    // Paths of fewer than 3 points are never tested or selected.
    bool pickable = true;
    // The path in window pixels for the view it was projected in.
    CPolyline projected;
};

class PolylinePicker : public Pickable {
public:
    // offsetMM: the tool radius. The contour list is only read.
    PolylinePicker(wxWindow* parent, const std::vector<OpContour>* current, std::function<void(bool)> onDone,
                   double offsetMM);
    // The owner's callback may run here (with false) when it has not run yet;
    // it must not destroy the picker again.
    ~PolylinePicker() override;

    bool OnPick() override;
    bool OnHover() override;

    // The selected paths in list order.
    void CollectSelected(std::vector<OpContour>* out) const;

    // A row is the row-th selected candidate in list order; a negative row does nothing.
    void ToggleFlipRow(int row);
    void SetFlipRow(int row, bool flip);
    void RemoveRow(int row);
    // Removes the selection drawings and tells the owner; the owner may destroy
    // the picker inside its callback.
    bool Finish(bool ok);

    const std::vector<SelectableContour>& GetEntries() const { return entries_; }
    SelectDialog* GetDialog() const { return dialog_; }

private:
    void NotifyDone(bool ok);
    // The first pickable candidate within reach of the pick point, or -1.
    int FindNear();
    int EntryOfRow(int row) const;
    // Projects every pickable path again when the view changed since the last time.
    void UpdateProjection();
    void Recompute(SelectableContour& entry) const;
    void RefillList();
    void Redraw();

    SelectDialog* dialog_ = nullptr;
    std::vector<SelectableContour> entries_;
    std::function<void(bool)> onDone_;
    bv::scene_handle hoverObject_;
    bv::scene_handle selectedObject_;
    bv::scene_handle offsetObject_;
    double offset_ = 0.0;
    bool finished_ = false;
    // The view the cached projections belong to.
    const CGLEngine* projectedEngine_ = nullptr;
    glm::mat4 projectedModelView_{0.0f};
    glm::mat4 projectedProjection_{0.0f};
    double projectedWidth_ = -1.0;
    double projectedHeight_ = -1.0;
};
