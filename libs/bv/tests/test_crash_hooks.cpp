// Every fatal path ends in the one access fault, and the fault leaves the note.
// The hooks last for the rest of a process, so each case runs in a forked child,
// which writes its note where this process looks for it.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>

#include "bv/platform/crash_hooks.h"
#include "bv/platform/memory_info.h"
#include "temp_dir.h"

namespace {

void NoCoreFile()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

}  // namespace

TEST(CrashHooks, TerminateAbortAndFaultsEndInTheFaultWithANote)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Every path ends in a store through a null pointer on purpose: the
    // AddressSanitizer build's UBSan reports that store and halts there, and
    // ThreadSanitizer puts its own signal handling between the crash and our
    // handlers (the abort path leaves no note under it). The crash paths are
    // tested in the plain build.
    GTEST_SKIP() << "crashes on purpose";
#endif
    const struct {
        const char* name;
        std::function<void()> fail;
    } paths[] = {
        {"terminate", [] { std::terminate(); }},
        {"abort", [] { std::abort(); }},
        {"CrashNow", [] { bv::CrashNow(); }},
        {"fault", [] { std::raise(SIGSEGV); }},
    };
    for (const auto& path : paths) {
        TempDir dir;
        const std::string note = dir / "crash.txt";
        EXPECT_EXIT(
            {
                NoCoreFile();
                bv::InstallCrashHandlers();
                bv::InstallAbortHandler();
                bv::InstallCrashNote(note, "Build 55\n");
                path.fail();
                std::exit(0);
            },
            testing::KilledBySignal(SIGSEGV), "")
            << path.name;
        std::ifstream in(note);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().rfind("Build 55\nStack:\n", 0), 0u) << path.name << ": " << text.str();
        EXPECT_GT(text.str().size(), std::string("Build 55\nStack:\n").size()) << "a stack follows";
    }
}

TEST(CrashHooks, InstalledMemoryIsKnownAndAtLeastWhatIsAvailable)
{
    const std::uint64_t installed = bv::GetInstalledMemoryKiB();
    EXPECT_GT(installed, 0u);
    EXPECT_GE(installed * 1024u, bv::GetAvailableMemoryBytes());
}
