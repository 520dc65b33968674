#pragma once
// Step 4: the per-facility summary with its warnings, the output path, the
// export, and the review of problem rows and the comparison with an earlier
// master under it.
#include <QColor>
#include <optional>

#include "conversion/facility_stats.hpp"
#include "converter/wizard_page.hpp"

namespace kestrune {

class SummaryPage : public WizardPage {
    Q_OBJECT
  public:
    static constexpr int STEP = 4;
    static QString status_text();
    static QString next_label();

    // Shows the conversion built before the page (state._conversion): its
    // figures, its problem rows; the export writes it.
    SummaryPage(QWidget* content, WizardContext& ctx);

    // "Export →": writes the workbook to the path the entry holds.
    void export_workbook();

  private:
    void _build_summary_table(const ConversionSummary& summary);
    void _build_output_row();
    void _build_review_row(const ConversionSummary& summary);
    void _build_save_profile_button();
    void _choose_output();
    // Where a save dialog starts: the folder last saved to, else the
    // register's folder, else the home folder.
    QString _dialog_folder() const;
    void _export_done(const QString& shown_path, const std::optional<QString>& profile_error);
    void _set_export_button(const QString& text, const QColor& face, bool enabled);
    void _compare_with_master();
    void _save_profile_as();
};

}  // namespace kestrune
