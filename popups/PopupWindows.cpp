/*
 * Connects the pop-up dialogs to the places that open them, by window name for the menus and by
 * callback for the print and report code. It must run before a menu or a print asks for one of
 * them.
 */
#include "popups/PopupWindows.h"

#include "formprint/CurrentPrinter.h"
#include "formprint/PrintFormOptions.h"
#include "popups/frm_Sys_Exportfile.h"
#include "popups/frm_Sys_PrintLetter.h"
#include "popups/frm_Sys_PrintVoucher.h"
#include "popups/frm_Sys_PrinterSelect.h"
#include "popups/frm_Sys_SelectFormPrint.h"
#include "reportengine/ReportDialog.h"
#include "session/MenuRegistry.h"

#include <QApplication>

void registerPopupWindows() {
    registerWindow(QStringLiteral("frm_Sys_PrintVoucher"), [] { return new frm_Sys_PrintVoucher; });
    // Both letter windows are one class; the side given here decides whether it serves suppliers
    // or customers.
    registerWindow(QStringLiteral("frm_Sys_PrintLetterAP"), [] { return new frm_Sys_PrintLetter(Side::Purchase); });
    registerWindow(QStringLiteral("frm_Sys_PrintLetterAR"), [] { return new frm_Sys_PrintLetter(Side::Sales); });
    formprint::setTemplateChooser([](int kind, const QStringList&, const QString&) {
        return frm_Sys_SelectFormPrint::choose(kind, QApplication::activeWindow());
    });
    rpt::ReportDialog::setExportFileChooser([](QWidget* dialog, const rpt::ReportDialog::ExportRun& run) {
        // The dialog lives on the stack and exec() blocks, so the run it was given stays valid
        // until it closes.
        frm_Sys_Exportfile d(run, dialog);
        d.exec();
    });
    formprint::setPrinterChooser([](QWidget* preview, const std::function<void()>& printNow) {
        frm_Sys_PrinterSelect d(printNow, preview);
        d.exec();
    });
}
