/*
 * Reads the command line in one pass, the two lambdas moving a shared index along it. The letter
 * after the slash or dash picks the mode, the text after it may give a window's number, and the
 * rest is ignored. An unknown option falls back to Settings, a p without a usable number to
 * BadPreview.
 */
#include "saver/windows/command.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A window's number: decimal digits alone, not 0, and in range.
std::optional<std::uintptr_t> windowNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::uintptr_t number = 0;
    constexpr std::uintptr_t largest = std::numeric_limits<std::uintptr_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uintptr_t>(c - '0');
        // Tested before multiplying, so that the next line can't wrap: were the largest
        // 4294967295, 429496729 could still take a 5, but not a 6.
        if (number > (largest - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    if (number == 0) return std::nullopt;
    return number;
}

}  // namespace

SaverCommand parseSaverCommand(const std::string& arguments) {
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < arguments.size() && isBlank(arguments[at])) ++at;
    };
    auto word = [&] {
        const std::size_t start = at;
        while (at < arguments.size() && !isBlank(arguments[at])) ++at;
        return arguments.substr(start, at - start);
    };
    skipBlanks();
    // The size is tested first, so that an empty line or a lone slash is never indexed past its
    // end.
    if (arguments.size() < at + 2 || (arguments[at] != '/' && arguments[at] != '-')) {
        return {SaverMode::Settings};
    }
    const char option =
        static_cast<char>(std::tolower(static_cast<unsigned char>(arguments[at + 1])));
    at += 2;
    // The window's number follows a colon at once, or stands as the next word.
    std::string number;
    if (at < arguments.size() && arguments[at] == ':') {
        ++at;
        number = word();
    } else if (at == arguments.size() || isBlank(arguments[at])) {
        skipBlanks();
        number = word();
    } else {
        // Letters after the option's own, as in /sx: no option of ours.
        return {SaverMode::Settings};
    }
    // A bad number matters only to p: /c:12x still opens the settings, with owner 0.
    const std::optional<std::uintptr_t> window = windowNumber(number);
    switch (option) {
    case 's': return {SaverMode::FullScreen};
    case 'p':
        if (!window) return {SaverMode::BadPreview};
        return {SaverMode::Preview, *window};
    case 'c': return {SaverMode::Settings, window.value_or(0)};
    default: return {SaverMode::Settings};
    }
}
