#include "converter/reading_order.hpp"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QScrollArea>
#include <algorithm>

namespace kestrune {

namespace {

bool is_stop(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy() &&
           !qobject_cast<const QScrollArea*>(w);
}

// Controls that keep the keyboard within them for their own parts.
bool is_whole(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

void visit(QWidget* w, std::vector<QWidget*>& out);

// The widgets a layout holds, nested layouts included, in their order.
void laid_out(QLayout* layout, std::vector<QWidget*>& widgets) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* child = item->widget())
            widgets.push_back(child);
        else if (QLayout* nested = item->layout())
            laid_out(nested, widgets);
    }
}

void visit(QWidget* w, std::vector<QWidget*>& out) {
    // A widget just put on a shown page is shown by its layout a moment
    // later: only one hidden on purpose is left out.
    if ((w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) || w->isWindow())
        return;
    if (is_stop(w)) out.push_back(w);
    if (is_whole(w)) return;
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
        if (area->widget()) visit(area->widget(), out);
        return;
    }
    std::vector<QWidget*> children;
    if (w->layout()) laid_out(w->layout(), children);
    // Children outside any layout, placed by hand, come after in the order made.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::find(children.begin(), children.end(), child) == children.end())
            children.push_back(child);
    for (QWidget* child : children) visit(child, out);
}

}  // namespace

std::vector<QWidget*> tab_stops(QWidget* root) {
    std::vector<QWidget*> out;
    visit(root, out);
    return out;
}

}  // namespace kestrune
