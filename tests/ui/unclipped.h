// The texts of the shown screen that do not fit their box, as test
// failures: a text whose panel is collapsed has no box of its own and does
// not count, nor do the lines that name exempt.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/xaml/xaml_application.h"

inline void ExpectNothingClipped(const std::string& label, const char* exempt = nullptr) {
    const std::string tree = DescribeElementTree(gVisualHost->Root());
    size_t at = 0;
    while ((at = tree.find(" clipped @", at)) != std::string::npos) {
        const size_t end = tree.find('\n', at);
        const std::string box = tree.substr(at, end - at);
        const size_t start = tree.rfind('\n', at);
        const std::string line = tree.substr(start + 1, end - start - 1);
        const bool exempted = exempt && line.find(exempt) != std::string::npos;
        if (!exempted && (box.size() < 4 || box.compare(box.size() - 4, 4, ",0,0") != 0))
            ADD_FAILURE() << label << ": " << line;
        at = end;
    }
}
