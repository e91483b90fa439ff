// The fresh-process runner that other suites use for what must not run in a threaded test
// process: a child that hangs must fail its test at the bound, not stall the whole run.

#include "support/ChildTestProcess.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
constexpr const char* hangingChildFlag = "PELLIX_TEST_HANGING_CHILD";
}

TEST (ChildTestProcessChild, Hangs)
{
    if (! pellix::test::isChildTestProcess (hangingChildFlag))
        GTEST_SKIP() << "started by ChildTestProcess.AChildThatHangsIsKilledAtTheBound";

    std::this_thread::sleep_for (std::chrono::minutes (10));
}

TEST (ChildTestProcess, AChildThatHangsIsKilledAtTheBound)
{
    const auto run = pellix::test::runChildTests ("ChildTestProcessChild.Hangs", hangingChildFlag, 2000);

    EXPECT_FALSE (run.finished);
    EXPECT_FALSE (run.passed());
}
