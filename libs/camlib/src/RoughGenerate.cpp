// The run of z-level roughing: the cutter, the net over the machining box and
// the levels from the top down.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bv/Exception.h"
#include "bv/MemoryNeed.h"
#include "bv/str.h"
#include "bv/progress.h"
#include "camlib/CheckedCount.h"
#include "camlib/Tool.h"
#include "camlib/ToolpathMemory.h"
#include "camlib/Tuning.h"
#include "camlib/bvOpRough.h"
#include "camlib/cl_geometry.h"
#include "camlib/cl_net.h"
#include "RoughLevelPlan.h"

using bv::RequireMemory;

namespace {

// The moves of a level that is one pocket: its comment and one pass's five.
constexpr double kRoughMovesPerLevel = 6.0;

void RequireAtLeast(double mm, double least, const char* what)
{
    if (!(std::isfinite(mm) && mm >= least))
        throw bv::Exception(std::string("Rough Operation: the ") + what + " must be at least 0.001 mm");
}
// The indices to run, in the order the workers take them; the first `spreading`
// spread their own parallel loops over the machine whatever the rest do.
struct RunOrder {
    std::vector<int> order;
    int spreading = 0;
};

RunOrder InTurn(int count)
{
    RunOrder run;
    run.order.resize(static_cast<std::size_t>(count));
    std::iota(run.order.begin(), run.order.end(), 0);
    return run;
}

// body(i) for every index of the order, one index to a piece on the workers.
// Where the others are at least as many as the workers, the parallel loops
// within each of them run on its own worker; where fewer, those loops spread
// over the machine so that the last index to finish does not run alone. A
// lone index runs here with its loops spread over the workers. Each index
// writes only what is its own, so neither the order nor the spreading
// changes what is computed.
void EachApart(const RunOrder& run, const std::function<void(int)>& body)
{
    const int count = static_cast<int>(run.order.size());
    if (count == 1) {
        body(run.order.front());
        return;
    }
    const bool inlineSteps = count - run.spreading >= static_cast<int>(std::thread::hardware_concurrency());
    RunParallelFor(
        count,
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                std::optional<InlineParallelFor> steps;
                if (inlineSteps && i >= run.spreading)
                    steps.emplace();
                body(run.order[static_cast<std::size_t>(i)]);
            }
        },
        1);
}

// The passes longest first: the workers take them in that order, so the last
// to start are short and the workers finish together. A pass longer than one
// worker's share of them all would still finish alone: such passes spread
// their own loops over the machine while the others are fitted beside them.
template <class PassRefs>
RunOrder LongestFirst(const PassRefs& passes)
{
    std::vector<double> length(passes.size());
    double total = 0.0;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        length[i] = passes[i].pocket->passes[passes[i].pass].LengthXY();
        total += length[i];
    }
    RunOrder run = InTurn(static_cast<int>(passes.size()));
    std::stable_sort(run.order.begin(), run.order.end(), [&](int a, int b) {
        return length[static_cast<std::size_t>(a)] > length[static_cast<std::size_t>(b)];
    });
    const double share = total / std::max(2u, std::thread::hardware_concurrency());
    while (run.spreading < static_cast<int>(run.order.size()) &&
           length[static_cast<std::size_t>(run.order[static_cast<std::size_t>(run.spreading)])] > share)
        ++run.spreading;
    return run;
}
}  // namespace

double bvOpRough::ToolpathBytes(const Point& size, double levels, double stepoverMM, double conformalSpacing)
{
    // A level over open stock zig-zags across the whole box, two points a pass
    // line once fitted, in a rapid, an approach, a plunge, the pass and a
    // retract, with its progress. While a wave of levels is fitted, a
    // conformal pass holds a point every net spacing along it before it is
    // simplified.
    const double lines = std::floor(size.y / stepoverMM) + 2.0;
    const double wave = std::min(levels, std::max(2.0, static_cast<double>(std::thread::hardware_concurrency())));
    const double fitting =
        conformalSpacing > 0.0 ? wave * lines * (std::ceil(size.x / conformalSpacing) + 2.0) * sizeof(Point) : 0.0;
    return ::ToolpathBytes(levels * lines * 2.0, levels * kRoughMovesPerLevel) + levels * kProgressBytes + fitting;
}

void bvOpRough::CheckSettings() const
{
    // Checked here as well as on reading: the dialog's setters store as given.
    RequireAtLeast(tolerance.GetMM(), MinimumTolerance().GetMM(), "tolerance");
    RequireAtLeast(stepdown.GetMM(), kMinimumStepMM, "step-down");
    RequireAtLeast(stepover.GetMM(), kMinimumStepMM, "stepover");
    if (!std::isfinite(stockToLeave.GetMM()))
        throw bv::Exception("Rough Operation: the stock to leave must be a finite length");
}

bool bvOpRough::Generate(std::shared_ptr<bv::cl_geometry> model, std::shared_ptr<bv::cl_net> givenNet,
                         const BoundingBox& box, const MachineRegion::Polylines& setupRegion, const Point&,
                         std::shared_ptr<bv::progress> progress)
{
    Invalidate();
    // Resetting the progress would forget a cancel made before the run started.
    if (progress->IsCancelled())
        return false;
    progress->Reset();
    const std::shared_ptr<bv::progress> netProgress = progress->AddChild(L"Offsetting Surface");
    const std::shared_ptr<bv::progress> levelProgress = progress->AddChild(L"Roughing Toolpath");

    toleranceMM = tolerance.GetMM();
    runRegion = setupRegion;
    bounds = box;
    // A sizeless tool would give a degenerate cutter and an endless net.
    if (!tool || !tool->IsValid())
        throw bv::Exception("CParallelFinish3::Calculate() - Invalid tool");
    CheckSettings();
    if (!model)
        throw bv::Exception("Rough Operation: there is no model to rough");

    const double leaveMM = stockToLeave.GetMM();
    if (!(tool->GetDiameterMM() / 2.0 + leaveMM > 0.0))
        throw bv::Exception("Rough Operation: the stock to leave makes the tool sizeless");
    cutter = tool->MakeCutter(Dimension::kMM, leaveMM);
    netSpacing = std::max(cutter.RadiusAtHeight(toleranceMM) / std::sqrt(2.0),
                          2.0 * toleranceMM / GetSampleDivisor());

    // The run's net and model go when the run ends, however it ends.
    struct RunState {
        bvOpRough& op;
        ~RunState()
        {
            op.net.reset();
            op.geometry.reset();
        }
    } runState{*this};
    net = givenNet ? std::move(givenNet) : std::make_shared<bv::cl_net>(toleranceMM);
    geometry = model;
    if (!net->Build(model, box, netSpacing, toleranceMM / GetSampleDivisor(), &cutter, box.min.z, toleranceMM,
                    netProgress))
        return false;

    if (conformal)
        cutter = tool->MakeCutter(Dimension::kMM, 3.0 * toleranceMM + leaveMM);
    moves.clear();
    const bool cancelled = GenerateLevels(levelProgress) || progress->IsCancelled();
    progress->Finish();
    // A run cut short keeps its moves for display but is not a finished toolpath.
    if (cancelled)
        return false;
    MarkCalculated();
    return true;
}

bool bvOpRough::GenerateLevels(const std::shared_ptr<bv::progress>& progress)
{
    double low = 0.0, high = 0.0;
    const double floorZ = net->GetZRange(low, high, false, bounds) ? std::max(low, bounds.min.z) : bounds.min.z;
    const double bottom = floorZ + toleranceMM;
    const double top = bounds.max.z;
    const double levels = std::ceil((top - bottom) / stepdown.GetMM());
    if (!(levels > 0.0))
        return progress->IsCancelled();
    RequireMemory(ToolpathBytes(bounds.GetSize(), levels, stepover.GetMM(), conformal ? netSpacing : 0.0),
                  ToUtf8(GetDisplayName()), "for its toolpath");
    // The progress counts its children in an int.
    const int n = CheckedCount(levels, 1e9, "Rough Operation: the step-down gives more levels than can be counted");
    const double levelStep = (top - bottom) / n;
    const double approach = levelStep + 10.0 * toleranceMM;
    progress->CreateChildren(n);
    // The last level lies at bottom exactly, whatever the rounding of the steps.
    const auto levelZ = [&](int i) { return i + 1 == n ? bottom : std::max(top - (i + 1) * levelStep, bottom); };

    // The pocket trees log from the workers. The logger registry is made on
    // first use inside spdlog's library, out of ThreadSanitizer's sight: made
    // here, before any worker starts, it is plainly published to them.
    spdlog::default_logger_raw();
    SharedParallelPool pool;
    // A level's area is the largest thing it holds, and the stock's area over
    // hundreds of levels would outgrow the machine: the levels go in waves as
    // wide as the workers, each wave planned, fitted and gathered before the
    // next is filled, so that what is held at once does not grow with the
    // level count.
    const int waveWidth = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    for (int first = 0; first < n; first += waveWidth) {
        std::vector<RoughLevelPlan> wave(static_cast<std::size_t>(std::min(waveWidth, n - first)));
        for (std::size_t w = 0; w < wave.size(); ++w)
            wave[w].z = levelZ(first + static_cast<int>(w));
        switch (RunWave(wave, first, levelStep, approach, progress)) {
        case WaveEnd::kWhole:
            break;
        case WaveEnd::kLevelUnplanned:
            return progress->IsCancelled();
        case WaveEnd::kPassUnfitted:
            return true;
        }
    }
    return progress->IsCancelled();
}

bvOpRough::WaveEnd bvOpRough::RunWave(std::vector<RoughLevelPlan>& wave, int first, double levelStep, double approach,
                                      const std::shared_ptr<bv::progress>& progress)
{
    const int count = static_cast<int>(wave.size());
    // Filling a level's area is spread over the workers by itself.
    for (RoughLevelPlan& level : wave) {
        if (progress->IsCancelled())
            break;
        net->FillAreaModel(level.area, SliceZ(level.z, levelStep), progress.get());
    }
    // A level's pockets and passes depend on that level alone, and each pass's
    // fit to the part on that pass alone: the levels are planned on the
    // workers, then all their passes are fitted on the workers together, since
    // a level seldom has passes enough to keep them busy by itself.
    EachApart(InTurn(count), [&](int w) {
        RoughLevelPlan& level = wave[static_cast<std::size_t>(w)];
        if (!progress->IsCancelled())
            level.planned = PlanLevel(*net, levelStep, toleranceMM, progress->GetChild(first + w), level);
    });
    struct PassRef {
        RoughLevelPlan* level;
        RoughPocketPlan* pocket;
        std::size_t pass;
    };
    std::vector<PassRef> passes;
    for (RoughLevelPlan& level : wave)
        for (RoughPocketPlan& pocket : level.pockets)
            for (std::size_t k = 0; k < pocket.passes.size(); ++k)
                passes.push_back({&level, &pocket, k});
    EachApart(LongestFirst(passes), [&](int i) {
        const PassRef& ref = passes[static_cast<std::size_t>(i)];
        if (!progress->IsCancelled())
            FitPass(*ref.level, *ref.pocket, ref.pass, levelStep, approach, toleranceMM, cutter);
    });

    // The levels in order, each whole; a cancel keeps what was fitted before
    // the first pass it left undone.
    for (int w = 0; w < count; ++w) {
        RoughLevelPlan& level = wave[static_cast<std::size_t>(w)];
        if (!level.planned)
            return WaveEnd::kLevelUnplanned;
        moves.push_back(std::make_shared<CCommentMove>(fmt::format("Roughing Level Depth: {:.3f}", level.z)));
        for (RoughPocketPlan& pocket : level.pockets)
            for (std::size_t k = 0; k < pocket.passes.size(); ++k) {
                if (!pocket.fitted[k])
                    return WaveEnd::kPassUnfitted;
                std::move(pocket.moves[k].begin(), pocket.moves[k].end(), std::back_inserter(moves));
            }
        progress->GetChild(first + w)->Finish();
    }
    return WaveEnd::kWhole;
}
