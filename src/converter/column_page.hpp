#pragma once
// Step 3: the mapping of the master fields onto source columns, coloured by
// confidence and corrected through drop-down lists, the optional Stock
// Quantity, and the further columns to carry through.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/wizard_page.hpp"

class QFrame;

namespace kestrune {

class ColumnPage : public WizardPage {
    Q_OBJECT
  public:
    static constexpr int STEP = 3;
    static QString status_text();

    ColumnPage(QWidget* content, WizardContext& ctx);

    // "Next →": writes the lists' choices into col_map, then asks before
    // going on without a critical field; false when the user stays.
    bool validate();

  private:
    void _build_mapping_rows();
    void _build_stock_row();
    void _build_carry_boxes();
    void _mapping_auto_row(QFrame* row, const QString& bg, const QString& label_text,
                           const QString& source_text, const QString& badge_text);
    QFrame* _mapping_list_row(QWidget* parent, std::string_view field, const QString& label_text,
                              const QColor& bg, const QColor& fg, const QString& badge,
                              int label_inner_v, int badge_chars);

    // Field -> the bound text of its list: the eight mappable master fields,
    // then "Stock Quantity".
    std::vector<std::pair<std::string, std::unique_ptr<BoundText>>> col_vars;
};

}  // namespace kestrune
