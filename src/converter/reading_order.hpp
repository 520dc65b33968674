#pragma once
// The controls a user reaches with Tab, in the order a page is read: top to
// bottom, and left to right within a row. Qt's own order is the order the
// widgets were made in, which puts the footer (made with the window) before
// every page and a part rebuilt later (step 1's read choices) after it.
#include <QWidget>
#include <vector>

namespace kestrune {

// The visible, enabled controls inside `root` that take Tab focus, in the
// order of its layouts. A control that holds its own parts (a list, a spin
// box, a table) is one stop; the views of scroll areas are gone through.
std::vector<QWidget*> tab_stops(QWidget* root);

}  // namespace kestrune
