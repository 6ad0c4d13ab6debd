#pragma once
// A run of a valley-following operation cancelled once it has built its net
// and follows the valleys keeps no toolpath and stays to calculate; the net
// stays built, and the next run on it, whatever marks the cut-short search
// left, gives the whole toolpath again without building it anew.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bv/progress.h"
#include "cancel_once_started.h"
#include "linker_test_support.h"

namespace cltest {

// `Run`, made of `args`, holds `op` and `net` and generates with or without
// a progress.
template <class Run, class... Args>
void ExpectCancelsWhileFollowingValleysSpoilNoNet(const Args&... args)
{
    Run reference(args...);
    ASSERT_TRUE(reference.Generate());
    const std::vector<std::string> whole = MoveTexts(reference.op.GetMoves());
    ASSERT_FALSE(whole.empty());

    for (const double past : {0.5, 0.6, 0.75, 0.9}) {
        SCOPED_TRACE(past);
        Run run(args...);
        ASSERT_TRUE(run.Generate());
        const std::uint64_t builds = run.net->GetBuildCount();
        const auto progress = bv::progress::Create();
        EXPECT_FALSE(RunCancelledOnceStarted(progress, [&] { return run.Generate(progress); }, past));
        EXPECT_TRUE(run.op.GetMoves().empty());
        EXPECT_TRUE(run.op.NeedsCalculation());
        EXPECT_TRUE(run.net->IsBuilt());

        ASSERT_TRUE(run.Generate());
        EXPECT_EQ(run.net->GetBuildCount(), builds);
        EXPECT_EQ(MoveTexts(run.op.GetMoves()), whole);
    }
}

}  // namespace cltest
