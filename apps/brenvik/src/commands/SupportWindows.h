#pragma once
// The two windows of placing supports as the supports command reaches them:
// the modal dimensions dialog and the modeless notice that stays up while the
// user clicks supports into the view. Tests answer both through the setters;
// empty setters show the real dialogs over the main window.

#include <functional>
#include <memory>

#include "bv/dimension.h"

// The dialog's values in and out; top and bottom are the model's, shown only.
struct SupportDimensionsValues {
    Dimension width, height, z;
    Dimension geometryTop, geometryBottom;
};

using SupportDimensionsRunner = std::function<bool(SupportDimensionsValues&)>;
void SetSupportDimensionsRunner(SupportDimensionsRunner runner);
// True on OK, with the lengths as the dialog returned them (each in its own unit).
bool AskSupportDimensions(SupportDimensionsValues& values);

// The notice is up until the user says Done or closes it.
class SupportNotice {
public:
    virtual ~SupportNotice() = default;
    virtual bool IsShown() const = 0;
    virtual void Hide() = 0;
};

using SupportNoticeMaker = std::function<std::unique_ptr<SupportNotice>()>;
void SetSupportNoticeMaker(SupportNoticeMaker maker);
// Shows the notice at the main window's top-left corner; it goes when the result does.
std::unique_ptr<SupportNotice> ShowSupportNotice();
