/*
 * Turns a picture of the window into rows of control boxes and pairs them with the panel's own
 * table of controls. FindPanel locates the panel's edge, takes its commonest colour as background,
 * flood-fills what differs and groups the control-sized blobs into rows. Rows gives the expected
 * rows in the same order, so an index found there by label or kind also selects a row of the
 * picture; ClickPoint relies on that match. ListItemRows works on the picture alone, below an open
 * list.
 */
#include "support/panel_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "shell/panel.h"
#include "shell/settings.h"
#include "shell/shell.h"

namespace testing_support {

// The boxes of a row may end at different heights, so the lowest edge counts; without boxes the
// result is 0.
int Row::Bottom() const {
    int bottom = 0;
    for (const Box& box : boxes) bottom = std::max(bottom, box.y1);
    return bottom;
}

int PanelLeft(const Image& image) {
    // Row 3 lies above the first text line's glyphs and inside the panel's border.
    const int probeRow = 3;
    // Walks left from the right edge to the first black pixel. In a 640-wide picture whose last
    // black column is 439 the result is 440. If the last column is already black, left stays at
    // the width, which means no panel. The image must be at least four rows high.
    int left = image.width;
    while (left > 0 && !IsBlack(image.At(left - 1, probeRow))) {
        --left;
    }
    // Text reaching the far left would leave no world at all; the world is never narrower than
    // half the window.
    return left < image.width / 2 ? image.width : left;
}

PanelView FindPanel(const Image& image) {
    PanelView view;
    view.left = PanelLeft(image);
    view.right = image.width;

    // Starts one column in, to leave out the border, and counts how often each colour occurs; the
    // commonest is the background.
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = 0; y < image.height; ++y) {
        for (int x = view.left + 1; x < image.width; ++x) {
            const Rgb pixel = image.At(x, y);
            ++counts[{pixel.r, pixel.g, pixel.b}];
        }
    }
    // No columns to look at, as when there is no panel: the view goes back without rows.
    if (counts.empty()) {
        return view;
    }
    const auto most = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                          return a.second < b.second;
                      })->first;
    view.background = {std::get<0>(most), std::get<1>(most), std::get<2>(most)};
    const Rgb background = view.background;
    // A pixel is ink when any channel is more than 12 levels from the background, lighter or
    // darker, so small rounding differences don't join controls together.
    auto ink = [&](int x, int y) {
        const Rgb pixel = image.At(x, y);
        return std::abs(pixel.r - background.r) > 12 || std::abs(pixel.g - background.g) > 12 ||
               std::abs(pixel.b - background.b) > 12;
    };

    // Connected blobs of ink; those a control's frame tall are the controls.
    const int x0 = view.left + 1;
    const int width = image.width - x0;
    std::vector<bool> seen(static_cast<size_t>(width) * image.height, false);
    std::vector<Box> controls;
    for (int y = 0; y < image.height; ++y) {
        for (int x = x0; x < image.width; ++x) {
            // Index relative to the panel: the seen table covers only columns from x0 on.
            const size_t at = static_cast<size_t>(y) * width + (x - x0);
            if (seen[at] || !ink(x, y)) continue;
            Box box{x, y, x, y};
            // An explicit stack rather than recursion, so that a large blob can't exhaust the call
            // stack.
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[at] = true;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                box.x0 = std::min(box.x0, px);
                box.x1 = std::max(box.x1, px);
                box.y0 = std::min(box.y0, py);
                box.y1 = std::max(box.y1, py);
                // Sides only: blobs that touch just at a corner stay separate.
                const std::array<std::pair<int, int>, 4> next{
                    {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}};
                for (const auto& [nx, ny] : next) {
                    if (nx < x0 || nx >= image.width || ny < 0 || ny >= image.height) continue;
                    const size_t n = static_cast<size_t>(ny) * width + (nx - x0);
                    if (!seen[n] && ink(nx, ny)) {
                        // Marked when pushed, not when popped, so each pixel enters the stack at
                        // most once.
                        seen[n] = true;
                        stack.push_back({nx, ny});
                    }
                }
            }
            // The size limits drop text, thin lines and large frames: a 19 by 19 box passes, while
            // a blob 20 wide and 13 tall does not.
            if (box.Height() >= 15 && box.Height() <= 30 && box.Width() >= 10) {
                controls.push_back(box);
            }
        }
    }

    // Sorted by top edge first, so that boxes of one line are neighbours when the rows are formed.
    std::sort(controls.begin(), controls.end(), [](const Box& a, const Box& b) {
        return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0);
    });
    for (const Box& box : controls) {
        // Compared with the row's first box, which has its smallest top: after a box at 100, tops
        // up to 102 join the row and 103 starts a new one.
        if (view.rows.empty() || std::abs(box.y0 - view.rows.back().Top()) > 2) {
            view.rows.push_back(Row{});
        }
        view.rows.back().boxes.push_back(box);
    }
    // Only now may the boxes be put left to right; doing so during the grouping would change which
    // box Top() refers to.
    for (Row& row : view.rows) {
        std::sort(row.boxes.begin(), row.boxes.end(),
                  [](const Box& a, const Box& b) { return a.x0 < b.x0; });
    }
    return view;
}

std::vector<Box> FullWidthButtons(const PanelView& view) {
    std::vector<Box> buttons;
    for (const Row& row : view.rows) {
        // Integer arithmetic: in a panel 200 wide the limit is 133, so a button must be at least
        // 134 wide.
        if (row.boxes.size() == 1 && row.boxes.front().Width() > (view.right - view.left) * 2 / 3) {
            buttons.push_back(row.boxes.front());
        }
    }
    return buttons;
}

const std::vector<ExpectedRow>& Rows() {
    // Built on the first call and kept, so the list's label stays the test selected at that moment
    // even after a switch. Labels are held as pointers, so the texts must outlive the table.
    static const std::vector<ExpectedRow> rows = [] {
        std::vector<ExpectedRow> found;
        for (const panel::Control& control : panel::Controls()) {
            switch (control.kind) {
                case panel::ControlKind::TestList:
                    found.push_back({g_testEntries[shell_state::TestSelection()].name, Kind::List});
                    break;
                case panel::ControlKind::WholeField:
                case panel::ControlKind::NumberField:
                    found.push_back({control.label, Kind::Spinner});
                    break;
                case panel::ControlKind::CheckBox:
                    found.push_back({control.label, Kind::CheckBox});
                    break;
                case panel::ControlKind::FramedCheckBox:
                    found.push_back({control.label, Kind::DrawCheckBox});
                    break;
                case panel::ControlKind::Button:
                    found.push_back({control.label, Kind::Button});
                    break;
                case panel::ControlKind::Heading:
                case panel::ControlKind::Separator:
                case panel::ControlKind::Frame: break;  // not a frame tall
            }
        }
        return found;
    }();
    return rows;
}

size_t FirstRowOf(Kind kind) {
    const std::vector<ExpectedRow>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == kind) return i;
    }
    // Records a failure without stopping the test; the 0 returned is a filler, not a match.
    ADD_FAILURE() << "no row of the kind";
    return 0;
}

size_t LastRowOf(Kind kind) {
    const std::vector<ExpectedRow>& rows = Rows();
    // Counts from the size down to 1 and looks at i - 1, because an unsigned index could never
    // fall below zero to end the loop.
    for (size_t i = rows.size(); i > 0; --i) {
        if (rows[i - 1].kind == kind) return i - 1;
    }
    ADD_FAILURE() << "no row of the kind";
    return 0;
}

size_t RowOf(const char* label) {
    const std::vector<ExpectedRow>& rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Compares the text, not the pointers; the first of several equal labels wins.
        if (std::string(rows[i].label) == label) return i;
    }
    ADD_FAILURE() << "no control " << label;
    return 0;
}

// Where to click to act on a control: a check box or button itself, a spinner's text field.
void ClickPoint(const PanelView& view, const char* label, int* x, int* y) {
    // The front box is the leftmost, so a spinner gives its field and not its buttons. If the
    // picture shows fewer rows than the table, at() throws.
    const Box& box = view.rows.at(RowOf(label)).boxes.front();
    *x = box.CenterX();
    *y = box.CenterY();
}

// The darkest channel decides, so a saturated colour such as (255, 0, 0) is not text.
bool IsPanelText(const Rgb& pixel) { return std::min({pixel.r, pixel.g, pixel.b}) > 150; }

std::vector<int> ListItemRows(const Image& image, const Box& list, int items) {
    // The list's arrow button, a frame tall at its right end, is left out.
    const int x1 = std::min(list.x1 - list.Height(), image.width - 1);
    const auto lineHasText = [&](int y) {
        for (int x = std::max(0, list.x0); x <= x1; ++x) {
            if (IsPanelText(image.At(x, y))) {
                return true;
            }
        }
        return false;
    };
    std::vector<int> rows;
    // -1 means that the scan is not inside a line of text.
    int top = -1;
    // An item is less than a frame tall.
    const int bottom = std::min(list.y1 + items * list.Height(), image.height - 1);
    for (int y = list.y1 + 1; y <= bottom + 1; ++y) {
        const bool text = y <= bottom && lineHasText(y);
        if (text && top < 0) {
            top = y;
        } else if (!text && top >= 0) {
            rows.push_back((top + y - 1) / 2);
            top = -1;
        }
    }
    return rows;
}

}  // namespace testing_support
