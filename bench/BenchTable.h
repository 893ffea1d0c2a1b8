#pragma once
// One row of the table bench/run.sh prints at the end of "make bench": the work measured, our
// figure, the anchor's figure from the same run, their ratio and the goal. A benchmark prints
// its rows on lines of their own, fields separated by "|".
#include <cstdio>
#include <string>

namespace vorpel::bench {

inline void printTableRow(const std::string& work, const std::string& ours,
                          const std::string& anchor, double ratio, const std::string& goal)
{
    std::printf("TABLE|%s|%s|%s|%.2f|%s\n", work.c_str(), ours.c_str(), anchor.c_str(), ratio,
                goal.c_str());
    std::fflush(stdout);
}

inline std::string figure(double value, const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : "%.1f %s", value, unit);
    return text;
}

// A row of times in milliseconds.
inline void msRow(const std::string& work, double oursMs, double anchorMs, const std::string& goal)
{
    printTableRow(work, figure(oursMs, "ms"), figure(anchorMs, "ms"), oursMs / anchorMs, goal);
}

} // namespace vorpel::bench
