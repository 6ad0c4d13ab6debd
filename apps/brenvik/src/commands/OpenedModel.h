#pragma once
// What the model-opening commands share: asking for a file and putting a
// newly read model into the document.

#include <functional>
#include <memory>
#include <string>

class CBrenvikDoc;
class CGeometry;
class CPolygonModel2;
class bvProgressBar;
namespace bvView {
class PreparedModel;
}

// The chosen path, or empty when the prompt was cancelled.
std::wstring AskForModelFile(const char* filter);

// What the view draws of a model an open made, made while the open's
// progress display is still shown, before the document takes the model: a
// large model's vertex data and buffer objects take seconds, and the document's
// change that follows is then short. Every open that puts a model in place
// goes through it.
// The share of an open's window that reading and building the model take,
// as measured on a 2 M-triangle STL under a software renderer; the view's
// preparation (OpenedView::Step, through PolledRun::Take) fills the rest.
constexpr double kModelWorkShare = 0.6;

class OpenedView {
public:
    // The vertex data on a worker polled by the display, then the buffer
    // objects a part at a time with the display answering between the parts.
    // False when the user pressed Cancel meanwhile: nothing of it is kept.
    // True with nothing made where no view draws models. A failure (memory
    // running out) throws, in the words of PolledRun's failures.
    bool Prepare(bvProgressBar& display, const std::shared_ptr<CGeometry>& model);
    // For PolledRun::Take.
    std::function<bool(bvProgressBar&)> Step(const std::shared_ptr<CGeometry>& model);
    // Hands what was made to the view, whose next draw of the model takes it;
    // call it right before the document takes the model.
    void Offer();

private:
    std::shared_ptr<bvView::PreparedModel> prepared;
};

// Makes `model` the document's geometry. With `replace` the job and its
// operations stay and only stock and program zero follow the new part (that
// refit is not undoable); otherwise the job starts afresh around it. Then the
// path joins the recent files, the main window rebuilds for the new document,
// the orient step is queued (with `orient`), and the view is fitted once the
// window catches up.
void InstallOpenedModel(CBrenvikDoc& doc, std::shared_ptr<CPolygonModel2> model, bool replace,
                        const std::wstring& path, bool orient = true);
