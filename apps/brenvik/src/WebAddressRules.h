#pragma once
// Which addresses the program's HTML and web-page dialogs may follow. Pages
// can come from the network, so nothing they link to may reach the rest of
// the machine: only web addresses, the program's own pages and the empty
// page. No toolkit needed.

#include <filesystem>
#include <string_view>

// An http or https address with a host part (scheme letters in any case).
bool IsWebAddress(std::string_view address);
// A file address inside the folder (after resolving "..", links and escapes).
bool IsPageInFolder(std::string_view address, const std::filesystem::path& folder);
// What the embedded web view may navigate to.
bool IsAllowedNavigation(std::string_view address, const std::filesystem::path& ownPages);
// A page ends its dialog by navigating to an address ending exactly in "/close/".
bool IsCloseAddress(std::string_view address);
