// kestover-manual-page: writes a manual page from its source in docs/, filling in what the code's
// tables already say, so that the page never repeats them by hand and cannot fall behind them:
// the keys and mouse actions, the panel's check boxes, number fields and buttons, and the trace
// tool's columns. Run by the build.
//
//   kestover-manual-page SOURCE OUTPUT
//
// A name in @ signs becomes what the tables say: "@keys and mouse@", on a line of its own, becomes
// lines of the page; the other names ("@draw options@") become words within a line. An unknown
// name, or a source that names none of them, is an error, so that a misspelt name never reaches
// a page.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/panel.h"
#include "tools/trace_columns.h"

namespace {

// Text as roff shows it literally: a backslash escaped, a line never taken for a request, and
// straight double quotes turned into opening and closing ones.
std::string Roff(const std::string& text) {
    std::string roff;
    bool open = true;
    for (const char c : text) {
        if (c == '\\') {
            roff += "\\e";
        } else if (c == '"') {
            roff += open ? "\\(lq" : "\\(rq";
            open = !open;
        } else {
            roff += c;
        }
    }
    if (!roff.empty() && (roff[0] == '.' || roff[0] == '\'')) {
        roff.insert(0, "\\&");
    }
    return roff;
}

std::string Bold(const std::string& text) { return "\\fB" + Roff(text) + "\\fR"; }
std::string Italic(const std::string& text) { return "\\fI" + Roff(text) + "\\fR"; }

// A key table's input as a tag: a key typed as itself ("a", "[") in bold, a named key or mouse
// action ("Home", "left button drag") in italics, the words between them (" / ", " + ", and a
// closing remark in brackets) as they are.
std::string InputTag(const std::string& input) {
    std::string tag;
    size_t start = 0;
    while (start < input.size()) {
        if (input[start] == '(') {
            tag += Roff(input.substr(start));
            break;
        }
        size_t end = input.size();
        size_t next = end;
        for (const char* separator : {" / ", " + ", " ("}) {
            const size_t at = input.find(separator, start);
            if (at != std::string::npos && at < end) {
                end = at;
                next = separator[1] == '(' ? at + 1 : at + 3;
            }
        }
        const std::string part = input.substr(start, end - start);
        tag += part.size() == 1 ? Bold(part) : Italic(part);
        tag += Roff(input.substr(end, next - end));
        start = next;
    }
    return tag;
}

// A table's lower-case phrase as a sentence.
std::string Sentence(const std::string& phrase) {
    std::string sentence = phrase;
    if (!sentence.empty()) {
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    }
    if (sentence.empty() || sentence.back() != '.') {
        sentence += '.';
    }
    return Roff(sentence);
}

std::string KeysAndMouse() {
    std::string lines;
    bool first = true;
    for (const panel::KeyHelp& row : panel::KeysAndMouse()) {
        lines += first ? ".TP 18\n" : ".TP\n";
        lines += InputTag(row.input) + "\n" + Sentence(row.action) + "\n";
        first = false;
    }
    return lines;
}

// The labels of the controls that `choose` picks, in the panel's order.
std::vector<std::string> Labels(const std::function<bool(const panel::Control&)>& choose) {
    std::vector<std::string> labels;
    for (const panel::Control& control : panel::Controls()) {
        if (choose(control)) {
            labels.emplace_back(control.label);
        }
    }
    return labels;
}

bool IsKind(const panel::Control& control, panel::ControlKind kind) { return control.kind == kind; }

// Labels in bold, one after another.
std::string BoldList(const std::vector<std::string>& labels) {
    std::string list;
    for (const std::string& label : labels) {
        list += (list.empty() ? "" : ", ") + Bold(label);
    }
    return list;
}

// Every name a page may use, and what it becomes: whole lines, or words within a line.
struct Fill {
    bool lines;
    std::string text;
};

std::map<std::string, Fill> Fills() {
    using panel::ControlKind;
    std::map<std::string, Fill> fills = {
        {"keys and mouse", {true, KeysAndMouse()}},
        {"solver switches", {false, BoldList(Labels([](const panel::Control& c) {
                                 return IsKind(c, ControlKind::CheckBox);
                             }))}},
        {"draw options",
         {false, Roff(trace_columns::ListInWords(Labels([](const panel::Control& c) {
              return IsKind(c, ControlKind::FramedCheckBox);
          })))}},
        {"world drawing options",
         {false, Roff(trace_columns::ListInWords(
                     Labels([](const panel::Control& c) { return c.noteFromTest; })))}},
        {"buttons", {false, BoldList(Labels([](const panel::Control& c) {
                         return IsKind(c, ControlKind::Button);
                     }))}},
        {"trace columns", {false, Roff(trace_columns::Header())}},
        {"particle kinds", {false, Roff(trace_columns::ListInWords(trace_columns::KindNames()))}},
    };
    // "@Hertz limits@": a number field's range, "5 to 200".
    for (const panel::Control& control : panel::Controls()) {
        if (IsKind(control, ControlKind::WholeField) || IsKind(control, ControlKind::NumberField)) {
            char range[64];
            std::snprintf(range, sizeof range, "%g to %g", control.low, control.high);
            fills[std::string(control.label) + " limits"] = {false, range};
        }
    }
    return fills;
}

// The source with every name filled in; false, after a line on standard error, at a name that
// is not one of `fills`.
bool FillIn(const std::string& source, const std::map<std::string, Fill>& fills, std::string* page,
            int* filled, const char* sourceName) {
    std::istringstream lines(source);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string out;
        for (size_t at = 0;;) {
            const size_t open = line.find('@', at);
            const size_t close = open == std::string::npos ? open : line.find('@', open + 1);
            if (close == std::string::npos) {
                out += line.substr(at);
                break;
            }
            const std::string name = line.substr(open + 1, close - open - 1);
            const auto fill = fills.find(name);
            if (fill == fills.end()) {
                std::fprintf(stderr, "%s:%d: no table gives \"@%s@\"\n", sourceName, number,
                             name.c_str());
                return false;
            }
            const bool alone = open == 0 && close + 1 == line.size();
            if (fill->second.lines && !alone) {
                std::fprintf(stderr, "%s:%d: \"@%s@\" belongs on a line of its own\n", sourceName,
                             number, name.c_str());
                return false;
            }
            out += line.substr(at, open - at) + fill->second.text;
            ++*filled;
            at = close + 1;
        }
        *page += out;
        if (out.empty() || out.back() != '\n') {
            *page += '\n';
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream source;
    if (in) {
        source << in.rdbuf();
    }
    if (!in || !source) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string page;
    int filled = 0;
    if (!FillIn(source.str(), Fills(), &page, &filled, argv[1])) {
        return 1;
    }
    if (filled == 0) {
        std::fprintf(stderr, "%s: %s fills in nothing from the tables\n", argv[0], argv[1]);
        return 1;
    }
    std::ofstream out(argv[2]);
    out << page;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
