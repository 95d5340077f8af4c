#include "saver/x11/options.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "saver/speed.h"

namespace {

// The whole text as a window id: 0x and hexadecimal digits, or decimal
// digits, no sign and no blanks, in X's 32 bits and not 0 (which is none).
std::optional<unsigned long> windowId(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) return {};
    errno = 0;
    const unsigned long id = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || id == 0 || id > 0xFFFFFFFFUL) return {};
    return id;
}

// Takes the speed option's value; the problem with it, if any.
std::string takeSpeed(const std::string& value, SaverOptions& options) {
    const SaverSpeed speed = readSpeed(value);
    switch (speed.reading) {
    case SpeedReading::NoNumber: return "the speed '" + value + "' is no number";
    case SpeedReading::OutOfRange: return "the speed " + value + " is outside 0.5 to 20";
    case SpeedReading::InRange: break;
    }
    options.speed = speed.value;
    return "";
}

// Takes where to draw: -window-id's window, else XSCREENSAVER_WINDOW's (an
// empty one names none, as if it were not set), else the root for -root,
// else a window of the saver's own. The problem with the id, if any.
std::string takeTarget(const std::optional<std::string>& givenId, const char* saverWindow,
                       bool root, SaverOptions& options) {
    const bool fromVariable = !givenId && saverWindow != nullptr && *saverWindow != '\0';
    if (!givenId && !fromVariable) {
        if (root) {
            options.target = DrawingTarget::RootWindow;
        }
        return "";
    }
    const std::string text = givenId ? *givenId : saverWindow;
    const std::optional<unsigned long> id = windowId(text);
    if (!id) {
        return (givenId ? "-window-id '" : "XSCREENSAVER_WINDOW '") + text + "' is no window id";
    }
    options.target = DrawingTarget::GivenWindow;
    options.windowId = *id;
    return "";
}

}  // namespace

SaverOptions readSaverOptions(const std::vector<std::string>& arguments, const char* saverWindow) {
    SaverOptions options;
    bool root = false;
    std::optional<std::string> givenId;
    for (std::size_t i = 0; i < arguments.size() && options.problem.empty(); ++i) {
        const std::string& argument = arguments[i];
        // xscreensaver hands its programs -root as --root.
        const std::string name = argument.rfind("--", 0) == 0 ? argument.substr(1) : argument;
        if (name == "-root") {
            root = true;
        } else if (name != "-window-id" && name != "-speed") {
            options.problem = "unknown option '" + argument + "'";
        } else if (i + 1 == arguments.size()) {
            options.problem = argument + " needs a value";
        } else if (name == "-window-id") {
            givenId = arguments[++i];
        } else {
            options.problem = takeSpeed(arguments[++i], options);
        }
    }
    if (options.problem.empty()) options.problem = takeTarget(givenId, saverWindow, root, options);
    return options;
}
