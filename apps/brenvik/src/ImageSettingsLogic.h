#pragma once
// What the image-settings dialog does, apart from its controls: it keeps X and
// Y in the picture's aspect and, while resizing is off, ties the resolution to
// the pixel width, so X, Y and the resolution describe one pixel count. The
// dialog hands its fields over through ImageSettingsView; lengths are held in
// millimetres and shown in the dialog's unit.

#include <string>

enum class ImageField { X, Y, Z, Resolution };

class ImageSettingsView {
public:
    virtual ~ImageSettingsView() = default;
    virtual std::wstring GetFieldText(ImageField field) = 0;
    // Quiet: raises no change notification.
    virtual void SetFieldText(ImageField field, const std::wstring& text) = 0;
    virtual bool IsResizeTicked() = 0;
    virtual void SetResizeTicked(bool ticked) = 0;
    virtual bool IsBlackLowSelected() = 0;
    virtual void SelectBlackLow(bool blackLow) = 0;
    virtual void SetUnitLabels(const std::wstring& units, const std::wstring& density) = 0;
    // A refusal under the caption "Open Bitmap".
    virtual void ShowRefusal(const std::wstring& message) = 0;
    // The high-resolution question; true to go on.
    virtual bool AskToContinue(const std::wstring& message) = 0;
};

class ImageSettingsLogic {
public:
    // Sides of this many pixels or more are refused at OK.
    static constexpr double kMaxSidePixels = 90000;
    // The relief's X, Y and Z, millimetres and inches: up to a machine's
    // largest travel (the inch end within its millimetres), and no smaller
    // than a relief is made (each inch end at or above the millimetre one).
    static constexpr double kMaxSizeMM = 10000, kMaxSizeInch = 393.7;
    static constexpr double kMinSideMM = 2, kMinSideInch = 0.08;
    static constexpr double kMinDepthMM = 0.2, kMinDepthInch = 0.008;
    // A resolution typed while resizing, pixels per millimetre: at least one.
    static constexpr double kMinPixelsPerMM = 1;

    explicit ImageSettingsLogic(ImageSettingsView& view) : view(view) {}

    // Fills the fields before the modal loop; false (after the message) for a
    // picture without pixels, which is then not shown at all.
    bool Prepare();
    void OnXSize();
    void OnYSize();
    void OnResolution();
    void OnUpdateUI();
    // True when the dialog may end with OK.
    bool OnOK();
    // After the modal loop, whatever its result.
    void Finish() { blackIsLow = view.IsBlackLowSelected(); }

    int pixelWidth = 0;
    int pixelHeight = 0;
    double xSize = 0;
    double ySize = 0;
    double zSize = 0;
    double pixelsPerMM = 0;
    bool allowResize = false;
    bool blackIsLow = true;
    bool metric = true;
    bool updating = false;

private:
    void ReadFields();
    double ReadLength(ImageField field);
    double ReadResolution();
    void WriteLength(ImageField field, double mm, int decimals);
    void WriteResolution();
    // The largest resolution the field takes, as it shows it (one decimal):
    // the relief made at it at the sizes read has each side below
    // kMaxSidePixels.
    double MostResolutionShown() const;
    // pixelsPerMM from the pixel width and X; kept when X gives no finite value.
    void TieResolutionToWidth();

    ImageSettingsView& view;
    // The size the user typed last: the other follows from it, so OK judges it first.
    ImageField typedSize = ImageField::X;
};
