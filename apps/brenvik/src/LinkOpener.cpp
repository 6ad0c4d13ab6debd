#include "LinkOpener.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "WebAddressRules.h"
#include "bv/platform/ShellOpen.h"

namespace {
LinkOpener& InstalledOpener()
{
    static LinkOpener opener;
    return opener;
}
}  // namespace

void SetLinkOpener(LinkOpener opener) { InstalledOpener() = std::move(opener); }

bool OpenWebLink(const std::string& address)
{
    // A page may come from the network: a link to a local file or another
    // scheme could start any program the desktop associates with it.
    if (!IsWebAddress(address)) {
        spdlog::warn("Link not opened (only http and https links are): \"{}\"", address);
        return false;
    }
    return InstalledOpener() ? InstalledOpener()(address) : ShellOpen(address);
}
