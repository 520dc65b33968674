#pragma once
// Step 2: what the master field "Asset" holds — a name for each value of the
// facility column, or one name for every row.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "converter/wizard_page.hpp"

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
    void _build_facility_table();
    void _build_single_facility();

    // Listed facility text -> its name entry, in order of first listing; a
    // text listed twice keeps the later row's entry.
    using NameEntries = std::vector<std::pair<std::string, std::unique_ptr<BoundText>>>;
    NameEntries _fac_vars;
    std::vector<std::string> _fac_unique;
};

}  // namespace kestrune
