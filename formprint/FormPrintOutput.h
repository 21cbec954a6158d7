#pragma once
// The outputs of a form-print job besides the preview: a printer and a PDF file.
#include <QString>

class QPrinter;

namespace formprint {

class FormPrintJob;

// Runs the job on the printer (the current printer unless another is given). False when
// the template cannot be read or the printer refuses to start.
bool printToPrinter(FormPrintJob& job, QPrinter* printer = nullptr);
// Runs the job into a PDF file.
bool printToPdf(FormPrintJob& job, const QString& pdfPath);

// "เครื่องพิมพ์ <name>\r\nไม่พร้อมใช้งาน โปรดตรวจสอบเครื่องพิมพ์..": the printer is not ready.
QString printerNotReadyText(const QString& printerName);

}  // namespace formprint
