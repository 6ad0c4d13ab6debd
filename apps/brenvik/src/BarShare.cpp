/*
 * Scales a step's own range linearly onto a slice of the parent's bar, and turns shares of time
 * into the borders of such slices. SetRange or StartMulti sets the scale that later Update calls
 * are measured against.
 */
#include "BarShare.h"

#include <algorithm>
#include <utility>

#include "PopupProgressBar.h"

BarShare::BarShare(bvProgressBar& parent, unsigned from, unsigned to)
    : parent_(parent), from_(from), to_(std::max(from, to))
{
}

bool BarShare::Update(unsigned position)
{
    // Widened before subtracting, so that extreme bounds cannot overflow an int.
    const long long span = static_cast<long long>(max_) - min_;
    // With a slice of 200 to 600 and a range of 0 to 1000, position 250 gives 0.25 and so 300; an
    // empty or reversed range stays at the slice's start.
    const double fraction =
        span > 0 ? std::clamp((static_cast<double>(position) - min_) / static_cast<double>(span), 0.0, 1.0) : 0.0;
    return parent_.Update(from_ + static_cast<unsigned>(fraction * (to_ - from_)));
}

void BarShare::Done() { parent_.Update(to_); }

void BarShare::SetMessage(std::wstring message) { parent_.SetMessage(std::move(message)); }

bool BarShare::IsShown() { return parent_.IsShown(); }

void BarShare::SetRange(int minimum, int maximum, std::wstring message)
{
    min_ = minimum;
    max_ = maximum;
    partCount_ = 0;
    // Ends any multi-part run: GetNextProgress answers null until StartMulti is called again.
    nextPart_ = -1;
    if (!message.empty())
        parent_.SetMessage(std::move(message));
}

void BarShare::StartMulti(int parts, std::wstring message)
{
    partCount_ = std::max(parts, 0);
    nextPart_ = 0;
    min_ = 0;
    max_ = PART_SIZE * std::max(parts, 1);
    if (!message.empty())
        parent_.SetMessage(std::move(message));
}

std::shared_ptr<bvProgressBar> BarShare::GetNextProgress()
{
    if (nextPart_ < 0 || nextPart_ >= partCount_)
        return nullptr;
    return std::make_shared<bvSubProgressBar>(this, nextPart_++);
}

BarSteps::BarSteps(unsigned range, std::initializer_list<double> shares)
    : BarSteps(range, std::vector<double>(shares))
{
}

BarSteps::BarSteps(unsigned range, const std::vector<double>& shares) : range_(range)
{
    double sum = 0;
    cumulative_.push_back(0);
    for (const double share : shares) {
        sum += std::max(share, 0.0);
        cumulative_.push_back(sum);
    }
    // Shares 1 and 3 accumulate to 0, 1, 4 and become 0, 0.25, 1.
    for (double& at : cumulative_)
        at = sum > 0 ? at / sum : 0;
}

unsigned BarSteps::Begin(std::size_t step) const
{
    // A step past the last gets the final border, which also serves End of the last step.
    const double at = cumulative_[std::min(step, cumulative_.size() - 1)];
    return static_cast<unsigned>(at * range_);
}
