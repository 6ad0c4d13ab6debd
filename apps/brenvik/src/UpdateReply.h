#pragma once
// What the update server's reply means for the running build. The reply comes
// from the network: every value taken from it is escaped before it reaches the
// page, and a download link is shown only when it leads to our download host.

#include <string>
#include <string_view>

// The update server, named in the busy notice and the error messages.
inline constexpr const char* kUpdateHost = "updates.brenvik.com";
inline constexpr const char* kUpdatePath = "/checkforupdate2/";
// The only host whose https links the page offers as downloads.
inline constexpr const char* kDownloadHost = "www.brenvik.com";
// The reply lists builds per platform; this build runs on Linux, so it reads
// the Linux entries and never offers another platform's download.
inline constexpr const char* kUpdatePlatformTag = "LINUX";
inline constexpr int kUpdateMajorVersion = 9;

struct UpdateOutcome {
    enum class Kind {
        Latest,      // the running build is the newest: a message box
        Page,        // newer builds exist: `html` lists them
        Unreadable,  // not JSON, or a required value missing or of the wrong kind
    };
    Kind kind = Kind::Unreadable;
    std::wstring html;
};

// The reply's key for a suffix such as "_BETA_LINK" ("" for the stable build).
std::string UpdateKey(std::string_view suffix);
// An https address on the download host, with nothing that could hide another host.
bool IsDownloadLink(std::string_view address);
// The reply is UTF-8; line breaks before and after it are ignored.
UpdateOutcome DecideUpdate(long runningBuild, std::string_view reply);
