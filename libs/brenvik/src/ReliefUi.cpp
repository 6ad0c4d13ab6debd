/*
 * Keeps one program-wide set of UI callbacks, empty until SetReliefUi replaces it whole, and sends
 * messages to its message box or, while that is unset, to the error log.
 */
#include "brenvik/ReliefUi.h"

#include <spdlog/spdlog.h>

#include "bv/str.h"
#include "camlib/Translate.h"

namespace {

ReliefUi& Installed()
{
    static ReliefUi ui;
    return ui;
}

} // namespace

void SetReliefUi(ReliefUi ui) { Installed() = std::move(ui); }

const ReliefUi& GetReliefUi() { return Installed(); }

std::wstring ReliefText(const char* english) { return bv::Translate(english); }

void ReliefMessage(const std::wstring& text, const std::wstring& title)
{
    const ReliefUi& ui = Installed();
    if (ui.messageBox)
        ui.messageBox(text, title);
    else
        spdlog::error("{}: {}", ToUtf8(title), ToUtf8(text));
}
