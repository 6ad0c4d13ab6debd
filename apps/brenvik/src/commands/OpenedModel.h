#pragma once
// What the model-opening commands share: asking for a file and putting a
// newly read model into the document.

#include <memory>
#include <string>

class CBrenvikDoc;
class CPolygonModel2;

// The chosen path, or empty when the prompt was cancelled.
std::wstring AskForModelFile(const char* filter);

// Makes `model` the document's geometry. With `replace` the job and its
// operations stay and only stock and program zero follow the new part (that
// refit is not undoable); otherwise the job starts afresh around it. Then the
// path joins the recent files, the main window rebuilds for the new document,
// the orient step is queued (with `orient`), and the view is fitted once the
// window catches up.
void InstallOpenedModel(CBrenvikDoc& doc, std::shared_ptr<CPolygonModel2> model, bool replace,
                        const std::wstring& path, bool orient = true);
