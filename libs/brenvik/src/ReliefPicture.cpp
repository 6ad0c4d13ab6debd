// The relief's heights as a grey picture, and saving it as PNG.
#include "brenvik/ReliefModel.h"

#include <algorithm>
#include <string>

#include "bv/PngEncode.h"
#include "bv/dimension.h"
#include "bv/platform/SaveFile.h"
#include "bv/str.h"

ReliefImage MakeHeightImage(const ReliefGrid& grid)
{
    const int W = grid.GetWidth(), H = grid.GetHeight();
    ReliefImage picture(W, H);
    if (!picture.IsOk())
        return picture;
    double lowest = BV_UNSET_VALUE, highest = BV_UNSET_VALUE;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            const double v = grid.GetData(i, j);
            if (lowest == BV_UNSET_VALUE || v < lowest)
                lowest = v;
            if (highest == BV_UNSET_VALUE || v > highest)
                highest = v;
        }
    if (lowest == highest)
        return picture;
    // The share of the range first, then the grey: the highest cell's share is
    // exactly 1 and so full white. Scaling by 255 / range first left it at 254.99…
    // for many ranges, which truncates to 254.
    const double range = highest - lowest;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) {
            const double g = std::clamp((grid.GetData(i, j) - lowest) / range * 255.0, 0.0, 255.0);
            const auto grey = static_cast<unsigned char>(g);
            picture.SetRGB(i, H - 1 - j, grey, grey, grey);
        }
    return picture;
}

bool bvReliefModel::EncodeImage(std::string& png) const
{
    if (!grid)
        return false;
    const ReliefImage picture = MakeHeightImage(*grid);
    if (!picture.IsOk())
        return false;
    return EncodePng(picture.GetData(), picture.GetWidth(), picture.GetHeight(), 3, png);
}

bool bvReliefModel::SaveImage(std::wstring path)
{
    std::string png;
    return EncodeImage(png) && SaveFileReplacing(ToUtf8(path), png.data(), png.size());
}
