/*
 * Loads the print settings of a document form and settles which template file it uses. A print
 * kind is an index that leads to a form id, and that id serves both as the key of the settings row
 * and as the extension of the template files. SelectFormType loads the row first, so that the
 * stored name can be preselected, and then asks a chooser. The voucher options use a separate
 * index into pairs of columns in the company settings.
 */
#include "formprint/PrintFormOptions.h"

#include "core/Maincode.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "formprint/FormPrintJob.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QSqlQuery>

#include <stdexcept>

namespace formprint {

namespace {

// The position is the print kind, so the order must not change: 0 is P1, 10 is AP1, 20 is W1 and
// 38 is E2.
const char* const kFormIds[] = {"P1",  "P2",  "P3",  "P4",  "P5",  "S1",  "S2",  "S3", "S4", "S5", "AP1", "AP2", "AP3",
                                "AP4", "AP5", "AR1", "AR2", "AR3", "AR4", "AR5", "W1", "W2", "W3", "W4",  "W5",  "W6",
                                "W7",  "B1",  "B2",  "B3",  "B4",  "B5",  "B6",  "B7", "B8", "B9", "BA",  "E1",  "E2"};

// Preview and template columns of tb_sys_constant by print type.
const char* const kOptionColumns[][2] = {
    {"FormPreview_PoForm", "FormName_PoForm"},     {"FormPreview_InvCForm", "FormName_InvCForm"},
    {"FormPreview_InvDForm", "FormName_InvDForm"}, {"FormPreview_IncForm", "FormName_IncForm"},
    {"FormPreview_DecForm", "FormName_DecForm"},   {"FormPreview_TaxForm", "FormName_TaxForm"},
    {"FormPreview_BillForm", "FormName_BillForm"}};

// A local static is built on first use, so it exists whenever a chooser is installed or asked for.
TemplateChooser& installedChooser() {
    static TemplateChooser chooser;
    return chooser;
}

std::optional<QString> chooseTemplate(const TemplateChooser& chooser, int kind, const QStringList& files,
                                      const QString& current) {
    // The caller's chooser comes before the installed one, and the plain list is used only when
    // both are empty.
    if (chooser) return chooser(kind, files, current);
    if (installedChooser()) return installedChooser()(kind, files, current);
    bool ok = false;
    // A current name that is not in the list has index -1, which max raises to 0, the first file.
    const QString chosen =
        QInputDialog::getItem(QApplication::activeWindow(), QStringLiteral("เลือกฟอร์มที่จะพิมพ์"), QStringLiteral("ชื่อฟอร์ม"),
                              files, std::max<qsizetype>(0, files.indexOf(current)), false, &ok);
    if (!ok || chosen.isEmpty()) return std::nullopt;
    return chosen;
}

}  // namespace

void setTemplateChooser(TemplateChooser chooser) { installedChooser() = std::move(chooser); }

QString printFormId(int kind) {
    if (kind < 0 || kind >= int(std::size(kFormIds))) return QString();
    return QString::fromLatin1(kFormIds[kind]);
}

QStringList templatesOfKind(int kind) {
    const QString id = printFormId(kind);
    // Without this check a kind out of range would search with the bare pattern "*.".
    if (id.isEmpty()) return {};
    return QDir(gs_apppath + QStringLiteral("/FormPrint"))
        .entryList({QStringLiteral("*.") + id}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void cPrintForm::FormType(Connection& conn, int kind) {
    const QString id = printFormId(kind);
    if (id.isEmpty()) throw std::out_of_range("print kind " + std::to_string(kind));
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT formid, filename, preview, autoprint FROM tb_sys_printform WHERE formid = ?"), {id});
    if (!nextRow(q)) return;
    m_print2Form = true;
    // NULL and numbers other than 1 count as off.
    m_autoprint = !q.value(3).isNull() && toInteger(q.value(3)) == 1;
    m_preview = !q.value(2).isNull() && toInteger(q.value(2)) == 1;
    m_formName = textFromDb(q.value(1));
}

bool cPrintForm::SelectFormType(Connection& conn, int kind, const TemplateChooser& chooser) {
    FormType(conn, kind);
    const std::optional<QString> chosen = chooseTemplate(chooser, kind, templatesOfKind(kind), m_formName.trimmed());
    // Closing the chooser clears the name FormType loaded, while the flags stay as loaded.
    m_formName = chosen.value_or(QString());
    return !m_formName.isEmpty();
}

void cOptionPrint::uf_setPrinttype(Connection& conn, int type) {
    // The check must precede the query, because the type indexes the table whose column names are
    // put into the SQL text.
    if (type < 0 || type >= int(std::size(kOptionColumns)))
        throw std::out_of_range("print type " + std::to_string(type));
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT %1 AS preview_yn, %2 AS filename FROM tb_sys_constant")
            .arg(QString::fromLatin1(kOptionColumns[type][0]), QString::fromLatin1(kOptionColumns[type][1])));
    if (!nextRow(q)) return;
    m_print2Form = true;
    m_preview = !q.value(0).isNull() && toInteger(q.value(0)) == 1;
    m_formName = textFromDb(q.value(1));
}

}  // namespace formprint
