/*
 * Tracks how far a calculation has come, as a tree of tasks: a leaf stores its own fraction, and a
 * task with children averages theirs when asked. Workers report steps and ask whether they are
 * cancelled, while a watcher reads fraction and text, takes the activity marks or cancels. Tasks
 * and kill flags of one tree share a progress_tree, whose hook hears of steps and polls. Locks are
 * taken from parent to child, and childLock_ before valueLock_ or textLock_; new code has to keep
 * that order.
 */
#include "bv/progress.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace bv {

// ---- progress_tree ----

void progress_tree::CallHook(progress_event event, progress* source)
{
    // A hook that steps or polls would call itself again.
    thread_local bool calling = false;
    // The mark is per thread: events the hook itself raises are dropped, while other threads still
    // reach it.
    if (calling)
        return;
    // The copy keeps the hook alive while it runs unlocked, so SetHook may replace it meanwhile,
    // even from inside the hook.
    std::shared_ptr<const progress_hook> current;
    {
        std::lock_guard<std::mutex> guard(hookLock);
        current = hook;
    }
    if (!current)
        return;
    calling = true;
    // Clears the mark even if the hook throws; otherwise this thread would never call it again.
    struct Reset {
        ~Reset() { calling = false; }
    } reset;
    (*current)(event, source);
}

// ---- kill_flag_t ----

namespace {

// As progress::MarkActive: the flag is written only once the watcher has taken it.
void MarkFlagActive(std::atomic<bool>& active)
{
    if (!active.load(std::memory_order_relaxed))
        active.store(true, std::memory_order_relaxed);
}

}  // namespace

// The hook is told first, so a cancel it makes during this poll already shows in the answer.
bool kill_flag_t::IsKilled()
{
    if (tree)
        tree->Notify(progress_event::poll, nullptr);
    MarkFlagActive(active);
    return killed;
}

void kill_flag_t::Check()
{
    if (tree)
        tree->Notify(progress_event::poll, nullptr);
    if (killed)
        throw progress_exception();
    MarkFlagActive(active);
}

void kill_flag_t::Kill()
{
    killed = true;
}

// Reading and clearing are one step, so a mark set in between is not lost.
bool kill_flag_t::TakeActivity()
{
    return active.exchange(false);
}

// ---- progress ----

progress::progress() : tree_(std::make_shared<progress_tree>()) {}

// The link upwards is weak because the parent owns its children. AddChild and CreateChildren hold
// childLock_, which Cancel takes too, so a new child either copies the cancel here or is in the
// list when Cancel walks it.
progress::progress(const progress& parent, text_ptr text)
    : parent_(parent.weak_from_this()),
      tree_(parent.tree_),
      cancelled_(parent.cancelled_.load()),
      text_(std::move(text))
{
}

std::shared_ptr<progress> progress::Create()
{
    std::shared_ptr<progress> root = std::make_shared<progress>();
    NoteNewRoot(root);
    return root;
}

std::shared_ptr<progress> progress::MakeChild(text_ptr text)
{
    return std::shared_ptr<progress>(new progress(*this, std::move(text)));
}

progress::text_ptr progress::LoadText()
{
    std::lock_guard<std::mutex> guard(textLock_);
    return text_;
}

void progress::StoreText(text_ptr text)
{
    // The old string is released outside the lock.
    std::lock_guard<std::mutex> guard(textLock_);
    text_.swap(text);
}

void progress::StoreFraction(int done, int steps)
{
    // A task without steps has nothing left to do.
    fraction_ = steps <= 0 ? 1.0 : double(done) / double(steps);
}

// Starts the task afresh, without children, flags or steps done. Kill flags handed out earlier
// keep their state but hear no later Cancel from this task.
void progress::SetSteps(int n)
{
    // Declared before the guards, so the old children and flags are released after the locks.
    std::vector<std::shared_ptr<progress>> oldChildren;
    std::vector<std::shared_ptr<kill_flag_t>> oldFlags;
    std::lock_guard<std::mutex> childGuard(childLock_);
    std::lock_guard<std::mutex> valueGuard(valueLock_);
    steps_ = std::max(0, n);
    done_ = 0;
    StoreFraction(0, steps_);
    // The parent sets its own flag before it passes a cancel down, so a cancel
    // racing with this restart is either seen here or arrives after it.
    const std::shared_ptr<const progress> parent = parent_.lock();
    cancelled_ = parent && parent->cancelled_.load();
    // No real fraction equals -1, so the next Fraction call hands out the text again.
    lastFraction_ = -1.0;
    oldChildren.swap(children_);
    oldFlags.swap(killFlags_);
}

void progress::SetSteps(int n, const std::wstring& text)
{
    SetSteps(n);
    SetText(text);
}

void progress::Reset()
{
    SetSteps(1);
}

void progress::CreateChildren(int n)
{
    std::vector<std::shared_ptr<progress>> oldChildren;
    std::lock_guard<std::mutex> guard(childLock_);
    // A fraction of 1 left from before would make Fraction report the task as done without asking
    // the new children.
    fraction_ = 0.0;
    oldChildren.swap(children_);
    const int count = std::max(0, n);
    children_.reserve(count);
    const text_ptr text = LoadText();
    for (int i = 0; i < count; ++i)
        children_.push_back(MakeChild(text));
}

std::shared_ptr<progress> progress::AddChild()
{
    std::lock_guard<std::mutex> guard(childLock_);
    fraction_ = 0.0;
    children_.push_back(MakeChild(LoadText()));
    return children_.back();
}

std::shared_ptr<progress> progress::AddChild(const std::wstring& text)
{
    std::lock_guard<std::mutex> guard(childLock_);
    fraction_ = 0.0;
    children_.push_back(MakeChild(std::make_shared<const std::wstring>(text)));
    return children_.back();
}

std::shared_ptr<progress> progress::GetChild(int i)
{
    std::lock_guard<std::mutex> guard(childLock_);
    if (children_.empty()) {
        spdlog::error("progress::GetChild({}) without children", i);
        return nullptr;
    }
    // The index is clamped: with three children, -1 gives the first and 7 the last.
    const std::size_t index = std::min<std::size_t>(std::max(0, i), children_.size() - 1);
    return children_[index];
}

std::shared_ptr<progress> progress::GetChild(int i, const std::wstring& text)
{
    auto child = GetChild(i);
    if (child)
        child->SetText(text);
    return child;
}

void progress::SetChildText(int i, const std::wstring& text)
{
    GetChild(i, text);
}

int progress::GetChildCount()
{
    std::lock_guard<std::mutex> guard(childLock_);
    return static_cast<int>(children_.size());
}

bool progress::Step()
{
    return Step(1);
}

bool progress::Step(int n)
{
    MarkActive();
    {
        std::lock_guard<std::mutex> guard(valueLock_);
        // Added in 64 bits, since done_ + n may pass the range of int. A negative n steps back, to
        // 0 at the lowest.
        const long long done = std::clamp<long long>((long long)done_ + n, 0, steps_);
        done_ = static_cast<int>(done);
        StoreFraction(done_, steps_);
    }
    // Told after valueLock_ is released, so the hook may read the counts.
    tree_->Notify(progress_event::step, this);
    return !cancelled_;
}

bool progress::SetStep(int n)
{
    MarkActive();
    {
        std::lock_guard<std::mutex> guard(valueLock_);
        done_ = std::clamp(n, 0, steps_);
        StoreFraction(done_, steps_);
    }
    tree_->Notify(progress_event::step, this);
    return !cancelled_;
}

void progress::Finish()
{
    MarkActive();
    {
        std::lock_guard<std::mutex> guard(valueLock_);
        fraction_ = 1.0;
        done_ = steps_;
    }
    tree_->Notify(progress_event::step, this);
}

// Unlike Finish, leaves the step count as it is and sets no activity mark.
void progress::MarkDone()
{
    fraction_ = 1.0;
    tree_->Notify(progress_event::step, this);
}

bool progress::SetFraction(double v)
{
    // Written as a negation so that NaN, which fails every comparison, enters here too; clamp
    // would let it through.
    if (!(v <= 1.0 + EPSILON)) {
        // A caller's arithmetic went wrong; keep the display sane.
        spdlog::error("progress::SetFraction({}): v <= 1+EPSILON failed", v);
        if (std::isnan(v))
            v = 0.0;
    }
    v = std::clamp(v, 0.0, 1.0);
    {
        std::lock_guard<std::mutex> guard(valueLock_);
        fraction_ = v;
        // Rounds down: 10 steps at 0.37 count as 3 done.
        done_ = static_cast<int>(steps_ * v);
    }
    tree_->Notify(progress_event::step, this);
    return !cancelled_;
}

double progress::Fraction(text_ptr* text)
{
    std::unique_lock<std::mutex> guard(childLock_);
    if (children_.empty()) {
        guard.unlock();
        const double f = fraction_;
        const double last = lastFraction_;
        // Only a leaf that moved since the last call hands out its text, so among several the last
        // such leaf wins, and if none moved the caller's text stays. A call without text also
        // updates lastFraction_.
        if (text && !(f == last))
            *text = LoadText();
        lastFraction_ = f;
        return f;
    }
    // A task finished as a whole is done, whatever its children say.
    if (fraction_ >= 1.0)
        return 1.0;
    // Children weigh the same however many steps they have: 1.0 and 0.5 give 0.75.
    double sum = 0.0;
    for (auto& child : children_)
        sum += child->Fraction(text);
    return children_.size() == 1 ? sum : sum / double(children_.size());
}

double progress::GetFraction()
{
    return Fraction(nullptr);
}

double progress::GetFraction(text_ptr& text)
{
    return Fraction(&text);
}

bool progress::IsDone()
{
    return cancelled_ || GetFraction() >= 1.0;
}

// Reaches the whole subtree. A restart with SetSteps takes it back, unless the parent is
// cancelled.
void progress::Cancel()
{
    std::lock_guard<std::mutex> guard(childLock_);
    cancelled_ = true;
    for (auto& child : children_)
        child->Cancel();
    for (auto& flag : killFlags_)
        flag->Kill();
}

bool progress::IsCancelled()
{
    tree_->Notify(progress_event::poll, this);
    MarkActive();
    return cancelled_;
}

void progress::CheckCancel()
{
    tree_->Notify(progress_event::poll, this);
    if (cancelled_)
        throw progress_exception();
    MarkActive();
}

// The flag can be polled without the task itself; through the shared tree the hook still hears of
// it, with a null source.
std::shared_ptr<kill_flag_t> progress::MakeKillFlag()
{
    auto flag = std::make_shared<kill_flag_t>();
    flag->tree = tree_;
    std::lock_guard<std::mutex> guard(childLock_);
    killFlags_.push_back(flag);
    return flag;
}

void progress::SetText(const std::wstring& text)
{
    StoreText(std::make_shared<const std::wstring>(text));
}

std::wstring progress::GetText()
{
    const text_ptr text = LoadText();
    return text ? *text : std::wstring();
}

bool progress::TakeActivity()
{
    bool any = activity_.exchange(false);
    std::lock_guard<std::mutex> guard(childLock_);
    // Every member is asked, so that each one's activity is cleared.
    for (auto& child : children_)
        any = child->TakeActivity() || any;
    for (auto& flag : killFlags_)
        any = flag->TakeActivity() || any;
    return any;
}

// Sets the hook for the whole tree, not just this task; an empty function removes it.
void progress::SetHook(progress_hook hook)
{
    std::shared_ptr<const progress_hook> next;
    if (hook)
        next = std::make_shared<const progress_hook>(std::move(hook));
    std::lock_guard<std::mutex> guard(tree_->hookLock);
    tree_->hooked.store(next != nullptr, std::memory_order_relaxed);
    // The old hook moves into next, which is destroyed after the lock is released.
    tree_->hook.swap(next);
}

int progress::GetSteps()
{
    std::lock_guard<std::mutex> guard(valueLock_);
    return steps_;
}

int progress::GetDone()
{
    std::lock_guard<std::mutex> guard(valueLock_);
    return done_;
}

} // namespace bv

// ---- bvProgressBar ----

unsigned bvProgressBar::PartPosition(int part, int minimum, int maximum, long long position)
{
    // Each part owns PART_SIZE positions. The minimum maps to the first and the maximum to the
    // last, base + PART_SIZE - 1, so a full part does not spill into the next one.
    const long long base = (long long)std::max(0, part) * PART_SIZE;
    const long long span = (long long)maximum - minimum;
    if (span <= 0)
        return static_cast<unsigned>(base + (position >= maximum ? PART_SIZE - 1 : 0));
    const long long offset = std::clamp<long long>(position - minimum, 0, span);
    return static_cast<unsigned>(base + offset * (PART_SIZE - 1) / span);
}
