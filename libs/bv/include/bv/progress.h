#pragma once
// Progress reporting and cooperative cancellation. A computation steps the
// progress object it was given, or splits it into children for sub-tasks; an
// observer on another thread reads the overall fraction and the latest status
// text and may cancel the whole tree. Nothing is interrupted: loops notice a
// cancel at their next poll (a false step result, IsCancelled, IsKilled) and
// return early; only CheckCancel and kill_flag_t::Check throw.
//
// Lock order: a parent's child lock before any lock of a child, an object's
// child lock before its value lock. Stepping takes only the value lock, and
// polling cancellation takes none.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bv {

// Thrown by the checking forms once cancellation was requested.
class progress_exception : public std::exception {};

// What the work was doing when a progress called its tree's hook.
enum class progress_event { step, poll };

class progress;

// Called in the thread that steps or polls, with the object stepped or polled
// (none for a kill flag), so that whoever set it (a test) acts at an exact
// point of the work whatever the machine's load; it may read fractions and
// cancel, but must not step or poll the tree itself.
using progress_hook = std::function<void(progress_event, progress* source)>;

// What every object of one progress tree and its kill flags share.
struct progress_tree {
    // The one thing the stepping and polling paths read while no hook is set.
    std::atomic<bool> hooked{false};
    std::mutex hookLock;
    std::shared_ptr<const progress_hook> hook;

    void Notify(progress_event event, progress* source)
    {
        if (hooked.load(std::memory_order_relaxed))
            CallHook(event, source);
    }
    void CallHook(progress_event event, progress* source);
};

// Told of every tree progress::Create makes, in the thread that makes it,
// before the tree is used: a test may set the tree's hook there. Nothing
// in the shipped program.
void NoteNewRoot(const std::shared_ptr<progress>& root);

// A cheap cancellation flag handed out by a progress object; the progress's
// Cancel sets it.
struct kill_flag_t {
    std::atomic<bool> killed{false};
    std::atomic<bool> active{false};
    // The tree of the progress that made the flag; none for a flag made alone.
    std::shared_ptr<progress_tree> tree;

    bool IsKilled();
    // Throws progress_exception when killed.
    void Check();
    void Kill();
    // Returns whether the flag was polled since the last call, and clears it.
    bool TakeActivity();
};

class progress : public std::enable_shared_from_this<progress> {
public:
    using text_ptr = std::shared_ptr<const std::wstring>;
    // The tolerance SetFraction allows above 1.
    static constexpr double EPSILON = 1e-8;

    progress();
    progress(const progress&) = delete;
    progress& operator=(const progress&) = delete;

    static std::shared_ptr<progress> Create();

    // Starts a new task of n steps: drops children and kill flags, and clears a
    // cancellation unless the parent is cancelled (the whole work is stopping,
    // and a step that restarts its progress must not forget that). A task of 0
    // (or fewer) steps is complete from the start.
    void SetSteps(int n);
    void SetSteps(int n, const std::wstring& text);
    void Reset();

    // Replace or extend the children; each child starts with this object's
    // cancelled state and text. This object's own fraction goes back to 0.
    void CreateChildren(int n);
    std::shared_ptr<progress> AddChild();
    std::shared_ptr<progress> AddChild(const std::wstring& text);
    // Child i; an index past the end gives the last child. Returns null (and
    // logs) when there are no children.
    std::shared_ptr<progress> GetChild(int i);
    std::shared_ptr<progress> GetChild(int i, const std::wstring& text);
    void SetChildText(int i, const std::wstring& text);
    int GetChildCount();

    // Stepping: true while not cancelled. The done count never passes the
    // step count and keeps counting after a cancel.
    bool Step();
    bool Step(int n);
    bool SetStep(int n);
    void Finish();
    void MarkDone();
    // v may exceed 1 by EPSILON; larger values are logged and taken as 1.
    bool SetFraction(double v);

    // The overall fraction: a leaf's own, or the plain mean of the children's
    // until this object itself is complete.
    double GetFraction();
    // As above; also sets `text` to the status text of every leaf whose
    // fraction changed since its last query (the last such leaf wins).
    double GetFraction(text_ptr& text);
    bool IsDone();

    void Cancel();
    bool IsCancelled();
    // Throws progress_exception when cancelled.
    void CheckCancel();
    // A flag set by the next Cancel; flags are forgotten by SetSteps.
    std::shared_ptr<kill_flag_t> MakeKillFlag();

    void SetText(const std::wstring& text);
    std::wstring GetText();

    // Whether anything in the tree stepped or polled since the last call.
    bool TakeActivity();

    // Sets (or with an empty one, clears) the hook of the whole tree this
    // object belongs to, its kill flags included. Steps (Step, SetStep,
    // SetFraction, Finish, MarkDone) call it after they are counted, polls
    // (IsCancelled, CheckCancel, a kill flag's IsKilled and Check) before
    // they look, so a cancel it makes is seen at once.
    void SetHook(progress_hook hook);

    // Steps and done count of this object (for display and tests).
    int GetSteps();
    int GetDone();

private:
    explicit progress(const progress& parent, text_ptr text);
    std::shared_ptr<progress> MakeChild(text_ptr text);
    text_ptr LoadText();
    void StoreText(text_ptr text);
    double Fraction(text_ptr* text);
    void StoreFraction(int done, int steps);
    // Every worker polls many times a second: a store on each poll would make
    // the flag's cache line travel between the cores, so it is written only
    // when the watcher has taken it.
    void MarkActive()
    {
        if (!activity_.load(std::memory_order_relaxed))
            activity_.store(true, std::memory_order_relaxed);
    }

    // Empty for a root, or for a child of a progress no shared pointer owns.
    std::weak_ptr<const progress> parent_;
    std::vector<std::shared_ptr<progress>> children_;
    std::vector<std::shared_ptr<kill_flag_t>> killFlags_;
    const std::shared_ptr<progress_tree> tree_;
    std::atomic<bool> cancelled_{false};
    text_ptr text_;
    std::mutex textLock_;
    std::mutex childLock_;
    std::atomic<double> fraction_{0.0};
    std::atomic<double> lastFraction_{-1.0};
    std::atomic<bool> activity_{false};
    std::mutex valueLock_;
    int steps_ = 1;
    int done_ = 0;
};

} // namespace bv

// The abstract progress display that interactive commands hand to
// computations reporting integer positions; the displays live in the
// application. A computation that reports through one runs on the GUI thread.
class bvProgressBar {
public:
    // Positions each part of a multi-part display covers.
    static constexpr int PART_SIZE = 200;

    virtual ~bvProgressBar() = default;
    // Shows the position; false when the computation is to stop (a display
    // that is not shown also returns false).
    virtual bool Update(unsigned position) = 0;
    virtual void Done() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetMessage(std::wstring message) = 0;
    virtual bool IsShown() = 0;
    virtual void SetRange(int minimum, int maximum, std::wstring message) = 0;
    // Multi-part mode: range 0 to parts x PART_SIZE, next part 0.
    virtual void StartMulti(int parts, std::wstring message) = 0;
    // A display for the next part k, mapping its own range onto positions
    // k x PART_SIZE to k x PART_SIZE + PART_SIZE - 1 of this one.
    virtual std::shared_ptr<bvProgressBar> GetNextProgress() = 0;

    // The position of part `part`'s display on its multi-part parent when the
    // part display, of range [minimum, maximum], shows `position` (clamped).
    static unsigned PartPosition(int part, int minimum, int maximum, long long position);
};

namespace bv {
using ::bvProgressBar;
}
