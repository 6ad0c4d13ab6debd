#pragma once
// "open_image_file": a picture becomes a relief, each pixel's brightness a
// height. The user sizes it in the image-settings dialog, it is shrunk to the
// chosen resolution (never enlarged) and built behind a progress display; then
// it replaces the document's model with a fresh job.

#include <memory>

#include "Command.h"
#include "commands/ImageReliefSettings.h"

class bvProgressBar;
class bvReliefModel;
class ReliefImage;

class CCMDOpenImage : public CCAMCommand {
public:
    CCMDOpenImage() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "open_image_file"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

// Runs the image-settings dialog for a picture of the given size and takes its
// results into settings; false (settings unchanged) when it was not accepted.
bool AskImageSettings(CBrenvik* app, ImageReliefSettings& settings, int imageWidth, int imageHeight);
// Shrinks the picture when asked and builds the relief from it on one bar of
// the shown display, which stays shown; false when the build failed or was
// cancelled.
bool ImageToRelief(ReliefImage image, const ImageReliefSettings& settings, bvReliefModel& relief,
                   std::shared_ptr<bvProgressBar> progress);
// The picture resampled to the given size with the toolkit's normal quality;
// no picture when the progress display was cancelled.
ReliefImage ShrinkImage(const ReliefImage& image, int width, int height, bvProgressBar* progress = nullptr);
// The size the picture is shrunk to, or its own size when it is not shrunk.
void ImageTargetSize(int width, int height, const ImageReliefSettings& settings, int& targetWidth,
                     int& targetHeight);
