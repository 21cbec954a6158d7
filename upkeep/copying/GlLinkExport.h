#pragma once
// The export to the outside general-ledger product (Halvern, db/OutsideSource.h): the staged
// vouchers of the company (tb_gl_trans2plm with their lines) and the tax rows of the
// documents behind them, read on the run's own connection in its one snapshot, replace the
// same vouchers in the outside gl_trans, gl_transsub and gl_docref.
//
// Everything is written in one transaction of the outside source, committed as the run's
// last act: a failure or a cancel before it rolls the outside back whole; once it has
// committed, the run reports what it wrote (a later cancel is not seen). Per voucher its
// earlier outside rows are deleted by book and number in all three tables (another book's
// rows stay), then its header, lines and tax rows are inserted with bound values, so a range
// sent twice ends as once. A voucher that the outside holds under the same book and number
// for another module is refused, naming it; with skipPosted a voucher the outside holds as
// posted is left alone and not counted. The header's tax number is the lowest of its
// document's tax rows; the tax rows carry the staged header's branch.
//
// Only an ODBC source is written: an Access file is refused before anything is opened.
//
// exportGlLink is the body of the Halvern export (tools/frm_Sys_Transfer2_PlmGL, maintenance
// item (13) "EXPORT (Halvern)"). The vouchers and the tax rows of their documents are found by
// the voucher's source (module, kind, document number and book). The result counts vouchers
// and rows per outside table.
#include <QDate>
#include <QString>

class LedgerRun;
namespace outside {
class Source;
}

struct GlExportOptions {
    QDate dateFrom, dateTo;    // invalid: no bound
    QString bookFrom, bookTo;  // empty: no bound
    bool skipPosted = true;
};

struct GlExportResult {
    qint64 vouchers = 0;                         // sent
    qint64 skipped = 0;                          // posted outside, left alone
    qint64 trans = 0, transsub = 0, docref = 0;  // rows written per outside table
    // "ทำการโอนข้อมูล      3     รายการ\r\n" and a line per outside table.
    QString summary() const;
};

// The refusal of an Access target.
QString glExportAccessText();
// The refusal of a voucher the outside holds for another module.
QString glExportOtherModuleText(const QString& book, const QString& docno, const QString& module);

// The run's body: reads on the run's connection, writes the open ODBC source in a
// transaction of its own, committed last. Throws SvError or RunRefusal on a failure, with
// the outside rolled back.
GlExportResult exportGlLink(LedgerRun& run, outside::Source& destination, const GlExportOptions& o);
