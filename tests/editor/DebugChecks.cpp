#include <juce_core/juce_core.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// Linked into the test binary built on the debug-checked copy of the shared
// code: JUCE's failed assertions become test failures, and objects still alive
// when the process ends make it fail.
#if ! (JUCE_DEBUG && JUCE_LOG_ASSERTIONS && JUCE_CHECK_MEMORY_LEAKS)
#error "built without JUCE's assertions and leak detector"
#endif

namespace
{
// With JUCE_LOG_ASSERTIONS every failed jassert reaches the current logger,
// and so does the leak detector's report of each class with objects left when
// the statics are destroyed. Inside a test that test fails; anywhere else
// (start-up, shut-down, the leak report at exit) the process ends with a
// failure, which is the only way left to report it.
class FailOnAssertion final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (! message.startsWith ("JUCE Assertion failure"))
        {
            std::cerr << message << std::endl;
            return;
        }

        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
        {
            ADD_FAILURE() << message;
            return;
        }

        std::cerr << message << ", outside any test" << std::endl;
        std::_Exit (EXIT_FAILURE);
    }
};

// Never deleted: it has to outlive the statics whose destruction reports leaks.
const bool assertionsFail = []
{
    juce::Logger::setCurrentLogger (new FailOnAssertion);
    return true;
}();
} // namespace

// The checks below prove the guard itself works, so that the editor tests of
// this binary passing means no assertion fired and nothing leaked.
TEST (DebugChecks, aFailedAssertionFailsTheTest)
{
    ASSERT_TRUE (assertionsFail);
    EXPECT_NONFATAL_FAILURE (jassert (1 + 1 == 3), "JUCE Assertion failure in DebugChecks.cpp");
}

// Run only as a child process of the test below.
TEST (DebugChecks, DISABLED_leavesNothingBehind) {}

TEST (DebugChecks, DISABLED_leavesAStringArrayBehind)
{
    new juce::StringArray ({ "left behind" });
}

TEST (DebugChecks, anObjectLeftAtExitFailsTheProcess)
{
    struct Outcome
    {
        int exitCode = -1;
        juce::String output;
    };

    // This binary again, running one of the tests above and exiting normally.
    auto runAlone = [] (const char* test)
    {
        juce::ChildProcess child;
        Outcome outcome;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

        if (child.start (juce::StringArray{ self, "--gtest_also_run_disabled_tests",
                                            juce::String ("--gtest_filter=DebugChecks.") + test }))
        {
            outcome.output = child.readAllProcessOutput();
            if (child.waitForProcessToFinish (60000))
                outcome.exitCode = (int) child.getExitCode();
        }

        return outcome;
    };

    const auto clean = runAlone ("DISABLED_leavesNothingBehind");
    EXPECT_EQ (clean.exitCode, 0) << clean.output;

    const auto leaking = runAlone ("DISABLED_leavesAStringArrayBehind");
    EXPECT_EQ (leaking.exitCode, EXIT_FAILURE) << leaking.output;
    EXPECT_TRUE (leaking.output.contains ("Leaked objects detected: 1 instance(s) of class StringArray"))
        << leaking.output;
    EXPECT_TRUE (leaking.output.contains ("[  PASSED  ] 1 test")) << "the test itself passes: " << leaking.output;
}
