/*
 * Turns a polygon model's edges into candidates that the mouse can toggle and a dialog can flip or
 * remove. The constructor fills the list once; after that the entries only change state and order.
 * Mouse events go through FindNear, which tests the pick point against cached window projections,
 * while dialog rows go through EntryOfRow. A change to the selection or a flip then refills the
 * dialog's list and replaces the drawings. Completion goes through NotifyDone, so Finish and the
 * destructor together call the owner at most once.
 */
#include "view/PolylinePicker.h"

#include <algorithm>

#include <wx/window.h>

#include "Brenvik.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/dpi_scale.h"
#include "camlib/GuiPlatform.h"
#include "view/GLColor.h"
#include "view/GLEngine.h"
#include "view/SelectDialog.h"

PolylinePicker::PolylinePicker(wxWindow* parent, const std::vector<OpContour>* current,
                               std::function<void(bool)> onDone, double offsetMM)
    : onDone_(std::move(onDone)), offset_(offsetMM)
{
    CBrenvikDoc* doc = GetController().GetDoc();
    // Held for the whole constructor, because model is a plain pointer into this geometry.
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    const auto* model = dynamic_cast<const CPolygonModel2*>(geometry.get());
    if (model == nullptr) {
        GetPlatform()->Error(wxGetTranslation("Contour toolpaths require a polygon geometry").ToStdWstring());
    } else {
        for (int i = 0; i < model->GetObjectCount(); ++i) {
            const std::shared_ptr<bvPolygonObject::EdgeList> edges = model->GetObject(i)->GetEdges();
            if (!edges)
                continue;
            for (const PolygonEdge& edge : *edges) {
                SelectableContour entry;
                entry.path = edge.polyline;
                entry.uuid = edge.uuid;
                // Runs on across objects: with 4 edges in the first object, the second object's
                // first edge gets 4. It stays with the entry when OnPick sorts the list.
                entry.index = static_cast<int>(entries_.size());
                entry.pickable = edge.polyline.points.size() >= 3;
                entries_.push_back(std::move(entry));
            }
        }
    }
    if (current != nullptr) {
        for (const OpContour& contour : *current) {
            // Earlier choices are matched by uuid; one whose edge is gone or too short is dropped.
            // Their selectOrder stays 0, so they follow the contours picked later by mouse.
            const auto it = std::find_if(entries_.begin(), entries_.end(),
                                         [&](const SelectableContour& e) { return e.uuid == contour.uuid; });
            if (it == entries_.end() || !it->pickable)
                continue;
            it->selected = true;
            it->flip = contour.flip;
        }
    }
    for (SelectableContour& entry : entries_) {
        if (entry.selected)
            Recompute(entry);
    }

    const wxPoint where = parent ? parent->GetScreenPosition() : wxDefaultPosition;
    dialog_ = new SelectDialog(parent, this);
    // A dialog that failed to load is given up, not the picker: dialog_ becomes null and
    // RefillList skips it from then on. The problem text is read before Destroy.
    if (!dialog_->IsLoaded()) {
        const std::wstring problem = dialog_->GetProblem();
        dialog_->Destroy();
        dialog_ = nullptr;
        GetPlatform()->Error(problem);
    } else {
        dialog_->UpdateList(entries_);
        dialog_->Move(where);
        dialog_->Show();
    }
    Redraw();
}

PolylinePicker::~PolylinePicker()
{
    // Detached first, since the dialog was given a pointer to this picker and can outlive it until
    // the deferred Destroy takes effect.
    if (dialog_ != nullptr) {
        dialog_->Detach();
        // Deferred by the toolkit: one of the dialog's own handlers may be running.
        dialog_->Destroy();
        dialog_ = nullptr;
    }
    NotifyDone(false);
    offsetObject_.reset();
    selectedObject_.reset();
    hoverObject_.reset();
}

void PolylinePicker::Recompute(SelectableContour& entry) const
{
    entry.Offset(offset_);
}

void PolylinePicker::UpdateProjection()
{
    // Projecting every point of every edge per mouse event costs far more than a
    // frame on large models; the projection changes only with the view.
    if (!pickEngine_->MatricesValid())
        pickEngine_->SetupView();
    const ViewCamera& camera = pickEngine_->GetCamera();
    // projectedEngine_ starts null and FindNear has made sure that pickEngine_ is not, so the
    // first call always projects.
    if (projectedEngine_ == pickEngine_ && projectedModelView_ == camera.modelView &&
        projectedProjection_ == camera.projection && projectedWidth_ == camera.viewWidth &&
        projectedHeight_ == camera.viewHeight)
        return;
    for (SelectableContour& entry : entries_) {
        entry.projected.points.clear();
        if (!entry.pickable)
            continue;
        entry.projected.points.reserve(entry.path.points.size());
        for (const Pointf& p : entry.path.points) {
            const Pointf w = pickEngine_->Project(p);
            // Depth is dropped, so nearness is measured in the window plane alone.
            entry.projected.points.emplace_back(w.x, w.y, 0.0);
        }
    }
    projectedEngine_ = pickEngine_;
    projectedModelView_ = camera.modelView;
    projectedProjection_ = camera.projection;
    projectedWidth_ = camera.viewWidth;
    projectedHeight_ = camera.viewHeight;
}

int PolylinePicker::FindNear()
{
    if (pickEngine_ == nullptr)
        return -1;
    UpdateProjection();
    const double scale = bv::GetDpiScale();
    // List order decides between overlapping contours. As OnPick moves a newly selected one to the
    // front, a second click on the same spot reaches it first and unselects it.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].pickable && IsNearProjected(entries_[i].projected, scale))
            return static_cast<int>(i);
    }
    return -1;
}

bool PolylinePicker::OnPick()
{
    const int i = FindNear();
    if (i < 0)
        return false;
    SelectableContour& entry = entries_[static_cast<std::size_t>(i)];
    entry.selected = !entry.selected;
    if (entry.selected) {
        Recompute(entry);
        int highest = 0;
        // One above the highest order in use: with orders 0, 3 and 1 the new pick gets 4 and sorts
        // to the front.
        for (const SelectableContour& e : entries_)
            highest = std::max(highest, e.selectOrder);
        entry.selectOrder = highest + 1;
        // Sorting moves whole entries, projections included, so the cached view stays valid. It
        // also leaves entry referring to whichever element now has that position, so entry must
        // not be used after this.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const SelectableContour& a, const SelectableContour& b) {
                             return a.selectOrder > b.selectOrder;
                         });
    } else {
        entry.selectOrder = 0;
    }
    RefillList();
    Redraw();
    return true;
}

bool PolylinePicker::OnHover()
{
    hoverObject_.reset();
    const int i = FindNear();
    if (i < 0)
        return false;
    hoverObject_ = bv::scene::Get().AddPolyline(entries_[static_cast<std::size_t>(i)].path, GLColor::Red);
    hoverObject_->SetDepthTest(false);
    return true;
}

void PolylinePicker::CollectSelected(std::vector<OpContour>* out) const
{
    if (out == nullptr)
        return;
    out->clear();
    for (const SelectableContour& entry : entries_) {
        if (entry.selected)
            out->push_back(static_cast<const OpContour&>(entry));
    }
}

int PolylinePicker::EntryOfRow(int row) const
{
    if (row < 0)
        return -1;
    // Counts selected entries only: with entries selected, unselected, selected, row 1 gives index
    // 2. A row past the last one gives -1.
    int seen = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].selected)
            continue;
        if (seen == row)
            return static_cast<int>(i);
        ++seen;
    }
    return -1;
}

void PolylinePicker::ToggleFlipRow(int row)
{
    if (row < 0)
        return;
    const int i = EntryOfRow(row);
    if (i >= 0) {
        SelectableContour& entry = entries_[static_cast<std::size_t>(i)];
        entry.flip = !entry.flip;
        Recompute(entry);
        RefillList();
    }
    Redraw();
}

void PolylinePicker::SetFlipRow(int row, bool flip)
{
    if (row < 0)
        return;
    const int i = EntryOfRow(row);
    if (i >= 0 && entries_[static_cast<std::size_t>(i)].flip != flip) {
        SelectableContour& entry = entries_[static_cast<std::size_t>(i)];
        entry.flip = flip;
        Recompute(entry);
        RefillList();
    }
    Redraw();
}

void PolylinePicker::RemoveRow(int row)
{
    if (row < 0)
        return;
    const int i = EntryOfRow(row);
    if (i >= 0) {
        // selectOrder is kept and nothing is sorted; a later pick assigns a new highest order
        // anyway.
        entries_[static_cast<std::size_t>(i)].selected = false;
        RefillList();
    }
    Redraw();
}

bool PolylinePicker::Finish(bool ok)
{
    selectedObject_.reset();
    offsetObject_.reset();
    // Last: the owner may destroy the picker in its callback.
    NotifyDone(ok);
    return true;
}

void PolylinePicker::NotifyDone(bool ok)
{
    if (finished_)
        return;
    // Set before the call: the callback may destroy the picker, and its destructor comes back
    // here.
    finished_ = true;
    if (onDone_)
        onDone_(ok);
}

void PolylinePicker::RefillList()
{
    if (dialog_ != nullptr)
        dialog_->UpdateList(entries_);
}

void PolylinePicker::Redraw()
{
    std::vector<CPolylinef> paths;
    std::vector<CPolylinef> offsets;
    for (const SelectableContour& entry : entries_) {
        if (!entry.selected)
            continue;
        paths.push_back(entry.path);
        // One contour can give several offset paths or none, so they are gathered flat.
        offsets.insert(offsets.end(), entry.offsetPaths.begin(), entry.offsetPaths.end());
    }
    selectedObject_ = bv::scene::Get().AddPolylines(paths, GLColor::Red);
    offsetObject_ = bv::scene::Get().AddPolylines(offsets, GLColor::Magenta);
}
