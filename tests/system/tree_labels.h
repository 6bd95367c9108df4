// The numeric labels a scale grid shows, read from the board's `tree`.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The shown numeric text blocks below the grid of that name, by value, each
// with its centre along the axis in screen pixels (y for a vertical scale,
// x for a horizontal one), in tree order.
inline std::vector<std::pair<double, double>> ScaleLabels(const std::vector<std::string>& tree,
                                                          const std::string& grid, bool vertical) {
    std::vector<std::pair<double, double>> labels;
    int gridDepth = -1;
    for (const std::string& line : tree) {
        const int depth = std::atoi(line.c_str());
        if (line.find(" " + grid + " ") != std::string::npos) {
            gridDepth = depth;
            continue;
        }
        if (gridDepth < 0) continue;
        if (depth <= gridDepth) break;
        const size_t quote = line.find(" \"");
        if (line.find(" TextBlock ") == std::string::npos || line.find(" visible") == std::string::npos ||
            quote == std::string::npos)
            continue;
        char* end = nullptr;
        const double value = std::strtod(line.c_str() + quote + 2, &end);
        if (end == line.c_str() + quote + 2 || *end != '"') continue;
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line.c_str() + line.rfind('@'), "@%d,%d,%d,%d", &x, &y, &w, &h) != 4) continue;
        labels.push_back({value, vertical ? y + h / 2.0 : x + w / 2.0});
    }
    return labels;
}
