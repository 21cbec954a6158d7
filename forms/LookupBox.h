#pragma once
// The look-up box of the forms: a code box with its name label, its search and its
// master form.
#include "catalog/LookupCatalog.h"

#include <QObject>
#include <QString>

#include <functional>

class Inkfield;
class QLabel;
class QWidget;

// A look-up box and its name label side by side in a row of their own ("fra" + the box's
// name). A change of the code shows its name in the label (none for an empty code or one
// that does not exist); the find button and F7 run the search, whose pick replaces the
// code (nothing picked keeps it) and then runs `picked`; the add-new button and F8 show
// the code's master form. The kind's catalogue entry says what it names, searches and
// opens. The form places row() and binds box() to its column.
class LookupBox : public QObject {
    Q_OBJECT
public:
    LookupBox(QWidget* parent, const QString& boxName, const QString& labelName, CodeKind kind,
              std::function<void()> picked = {});

    QWidget* row() const { return m_row; }
    Inkfield* box() const { return m_box; }
    QLabel* label() const { return m_label; }
    CodeKind kind() const { return m_kind; }

    // The code's name into the label.
    void showName();
    // Names shown with their title (a person's prefix) from now on.
    void setTitled(bool titled) { m_titled = titled; }
    // The search of the codes; a disabled box or find button searches nothing. The box
    // takes the focus afterwards.
    void us_find();
    // The master form of the codes, shown and brought to the front; the next code saved
    // there as a new record comes back into the box, named, and runs `picked`.
    void add();
    // True for an empty code or one that exists.
    bool exists() const;

private:
    void followCode();

    CodeKind m_kind;
    bool m_titled = false;
    // The code last named, as it was named.
    QString m_namedCode, m_name;
    bool m_namedTitled = false;
    std::function<void()> m_picked;
    QMetaObject::Connection m_added;  // to the master form shown by add()
    QWidget* m_row;
    Inkfield* m_box;
    QLabel* m_label;
};
