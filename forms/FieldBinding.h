#pragma once
// A control bound to a column by name, and the moves of a value between a column and a
// control of any kind the forms use (text, number, date, check, combo and look-up boxes).
#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

struct FieldBinding {
    QString column;             // column of the form's recordset
    QWidget* widget = nullptr;  // the control that shows it
};

// The value a control holds, as it is written into its column: texts with leading and
// trailing blanks removed (an empty box gives empty text; a look-up box gives its Text),
// number boxes as Decimal, date boxes as QDate (an empty box gives NULL; a box holding no
// real date throws SvError 13), check boxes 0 or 1, combo boxes the item's data when it
// carries some, else the text.
QVariant getControlValue(QWidget* control);

// Shows a column value in a control; NULL shows as empty text, 0, an empty date box, an
// unticked check box or an empty combo box.
void setControlValue(QWidget* control, const QVariant& value);

// A record's show of a column value (setControlValue): a text, look-up, number or date box
// that shows the value already, with nothing of the user's in it (typing kept for undo, a
// selection, the cursor moved), is left as it is, unwritten. `emptiedBefore`: the box was
// kept from a clear before the show (showKeepsControl), which would have emptied it and
// had the show write it again: a box kept showing a value then tells its change once, as
// that write would have, so that what follows it (a code's name) is shown again.
void showControlValue(QWidget* control, const QVariant& value, bool emptiedBefore);
// Whether showControlValue may leave the control unwritten, so that a clear before a show
// need not empty it: a text, look-up, number or date box with nothing of the user's in it.
bool showKeepsControl(const QWidget* control);

// Texts of at most this many characters get a box of fixed width.
inline constexpr int kShortColumn = 30;

// Limits a text box or a look-up box to the length that the schema declares for the
// column and sizes it to match: a short code gets a box just wide enough, a long text a box
// that starts at kShortColumn characters and may grow. True for a box that may grow.
// Number and date boxes and columns other than VarChar are left alone.
bool fitToColumn(QWidget* control, const QString& table, const QString& column);

// Calls `changed` (in the context's thread and lifetime) whenever an input below the root
// changes its value, however the change came: typed, pasted, picked or ticked with the
// mouse, a grid cell edited, or set by the program. Containers are searched through; an
// input's own parts (a look-up box's text box, a combo box's editor) are not watched twice.
void watchInputs(QWidget* root, QObject* context, const std::function<void()>& changed);
