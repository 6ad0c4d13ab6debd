#include "LinkOpener.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "WebAddressRules.h"
#include "bv/platform/ShellOpen.h"

namespace {
LinkOpener& Installed()
{
    static LinkOpener opener;
    return opener;
}
}  // namespace

void SetLinkOpener(LinkOpener opener) { Installed() = std::move(opener); }

bool OpenWebLink(const std::string& address)
{
    // A page may come from the network: a link to a local file or another
    // scheme could start any program the desktop associates with it.
    if (!IsWebAddress(address)) {
        spdlog::warn("Link not opened (only http and https links are): \"{}\"", address);
        return false;
    }
    return Installed() ? Installed()(address) : ShellOpen(address);
}
