/*
 * Runs the write behind a progress window and, only if it returned true, has the run place the
 * file. The run is closed on both paths before its cancel flag and failure are read.
 */
#include "commands/SaveBehindProgress.h"

#include "commands/PolledWorker.h"

SavedBehindProgress SaveBehindProgress(const std::wstring& title,
                                       const std::function<bool(const std::shared_ptr<bv::progress>&)>& write,
                                       const std::function<bool()>& place)
{
    bool written = false;
    PolledRun run =
        RunBehindPopupProgress(title, [&](const std::shared_ptr<bv::progress>& progress) { written = write(progress); });
    SavedBehindProgress result;
    if (written)
        run.Take([&] { result.saved = place(); });
    run.Close();
    result.cancelled = run.cancelled;
    result.why = FailureText(run.failure);
    return result;
}
