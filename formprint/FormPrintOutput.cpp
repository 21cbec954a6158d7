/*
 * Runs a print job through a painter sink over either a printer or a PDF writer, and reports
 * success only when the job ran and the sink is still ok afterwards.
 */
#include "formprint/FormPrintOutput.h"

#include "core/mUtil.h"
#include "formprint/CurrentPrinter.h"
#include "formprint/FormPrintJob.h"

#include <QPdfWriter>
#include <QPrinter>

namespace formprint {

QString printerNotReadyText(const QString& printerName) {
    return QStringLiteral("เครื่องพิมพ์ ") + printerName + QStringLiteral("\r\nไม่พร้อมใช้งาน โปรดตรวจสอบเครื่องพิมพ์..");
}

bool printToPrinter(FormPrintJob& job, QPrinter* printer) {
    QPrinter& p = printer ? *printer : currentPrinter();
    p.setFullPage(true);
    p.setDocName(job.templateFile().section(QLatin1Char('/'), -1));
    PainterSink sink(&p);
    const bool ran = job.run(sink);
    // A job that did not run returns false without this message; the text is kept for a job that
    // ran on a printer whose sink is not ok.
    if (ran && !sink.ok()) us_show_error(QStringLiteral("uf_Print2Printer"), printerNotReadyText(p.printerName()));
    return ran && sink.ok();
}

bool printToPdf(FormPrintJob& job, const QString& pdfPath) {
    QPdfWriter writer(pdfPath);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Sumvera"));
    writer.setTitle(job.templateFile().section(QLatin1Char('/'), -1));
    PainterSink sink(&writer);
    const bool ran = job.run(sink);
    return ran && sink.ok();
}

}  // namespace formprint
