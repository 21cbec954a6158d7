/*
 * Checks the ledger and gathers what is wrong in a result of lists, posting nothing. One pass
 * flags the vouchers at fault in the given ranges; the lists of missing accounts, unbalanced
 * vouchers and control accounts come after it, and the flag table is dropped once the last is
 * read. The opening balances are compared by their own totals, whatever the ranges.
 */
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "ledger/FlaggedVouchers.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace ledgerrows;

RunRows unbalancedOpening(Connection& conn) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT SUM(amountdr), SUM(amountcr) FROM tb_gl_beginterm"));
    // SUM over an empty table still gives one row, of NULLs, so a ledger without openings counts
    // as balanced.
    if (!nextRow(q) || q.value(0).isNull() || q.value(1).isNull()) return {};
    // The openings of many accounts add up past an opening's eighteen figures.
    const DecimalSum dr = decimalSumFromDb(q.value(0));
    const DecimalSum cr = decimalSumFromDb(q.value(1));
    if (dr == cr) return {};
    // Openings of 1000 debit and 900 credit give one row with both totals and the difference, 100.
    return {{QStringLiteral("ยอดยกมาต้นปี ไม่สมดุลย์"), dr.format(), cr.format(), (dr - cr.abs()).format()}};
}

VerifyResult verifyLedger(LedgerRun& run, const VoucherRanges& r) {
    VerifyResult v;
    Connection& conn = run.conn();
    run.setSteps(4);
    // The vouchers at fault are found in one pass; the lists read only them.
    run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
    flagVouchers(conn, r, true);
    v.missingAccounts = linesOnAccounts(conn, r, kMissingAccount, false, kMissingKind);
    run.step(QStringLiteral("กำลังตรวจสอบรายการเอกสาร.. "));
    v.unbalanced = flaggedUnbalanced(conn);
    run.step(QStringLiteral("กำลังตรวจสอบเอกสารยอดยกมา... "));
    v.opening = unbalancedOpening(conn);
    run.step(QStringLiteral("กำลังตรวจสอบผังบัญชี.. "));
    v.controlAccounts = linesOnAccounts(conn, r, kControlAccount, false, kControlKind);
    conn.Execute(QStringLiteral("DROP TABLE %1").arg(kFlagged));
    return v;
}
