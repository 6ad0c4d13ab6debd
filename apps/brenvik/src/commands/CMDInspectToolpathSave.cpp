// Saving G-code during an inspection: one prompt and one file per setup,
// written on a worker while the GUI thread shows progress. A file takes its
// place only after a complete write; a cancelled or failed one leaves the
// target as it was and says so.

#include "Brenvik.h"
#include "CMDInspectToolpath.h"
#include "PolledWorker.h"
#include "PostChooser.h"
#include "PostsDir.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "bv/progress.h"
#include "camlib/GuiPlatform.h"
#include "camlib/PostOutput.h"
#include "camlib/Translate.h"

namespace {

constexpr int kWritePollMs = 100;

std::wstring NotSavedText(const std::wstring& path)
{
    return bv::Translate("The G-code was not saved:") + L"\n" + path;
}

}  // namespace

void CCMDInspectToolpath::SaveToolpaths(CBrenvikDoc* doc, std::shared_ptr<CJob> savedJob)
{
    if (!doc || !savedJob)
        return;
    const int unit = GetController().GetDisplayMM() ? Dimension::kMM : Dimension::kInch;
    if (const auto problem = savedJob->ValueProblem(unit)) {
        GetPlatform()->Error(bv::Translate("The G-code was not saved:") + L"\n" + *problem);
        return;
    }
    const std::wstring folder = Services().postsFolder.empty() ? GetPostsDir() : Services().postsFolder;
    if (!CheckPostsFolder(folder) || !CheckPostDefinitions(folder))
        return;
    const Dimension arcTolerance = SaveArcTolerance(*savedJob);
    const Point home = SaveHomePosition(*savedJob);
    for (int i = 0; i < savedJob->GetSetupCount(); ++i)
        SaveSetup(doc, savedJob, i, arcTolerance, home);
}

void CCMDInspectToolpath::SaveSetup(CBrenvikDoc* doc, const std::shared_ptr<CJob>& savedJob, int index,
                                    const Dimension& arcTolerance, const Point& home)
{
    if (!ConfirmSavingSetup(*savedJob, index, cutFindings))
        return;
    const std::wstring folder = Services().postsFolder.empty() ? GetPostsDir() : Services().postsFolder;
    std::unique_ptr<CPostOutput> output =
        Services().makeOutput ? Services().makeOutput(arcTolerance) : std::make_unique<CPostOutput>(arcTolerance);
    if (!PromptForOutputFile(*output, savedJob->GetSetupName(index), folder, Services().saveDialog))
        return;
    output->SetInputUnits(doc->GetUnits());
    output->SetHome(home);

    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    const std::wstring path = output->GetOutputPath();
    PolledRun run;
    bool closed = false;
    {
        const std::shared_ptr<bvProgressBar> bar = MakeProgress(bv::Translate("Writing Toolpath"));
        bar->SetRange(0, 1000, std::wstring());
        bar->Show();
        CPostOutput* sink = output.get();
        // The whole file, synced, on the worker; only its rename is left.
        run = RunPolled(*bar, progress, kWritePollMs, [savedJob, index, sink, progress] {
            savedJob->WriteToolpaths(index, sink, progress.get());
            if (!progress->IsCancelled())
                sink->Complete();
        });
        // The file takes the target's place only past the window's last
        // answer, its Cancel gone and the window saying so.
        if (!run.failure && !run.cancelled &&
            !InstallAtTheLastAnswer(*bar, run.fraction, [&] { closed = output->Close(); }))
            run.cancelled = true;
    }
    if (run.failure) {
        output->Discard();
        GetPlatform()->Error(NotSavedText(path) + L"\n" + FailureText(run.failure));
        return;
    }
    if (run.cancelled) {
        output->Discard();
        GetPlatform()->Warning(NotSavedText(path));
        return;
    }
    if (!closed)
        GetPlatform()->Error(NotSavedText(path));
}
