// Finding the control panel and its controls in a picture of the window, never at fixed
// coordinates: the panel's edge, the rows of controls one frame tall, and which row is which.
// Every suite that looks at or clicks the panel goes through here.
#pragma once

#include <cstddef>
#include <vector>

#include "support/image.h"

namespace testing_support {

struct Box {
    int x0, y0, x1, y1;  // inclusive pixel bounds
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
    int CenterX() const { return (x0 + x1) / 2; }
    int CenterY() const { return (y0 + y1) / 2; }
};

// The controls that are one frame tall (list, spinner fields and buttons, check boxes, buttons)
// sharing one line of the panel, left to right.
struct Row {
    std::vector<Box> boxes;
    int Top() const { return boxes.front().y0; }
    int Bottom() const;
};

struct PanelView {
    int left = 0;   // the panel's first column, its border; the world view's width
    int right = 0;  // one past its last column: the window's width
    Rgb background{};
    std::vector<Row> rows;  // top to bottom
};

// The world view's width, which is where the panel begins: above the scene the world is black,
// the panel (border, then background) is not. The whole width when there is no panel.
int PanelLeft(const Image& image);

// The panel and its rows of controls as the picture shows them.
PanelView FindPanel(const Image& image);

// The rows that hold one box across most of the panel, top to bottom: the panel's buttons.
std::vector<Box> FullWidthButtons(const PanelView& view);

// The panel's rows of frame-tall controls, in order, as its table of controls lists them (the
// list's row is labelled with the test it shows at start: the shell's first test in this
// process). Text, the separator and the "Draw" frame lie between them.
enum class Kind { List, Spinner, CheckBox, DrawCheckBox, Button };
struct ExpectedRow {
    const char* label;
    Kind kind;
};
const std::vector<ExpectedRow>& Rows();
// The first and the last of the rows of a kind.
size_t FirstRowOf(Kind kind);
size_t LastRowOf(Kind kind);

// The index of the row with the label in Rows(); fails the calling test when there is none.
size_t RowOf(const char* label);

// Where to click to act on a control: a check box or button itself, a spinner's text field.
void ClickPoint(const PanelView& view, const char* label, int* x, int* y);

// The panel's text is drawn white; frames, borders and check marks are all darker in some channel.
bool IsPanelText(const Rgb& pixel);

// The middle row of each item's text in the open test list, top to bottom: the lines of text in
// the column of the list's box below it, as far down as `items` items could reach. With the
// list closed, the text of the controls below it would be taken for items.
std::vector<int> ListItemRows(const Image& image, const Box& list, int items);

}  // namespace testing_support
