/*
 * Passes the progress of computations to one dialog and lets a job split into parts share it.
 * StartMulti gives each part PART_SIZE positions, and GetNextProgress hands the parts out in order
 * as child displays. A child's Update is scaled into its slice and goes up through its parents to
 * the dialog; the answer comes back the same way, so a cancel reaches the innermost caller. The
 * range must be set before Show, since the dialog is opened with the maximum of that moment.
 */
#include "PopupProgressBar.h"

#include <utility>

#include "bv/InternalCheck.h"

namespace {

// The display of the next part of a multi-part parent, or null (a failed
// check) before StartMulti or past the announced count.
std::shared_ptr<bvProgressBar> NextPart(bvProgressBar* parent, bool isMulti, int& nextPart, int partCount,
                                        const char* noPartText)
{
    BV_VERIFY(isMulti, "isMulti_");
    std::shared_ptr<bvProgressBar> part;
    // The counter moves on only when a part is handed out, so calls past the last part leave it at
    // partCount and keep getting null.
    if (isMulti && nextPart >= 0 && nextPart < partCount)
        part.reset(new bvSubProgressBar(parent, nextPart++));
    BV_VERIFY(part != nullptr, noPartText);
    return part;
}

}  // namespace

std::shared_ptr<bvProgressBar> CPopupProgressBar::Create(std::wstring title)
{
    return std::shared_ptr<bvProgressBar>(new CPopupProgressBar(std::move(title)));
}

CPopupProgressBar::CPopupProgressBar(std::wstring title) : title_(std::move(title)) {}

CPopupProgressBar::~CPopupProgressBar() { CPopupProgressBar::Hide(); }

bool CPopupProgressBar::Update(unsigned position)
{
    if (!dialog_)
        return false;
    pos_ = static_cast<int>(position);
    // A new message goes along with one update only; the updates after it pass an empty text.
    if (!messageChanged_)
        return dialog_->Update(pos_, std::wstring());
    messageChanged_ = false;
    return dialog_->Update(pos_, message_);
}

void CPopupProgressBar::Done() { Hide(); }

bool CPopupProgressBar::Finishing(const std::wstring& message)
{
    // A message still waiting is dropped, so a later Update does not send it over the finishing
    // text. Without a dialog there is no Cancel to hear, and the answer is true.
    messageChanged_ = false;
    return !dialog_ || dialog_->Finishing(message);
}

void CPopupProgressBar::Show()
{
    if (dialog_) {
        // The shown window goes for the next: a Cancel pressed on it while it
        // still showed the Cancel live is heard first, and then keeps it, so
        // that the next work is answered as cancelled at once.
        if (!dialog_->HandOver())
            return;
        // The old window is destroyed before the next is opened; assigning over it would have both
        // alive for a moment.
        Hide();
    }
    dialog_ = OpenProgressWindow(title_, message_, max_, {modal_, canAbort_});
    messageChanged_ = false;
}

void CPopupProgressBar::Hide() { dialog_.reset(); }

void CPopupProgressBar::SetMessage(std::wstring message)
{
    message_ = std::move(message);
    messageChanged_ = true;
}

bool CPopupProgressBar::IsShown() { return dialog_ && dialog_->IsShown(); }

void CPopupProgressBar::SetRange(int minimum, int maximum, std::wstring message)
{
    min_ = minimum;
    max_ = maximum;
    message_ = std::move(message);
    pos_ = minimum;
    // A plain range ends multi-part mode: GetNextProgress gives null until StartMulti is called
    // again.
    isMulti_ = false;
    nextPart_ = -1;
    partCount_ = 0;
    messageChanged_ = false;
}

void CPopupProgressBar::StartMulti(int parts, std::wstring message)
{
    partCount_ = parts;
    isMulti_ = true;
    nextPart_ = 0;
    min_ = 0;
    // With 3 parts the slices start at 0, PART_SIZE and 2 * PART_SIZE, and the range ends at 3 *
    // PART_SIZE.
    max_ = PART_SIZE * parts;
    pos_ = 0;
    message_ = std::move(message);
    messageChanged_ = false;
}

std::shared_ptr<bvProgressBar> CPopupProgressBar::GetNextProgress()
{
    return NextPart(this, isMulti_, nextPart_, partCount_, "CPopupProgressBar::GetNextProgress(void) Returned NULL");
}

// The end lies one below the next part's start, so neighbouring slices do not overlap.
bvSubProgressBar::bvSubProgressBar(bvProgressBar* parent, int part)
    : start_(PART_SIZE * part), end_(PART_SIZE * part + PART_SIZE - 1), parent_(parent)
{
}

bool bvSubProgressBar::Update(unsigned position)
{
    // The division gives the part number back, since start_ is a whole multiple of PART_SIZE.
    return parent_ && parent_->Update(PartPosition(start_ / PART_SIZE, min_, max_, position));
}

void bvSubProgressBar::Done()
{
    if (parent_)
        parent_->Update(static_cast<unsigned>(end_));
}

void bvSubProgressBar::Show()
{
    if (parent_)
        parent_->Show();
}

void bvSubProgressBar::SetMessage(std::wstring message)
{
    if (parent_)
        parent_->SetMessage(std::move(message));
}

bool bvSubProgressBar::IsShown() { return parent_ && parent_->IsShown(); }

void bvSubProgressBar::SetRange(int minimum, int maximum, std::wstring message)
{
    // Only this display's own range changes. The message has no place of its own here and replaces
    // the parent's.
    min_ = minimum;
    max_ = maximum;
    isMulti_ = false;
    nextPart_ = -1;
    partCount_ = 0;
    SetMessage(std::move(message));
}

void bvSubProgressBar::StartMulti(int parts, std::wstring message)
{
    isMulti_ = true;
    partCount_ = parts;
    nextPart_ = 0;
    min_ = 0;
    // The children's total is scaled into this one slice by Update: with 2 parts, the first child
    // moves through the first half of it.
    max_ = PART_SIZE * parts;
    SetMessage(std::move(message));
}

std::shared_ptr<bvProgressBar> bvSubProgressBar::GetNextProgress()
{
    return NextPart(this, isMulti_, nextPart_, partCount_, "bvSubProgressBar::GetNextProgress Returned NULL");
}
