// The waits on a program's window and pictures, against a program that
// opens none: once the program has ended, a wait fails at once, saying how
// it ended and what it wrote, rather than at its time limit; while it runs,
// a wait goes on to its limit. TARNEL_ENDING_PROGRAM is the command that
// starts tests/window/ending_program.cpp's program (the words split at
// spaces): natively, or a Windows build's under Wine, where
// TARNEL_CRASH_ENDING says how a crash ends.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>

#include "frame.h"
#include "window_fixture.h"
#include "x_session.h"

namespace {

// What the waits are given to wait for, which never comes.
const std::string neverSeen = "no window of the program yet";

struct Ending {
    std::string name;
    std::string argument;  // ending_program's
    std::string how;       // in the failure, after "has ended, with "
};

// A crash ends the program as an exit does, at once: natively by SIGSEGV;
// under Wine, where no debugger keeps it, with the low byte of Windows'
// access violation, 0xC0000005, as its exit status (5).
std::string crashEnding() {
    const char* given = std::getenv("TARNEL_CRASH_ENDING");
    return given == nullptr ? "signal Segmentation fault" : given;
}

void PrintTo(const Ending& row, std::ostream* out) {
    *out << row.name << ": ending_program " << row.argument << ", ending with " << row.how;
}

class Waits : public TarnelWindow {
protected:
    void SetUp() override {
        ASSERT_EQ(server().problem(), "") << "the X server cannot serve the tests";
    }
    static Launch endingProgram(const std::string& argument) {
        return {false, false, commandIn("TARNEL_ENDING_PROGRAM", {argument}), "never"};
    }
};

class EndedProgram : public Waits, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndedProgram, FailsTheWaitAtOnceWithItsStatusAndWhatItWrote) {
    const Program program(server(), testName(), endingProgram(GetParam().argument));
    const auto start = Clock::now();
    const auto unseen = [] { return neverSeen; };
    const ::testing::AssertionResult waited = awaitWhileRunning(program, unseen, startTimeout);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_FALSE(waited) << "a window seen of a program that opens none";
    const std::string message = waited.message();
    EXPECT_LT(took.count(), milliseconds(startTimeout).count())
        << "the wait ran to its limit: " << message;
    for (const std::string& part :
         {neverSeen, "has ended, with " + GetParam().how, std::string("a line on stdout"),
          std::string("a line on stderr")}) {
        EXPECT_TRUE(message.find(part) != std::string::npos)
            << "the failure does not say '" << part << "': " << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndedProgram,
                         ::testing::Values(Ending{"exitStatus3", "3", "exit status 3"},
                                           Ending{"exitStatus0", "0", "exit status 0"},
                                           Ending{"crash", "crash", crashEnding()}),
                         [](const ::testing::TestParamInfo<Ending>& row) {
                             return row.param.name;
                         });

// The fixture's own waits, which every window test meets: the start of a
// program that ends without a window fails at once, and so does a wait for
// its picture. Their failures are caught here, to be looked at.
TEST_F(Waits, OfTheFixtureFailAtOnceForAProgramThatEnds) {
    ::testing::TestPartResultArray failures;
    ::testing::AssertionResult picture = ::testing::AssertionSuccess();
    const auto start = Clock::now();
    {
        const ::testing::ScopedFakeTestPartResultReporter caught(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        startProgram(endingProgram("3"));
        picture = awaitFrame([](const Frame&) { return neverSeen; }, startTimeout);
        closeProgram();
    }
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_LT(took.count(), milliseconds(startTimeout).count())
        << "the start and the wait for a picture together ran to the limit of one";
    ASSERT_GT(failures.size(), 0) << "the start of a program that ends without a window passed";
    const ::testing::TestPartResult& first = failures.GetTestPartResult(0);
    EXPECT_TRUE(first.fatally_failed()) << "the start went on: " << first.message();
    const std::string ended = "has ended, with exit status 3; on stdout it wrote:";
    for (const std::string& failure :
         {std::string(first.message()), std::string(picture.message())}) {
        EXPECT_TRUE(failure.find(ended) != std::string::npos)
            << "the failure does not say '" << ended << "': " << failure;
    }
}

TEST_F(Waits, GoOnToTheirLimitWhileTheProgramRuns) {
    const Program program(server(), testName(), endingProgram("stay"));
    const milliseconds limit{2000};
    const auto unseen = [] { return neverSeen; };
    const ::testing::AssertionResult waited = awaitWhileRunning(program, unseen, limit);
    ASSERT_FALSE(waited) << "a window seen of a program that opens none";
    EXPECT_EQ(std::string(waited.message()), "after 2000 ms: " + neverSeen);
    EXPECT_EQ(program.ending(), "") << "the program that runs for ten seconds";
}

}  // namespace
