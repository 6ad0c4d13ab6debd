#pragma once
// Where the HTML and web-page dialogs send the web links they do not show
// themselves: the desktop's browser, or a stand-in that tests install.

#include <functional>
#include <string>

using LinkOpener = std::function<bool(const std::string& address)>;

// An empty opener restores the desktop's. GUI thread only.
void SetLinkOpener(LinkOpener opener);
// Opens a web address in the user's browser; anything else is logged and left alone.
bool OpenWebLink(const std::string& address);
