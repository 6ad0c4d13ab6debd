/*
 * Routes each popup through one replaceable function kept for the whole process; while that
 * function is empty, the owner window pops the menu up itself.
 */
#include "gui/PopupMenus.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace {
std::function<void(wxWindow&, wxMenu&)>& Presenter()
{
    static std::function<void(wxWindow&, wxMenu&)> presenter;
    return presenter;
}
}  // namespace

void ShowPopupMenu(wxWindow& owner, wxMenu& menu)
{
    if (Presenter())
        Presenter()(owner, menu);
    else
        owner.PopupMenu(&menu);
}

void SetPopupMenuPresenter(std::function<void(wxWindow&, wxMenu&)> presenter) { Presenter() = std::move(presenter); }
