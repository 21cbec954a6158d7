#pragma once
// List-entry codes, the export file types of report dialogs and the person-name pattern
// variable.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QComboBox;
class QWidget;

// The code part of a "code,name" entry: the text before the first comma, trimmed.
QString uf_get_listcode(const QString& entry);
// Index of the first entry whose code part equals the trimmed code (case-sensitive);
// -1 when none.
int uf_find_listcode(QComboBox* combo, const QString& code);

// The export file types of the report dialogs, in list order (index 0 PDF .. 3 text).
QStringList exportfileTypes();
// Fills the list with the four types and selects "Excel Format (.XLSX)" (index 2).
void us_fill_exportfile_type(QComboBox* cbFileType);
// The same on a report dialog's combo box named "cbFileType"; nothing when it has none.
void us_fill_exportfile_type(QWidget* dialog);

// Shows the export-file chooser modally for the report dialog: `chooser` is given the
// dialog (it hands it to its uf_setparent, then shows itself); nothing without one.
using ExportfileChooser = std::function<void(QWidget* dialog)>;
void us_show_exportfile(QWidget* dialog, const ExportfileChooser& chooser);

// The pattern variable standing for the document's person name.
inline const QString kPersonNameVariable = QStringLiteral(" @PER_NAME ");
// The text with " @PER_NAME " inserted at the caret. A caret of 0 means the end of the
// text and is changed to the text's length. A negative caret leaves the text unchanged.
QString uf_show_variable(const QString& text, int& caret);
