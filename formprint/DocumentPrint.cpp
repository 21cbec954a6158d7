/*
 * Takes a document from its template name and print source to the preview window, the printer or a
 * PDF file, and tells the user in a message box when something it needs is absent.
 * printSavedDocument() makes the checks and builds one FormPrintJob for the call;
 * printOnPaperForm() goes before it and settles the template and the choice between preview and
 * printer. The caller owns the source and must keep it until the call returns, since the job is
 * given a plain pointer to it.
 */
#include "formprint/DocumentPrint.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "formprint/PrintFormOptions.h"
#include "formprint/PrintLookups.h"
#include "formprint/PrintSource.h"
#include "formprint/frmFormPrint.h"
#include "forms/DocumentForm.h"

#include <QDir>
#include <QFileInfo>

namespace formprint {

// The checks run in the order name, file, source, so a null source is told only when the template
// exists. True after a preview means that the window was shown, not that a sheet was printed;
// `printed` carries that.
bool printSavedDocument(const QString& templateName, PrintSource* source, PrintTarget target, const QString& pdfPath,
                        QWidget* parent, bool* printed) {
    // Cleared before the first check, so the early returns and a PDF print leave it false.
    if (printed) *printed = false;
    const QString form = templateName.trimmed();
    if (form.isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุชื่อฟอร์มที่จะพิมพ์.."), MsgStyle::Information, kAppTitle);
        return false;
    }
    if (!QFileInfo::exists(templatePath(form))) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ ") + form, MsgStyle::Information, kAppTitle);
        return false;
    }
    if (!source) {
        MsgBox(QStringLiteral("ไม่พบข้อมูลตามที่ระบุ.."), MsgStyle::Information, kAppTitle);
        return false;
    }
    FormPrintJob job(form, source);
    switch (target) {
        case PrintTarget::Preview: {
            frmFormPrint window(job, parent);
            // Set before the sheet is drawn. exec() then holds this block until the window closes,
            // so the job and `printed` outlive a print started from the window.
            window.setNotify([printed](bool p) {
                if (printed) *printed = p;
            });
            window.uf_Print2Screen();
            window.exec();
            return true;
        }
        case PrintTarget::Printer: {
            const bool ok = printToPrinter(job);
            if (printed) *printed = ok;
            return ok;
        }
        case PrintTarget::Pdf:
            return printToPdf(job, pdfPath);
    }
    return false;
}

int rowDescriptionLines(const PrintSource& source) {
    int lines = 0;
    if (source.descriptionLines())
        for (int row = 0; row < source.rowCount(); ++row) lines += countRowDescriptions(source.rowDescriptions(row));
    return lines;
}

PaperPrint printOnPaperForm(Connection& conn, int printKind, const std::function<std::unique_ptr<PrintSource>()>& load,
                            QWidget* parent, const std::function<int(const PrintSource&)>& extraLines,
                            const std::function<QString(const QString&)>& variant) {
    PaperPrint result;
    cPrintForm settings;
    if (gbHaveSelectFormType) {
        if (!settings.SelectFormType(conn, printKind)) return result;
    } else {
        settings.FormType(conn, printKind);
    }
    // From here on an early return means a failure the user has been told of, unless the outcome
    // is set again. A chooser that was closed has already returned with the default, Cancelled.
    result.outcome = PaperPrintOutcome::Failed;
    if (settings.FormName().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("โปรดระบุฟอร์มที่ต้องการพิมพ์ก่อน \r\n  1. ข้อมูลหลัก/ข้อมูลค่าคงที่ระบบ.."), MsgStyle::Information,
               kAppTitle);
        return result;
    }
    const QString name = variant ? variant(settings.FormName()) : settings.FormName();
    const QString path = QDir(gs_apppath).filePath(QStringLiteral("FormPrint/") + name);
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("ไม่พบไฟล์ ") + QDir::toNativeSeparators(path), MsgStyle::Information, kAppTitle);
        return result;
    }
    const std::unique_ptr<PrintSource> source = load();
    if (!source) {
        // Called for its message alone: with a null source it tells that the document was not
        // found and returns before a job is built.
        printSavedDocument(name, nullptr, PrintTarget::Preview, QString(), parent);
        return result;
    }
    // Description lines take up room like rows: 8 rows with 3 of them count as 11, too many for a
    // template of 10 rows a page. Unreadable rows per page come back as 0, which any count
    // reaches, even that of a document without rows.
    const int lines = source->rowCount() + (extraLines ? extraLines(*source) : 0);
    // A template whose rows per page cannot be read is reported and prints without preview.
    const bool overPage = lines >= FormPrintJob::rowsPerPageOf(path);
    if (overPage || !settings.IsPreview()) {
        if (MsgBox(QStringLiteral("โปรดเตรียมเครื่องพิมพ์ และใส่กระดาษให้เรียบร้อย.."), MsgStyle::YesNo + MsgStyle::Information,
                   kAppTitle) != MsgAnswer::Yes) {
            result.outcome = PaperPrintOutcome::Cancelled;
            return result;
        }
        if (!printSavedDocument(name, source.get(), PrintTarget::Printer, QString(), parent, &result.onPaper) ||
            !result.onPaper)
            return result;  // the failure was told
        result.outcome = PaperPrintOutcome::Printed;
        MsgBox(QStringLiteral("ทำการพิมพ์ เอกสารเรียบร้อย.."), MsgStyle::Information, kAppTitle);
        return result;
    }
    if (printSavedDocument(name, source.get(), PrintTarget::Preview, QString(), parent, &result.onPaper))
        result.outcome = PaperPrintOutcome::Previewed;
    return result;
}

void printOnPaperForm(DocumentForm& form, Connection& conn, int printKind,
                      const std::function<std::unique_ptr<PrintSource>()>& load,
                      const std::function<int(const PrintSource&)>& extraLines,
                      const std::function<QString(const QString&)>& variant) {
    const PaperPrint run = printOnPaperForm(conn, printKind, load, &form, extraLines, variant);
    // Cancelled gives false for both flags, so the form can tell a print that was called off from
    // one that failed.
    const bool shown = run.outcome == PaperPrintOutcome::Printed || run.outcome == PaperPrintOutcome::Previewed;
    form.PaperPrintEnded(run.outcome == PaperPrintOutcome::Failed, shown, run.onPaper);
}

}  // namespace formprint
