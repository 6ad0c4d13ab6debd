/*
 * Puts up a wxBusyInfo for the object's lifetime, yielding once so it can paint.
 */
#include "commands/BusyNotice.h"

#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/intl.h>

BusyNotice::BusyNotice(const char* englishText)
    : info(std::make_unique<wxBusyInfo>(wxGetTranslation(wxString::FromUTF8(englishText))))
{
    wxTheApp->Yield(true);
}

BusyNotice::~BusyNotice() = default;
