#pragma once

// The running build, as the crash reporter, "-v" and the update check see it.
long GetBuildNumber();
