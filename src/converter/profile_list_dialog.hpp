#pragma once
// "Use profile…": the profiles saved in the profile folder, the best fit to
// the loaded register first, to use, rename or delete; another file (a
// profile elsewhere, an earlier master) is one button away.
#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "conversion/saved_profiles.hpp"
#include "converter/dialogs.hpp"

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace kestrune {

class ProfileListDialog : public QDialog {
    Q_OBJECT
  public:
    // The profiles in `folder`, fitted to a register with `columns`.
    ProfileListDialog(QWidget* parent, Dialogs& dialogs, QString folder,
                      std::vector<std::string> columns);

    // How many profiles the folder holds that can be read.
    std::size_t listed() const { return saved_.size(); }

  signals:
    // "Use" on the selected profile.
    void use(const kestrune::Profile& profile);
    // "Other file…": a profile or a master picked in the file dialog.
    void other_file();

  private:
    void _refresh(const QString& select_path = {});
    void _rename(const QString& path, const QString& name);
    void _delete_selected();
    const SavedProfile* _selected() const;

    Dialogs& dialogs_;
    QString folder_;
    std::vector<std::string> columns_;
    std::vector<SavedProfile> saved_;
    QTreeWidget* list_ = nullptr;
    QPushButton* use_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace kestrune
