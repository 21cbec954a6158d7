#include "formprint/DocumentPrint.h"

#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "formprint/frmFormPrint.h"

#include <QFileInfo>

namespace formprint {

bool printSavedDocument(const QString& templateName, PrintSource* source, PrintTarget target, const QString& pdfPath,
                        QWidget* parent, bool* printed) {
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

}  // namespace formprint
