// panel_table_json: writes the panel's table of controls (panel::Controls) as JSON, for the
// browser tests, which find the page's controls in its pictures by their kinds and labels and so
// read the same table as the program that draws them. Run by the build.
//
//   panel_table_json OUTPUT
//
// The file is {"controls": [{"kind": KIND, "label": LABEL}, ...]}, top to bottom, KIND being the
// name of the row's ControlKind.
#include <cstdio>
#include <fstream>
#include <string>

#include "shell/panel.h"

namespace {

const char* KindName(panel::ControlKind kind) {
    switch (kind) {
        case panel::ControlKind::Heading: return "Heading";
        case panel::ControlKind::TestList: return "TestList";
        case panel::ControlKind::Separator: return "Separator";
        case panel::ControlKind::WholeField: return "WholeField";
        case panel::ControlKind::NumberField: return "NumberField";
        case panel::ControlKind::CheckBox: return "CheckBox";
        case panel::ControlKind::Frame: return "Frame";
        case panel::ControlKind::FramedCheckBox: return "FramedCheckBox";
        case panel::ControlKind::Button: return "Button";
    }
    return "";
}

// A JSON string: the labels are plain text, so quotes, backslashes and control characters are
// all there is to escape.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::string json = "{\"controls\": [\n";
    const char* separator = "";
    for (const panel::Control& control : panel::Controls()) {
        json += separator;
        json += "  {\"kind\": " + Quoted(KindName(control.kind)) +
                ", \"label\": " + Quoted(control.label) + "}";
        separator = ",\n";
    }
    json += "\n]}\n";
    std::ofstream output(argv[1]);
    output << json;
    output.close();
    if (!output) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
