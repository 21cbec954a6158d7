/*
 * Small helpers for report dialogs: finding "code,name" entries by code, offering export file
 * types and inserting a variable into a pattern text.
 */
#include "forms/mPerson.h"

#include <QComboBox>
#include <QWidget>

QString uf_get_listcode(const QString& entry) { return entry.section(QLatin1Char(','), 0, 0).trimmed(); }

int uf_find_listcode(QComboBox* combo, const QString& code) {
    const QString wanted = code.trimmed();
    for (int i = 0; i < combo->count(); ++i)
        if (uf_get_listcode(combo->itemText(i)) == wanted) return i;
    return -1;
}

QStringList exportfileTypes() {
    // The order matters: the default is selected by position, index 2.
    return {QStringLiteral("Portable Document Format (.PDF)"), QStringLiteral("Rich Text Format (.RTF)"),
            QStringLiteral("Excel Format (.XLSX)"), QStringLiteral("Text Format (.TXT)")};
}

void us_fill_exportfile_type(QComboBox* cbFileType) {
    cbFileType->clear();
    cbFileType->addItems(exportfileTypes());
    cbFileType->setCurrentIndex(2);
}

void us_fill_exportfile_type(QWidget* dialog) {
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("cbFileType"))) us_fill_exportfile_type(combo);
}

void us_show_exportfile(QWidget* dialog, const ExportfileChooser& chooser) {
    // Calling an empty std::function would throw, hence the test.
    if (chooser) chooser(dialog);
}

QString uf_show_variable(const QString& text, int& caret) {
    if (caret == 0) caret = int(text.size());
    if (caret < 0) return text;
    // "AB" with caret 1 gives "A @PER_NAME B"; a caret beyond the end appends. The caret is not
    // moved past the insertion.
    return text.left(caret) + kPersonNameVariable + text.mid(caret);
}
