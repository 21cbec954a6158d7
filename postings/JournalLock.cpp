/*
 * Decides whether work on the journal may go ahead against a year-end close, and words the
 * refusals. A voucher is judged by its date first and the lock second, while other tools depend on
 * the lock alone.
 */
#include "postings/JournalLock.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"

// Only rows of the latest glyear count; MAX answers one row even for an empty table, with NULL in
// it.
QDate closedThrough(Connection& conn) {
    // Kept prepared: every voucher's save and deletion asks it.
    ReusedQuery q = conn.QueryReused(QStringLiteral("SELECT MAX(ndate) FROM tb_gl_accum_year WHERE glyear = "
                                                    "(SELECT MAX(glyear) FROM tb_gl_accum_year)"),
                                     {});
    return nextRow(*q) ? dateFromDb(q->value(0)) : QDate();
}

QString closedYearText(const QDate& closedThrough) {
    return QStringLiteral("วันที่เอกสารอยู่ในปีบัญชีที่ประมวลผลสิ้นปีแล้ว (ถึงวันที่ %1) ไม่อนุญาติให้บันทึกหรือลบเอกสาร..")
        .arg(gobjKeelwork().Date2Str(closedThrough));
}

QString closeRunningText() {
    return QStringLiteral(
        "กำลังประมวลผลสิ้นปีอยู่ที่หน้าต่างหรือเครื่องอื่น ไม่อนุญาติให้บันทึกหรือลบเอกสารของปีนี้ "
        "โปรดรอให้เสร็จแล้วลองใหม่อีกครั้ง..");
}

QString journalBusyText() { return QStringLiteral("กำลังประมวลผลสิ้นปีอยู่ที่หน้าต่างหรือเครื่องอื่น โปรดรอให้เสร็จแล้วลองใหม่อีกครั้ง.."); }

std::unique_ptr<UseMark> holdJournalShared(Connection& conn) {
    std::unique_ptr<UseMark> lock = conn.runLock(kJournalLock, RunLockMode::Shared);
    if (!lock) throw SvError(SvError::InvalidCall, journalBusyText());
    return lock;
}

std::unique_ptr<UseMark> holdJournalForVoucher(Connection& conn, const QDate& docdate, QString* refusal) {
    const QDate closed = closedThrough(conn);
    // The closing day itself is refused: closed through 31 December, a voucher of 1 January goes
    // on to the lock.
    if (closed.isValid() && docdate.isValid() && docdate <= closed) {
        *refusal = closedYearText(closed);
        return nullptr;
    }
    if (std::unique_ptr<UseMark> lock = conn.runLock(kJournalLock, RunLockMode::Shared)) return lock;
    // A close runs: it ends the year of the periods as they stand until it commits.
    const QDate yearEnd = dateFromDb(conn.Scalar(
        QStringLiteral("SELECT ndate FROM tb_gl_periodsub WHERE glperiod = 12 ORDER BY glyear DESC LIMIT 1")));
    // This mark is made without the lock but is not null, so the caller goes on; a missing date or
    // no period 12 row falls through to the refusal.
    if (docdate.isValid() && yearEnd.isValid() && docdate > yearEnd) return std::make_unique<UseMark>();
    *refusal = closeRunningText();
    return nullptr;
}
