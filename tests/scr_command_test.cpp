// The Windows screen saver's command line, as Windows and other programs
// write it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "saver/windows/command.h"

namespace {

struct Line {
    std::string arguments;
    SaverMode mode;
    std::uintptr_t window;
};

void PrintTo(const Line& line, std::ostream* out) {
    *out << "'" << line.arguments << "'";
}

class CommandLine : public ::testing::TestWithParam<Line> {};

TEST_P(CommandLine, IsReadAsWindowsMeansIt) {
    const SaverCommand command = parseSaverCommand(GetParam().arguments);
    EXPECT_EQ(static_cast<int>(command.mode), static_cast<int>(GetParam().mode)) << "the mode";
    EXPECT_EQ(command.window, GetParam().window) << "the window";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CommandLine,
    ::testing::Values(
        // The full screen, in every spelling.
        Line{"/s", SaverMode::FullScreen, 0}, Line{"/S", SaverMode::FullScreen, 0},
        Line{"-s", SaverMode::FullScreen, 0}, Line{"  /s  ", SaverMode::FullScreen, 0},
        Line{"/s 123", SaverMode::FullScreen, 0},
        // The preview, its window after a space or a colon.
        Line{"/p 1234", SaverMode::Preview, 1234}, Line{"/p:1234", SaverMode::Preview, 1234},
        Line{"/P 65574", SaverMode::Preview, 65574}, Line{"-p\t42", SaverMode::Preview, 42},
        Line{"/p   7 more", SaverMode::Preview, 7},
        Line{"/p 18446744073709551615", SaverMode::Preview, 18446744073709551615u},
        // A preview with no window, or no number for one.
        Line{"/p", SaverMode::BadPreview, 0}, Line{"/p:", SaverMode::BadPreview, 0},
        Line{"/p ", SaverMode::BadPreview, 0}, Line{"/p abc", SaverMode::BadPreview, 0},
        Line{"/p 12ab", SaverMode::BadPreview, 0}, Line{"/p -5", SaverMode::BadPreview, 0},
        Line{"/p +5", SaverMode::BadPreview, 0}, Line{"/p 0", SaverMode::BadPreview, 0},
        Line{"/p 0x10", SaverMode::BadPreview, 0}, Line{"/p: 5", SaverMode::BadPreview, 0},
        Line{"/p 18446744073709551616", SaverMode::BadPreview, 0},
        // The settings, with an owner where one is given.
        Line{"/c", SaverMode::Settings, 0}, Line{"/C", SaverMode::Settings, 0},
        Line{"/c:4242", SaverMode::Settings, 4242}, Line{"-C:4242", SaverMode::Settings, 4242},
        Line{"/c 99", SaverMode::Settings, 99}, Line{"/c:junk", SaverMode::Settings, 0},
        Line{"", SaverMode::Settings, 0}, Line{"   ", SaverMode::Settings, 0},
        // Anything else is the settings, with no owner.
        Line{"/x", SaverMode::Settings, 0}, Line{"/a 55", SaverMode::Settings, 0},
        Line{"/sx", SaverMode::Settings, 0}, Line{"/pp 5", SaverMode::Settings, 0},
        Line{"s", SaverMode::Settings, 0}, Line{"/", SaverMode::Settings, 0},
        Line{"junk", SaverMode::Settings, 0}));

}  // namespace
