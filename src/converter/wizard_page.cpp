/*
 * Sets up the frame that a wizard step fills: the constructor stacks it in the content's layout
 * and gives it a column, to which add_title appends.
 */
#include "converter/wizard_page.hpp"

#include <QVBoxLayout>
#include <stdexcept>

#include "converter/palette.hpp"
#include "converter/ui_style.hpp"

namespace kestrune {

WizardPage::WizardPage(QWidget* content, WizardContext& ctx, int left_right, int top_bottom)
    : QFrame(content), ctx_(ctx), state_(ctx.state) {
    ui::set_colours(this, QColor(palette::PAGE_BG), QColor(palette::PAGE_BG));
    // `content` needs its vertical layout beforehand; none, or another kind, gives null.
    auto* area = qobject_cast<QVBoxLayout*>(content->layout());
    if (!area) throw std::logic_error("a page goes into a frame that stacks its widgets");
    ui::stack(area, this, ui::space(left_right, top_bottom), ui::Place::fill, 1);
    ui::column_layout(this);
}

// The cast relies on the constructor having installed a QVBoxLayout.
QVBoxLayout* WizardPage::column() const { return static_cast<QVBoxLayout*>(layout()); }

void WizardPage::add_title(const QString& title, const QString& description, int below) {
    ui::stack(column(), ui::heading(this, title));
    ui::stack(column(), ui::grey_text(this, description, 9), ui::space_v(3, below));
}

void WizardPage::focus_on(const char* name) {
    // An unknown name leaves the focus alone.
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace kestrune
