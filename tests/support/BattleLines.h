// The autoplay lines of a run's output (battle lines and the summary), for comparing
// a recorded session with its replay.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace hw::test {

inline std::string BattleLines(const std::string& output) {
    std::stringstream in(output);
    std::string line, lines;
    while (std::getline(in, line))
        if (line.rfind("battle ", 0) == 0 || line.rfind("summary ", 0) == 0) lines += line + "\n";
    return lines;
}

// Each battle line of a run's output, in order.
inline std::vector<std::string> EachBattleLine(const std::string& output) {
    std::stringstream in(output);
    std::vector<std::string> battles;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("battle ")) battles.push_back(line);
    return battles;
}

}  // namespace hw::test
