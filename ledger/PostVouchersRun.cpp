#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/ledger/JournalVoucher.h"
#include "ledger/FlaggedVouchers.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"
#include "schema/BankBookMonths.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace ledgerrows;

namespace {

const QString kSource = QStringLiteral("LedgerRuns");

}  // namespace

namespace {

// A voucher (alias tb_gl_trans) that a module's transfer brought into the journal whose
// staged source is gone or no longer says what the journal holds (date, accounts, amounts);
// staged lines stored without their date are not compared by it. `candidates` are the
// vouchers looked at (alias h): each of the three tests reads their lines once, as a set the
// engine can hash, instead of once a voucher.
SqlCondition staleTransfer(const SqlCondition& candidates) {
    QVariantList modules;
    for (const TransferModule& m : transferModules()) modules << m.code;
    const QString marks = QStringList(modules.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    // Null-safe, as the transfer copies NULLs as they stand; the line numbers are never NULL.
    const QString sameLine = QStringLiteral(
        "l.rowitem = sl.rowitem AND COALESCE(l.accno, '') = COALESCE(sl.accno, '') AND "
        "COALESCE(l.amountdr, 0) = CASE WHEN sl.drcr = 1 THEN COALESCE(sl.amount, 0) ELSE 0 END AND "
        "COALESCE(l.amountcr, 0) = CASE WHEN sl.drcr = 2 THEN COALESCE(sl.amount, 0) ELSE 0 END");
    const QString of = QStringLiteral(" AND h.apprecord IN (%1) AND %2").arg(marks, candidates.text);
    QVariantList values = modules;
    const QString staged = QStringLiteral(
        "SELECT %1 FROM tb_gl_trans h CROSS JOIN tb_gl_transsub2plm sl WHERE sl.bookid = h.bookid AND "
        "sl.docno = h.docno AND sl.app_rec IN (h.apprecord, '')");
    const QString text =
        QStringLiteral(
            " tb_gl_trans.apprecord IN (%1) AND ((tb_gl_trans.bookid, tb_gl_trans.docno) NOT IN (%2%3 AND "
            "(sl.docdate IS NULL OR sl.docdate = h.docdate)) OR (tb_gl_trans.bookid, tb_gl_trans.docno) IN "
            "(%4%3 AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub l WHERE l.bookid = sl.bookid AND l.docno = "
            "sl.docno AND %5)) OR (tb_gl_trans.bookid, tb_gl_trans.docno) IN (SELECT h.bookid, h.docno FROM "
            "tb_gl_trans h CROSS JOIN tb_gl_transsub l WHERE l.bookid = h.bookid AND l.docno = h.docno%3 AND "
            "NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm sl WHERE sl.bookid = l.bookid AND sl.docno = "
            "l.docno AND sl.app_rec IN (h.apprecord, '') AND %5))) ")
            .arg(marks, staged.arg(QStringLiteral("sl.bookid, sl.docno")), of,
                 staged.arg(QStringLiteral("h.bookid, h.docno")), sameLine);
    for (int i = 0; i < 3; ++i) values << modules << candidates.values;
    return {text, values};
}

// Locks the vouchers (alias tb_gl_trans) of a condition in the order of their key, in one
// statement before the run reads them, as the journal transfer and a document's save lock
// the journal's vouchers: the runs and the saves wait on each other, never in a ring.
void lockVouchers(Connection& conn, const SqlCondition& c) {
    const QString lock = conn.dialect().lockRowsClause();
    if (lock.isEmpty()) return;
    conn.lockRows(QStringLiteral("SELECT bookid FROM tb_gl_trans") + whereOf(c) +
                      QStringLiteral(" ORDER BY bookid, docno") + lock,
                  c.values);
}

}  // namespace

QString staleTransferText() {
    return QStringLiteral(
        "เอกสารต่อไปนี้ มีการแก้ไขหรือลบหลังการโอนรายวันเข้าระบบบัญชี \r\n"
        "โปรดโอนรายวันเข้าระบบบัญชีใหม่ ก่อนผ่านรายการแยกประเภท..");
}

PostResult postVouchers(LedgerRun& run, const VoucherRanges& r, bool verify) {
    Connection& conn = run.conn();
    PostResult result;
    run.setSteps(verify ? 4 : 2);
    SqlCondition c = voucherCondition(r, QStringLiteral("tb_gl_trans.docdate"), QStringLiteral("tb_gl_trans.bookid"),
                                      QStringLiteral("tb_gl_trans.docno"),
                                      {QStringLiteral("(tb_gl_trans.postgl = 0 OR tb_gl_trans.postgl IS NULL)"), {}});
    lockVouchers(conn, c);
    // A transferred voucher whose document changed or went since is never posted as it stands.
    {
        const SqlCondition stale = staleTransfer(
            voucherCondition(r, QStringLiteral("h.docdate"), QStringLiteral("h.bookid"), QStringLiteral("h.docno"),
                             {QStringLiteral("(h.postgl = 0 OR h.postgl IS NULL)"), {}}));
        const SqlCondition both = andAlso(c, stale.text, stale.values);
        const RunRows rows = readRows(conn,
                                      QStringLiteral("SELECT apprecord, bookid, docno FROM tb_gl_trans") +
                                          whereOf(both) + QStringLiteral(" ORDER BY apprecord, bookid, docno LIMIT 21"),
                                      both.values, {});
        if (!rows.isEmpty()) {
            QStringList named;
            for (const QStringList& row : rows.mid(0, 20))
                named << QStringLiteral("%1 %2/%3")
                             .arg(row.value(0).trimmed(), row.value(1).trimmed(), row.value(2).trimmed());
            if (rows.size() > 20) named << QStringLiteral("...");
            throw RunRefusal(staleTransferText() + QStringLiteral("\r\n") + named.join(QStringLiteral("\r\n")));
        }
    }
    if (verify) {
        // The flagged vouchers, by book and number, kept for the run: those with a line on an
        // account the chart lacks and the unbalanced ones.
        run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
        flagVouchers(conn, r, false);
        // The lines on missing accounts of the flagged vouchers (the account is not shown),
        // then the unbalanced vouchers.
        for (QStringList row : linesOnAccounts(conn, {}, kMissingAccount, true, kMissingKind)) {
            row.removeAt(3);
            result.problems << row;
        }
        run.step(QStringLiteral("กำลังตรวจสอบรายการเอกสาร.. "));
        result.problems += flaggedUnbalanced(conn);
        c = andAlso(c, QStringLiteral(" NOT EXISTS (SELECT 1 FROM tmp_gl_flagged f WHERE f.bookid = "
                                      "tb_gl_trans.bookid AND f.docno = tb_gl_trans.docno) "));
    }
    run.step(QStringLiteral("แสดงรายการเอกสาร.. "));
    result.passed = readRows(conn,
                             QStringLiteral("SELECT docdate, docno, bookid, description FROM tb_gl_trans") +
                                 whereOf(c) + QStringLiteral(" ORDER BY docdate, docno, bookid"),
                             c.values);
    run.step(QStringLiteral("ผ่านรายการแยกประเภท.. "));
    schema::writeJournalInBulk(
        conn, QStringLiteral("SELECT bookid, docno FROM tb_gl_trans") + whereOf(c), c.values, [&] {
            result.posted = conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 1") + whereOf(c), c.values);
        });
    if (result.posted != result.passed.size())
        throw SvError(-2147217900, QStringLiteral("จำนวนเอกสารที่ผ่านรายการไม่ตรงกับรายการที่แสดง"), kSource);
    if (verify) conn.Execute(QStringLiteral("DROP TABLE tmp_gl_flagged"));
    return result;
}
