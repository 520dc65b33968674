#pragma once
// Bound values: a text or flag shared with the widgets that show and edit it.
// The value outlives the widgets; a destroyed widget simply stops listening.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace kestrune {

template <typename T>
class Bound {
  public:
    explicit Bound(T initial = T{}) : value_(std::move(initial)) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    // A widget that outlives its value (an entry whose bound text was replaced)
    // must not write into freed memory: cut its edits off.
    ~Bound() {
        for (auto& c : edits_) QObject::disconnect(c);
    }

    const T& value() const { return value_; }
    void set(const T& v) {
        value_ = v;
        for (auto& show : views_) show(value_);
    }

  protected:
    // `show` is called on every set() while `widget` lives.
    void add_view(QObject* widget, std::function<void(const T&)> show) {
        QPointer<QObject> guard(widget);
        views_.push_back([guard, show = std::move(show)](const T& v) {
            if (guard) show(v);
        });
    }
    void store_edit(const T& v) { value_ = v; }
    // Keeps the connection that writes a widget's edits here, to cut it on destruction.
    void add_edit(QMetaObject::Connection c) { edits_.push_back(std::move(c)); }

  private:
    T value_;
    std::vector<std::function<void(const T&)>> views_;
    std::vector<QMetaObject::Connection> edits_;
};

class BoundText : public Bound<QString> {
  public:
    using Bound::Bound;
    void bind(QLineEdit* edit) {
        edit->setText(value());
        add_view(edit, [edit](const QString& v) {
            if (edit->text() != v) edit->setText(v);
        });
        add_edit(QObject::connect(edit, &QLineEdit::textChanged, edit,
                                  [this](const QString& v) { store_edit(v); }));
    }
    // The combo box must already hold its choices; the value selects one.
    void bind(QComboBox* combo) {
        combo->setCurrentText(value());
        add_view(combo, [combo](const QString& v) { combo->setCurrentText(v); });
        add_edit(QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                                  [this](const QString& v) { store_edit(v); }));
    }
    void bind(QLabel* label) {
        label->setText(value());
        add_view(label, [label](const QString& v) { label->setText(v); });
    }
};

class BoundFlag : public Bound<bool> {
  public:
    using Bound::Bound;
    void bind(QCheckBox* box) {
        box->setChecked(value());
        add_view(box, [box](const bool& v) { box->setChecked(v); });
        add_edit(
            QObject::connect(box, &QCheckBox::toggled, box, [this](bool v) { store_edit(v); }));
    }
};

}  // namespace kestrune
