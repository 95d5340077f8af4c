// A program that ends as it is told, opening no window, for the tests of
// the waits on a program's window: it writes a line on stdout and one on
// stderr, then exits with the status given, or, given "crash", writes to
// address 0, or, given "stay", runs for ten seconds.
// Usage: ending_program STATUS | crash | stay
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::fputs("a line on stdout\n", stdout);
    std::fputs("a line on stderr\n", stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    if (std::strcmp(argv[1], "crash") == 0) {
        volatile int* volatile nowhere = nullptr;
        // The crash asked for, which the analysers see too.
        // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
        *nowhere = 1;  // cppcheck-suppress nullPointer
    }
    if (std::strcmp(argv[1], "stay") == 0) std::this_thread::sleep_for(std::chrono::seconds(10));
    return std::atoi(argv[1]);
}
