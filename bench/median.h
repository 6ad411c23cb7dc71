// The median the benchmarks report: other work on the machine now and then stalls a single
// frame, which moves a mean but not a median.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// The middle value (the upper one of an even count), or NaN for no values.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
