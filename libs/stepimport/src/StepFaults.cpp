// Faults inside OpenCASCADE as exceptions of the import, and nowhere else.
#include <OSD.hxx>
#include <Standard_ErrorHandler.hxx>

#include <csignal>
#include <iterator>
#include <mutex>

#include "StepFaults.h"

namespace {

// The fault signals, with the handler each had before and OpenCASCADE's own.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction before[std::size(kFaults)];
struct sigaction library[std::size(kFaults)];

// Within OpenCASCADE's error handler (OCC_CATCH_SIGNALS, on this thread) the
// fault is the library's to turn into an exception; anywhere else the handler
// from before takes it: back in place, it meets the fault again as the faulting
// instruction is run again on return.
void DispatchFault(int signal, siginfo_t* info, void* context)
{
    for (std::size_t i = 0; i < std::size(kFaults); ++i) {
        if (kFaults[i] != signal)
            continue;
        if (Standard_ErrorHandler::IsInTryBlock()) {
            if (library[i].sa_flags & SA_SIGINFO)
                library[i].sa_sigaction(signal, info, context);
            else if (library[i].sa_handler != SIG_DFL && library[i].sa_handler != SIG_IGN)
                library[i].sa_handler(signal);
        }
        ::sigaction(signal, &before[i], nullptr);
        return;
    }
}

}  // namespace

void InstallStepFaultHandling()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The library sets handlers for more than the faults; the others (a
        // keyboard interrupt, for one) stay as the program had them.
        struct sigaction all[NSIG];
        for (int s = 1; s < NSIG; ++s)
            ::sigaction(s, nullptr, &all[s]);
        for (std::size_t i = 0; i < std::size(kFaults); ++i)
            ::sigaction(kFaults[i], nullptr, &before[i]);
        // No floating-point traps: the rest of the program relies on infinities.
        OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
        for (std::size_t i = 0; i < std::size(kFaults); ++i)
            ::sigaction(kFaults[i], nullptr, &library[i]);
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP)
                ::sigaction(s, &all[s], nullptr);
        struct sigaction dispatch {};
        dispatch.sa_sigaction = DispatchFault;
        dispatch.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&dispatch.sa_mask);
        for (const int s : kFaults)
            ::sigaction(s, &dispatch, nullptr);
    });
}
