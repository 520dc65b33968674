/*
 * Lists the profiles in one folder and lets the user use, rename or delete one, or ask for another
 * file. The folder is the source of truth: _refresh reads it into saved_, builds one tree item per
 * profile, and runs again after each rename or delete, even a failed one. An item is tied to its
 * profile by the path it carries, which _selected looks up in saved_. Using a profile and asking
 * for another file both end the dialog and reach the caller as signals, so the dialog itself never
 * applies a profile.
 */
#include "converter/profile_list_dialog.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "converter/file_path.hpp"
#include "converter/qt_text.hpp"
#include "converter/ui_style.hpp"
#include "error.hpp"

namespace kestrune {

namespace {

// The item data slot, on column 0, that holds a profile's path. The shown text can't serve as the
// key, since an automatic profile is shown under a description and the user can edit it.
constexpr int PATH_ROLE = Qt::UserRole;

// Reads the ISO text stored in the profile and shows it in local time; text that is missing or
// can't be parsed gives "unknown".
QString saved_date(const Profile& p) {
    const QDateTime when = QDateTime::fromString(to_qstring(p.saved_at), Qt::ISODate);
    return when.isValid()
               ? QLocale::c().toString(when.toLocalTime(), QStringLiteral("d MMMM yyyy, HH:mm"))
               : QStringLiteral("unknown");
}

// The automatic profile of an export is named for what it is.
QString shown_name(const SavedProfile& s, const std::vector<std::string>& columns) {
    if (!s.automatic) return to_qstring(s.name);
    // An automatic profile's file name is derived from its columns, as in ProfileSession::saving,
    // so an equal name means it was saved for the same columns as the loaded register. Otherwise
    // the register it came from is named.
    return s.name + ".json" == profile_file_name(columns)
               ? QStringLiteral("Last used for these columns")
               : QStringLiteral("Last used for the columns of '%1'")
                     .arg(to_qstring(s.profile.source_file));
}

}  // namespace

// Builds the widgets, connects them and fills the list last, because _refresh uses the list and
// all three buttons that depend on a selection.
ProfileListDialog::ProfileListDialog(QWidget* parent, Dialogs& dialogs, QString folder,
                                     std::vector<std::string> columns)
    : QDialog(parent), dialogs_(dialogs), folder_(std::move(folder)), columns_(std::move(columns)) {
    setObjectName(QStringLiteral("profileListDialog"));
    setWindowTitle(QStringLiteral("Use a saved profile"));
    // The dialog deletes itself once closed, so it must be made with new and not be used by the
    // caller after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 360);
    auto* column = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Profiles saved by earlier exports and under names of your own; the one "
                       "that fits this register best comes first. Double-click a name to "
                       "rename it."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("profileList"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Register"),
                            QStringLiteral("Saved"), QStringLiteral("Columns in this file")});
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    column->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    use_ = button("profileUseButton", QStringLiteral("Use"));
    rename_ = button("profileRenameButton", QStringLiteral("Rename"));
    delete_ = button("profileDeleteButton", QStringLiteral("Delete…"));
    buttons->addStretch(1);
    QPushButton* other = button("profileOtherFileButton", QStringLiteral("Other file…"));
    QPushButton* cancel = button("profileCancelButton", QStringLiteral("Cancel"));
    column->addLayout(buttons);
    use_->setDefault(true);

    connect(use_, &QPushButton::clicked, this, [this] {
        if (const SavedProfile* s = _selected()) {
            // Copied first, because s points into saved_. The dialog closes before the signal goes
            // out, so whatever the receiver opens does not appear over it; deletion is deferred,
            // so emitting after accept() still works.
            const Profile chosen = s->profile;
            accept();
            emit use(chosen);
        }
    });
    // Going through the button's click() means that activation does nothing while the button is
    // disabled.
    connect(list_, &QTreeWidget::itemActivated, use_, &QPushButton::click);
    connect(rename_, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = list_->currentItem()) list_->editItem(item, 0);
    });
    // Renamed once the editor has closed: the list is rebuilt then.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int col) {
        // Filling the list in _refresh also raises itemChanged; without the flag each item built
        // would queue a rename of its own profile.
        if (col != 0 || refreshing_) return;
        // The path and the name are captured as text because _rename rebuilds the list and deletes
        // the item. With the dialog as context, a call still queued when it is destroyed is
        // dropped.
        QMetaObject::invokeMethod(
            this,
            [this, path = item->data(0, PATH_ROLE).toString(), name = item->text(0)] {
                _rename(path, name);
            },
            Qt::QueuedConnection);
    });
    connect(delete_, &QPushButton::clicked, this, [this] { _delete_selected(); });
    connect(other, &QPushButton::clicked, this, [this] {
        reject();
        emit other_file();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
        const bool any = _selected() != nullptr;
        use_->setEnabled(any);
        rename_->setEnabled(any);
        delete_->setEnabled(any);
    });
    _refresh();
}

// Finds the current item's profile by path. The pointer leads into saved_, so it is valid only
// until the next _refresh; null means nothing is selected.
const SavedProfile* ProfileListDialog::_selected() const {
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item) return nullptr;
    const QString path = item->data(0, PATH_ROLE).toString();
    for (const SavedProfile& s : saved_)
        if (to_qstring(s.path) == path) return &s;
    return nullptr;
}

// Reads the folder again and selects the profile at select_path, or the first in the list when
// that path is empty or no longer there.
void ProfileListDialog::_refresh(const QString& select_path) {
    refreshing_ = true;
    saved_ = list_saved_profiles(file_system_path(folder_), columns_);
    list_->clear();
    QTreeWidgetItem* to_select = nullptr;
    for (const SavedProfile& s : saved_) {
        const QString present =
            QStringLiteral("%1 of %2").arg(s.columns_present).arg(s.profile.source_columns.size());
        // A profile taken from a master gets an empty last column instead of a count such as "7 of
        // 9".
        auto* item = new QTreeWidgetItem(
            list_, {shown_name(s, columns_), to_qstring(s.profile.source_file),
                    saved_date(s.profile), s.profile.from_master ? QString() : present});
        item->setData(0, PATH_ROLE, to_qstring(s.path));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (to_qstring(s.path) == select_path) to_select = item;
    }
    if (!to_select && list_->topLevelItemCount() > 0) to_select = list_->topLevelItem(0);
    list_->setCurrentItem(to_select);
    for (int c = 1; c < list_->columnCount(); ++c) list_->resizeColumnToContents(c);
    // Set here as well as in the currentItemChanged handler: with an empty folder at first opening
    // the current item goes from none to none, no signal comes, and the buttons would stay
    // enabled.
    const bool any = to_select != nullptr;
    use_->setEnabled(any);
    rename_->setEnabled(any);
    delete_->setEnabled(any);
    refreshing_ = false;
}

// On failure `renamed` is still the old path, so the rebuild selects the same profile and puts its
// old name back over the text typed. On success the selection follows the profile to its new path.
void ProfileListDialog::_rename(const QString& path, const QString& name) {
    const std::string new_name = trimmed_utf8(name);
    QString renamed = path;
    try {
        renamed = to_qstring(rename_saved_profile(file_system_path(path), new_name));
    } catch (const Error& e) {
        dialogs_.error(this, QStringLiteral("Profile Not Renamed"), QString::fromUtf8(e.what()));
    }
    _refresh(renamed);
}

void ProfileListDialog::_delete_selected() {
    const SavedProfile* s = _selected();
    if (!s) return;
    const QString name = list_->currentItem()->text(0);
    if (!dialogs_.ask_yes_no(
            this, QStringLiteral("Delete Profile?"),
            QStringLiteral("Delete the profile \"%1\"? This cannot be undone.").arg(name)))
        return;
    try {
        delete_saved_profile(s->path);
    } catch (const Error& e) {
        dialogs_.error(this, QStringLiteral("Profile Not Deleted"), QString::fromUtf8(e.what()));
    }
    // With no path to select, the first profile left becomes the current one. After a failure the
    // list is read again too, and shows what the folder really holds.
    _refresh();
}

}  // namespace kestrune
