#include "commands/CMDOpenImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include <wx/app.h>
#include "BarShare.h"
#include "Brenvik.h"
#include "PopupProgressBar.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/ReliefModel.h"
#include "bv/MemoryWatch.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/Translate.h"
#include "commands/ImageWorkerLoad.h"
#include "commands/PolledWorker.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/JobTypeReset.h"
#include "commands/OpenedModel.h"
#include "commands/UnsavedChanges.h"
#include "dlgImageSettings.h"

namespace {

constexpr double kDefaultPixelsPerMM = 150 / 25.4;
// The building window's steps, their shares of the time estimated from the
// passes each makes over the pixels kept: the shrink (when there is one) one
// copy, the heights two passes with arithmetic, what the view draws of the
// relief two triangles a pixel made, then turned into vertex data and copied
// to the driver. Then the relief goes in, after the Cancel is taken away.
constexpr double kShrinkShare = 0.15;
constexpr double kHeightShare = 0.4;
constexpr double kViewShare = 0.45;
constexpr unsigned kBuildRange = 1000;

// The display's own answers, and "stop" once the memory watch has stopped
// the work: the relief is built on this thread, polling its display.
class WatchedDisplay : public bvProgressBar {
public:
    WatchedDisplay(std::shared_ptr<bvProgressBar> shown, const bv::MemoryWatch& watch)
        : shown_(std::move(shown)), watch_(watch)
    {
    }
    bool Update(unsigned position) override { return shown_->Update(position) && !watch_.Stopped(); }
    void Done() override { shown_->Done(); }
    void Show() override { shown_->Show(); }
    void Hide() override { shown_->Hide(); }
    void SetMessage(std::wstring message) override { shown_->SetMessage(std::move(message)); }
    bool IsShown() override { return shown_->IsShown(); }
    void SetRange(int minimum, int maximum, std::wstring message) override
    {
        shown_->SetRange(minimum, maximum, std::move(message));
    }
    void StartMulti(int parts, std::wstring message) override { shown_->StartMulti(parts, std::move(message)); }
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return shown_->GetNextProgress(); }

private:
    std::shared_ptr<bvProgressBar> shown_;
    const bv::MemoryWatch& watch_;
};

// OpenedView::Prepare over the window's last step; false, the window closed,
// after a Cancel or a failure (said).
bool PrepareTheReliefView(CBrenvik* app, CPopupProgressBar& window, OpenedView& view,
                          const std::shared_ptr<bvReliefModel>& relief)
{
    bool prepared = false;
    try {
        BarShare viewBar(window, static_cast<unsigned>(kBuildRange * (1 - kViewShare)), kBuildRange - 1);
        prepared = view.Prepare(viewBar, relief);
    } catch (...) {
        window.Done();
        app->Error(FailureText(std::current_exception()));
        return false;
    }
    if (!prepared)
        window.Done();
    return prepared;
}

} // namespace

ReliefImage ShrinkImage(const ReliefImage& image, int width, int height, bvProgressBar* progress)
{
    if (!image.IsOk() || width <= 0 || height <= 0)
        return {};
    // The toolkit's nearest-pixel resampling (its normal quality), taken in
    // 16.16 fixed point as the toolkit takes it so reliefs stay as they were,
    // row by row so that a Cancel is heard while a large picture shrinks.
    constexpr int kRowsPerPoll = 32;
    const std::uint64_t oldWidth = static_cast<std::uint64_t>(image.GetWidth());
    const std::uint64_t oldHeight = static_cast<std::uint64_t>(image.GetHeight());
    const std::uint64_t xDelta = (oldWidth << 16) / static_cast<std::uint64_t>(width);
    const std::uint64_t yDelta = (oldHeight << 16) / static_cast<std::uint64_t>(height);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const unsigned char* source = image.GetData();
    unsigned char* to = rgb.data();
    std::uint64_t y = 0;
    for (int row = 0; row < height; ++row, y += yDelta) {
        if (progress && row % kRowsPerPoll == 0 &&
            !progress->Update(static_cast<unsigned>(std::uint64_t(row) * 1000 / std::uint64_t(height))))
            return {};
        const unsigned char* line = source + (y >> 16) * oldWidth * 3;
        std::uint64_t x = 0;
        for (int column = 0; column < width; ++column, x += xDelta, to += 3)
            std::memcpy(to, line + (x >> 16) * 3, 3);
    }
    return ReliefImage(width, height, std::move(rgb));
}

void ImageTargetSize(int width, int height, const ImageReliefSettings& settings, int& targetWidth,
                     int& targetHeight)
{
    targetWidth = width;
    targetHeight = height;
    if (!settings.allowResize || !(settings.pixelsPerMM > 0) || width <= 0)
        return;
    // Cut to whole pixels in floating point: the dialog has capped the sizes.
    const double w = std::trunc(settings.xSize * settings.pixelsPerMM);
    const double h = std::trunc(w * (static_cast<double>(height) / width));
    if (w > 0 && h > 0 && w < width) {
        targetWidth = static_cast<int>(w);
        targetHeight = static_cast<int>(h);
    }
}

bool ImageToRelief(ReliefImage image, const ImageReliefSettings& settings, bvReliefModel& relief,
                   std::shared_ptr<bvProgressBar> progress)
{
    int width = 0;
    int height = 0;
    ImageTargetSize(image.GetWidth(), image.GetHeight(), settings, width, height);
    const bool shrinks = width != image.GetWidth() || height != image.GetHeight();
    // One bar over the steps, which only moves forward.
    const BarSteps steps(kBuildRange, {shrinks ? kShrinkShare : 0.0, kHeightShare, kViewShare});
    if (shrinks) {
        std::unique_ptr<BarShare> shrinkBar;
        if (progress)
            shrinkBar = std::make_unique<BarShare>(*progress, steps.Begin(0), steps.End(0));
        image = ShrinkImage(image, width, height, shrinkBar.get());
        if (!image.IsOk())
            return false;
    }
    // The pitch divides by width - 1: a picture one pixel wide has none.
    if (image.GetWidth() < 2 || image.GetHeight() < 2)
        return false;
    const double pitch = settings.xSize / (image.GetWidth() - 1);
    std::shared_ptr<bvProgressBar> heightBar;
    if (progress)
        heightBar = std::make_shared<BarShare>(*progress, steps.Begin(1), steps.End(1));
    return relief.SetImage(std::move(image), pitch, settings.zSize, !settings.blackIsLow, heightBar);
}

bool AskImageSettings(CBrenvik*, ImageReliefSettings& settings, int imageWidth, int imageHeight)
{
    CdlgImageSettings dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, CdlgImageSettings::kDialogId,
                             bv::Translate("Image Settings"), wxDefaultPosition, wxSize(400, 300),
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.SetPixelWidth(imageWidth);
    dialog.SetPixelHeight(imageHeight);
    dialog.SetXSize(settings.xSize);
    dialog.SetYSize(imageWidth > 0 ? settings.xSize * imageHeight / imageWidth : settings.ySize);
    dialog.SetZSize(settings.zSize);
    dialog.SetBlackIsLow(settings.blackIsLow);
    dialog.SetAllowResize(settings.allowResize);
    dialog.SetMetric(settings.metric);
    dialog.SetPixelsPerMM(settings.pixelsPerMM);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The dialog takes no size a relief is not made at.
    settings.xSize = dialog.GetXSize();
    settings.ySize = dialog.GetYSize();
    settings.zSize = dialog.GetZSize();
    settings.blackIsLow = dialog.GetBlackIsLow();
    settings.allowResize = dialog.GetAllowResize();
    settings.pixelsPerMM = settings.allowResize ? dialog.GetPixelsPerMM() : -1;
    return true;
}

bool CCMDOpenImage::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    // The name's bytes go to the file system as they came, UTF-8 or not.
    std::string pathBytes;
    if (args.IsObject() && args.HasMember("filename"))
        args["filename"].GetString(pathBytes);
    std::wstring path = ToWide(pathBytes);
    if (path.empty()) {
        path = OpenFileDialog(L"Image files (*.bmp *.png *.jpg)|*.bmp;*.png;*.jpg;*.jpeg");
        pathBytes = ToUtf8(path);
    }
    if (path.empty() || !doc || !MayDiscardDocument(doc))
        return false;

    ImageReliefSettings settings;
    settings.pixelsPerMM = kDefaultPixelsPerMM;
    settings.metric = app->GetDisplayMM();
    settings.allowResize = true;

    // The decoders cannot be stopped part way: the file is read in the worker
    // program, which a Cancel ends.
    ReliefImage image;
    std::wstring message;
    ImageLoadOutcome outcome = ImageLoadOutcome::Cancelled;
    PolledRun run = RunBehindPopupProgress(bv::Translate("Load Image"), [&](const auto& progress) {
        outcome = LoadImageFileInWorker(pathBytes, image, message, progress);
    });
    if (run.failure) {
        app->Error(FailureText(run.failure));
        return false;
    }
    if (!run.Take() || outcome == ImageLoadOutcome::Cancelled)
        return false;
    if (outcome == ImageLoadOutcome::Refused) {
        app->Error(message);
        return false;
    }
    if (!AskImageSettings(app, settings, image.GetWidth(), image.GetHeight()))
        return false;
    // The work is under its window from the moment OK is pressed, and the
    // window stays until the relief is in place.
    const auto window =
        std::static_pointer_cast<CPopupProgressBar>(CPopupProgressBar::Create(bv::Translate("Load Image")));
    window->SetRange(0, kBuildRange, bv::Translate("Load Image"));
    window->Show();
    window->Update(0);
    auto relief = std::make_shared<bvReliefModel>();
    bv::MemoryWatch watch(nullptr);
    const auto progress = std::make_shared<WatchedDisplay>(window, watch);
    const bool built = ImageToRelief(std::move(image), settings, *relief, progress);
    watch.Finish();
    if (!built) {
        window->Done();
        if (watch.Stopped())
            app->Error(ToWide(watch.Message("Loading the image")));
        return false;
    }
    // What the view draws of the relief is made while the Cancel is still
    // heard, so that the document's change is short and the view's first
    // frame after it takes what was made.
    OpenedView view;
    if (!PrepareTheReliefView(app, *window, view, relief))
        return false;
    // A Cancel pressed as the view was prepared still throws the relief away;
    // from here on none is taken.
    if (!window->Update(kBuildRange - 1) || !window->Finishing(FinishingText())) {
        window->Done();
        return false;
    }
    view.Offer();
    doc->SetGeometry(relief);
    NotifyFileLoaded();
    // A relief is machined from the top only, and nothing offers it another job
    // type: a two-sided job left from the model before would stay for good.
    ResetToThreeAxisJob(doc);
    ResetJobForNewGeometry(doc->shared_from_this(), GetRetractHeight());
    FinishDocumentChange(path);
    doc->MarkUnchanged();
    window->Done();
    PostViewFit();
    return true;
}
