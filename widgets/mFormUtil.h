#pragma once
// Shared services of the forms: clearing inputs, the common keyboard of the data-entry
// forms, the standard prompts, month names, folders, report paper, drop-down widths and
// the colours of enabled and disabled inputs. (Workstation facts and window placement
// are in mForm.h.)
#include "core/MsgBox.h"

#include <QDate>
#include <QList>
#include <QString>

class QComboBox;
class QKeyEvent;
class QPageLayout;
class QPrinter;
class QTabWidget;
class QTreeView;
class QWidget;

// Key codes of the common keyboard (the grid's key events use the same codes).
namespace KeyCode {
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int F12 = 123;
}  // namespace KeyCode
// Shift state of a key event: the sum of these.
namespace ShiftMask {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
}  // namespace ShiftMask

// The empty day/month/year mask of a date box.
inline const QString kEmptyDateMask = QStringLiteral("__/__/____");

// Clears every input of the form before a new record: text boxes and look-up boxes
// (empty text, except one named "txtfind" in any letter case), number boxes and check
// boxes (0), date boxes ("__/__/____"), editable combo boxes (empty text; drop-down
// lists keep their selection) and editable grids (Clear). Other widgets are left alone,
// and so are the inputs in `kept` (those a record's show writes anyway).
void us_clear_form_controls(QWidget* form, const QList<const QWidget*>& kept = {});

// The common keyboard, called from a form's key-down handling with the key code and
// the shift state (1 Shift, 2 Ctrl, 4 Alt). With Ctrl alone: arrows navigate
// (cmdPrev/cmdFirst/cmdNext/cmdLast_Click) and R refreshes while cmdFind is enabled;
// A, D, S add, delete and save while cmdAddNew, cmdDelete, cmdSave are enabled; F finds
// and X exits always. Otherwise Enter and Down move the focus on, Up back, Esc closes
// the form and F12 switches copy mode (lb_IsCopyMode, lblCopyMode) and starts a new
// record on entering it. Buttons are the form's children by object name; handlers are
// its slots or invokable methods by name (letter case not significant). A missing
// button counts as enabled; a missing handler does nothing; a failure thrown out of a
// handler is reported under the handler's name. The key is not consumed.
void us_handle_shortcut_keys(QWidget* form, int& keyCode, int shift);
// The same for a Qt key event (key and modifiers turned into the codes above as the
// grid's key events turn them: Matrixpad::keyCodeOf and shiftOf).
void us_handle_shortcut_keys(QWidget* form, const QKeyEvent* event);

// Standard prompts: 0 delete, 1 unsaved changes, 2 no right to edit, 3 no right to add;
// empty text for any other number.
QString uf_get_msgtext(int msgNo);
// 0 when nothing changed; otherwise the answer to the unsaved-changes question:
// 6 Yes, 7 No, 2 Cancel.
MsgAnswer uf_ask_save_changes(bool changed);

// English name when the program language is English, else the Thai name; empty text
// outside 1..12.
QString uf_get_monthname(int month);
// Thai name of the date's month.
QString uf_get_monthname_th(const QDate& date);
// The twelve Thai names (short forms such as "มค." when shortNames), the month of
// `today` selected.
void us_fill_month(QComboBox* combo, bool shortNames, const QDate& today = QDate::currentDate());

// True when the path exists (folder or file) or the folder was created (one level).
// A failure is reported under "uf_checkexist_directory" and gives false.
bool uf_checkexist_directory(const QString& path);

// Report paper by the printer codes the report dialogs pass: paper 1 Letter, 5 Legal,
// 8 A3, 9 A4, 11 A5; orientation 1 portrait, 2 landscape. A code that cannot be set
// shows "[SetDefaultPapersize]" with the error; a printer that refuses shows
// "[เครื่องพิมพ์ไม่พร้อม]" with its name. Either way it returns normally.
void SetDefaultPapersize(QPageLayout& layout, int paperSize, int orientation);
void SetDefaultPapersize(QPrinter* printer, int paperSize, int orientation);

// Widens the drop-down list to its widest entry (measured in the box's font, + 8
// pixels), at most maxWidth pixels (0 or less: the screen's width), when that entry is
// wider than the box itself.
void us_set_combo_dropwidth(QComboBox* combo, int maxWidth = -1);
// Widens each of the list's columns to the texts its rows show, so that numbers, dates and
// amounts are never cut; a column never narrows.
void widenColumnsToContents(QTreeView* list, const QList<int>& columns);
void us_set_dropped_width(QComboBox* combo, int width);

// Only the page a tab widget shows asks for height: a page taller than the others (a voucher)
// seen once does not keep the rows of the others pushed apart, and a page not shown yet
// (Qt learns its size only then) does not make the window's least grow the first time it is.
void sizeByShownPage(QTabWidget* tabs);

// Enabled: the system window and window-text colours; disabled: grey with white text.
void us_set_enabled_color(QWidget* control);
