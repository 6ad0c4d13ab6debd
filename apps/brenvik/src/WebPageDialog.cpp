#include "WebPageDialog.h"

#include <utility>

namespace {
WebPageDialogMaker& InstalledMaker()
{
    static WebPageDialogMaker maker;
    return maker;
}
}  // namespace

wxSize WebPageDialogSize(int width, int height, double scale)
{
    // A side not given keeps its default rather than collapsing the window.
    return wxSize(width > 0 ? static_cast<int>(width * scale) : 700,
                  height > 0 ? static_cast<int>(height * scale) : 500);
}

void SetWebPageDialogMaker(WebPageDialogMaker maker) { InstalledMaker() = std::move(maker); }

const WebPageDialogMaker& GetWebPageDialogMaker() { return InstalledMaker(); }
