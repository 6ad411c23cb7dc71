// The trace tool's columns, built from the particle kinds' table, and names listed in words. The
// tool's output and help, the manual pages built from the code's tables and the tests all read
// them here, so that a new kind changes every one of them at once.
#pragma once

#include <string>
#include <vector>

#include "demo/kestover.h"

namespace trace_columns {

// "a", "a and b", "a, b and c".
inline std::string ListInWords(const std::vector<std::string>& names) {
    std::string words;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            words += i + 1 == names.size() ? " and " : ", ";
        }
        words += names[i];
    }
    return words;
}

// The particle kinds' names, in the table's order, which is the columns' order.
inline std::vector<std::string> KindNames() {
    std::vector<std::string> names;
    for (const ParticleKind& kind : kParticleKinds) {
        names.emplace_back(kind.name);
    }
    return names;
}

// The first line of the output: the car's columns, the pool's records, then one column per kind.
inline std::string Header() {
    std::string header = "# frame x y angle speed records";
    for (const std::string& name : KindNames()) {
        header += " " + name;
    }
    return header;
}

}  // namespace trace_columns
