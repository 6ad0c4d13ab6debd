#pragma once
// "CheckForUpdates": asks the update server over HTTPS which builds of this
// major version exist and tells the user whether a newer one is out. The answer
// is only shown, never downloaded or run.

#include <chrono>
#include <string>

#include "Command.h"

class CCMDCheckForUpdate : public CCAMCommand {
public:
    CCMDCheckForUpdate() { Register(); }
    bool Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args) override;
    const char* GetName() override { return "CheckForUpdates"; }
    bool EnabledFor3Axis() override { return true; }
    bool EnabledForFlip() override { return true; }
    bool EnabledForReserved() override { return true; }
    bool EnabledForPolygonModel() override { return true; }
    bool EnabledForRelief() override { return true; }
};

// Tests reach a local server: where to connect, which authority to trust and
// a shorter wait. The certificate must still name the update host. An empty
// `connect` restores the real server.
struct UpdateServerOverride {
    std::string connect;
    int port = 443;
    std::string caFile;
    std::chrono::milliseconds timeout{10000};
};
void SetUpdateServerForTests(const UpdateServerOverride& server);
