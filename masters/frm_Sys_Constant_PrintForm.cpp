// The print-form rows of the company settings window: the template of every print code,
// its preview and automatic-print flags.
#include "core/Maincode.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "masters/frm_Sys_Constant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

namespace {

// The row label of a code, kept as the row's description when the row has to be made.
QString codeOf(const QString& letters, int row) { return letters + QString::number(row + 1); }

}  // namespace

void frm_Sys_Constant::us_setfilepattern(const QString& mask) {
    m_filePath = gs_apppath + QStringLiteral("/FormPrint/");
    m_filePattern = mask;
}

QStringList frm_Sys_Constant::listfiles() const {
    QDir dir(m_filePath);
    if (m_filePath.isEmpty() || !dir.exists()) return {};
    // Ordinary files only, the extension compared without regard to letter case.
    return dir.entryList({m_filePattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void frm_Sys_Constant::us_fill_printformlist() {
    for (PrintFormGroup& g : printGroups) {
        for (int i = 0; i < g.cboForm.size(); ++i) {
            try {
                us_setfilepattern(QStringLiteral("*.") + codeOf(g.letters, i));
                const QStringList names = listfiles();
                QComboBox* list = g.cboForm[i];
                list->clear();
                list->addItems(names);
                if (list->count() > 0) list->setCurrentIndex(0);
            } catch (...) {
                // A list that cannot be filled stays empty; the others are still tried.
            }
        }
    }
}

int frm_Sys_Constant::uf_getlistindex(const QComboBox* list, const QString& name) {
    if (!list) return -1;
    const QString wanted = name.trimmed();
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).trimmed() == wanted) return i;
    return -1;
}

const frm_Sys_Constant::PrintFormGroup* frm_Sys_Constant::groupOf(const QString& code, int& row) const {
    const QString c = code.trimmed().toUpper();
    int digits = c.size();
    while (digits > 0 && c.at(digits - 1).isDigit()) --digits;
    const QString letters = c.left(digits);
    bool ok = false;
    const int number = c.mid(digits).toInt(&ok);
    if (!ok) return nullptr;
    for (const PrintFormGroup& g : printGroups) {
        if (g.letters != letters) continue;
        if (number < 1 || number > g.cboForm.size()) return nullptr;
        row = number - 1;
        return &g;
    }
    return nullptr;
}

QComboBox* frm_Sys_Constant::printformList(const QString& code) const {
    int row = 0;
    const PrintFormGroup* g = groupOf(code, row);
    return g ? g->cboForm[row] : nullptr;
}

QCheckBox* frm_Sys_Constant::printformPreview(const QString& code) const {
    int row = 0;
    const PrintFormGroup* g = groupOf(code, row);
    return g ? g->chkPreview[row] : nullptr;
}

QCheckBox* frm_Sys_Constant::printformAuto(const QString& code) const {
    int row = 0;
    const PrintFormGroup* g = groupOf(code, row);
    return g ? g->chkAuto[row] : nullptr;
}

void frm_Sys_Constant::us_MovePrintForm2FM() {
    try {
        // Rows go to the window row of their code; codes the window has no row for
        // (B1..BA) are left alone.
        for (const PrintFormChoice& c : companySettings::printForms(gobjConnection(), shownRows())) {
            int row = 0;
            const PrintFormGroup* g = groupOf(c.formId, row);
            if (!g) continue;
            QComboBox* list = g->cboForm[row];
            list->setCurrentIndex(uf_getlistindex(list, c.fileName));
            g->chkPreview[row]->setChecked(c.preview);
            g->chkAuto[row]->setChecked(c.autoPrint);
        }
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_MovePrintForm2FM"), e);
    }
}

void frm_Sys_Constant::us_MovePrintForm2DB() {
    Connection& conn = gobjConnection();
    for (const PrintFormGroup& g : printGroups) {
        for (int i = 0; i < g.cboForm.size(); ++i) {
            const QString file = g.cboForm[i]->currentIndex() < 0 ? QStringLiteral("") : g.cboForm[i]->currentText();
            companySettings::writePrintForm(
                conn, {codeOf(g.letters, i), file, g.chkPreview[i]->isChecked(), g.chkAuto[i]->isChecked()});
        }
    }
}
