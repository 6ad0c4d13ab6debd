#include "ImageSettingsLogic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include <fmt/format.h>

#include "brenvik/ReliefModel.h"
#include "bv/str.h"
#include "camlib/Translate.h"
#include "gui/TypedNumber.h"
#include "gui/FormatNumber.h"
#include "gui/RangeMessages.h"

namespace {

constexpr double kMMPerInch = 25.4;
constexpr double kMaxPixelsPerMM = 12.0;
constexpr double kMaxPixelsPerInch = 300.0;

// Sets the flag for the lifetime of the scope, so the dialog's own writes do
// not run the coupling again.
class Updating {
public:
    explicit Updating(bool& flag) : flag(flag) { flag = true; }
    ~Updating() { flag = false; }

private:
    bool& flag;
};

} // namespace

// NaN for text without a finite number, which every check below refuses.
double ImageSettingsLogic::ReadLength(ImageField field)
{
    const auto typed = ReadTypedNumber(view.GetFieldText(field));
    const double value = typed ? *typed : std::numeric_limits<double>::quiet_NaN();
    return metric ? value : value * kMMPerInch;
}

double ImageSettingsLogic::ReadResolution()
{
    const auto typed = ReadTypedNumber(view.GetFieldText(ImageField::Resolution));
    const double value = typed ? *typed : std::numeric_limits<double>::quiet_NaN();
    return metric ? value : value / kMMPerInch;
}

void ImageSettingsLogic::WriteLength(ImageField field, double mm, int decimals)
{
    view.SetFieldText(field, InUserDecimals(DimensionDisplayText(mm, metric, decimals)));
}

void ImageSettingsLogic::WriteResolution()
{
    const double shown = metric ? pixelsPerMM : pixelsPerMM * kMMPerInch;
    view.SetFieldText(ImageField::Resolution, InUserDecimals(FormatNumberW(ZeroClamp(shown), 1)));
}

void ImageSettingsLogic::TieResolutionToWidth()
{
    // An X of 0 would give an endless resolution; the field keeps its last value.
    if (xSize > 0)
        pixelsPerMM = static_cast<double>(pixelWidth) / xSize;
}

double ImageSettingsLogic::MostResolutionShown() const
{
    const double side = std::max(xSize, ySize);
    const double perShown = metric ? 1.0 : kMMPerInch;
    constexpr double kTenths = 10;
    double most = std::floor(kMaxSidePixels * perShown / side * kTenths) / kTenths;
    // The side is cut to whole pixels as OK cuts it: the figure at the limit
    // itself, or one its rounding carries past it, is a tenth too many.
    while (most > 0 && !(std::trunc(side * (most / perShown)) <= kMaxSidePixels - 1))
        most = (std::round(most * kTenths) - 1) / kTenths;
    return most;
}

void ImageSettingsLogic::ReadFields()
{
    xSize = ReadLength(ImageField::X);
    ySize = ReadLength(ImageField::Y);
    zSize = ReadLength(ImageField::Z);
    pixelsPerMM = ReadResolution();
}

bool ImageSettingsLogic::Prepare()
{
    {
        Updating guard(updating);
        view.SetUnitLabels(metric ? bv::Translate("Units are MM") : bv::Translate("Units are Inch"),
                           metric ? bv::Translate("Pixels/MM") : bv::Translate("Pixels/Inch"));
        view.SelectBlackLow(blackIsLow);
        if (!allowResize)
            TieResolutionToWidth();
        view.SetResizeTicked(allowResize);
    }
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        view.ShowRefusal(bv::Translate("Image dimensions must be greater than zero"));
        return false;
    }
    {
        Updating guard(updating);
        WriteLength(ImageField::X, xSize, 2);
        WriteLength(ImageField::Y, ySize, 2);
        WriteLength(ImageField::Z, zSize, 2);
        WriteResolution();
    }
    OnUpdateUI();
    return true;
}

void ImageSettingsLogic::OnXSize()
{
    if (updating)
        return;
    Updating guard(updating);
    typedSize = ImageField::X;
    const double typed = ReadLength(ImageField::X);
    // Text being typed ("", "-") or no finite number: Y waits; OK names the field.
    if (!std::isfinite(typed))
        return;
    xSize = typed;
    ySize = xSize * (static_cast<double>(pixelHeight) / pixelWidth);
    WriteLength(ImageField::Y, ySize, 2);
    if (!view.IsResizeTicked()) {
        TieResolutionToWidth();
        WriteResolution();
    }
}

void ImageSettingsLogic::OnYSize()
{
    if (updating)
        return;
    Updating guard(updating);
    typedSize = ImageField::Y;
    const double typed = ReadLength(ImageField::Y);
    if (!std::isfinite(typed))
        return;
    ySize = typed;
    xSize = ySize * (static_cast<double>(pixelWidth) / pixelHeight);
    WriteLength(ImageField::X, xSize, 2);
    if (!view.IsResizeTicked()) {
        TieResolutionToWidth();
        WriteResolution();
    }
}

void ImageSettingsLogic::OnResolution()
{
    if (updating || view.IsResizeTicked())
        return;
    Updating guard(updating);
    const double resolution = ReadResolution();
    // A resolution of 0 (being typed) would give endless sizes; the sizes wait.
    if (!(resolution > 0) || !std::isfinite(resolution))
        return;
    pixelsPerMM = resolution;
    xSize = pixelWidth / pixelsPerMM;
    ySize = pixelHeight / pixelsPerMM;
    WriteLength(ImageField::X, xSize, 3);
    WriteLength(ImageField::Y, ySize, 3);
}

void ImageSettingsLogic::OnUpdateUI()
{
    ReadFields();
    const bool ticked = view.IsResizeTicked();
    if (!ticked && allowResize) {
        TieResolutionToWidth();
        Updating guard(updating);
        WriteResolution();
    }
    allowResize = ticked;
}

bool ImageSettingsLogic::OnOK()
{
    ReadFields();
    // What was typed is judged before the size that followed from it: a Y of
    // "1e999" is told as Y, not as the X its first digits made.
    const auto x = std::tuple{ImageField::X, xSize, "X"};
    const auto y = std::tuple{ImageField::Y, ySize, "Y"};
    const bool yFirst = typedSize == ImageField::Y;
    for (const auto& [field, mm, name] : {yFirst ? y : x, yFirst ? x : y, std::tuple{ImageField::Z, zSize, "Z"}}) {
        const bool depth = field == ImageField::Z;
        if (const auto problem = DimensionRangeMessage(mm, metric, depth ? kMinDepthMM : kMinSideMM, kMaxSizeMM,
                                                       depth ? kMinDepthInch : kMinSideInch, kMaxSizeInch,
                                                       bv::Translate(name))) {
            view.ShowRefusal(*problem + TypedTextNote(view.GetFieldText(field)));
            return false;
        }
    }
    // A resolution is typed only while resizing; otherwise it follows from X,
    // which has just been judged. Its top end is the one that keeps the
    // relief's sides below the pixel limit at the sizes just judged.
    const double shownResolution = metric ? pixelsPerMM : pixelsPerMM * kMMPerInch;
    const double leastShown = metric ? kMinPixelsPerMM : kMinPixelsPerMM * kMMPerInch;
    if (view.IsResizeTicked())
        if (const auto problem = NumberRangeMessage(shownResolution, 1, leastShown, MostResolutionShown(),
                                                    bv::Translate(metric ? "Pixels/MM" : "Pixels/Inch"))) {
            view.ShowRefusal(*problem + TypedTextNote(view.GetFieldText(ImageField::Resolution)));
            return false;
        }
    const bool ticked = view.IsResizeTicked();
    // The sizes are compared as doubles: a huge product must not wrap when it
    // becomes an integer.
    double width = pixelWidth;
    double height = pixelHeight;
    if (ticked) {
        width = std::trunc(xSize * pixelsPerMM);
        height = std::trunc(ySize * pixelsPerMM);
    }
    allowResize = ticked;
    if (!(width <= kMaxSidePixels - 1) || !(height <= kMaxSidePixels - 1)) {
        view.ShowRefusal(bv::Translate("The settings chosen will create a relief with a dimension > ") +
                         ToWide(fmt::format("{}", static_cast<int>(kMaxSidePixels))) + L" " +
                         bv::Translate("pixels.\n  Please adjust settings to reduce relief size."));
        return false;
    }
    // Each side may pass and the whole still be more than a relief can hold.
    // A picture is only ever shrunk: a resolution above its own makes the
    // relief at the picture's size, whatever the sizes typed.
    const bool shrinks = ticked && width > 0 && width < pixelWidth;
    const double cells = shrinks ? width * std::trunc(width * (static_cast<double>(pixelHeight) / pixelWidth))
                                 : static_cast<double>(pixelWidth) * pixelHeight;
    if (cells > static_cast<double>(bvReliefModel::kMaxCells)) {
        view.ShowRefusal(bv::TranslateFormat("The settings chosen will create a relief with more than {} pixels.\n  "
                                             "Please adjust settings to reduce relief size.",
                                             bvReliefModel::kMaxCells));
        return false;
    }
    if (ticked) {
        pixelWidth = static_cast<int>(width);
        pixelHeight = static_cast<int>(height);
    }
    const bool tooFine = metric ? pixelsPerMM > kMaxPixelsPerMM : pixelsPerMM > kMaxPixelsPerInch / kMMPerInch;
    if (tooFine) {
        const std::wstring message =
            metric ? bv::Translate("Excessive memory use and calculation time can result if more than 12 pixels/MM "
                                   "are used.  Do you want to continue?")
                   : bv::Translate("Excessive memory use and calculation time can result if more than 300 "
                                   "pixels/inch are used.  Do you want to continue?");
        if (!view.AskToContinue(message))
            return false;
    }
    return true;
}
