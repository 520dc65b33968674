#pragma once
// The profile of the loaded register: the one saved for a register like it
// (offered on step 1), the one applied, and what applying it tells steps 2
// and 3 — each choice's starting value, the markers beside the choices it
// made and the list of what changed since it was saved.
#include <QCheckBox>
#include <QFrame>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/profile.hpp"
#include "converter/wizard_state.hpp"

namespace kestrune {

class ProfileSession {
  public:
    // Where each export saves its profile: the user's configuration folder
    // unless set otherwise (a test's own folder).
    QString folder() const;
    void set_folder(QString folder) { folder_ = std::move(folder); }

    std::optional<Profile> matched;  // saved for a register like the loaded one
    std::optional<AppliedProfile> applied;
    // The master a profile was taken from, if any: the comparison offers it first.
    std::optional<QString> previous_master_path;

    // An accepted load: the profile saved for its columns, none applied yet.
    void find_for(const std::vector<std::string>& columns);
    // Applies `profile` to the loaded register in `state`.
    void apply(const Profile& profile, const WizardState& state);
    // The applied profile's mapping and facility choices, taken into `state`
    // in place of the proposals.
    void take_choices(WizardState& state) const;

    QString initial_facility_name(const std::string& value) const;
    bool initial_carry_tick(const std::string& column, bool by_default) const;
    void mark_facility_row(QFrame* row, const std::string& value) const;
    void mark_mapping_row(QFrame* row, std::string_view field) const;
    void mark_carry_box(QCheckBox* box, const std::string& column) const;
    // The list of what changed since the profile was saved, for step 2
    // (`facility_step`) or step 3, at the foot of `page`.
    void add_changes(QWidget* page, bool facility_step) const;
    // "the conversion of 'november.csv' saved on …", as the banner names it.
    QString origin() const;

    // The profile of the choices `state` holds now.
    static Profile profile_of(const WizardState& state);
    // What an export does once its workbook is written, on the export's
    // thread: saves the profile of `state`'s choices into folder(); the
    // failure's text, if it failed.
    std::function<std::optional<QString>()> saving(const WizardState& state) const;

  private:
    QString folder_;
};

}  // namespace kestrune
