/*
 * Sets up the crash note and decides whether start-up may go on. Each check shows an error box
 * before it answers false, and the caller then abandons start-up. Crash reporting is installed
 * ahead of both, so a crash during them can still leave a note.
 */
#include "BrenvikAppChecks.h"

#include <cstdio>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "BuildInfo.h"
#include "bv/platform/crash_hooks.h"
#include "bv/platform/memory_info.h"
#include "bv/str.h"

std::string CrashNoteHeader()
{
    std::string header = fmt::format("Brenvik crashed.\nBuild {}\n", GetBuildNumber());
    // An unknown size, reported as 0, leaves the line out; 16777216 KiB is written as 16384 MB.
    if (const std::uint64_t kib = bv::GetInstalledMemoryKiB())
        header += fmt::format("System Memory = {} MB\n", kib >> 10);
    return header;
}

void InstallCrashReporting(const std::wstring& userDir)
{
    // No handler for a failing `new`: the computations and the command dispatcher
    // report running out of memory themselves, which a crash would pre-empt.
    bv::InstallCrashHandlers();
    bv::InstallAbortHandler();
    // The folder must end with a slash, as the name is simply appended. The header is built now,
    // not while crashing.
    bv::InstallCrashNote(ToUtf8(userDir) + kCrashNoteName, CrashNoteHeader());
}

bool ProcessorIsSupported(bool (*hasSse2)())
{
    if (hasSse2())
        return true;
    wxMessageBox(wxGetTranslation("Brenvik Requires SSE2 support.  You must have a Pentium 4 or newer CPU."),
                 wxGetTranslation("Error"), wxOK | wxCENTRE, nullptr);
    return false;
}

bool StartupChecksPass()
{
    const std::vector<bv::CTestFailure> failed = RunStartupChecks();
    if (failed.empty())
        return true;
    const std::string text = StartupCheckFailureText(failed);
    spdlog::critical("{}", text);
    std::fprintf(stderr, "%s\n", text.c_str());
    wxMessageBox(wxString::FromUTF8(text), wxGetTranslation("Error"), wxOK | wxCENTRE, nullptr);
    return false;
}
