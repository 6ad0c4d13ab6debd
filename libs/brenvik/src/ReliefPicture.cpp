// The relief's heights as a grey picture, and saving it as PNG.
#include "brenvik/ReliefModel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bv/PngEncode.h"
#include "bv/dimension.h"
#include "bv/platform/SaveFile.h"
#include "bv/str.h"

namespace relief_picture {

// The lowest and highest height of the grid; false when `going`, asked
// between rows with the share done, said stop.
bool HeightRange(const ReliefGrid& grid, double& lowest, double& highest, const std::function<bool(double)>& going)
{
    const int W = grid.GetWidth(), H = grid.GetHeight();
    lowest = highest = BV_UNSET_VALUE;
    for (int j = 0; j < H; ++j) {
        if (going && !going(double(j) / H))
            return false;
        for (int i = 0; i < W; ++i) {
            const double v = grid.GetData(i, j);
            if (lowest == BV_UNSET_VALUE || v < lowest)
                lowest = v;
            if (highest == BV_UNSET_VALUE || v > highest)
                highest = v;
        }
    }
    return true;
}

// Picture row y (grid row H - 1 - y) as RGB greys: the share of the range
// first, then the grey, so the highest cell's share is exactly 1 and full
// white (scaling by 255 / range first left it at 254.99…, which truncates to
// 254 for many ranges). All black when every cell is equal.
void GreyRow(const ReliefGrid& grid, double lowest, double highest, int y, unsigned char* rgb)
{
    const int W = grid.GetWidth(), j = grid.GetHeight() - 1 - y;
    const double range = highest - lowest;
    for (int i = 0; i < W; ++i) {
        const auto grey = lowest == highest ? static_cast<unsigned char>(0)
                                            : static_cast<unsigned char>(std::clamp(
                                                  (grid.GetData(i, j) - lowest) / range * 255.0, 0.0, 255.0));
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = grey;
    }
}

}  // namespace relief_picture

ReliefImage MakeHeightImage(const ReliefGrid& grid)
{
    const int W = grid.GetWidth(), H = grid.GetHeight();
    ReliefImage picture(W, H);
    if (!picture.IsOk())
        return picture;
    double lowest = 0, highest = 0;
    relief_picture::HeightRange(grid, lowest, highest, {});
    std::vector<unsigned char> row(std::size_t(W) * 3);
    for (int y = 0; y < H; ++y) {
        relief_picture::GreyRow(grid, lowest, highest, y, row.data());
        for (int i = 0; i < W; ++i)
            picture.SetRGB(i, y, row[3 * i], row[3 * i + 1], row[3 * i + 2]);
    }
    return picture;
}

bool bvReliefModel::EncodeImage(std::string& png, const std::function<bool(double share)>& going) const
{
    png.clear();
    if (!grid || grid->GetWidth() <= 0 || grid->GetHeight() <= 0)
        return false;
    // The range's share of the time, measured at the largest relief; the
    // rows, made as they are encoded, take the rest. The picture is never
    // held whole: at 12 M cells it would be 36 MB, seconds to fill.
    constexpr double kRangeShare = 0.05;
    double lowest = 0, highest = 0;
    if (!relief_picture::HeightRange(*grid, lowest, highest, [&](double share) {
            return !going || going(kRangeShare * share);
        }))
        return false;
    std::vector<unsigned char> row(std::size_t(grid->GetWidth()) * 3);
    return EncodePngRows(
        grid->GetWidth(), grid->GetHeight(), 3,
        [&](int y) {
            relief_picture::GreyRow(*grid, lowest, highest, y, row.data());
            return row.data();
        },
        png, [&](double share) { return !going || going(kRangeShare + (1.0 - kRangeShare) * share); });
}

bool bvReliefModel::SaveImage(std::wstring path)
{
    std::string png;
    return EncodeImage(png) && SaveFileReplacing(ToUtf8(path), png.data(), png.size());
}
