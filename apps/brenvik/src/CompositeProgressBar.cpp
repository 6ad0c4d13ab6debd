/*
 * Maps the progress of several consecutive parts onto one dialog. GetChildBar gives each part a
 * ChildBar, which scales its own range to its stretch of the composite and forwards positions and
 * messages to it; CompositeBar alone owns the window, the waiting message and the cancelled flag.
 * The dialog exists only after Show, so updates before that report false.
 */
#include "CompositeProgressBar.h"

#include <utility>

#include "BarShare.h"
#include "bv/InternalCheck.h"
#include "bv/progress.h"

namespace bv::gui {

// The private constructor rules out make_shared. The object must be owned by a shared_ptr, because
// GetChildBar calls shared_from_this.
std::shared_ptr<CompositeBar> CompositeBar::Create(std::wstring title, int parts)
{
    return std::shared_ptr<CompositeBar>(new CompositeBar(std::move(title), parts));
}

CompositeBar::CompositeBar(std::wstring title, int parts)
    : partCount_(parts), max_(bvProgressBar::PART_SIZE * parts), title_(std::move(title))
{
}

CompositeBar::~CompositeBar() { CompositeBar::Hide(); }

// The maximum reaches the dialog only when Show opens one; a range set later leaves an open dialog
// as it is.
void CompositeBar::SetRange(int min, int max, std::wstring message)
{
    min_ = min;
    max_ = max;
    if (!message.empty())
        message_ = std::move(message);
}

bool CompositeBar::Update(int pos)
{
    bool result = false;
    if (dialog_) {
        pos_ = pos;
        if (message_.empty()) {
            result = dialog_->Update(pos, std::wstring());
        } else {
            // The text first, then the answer of a plain update; the repaint makes
            // the new text visible while the caller keeps the GUI thread busy.
            dialog_->Update(pos, message_);
            result = dialog_->Update(pos, std::wstring());
            if (dialog_->IsShown())
                dialog_->Repaint();
            message_.clear();
        }
    }
    // A missing dialog counts as a cancel too, and only Show clears the flag, so Finishing answers
    // false after an Update made too early.
    if (!result)
        cancelled_ = true;
    return result;
}

void CompositeBar::Show()
{
    // A window replaced mid-work keeps a Cancel pressed on it (HandOver).
    if (dialog_ && !dialog_->HandOver()) {
        cancelled_ = true;
        return;
    }
    // The old window is destroyed before the new one opens, so the two never exist together.
    dialog_.reset();
    dialog_ = OpenProgressWindow(title_, message_, max_, {modal_, canAbort_});
    message_.clear();
    cancelled_ = false;
}

void CompositeBar::Hide() { dialog_.reset(); }

void CompositeBar::SetMessage(std::wstring message) { message_ = std::move(message); }

bool CompositeBar::Finishing(const std::wstring& message)
{
    // Without a dialog the answer rests on the flag alone, so an earlier cancel is still reported.
    if (dialog_ && !dialog_->Finishing(message))
        cancelled_ = true;
    return !cancelled_;
}

bool CompositeBar::IsActive() { return dialog_ && dialog_->IsShown() && !cancelled_; }

std::shared_ptr<ProgressBarInt> CompositeBar::GetChildBar(int index, std::wstring message)
{
    // With parts of 200, index 2 covers 400 to 600. The index is not checked against the part
    // count.
    int start = bvProgressBar::PART_SIZE * index;
    int end = start + bvProgressBar::PART_SIZE;
    if (!shares_.empty()) {
        const BarSteps steps(static_cast<unsigned>(bvProgressBar::PART_SIZE * partCount_), shares_);
        start = static_cast<int>(steps.Begin(static_cast<std::size_t>(index)));
        end = static_cast<int>(steps.End(static_cast<std::size_t>(index)));
    }
    // The child shares ownership of the composite, which keeps the dialog's owner alive while a
    // part still reports.
    auto child = std::make_shared<ChildBar>(shared_from_this(), start, end);
    if (!message.empty())
        child->SetOwnMessage(std::move(message));
    return child;
}

void CompositeBar::SetShares(std::vector<double> shares)
{
    // A list of the wrong length is not taken over; the earlier division stays.
    if (BV_VERIFY(static_cast<int>(shares.size()) == partCount_, "CompositeBar shares"))
        shares_ = std::move(shares);
}

ChildBar::ChildBar(std::shared_ptr<CompositeBar> parent, int start, int end)
    : parent_(std::move(parent)), start_(start), end_(end)
{
}

void ChildBar::SetRange(int min, int max, std::wstring message)
{
    min_ = min;
    max_ = max;
    if (!message.empty() && !ownMessage_)
        parent_->SetMessage(std::move(message));
}

// The range must be set first: a new child has 0 for both ends and would only report its start.
bool ChildBar::Update(int pos)
{
    // Without a range the part has nothing to show beyond its start.
    if (!BV_VERIFY(max_ != min_, "ChildBar range"))
        return parent_->Update(start_);
    // Computed in double, so the product cannot overflow an int and the division keeps its
    // fraction. For a part from 200 to 400 with range 0 to 50, position 25 gives 200 + 100 = 300.
    // Positions are not clamped: 60 would give 440, inside the next part.
    const double span = static_cast<double>(end_ - start_) * (pos - min_) / (max_ - min_);
    return parent_->Update(start_ + static_cast<int>(span));
}

void ChildBar::Done() { parent_->Update(end_); }

void ChildBar::Show() { parent_->Show(); }

void ChildBar::SetMessage(std::wstring message)
{
    if (!ownMessage_)
        parent_->SetMessage(std::move(message));
}

bool ChildBar::IsActive() { return parent_->IsActive(); }

void ChildBar::SetOwnMessage(std::wstring message)
{
    // The text waits in the composite for its next Update, so when several parts are taken with
    // messages beforehand, only the last message is shown.
    parent_->SetMessage(std::move(message));
    ownMessage_ = true;
}

}  // namespace bv::gui
