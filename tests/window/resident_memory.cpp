#include "resident_memory.h"

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

long residentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

long typicalResidentKib(pid_t pid) {
    std::vector<long> readings;
    for (int i = 0; i < 21; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds{47});
        readings.push_back(residentKib(pid));
    }
    std::nth_element(readings.begin(), readings.begin() + 10, readings.end());
    return readings[10];
}
