// Runs two GLUT programs in turn, A B A B ..., each under the frame counter
// (frame_counter.cpp), after one warm-up round that is thrown away, and prints
// the medians of their frame rate, time to first frame, peak resident memory
// and allocations per frame, with the median of the per-round ratios A / B.
//   frame_compare COUNTER_LIBRARY ROUNDS WARMUP_SECONDS MEASURE_SECONDS A B
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Settings {
    std::string counterLibrary;
    int rounds;
    // The two durations stay text because the child gets them through its environment; runOnce
    // parses them just to work out its time limit.
    std::string warmupSeconds;
    std::string measureSeconds;
};

// One run's report, as the frame counter wrote it: one "key value" a line.
using Report = std::map<std::string, std::string>;

// Throws if the key is missing or its text does not start with a number, so runOnce checks for
// "frames" before a report gets this far.
double number(const Report& report, const std::string& key) {
    return std::stod(report.at(key));
}

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "frame_compare: " << message << '\n';
    std::exit(1);
}

// The key ends at the first space and the value is the rest of the line, so "window 512 512" gives
// "512 512". A file that cannot be opened yields an empty report, which runOnce rejects.
Report readReport(const std::string& path) {
    Report report;
    std::ifstream file(path);
    std::string key;
    std::string value;
    while (file >> key && std::getline(file >> std::ws, value)) report[key] = value;
    return report;
}

Report runOnce(const Settings& settings, const std::string& program) {
    char reportPath[] = "/tmp/tarnel-frames-XXXXXX";
    // mkstemp fills in the X's and creates the file. Just its name is needed here, as the counter
    // opens the path itself inside the child.
    const int reportFile = mkstemp(reportPath);
    if (reportFile < 0) fail("cannot make a report file");
    close(reportFile);

    const pid_t child = fork();
    if (child < 0) fail("cannot fork");
    if (child == 0) {
        setenv("LD_PRELOAD", settings.counterLibrary.c_str(), 1);
        setenv("TARNEL_FRAMES_REPORT", reportPath, 1);
        setenv("TARNEL_FRAMES_WARMUP", settings.warmupSeconds.c_str(), 1);
        setenv("TARNEL_FRAMES_MEASURE", settings.measureSeconds.c_str(), 1);
        // Read in the child as the last step before exec, so the time to first frame covers
        // loading the program but not the fork.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        setenv("TARNEL_FRAMES_LAUNCH_NS",
               std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec).c_str(), 1);
        // execl returns only on failure. _exit then leaves without flushing the stream buffers
        // copied from the parent, and 127 fails the exit status check below.
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // A program that never gets to the end of its measurement is stopped.
    const double limitSeconds =
        std::stod(settings.warmupSeconds) + std::stod(settings.measureSeconds) + 30.0;
    int status = 0;
    // Polls about every 10 ms, since a blocking waitpid could not enforce the limit: a warm-up of
    // 2 s and a measurement of 5 s allow 37 s.
    for (double waited = 0; waitpid(child, &status, WNOHANG) == 0; waited += 0.01) {
        if (waited > limitSeconds) {
            kill(child, SIGKILL);
            // Reaps the killed child, so that no zombie is left.
            waitpid(child, &status, 0);
            fail(program + " did not finish its measurement");
        }
        usleep(10000);
    }
    Report report = readReport(reportPath);
    unlink(reportPath);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(program + " did not exit cleanly");
    if (report.count("frames") == 0) fail(program + " wrote no report");
    // Frame rates compare only at equal pixel counts, so both the window and the viewport must
    // have the expected size.
    if (report.at("window") != "512 512" || report.at("viewport") != "512 512") {
        fail(program + " drew into a " + report.at("window") + " window, not 512 512");
    }
    return report;
}

// Takes a copy, because sorting would break the round order of the caller's data. Needs at least
// one value; 1, 5, 9 gives 5, and 1, 5, 9, 11 gives 7.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double framesPerSecond(const Report& report) {
    return number(report, "frames") / number(report, "seconds");
}

double perFrame(const Report& report, const std::string& key) {
    return number(report, key) / number(report, "frames");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        fail("usage: frame_compare COUNTER_LIBRARY ROUNDS WARMUP_SECONDS MEASURE_SECONDS A B");
    }
    const Settings settings{argv[1], std::stoi(argv[2]), argv[3], argv[4]};
    const std::string programs[2] = {argv[5], argv[6]};

    std::vector<Report> reports[2];
    // Round 0 is the warm-up, so ROUNDS = 3 makes eight runs and keeps six. Alternating the
    // programs spreads slow drift of the machine over both.
    for (int round = 0; round <= settings.rounds; ++round) {
        for (int p = 0; p < 2; ++p) {
            const Report report = runOnce(settings, programs[p]);
            std::cerr << (round == 0 ? "warm-up" : "round " + std::to_string(round)) << ' '
                      << programs[p] << ": " << framesPerSecond(report) << " frames/s\n";
            if (round > 0) reports[p].push_back(report);
        }
    }

    std::cout << "renderer " << reports[0][0].at("renderer") << '\n'
              << "gl_version " << reports[0][0].at("gl_version") << '\n'
              << "window " << reports[0][0].at("window") << '\n'
              << "rounds " << settings.rounds << '\n';
    // Each measure: the median of A's, of B's, and of the rounds' ratios A / B.
    const auto compare = [&](const std::string& name, auto measure) {
        std::vector<double> values[2];
        std::vector<double> ratios;
        for (int round = 0; round < settings.rounds; ++round) {
            const double a = measure(reports[0][round]);
            const double b = measure(reports[1][round]);
            values[0].push_back(a);
            values[1].push_back(b);
            // Dividing within a round compares neighbouring runs. Rates of 60, 50, 40 against 30,
            // 20, 40 give ratios 2, 2.5, 1 and a median of 2, whereas the medians 50 and 30 would
            // give 1.67.
            ratios.push_back(a / b);
        }
        std::cout << name << ' ' << median(values[0]) << ' ' << median(values[1]) << ' '
                  << median(ratios) << '\n';
    };
    // Here a ratio above 1 favours A; in the measures below, where less is better, it favours B.
    compare("frames_per_second", framesPerSecond);
    compare("first_frame_ms", [](const Report& r) { return number(r, "first_frame_ms"); });
    compare("peak_rss_mib", [](const Report& r) { return number(r, "peak_rss_kib") / 1024; });
    compare("c_allocations_per_frame",
            [](const Report& r) { return perFrame(r, "c_allocations"); });
    compare("cpp_allocations_per_frame",
            [](const Report& r) { return perFrame(r, "cpp_allocations"); });
    return 0;
}
