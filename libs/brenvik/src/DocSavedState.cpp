// Whether the document holds work that is not in a file.
#include "brenvik/BrenvikDoc.h"

#include <fmt/format.h>

#include "brenvik/Geometry.h"
#include "brenvik/JobFile.h"

namespace {

// The model is compared by identity and change count: writing it out would cost
// as much as a save, and every edit of a model counts its change.
std::string ModelState(const std::shared_ptr<CGeometry>& model)
{
    if (!model)
        return "none";
    const changecount count = model->GetChangeCount();
    return fmt::format("{}:{}:{}", model->GetUUID(), count.GetId(), count.GetCount());
}

std::string DocumentState(CBrenvikDoc& doc)
{
    return ModelState(doc.GetGeometry()) + "\n" + JobTextWithoutModel(doc);
}

}  // namespace

void CBrenvikDoc::MarkUnchanged() { unchangedState = DocumentState(*this); }

bool CBrenvikDoc::HasUnsavedChanges() { return DocumentState(*this) != unchangedState; }
