// The texts the layout cut short in the tree of the shown screen: each a
// failure naming its line. A text of a collapsed panel or of a column set
// to no width has no box to fit in: it is not shown.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/xaml/xaml_elements.h"
#include "ui/shell/app.h"

inline void ExpectNothingClipped(const std::string& context) {
    const std::string tree = DescribeElementTree(gVisualHost->Root());
    size_t at = 0;
    while ((at = tree.find(" clipped @", at)) != std::string::npos) {
        const size_t end = tree.find('\n', at);
        int x = 0, y = 0, w = 0, h = 0;
        std::sscanf(tree.c_str() + at, " clipped @%d,%d,%d,%d", &x, &y, &w, &h);
        if (w > 0 && h > 0) {
            const size_t start = tree.rfind('\n', at);
            ADD_FAILURE() << context << ": " << tree.substr(start + 1, end - start - 1);
        }
        at = end;
    }
}
