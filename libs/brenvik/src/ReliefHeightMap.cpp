// Making a relief's heights from a picture.
#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefUi.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "bv/PerfTimer.h"
#include "bv/Primitives.h"
#include "bv/dimension.h"
#include "bv/progress.h"

bool bvReliefModel::SetImage(ReliefImage newImage, double pitch, double depth, bool invert,
                             std::shared_ptr<bvProgressBar> progress)
{
    Changed();
    dx = pitch;
    dy = pitch;
    grid = std::make_shared<ReliefGrid>(newImage.GetWidth(), newImage.GetHeight(), 0.0f);
    ReliefImage previous;
    if (image.IsOk())
        previous = image.Copy();
    image = std::move(newImage);
    start = Point(0, 0, 0);

    std::shared_ptr<bvProgressBar> part;
    if (progress) {
        // One part: the build's two passes are its own range.
        progress->StartMulti(1, ReliefText("Load Image"));
        progress->Show();
        part = progress->GetNextProgress();
    }
    if (!BuildHeightMap(depth, invert, part)) {
        image = previous;
        return false;
    }
    if (progress)
        progress->Done();
    return true;
}

bool bvReliefModel::BuildHeightMap(double depth, bool invert, const std::shared_ptr<bvProgressBar>& part)
{
    if (!(depth > 0)) {
        spdlog::error("height > 0");
        return false;
    }
    const int W = grid->GetWidth(), H = grid->GetHeight();
    if (!image.IsOk() || image.GetWidth() != W || image.GetHeight() != H)
        return false;
    double scale = depth / 256.0;
    if (invert)
        scale = -scale;
    bv::PerfTimer timer;
    timer.Start();
    if (part) {
        part->SetRange(0, 2 * H, ReliefText("Build Height Map"));
        part->Show();
    }
    // The grid was all zeros when the build began, so a cancel restores it by
    // clearing it; no second copy of a large grid is needed.
    auto cancelled = [&](int position) {
        if (!part || part->Update(static_cast<unsigned>(position)))
            return false;
        grid->Resize(W, H, 0.0f);
        return true;
    };

    double min = BV_UNSET_VALUE, max = BV_UNSET_VALUE;
    // The ends as stored: measured from the float cells, the darkest cell lands on
    // exactly 0 and the brightest on exactly the depth (from the double ends, the
    // float rounding of the first pass left them a hair off, even below 0).
    float low = 0.0f, high = 0.0f;
    for (int r = 0; r < H; ++r) {
        if (cancelled(r))
            return false;
        for (int c = 0; c < W; ++c) {
            const double grey = (double(image.GetRed(c, r)) + image.GetGreen(c, r) + image.GetBlue(c, r)) / 3.0;
            const double v = grey * scale;
            const float stored = static_cast<float>(v);
            grid->SetData(c, H - 1 - r, stored);
            if (v > max || max == BV_UNSET_VALUE)
                max = v;
            if (min > v || min == BV_UNSET_VALUE)
                min = v;
            if ((r == 0 && c == 0) || stored > high)
                high = stored;
            if ((r == 0 && c == 0) || stored < low)
                low = stored;
        }
    }
    const double range = double(high) - double(low);
    const bool flat = DOUBLE_EQ(min, max) || !(range > 0);
    for (int k = 0; k < H; ++k) {
        if (cancelled(H + k))
            return false;
        for (int c = 0; c < W; ++c) {
            const double share = flat ? 0.0 : (grid->GetData(c, k) - double(low)) / range;
            grid->SetData(c, k, static_cast<float>(share * depth));
        }
    }
    if (part)
        part->Done();
    timer.Log("Time to build all points:");
    return true;
}
