#pragma once
// Step 2: what the master field "Asset" holds — a name for each value of the
// facility column (the proposed one, or another the user chooses), or one
// name for every row.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "converter/wizard_page.hpp"
#include "matching/column_map.hpp"

class QComboBox;
class QLabel;

namespace kestrune {

class FacilityPage : public WizardPage {
    Q_OBJECT
  public:
    static constexpr int STEP = 2;
    static QString status_text();

    FacilityPage(QWidget* content, WizardContext& ctx);

    // "Next →": every listed value named, or the one name given; writes
    // fac_map (or single_facility) into the choices.
    bool validate();

  private:
    // "Facility column:": none, or any source column, the proposed one with
    // its confidence.
    void _build_column_list();
    // The choice of the list taken into the choices, the form rebuilt for it.
    void _choose_column(int index);
    // Below the list: the facility table for the chosen column, or the
    // single-name form; `first` when the page is built, not rebuilt.
    void _build_form(bool first);
    void _build_facility_table(QWidget* form);
    void _build_single_facility(QWidget* form, bool first);

    // What step 1 proposed for the loaded register's column names.
    FacilityMatch proposed_;
    QLabel* about_ = nullptr;
    QComboBox* column_list_ = nullptr;
    QWidget* form_holder_ = nullptr;
    QWidget* form_ = nullptr;

    // Listed facility text -> its name entry, in order of first listing; a
    // text listed twice keeps the later row's entry.
    using NameEntries = std::vector<std::pair<std::string, std::unique_ptr<BoundText>>>;
    NameEntries _fac_vars;
    std::vector<std::string> _fac_unique;
};

}  // namespace kestrune
