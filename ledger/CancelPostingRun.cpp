#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/PostedState.h"
#include "documents/ledger/JournalVoucher.h"
#include "ledger/LedgerRunRows.h"
#include "ledger/LedgerRuns.h"
#include "postings/JournalLock.h"
#include "schema/BankBookMonths.h"
#include "widgets/mFormUtil.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace ledgerrows;

QString noPostedVouchersText() { return QStringLiteral("ไม่พบข้อมูลเอกสารผ่านรายการ ตามที่ระบุ.."); }

namespace {

// A statement with the values of its marks.
struct Statement {
    QString sql;
    QVariantList values;
};

// The archive's copy of the posted vouchers (alias j) of a condition: every line as stored,
// then the header with the stored total, today's date, the reason and, when given, the
// canceller (else the voucher's own emprec).
Statement archivedLines(const SqlCondition& posted) {
    return {QStringLiteral("INSERT INTO tb_gl_cancelsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, "
                           "amountcr, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem) "
                           "SELECT j.apprecord, j.bookid, j.docno, l.accno, l.depid, l.projectid, l.amountdr, "
                           "l.amountcr, l.desc_1, l.desc_2, l.desc_3, l.desc_4, l.desc_5, l.rowitem "
                           "FROM tb_gl_trans j CROSS JOIN tb_gl_transsub l WHERE l.bookid = j.bookid AND "
                           "l.docno = j.docno AND ") +
                posted.text,
            posted.values};
}

void archiveLines(Connection& conn, const SqlCondition& posted) {
    const Statement insert = archivedLines(posted);
    conn.ExecuteReused(insert.sql, insert.values);
}

Statement archivedHeaders(const SqlCondition& posted, const QString& reason, const std::optional<QString>& canceller) {
    QVariantList values{QDate::currentDate(), QString(reason.trimmed()).append(QLatin1String(""))};
    if (canceller) values << *canceller;
    return {QStringLiteral("INSERT INTO tb_gl_cancel (apprecord, bookid, docno, docdate, docno_ref, docdate_ref, "
                           "patterngl, description, total, recdate, desccancel, emprec) "
                           "SELECT j.apprecord, j.bookid, j.docno, j.docdate, j.docno_ref, j.docdate_ref, "
                           "j.patterngl, j.description, j.total, ?, ?, %1 FROM tb_gl_trans j")
                    .arg(canceller ? QStringLiteral("?") : QStringLiteral("j.emprec")) +
                whereOf(posted),
            values + posted.values};
}

void archiveHeaders(Connection& conn, const SqlCondition& posted, const QString& reason,
                    const std::optional<QString>& canceller) {
    const Statement insert = archivedHeaders(posted, reason, canceller);
    conn.ExecuteReused(insert.sql, insert.values);
}

// Refuses the posted vouchers of a condition (alias j) when one lies in a locked period,
// naming the first such period.
void refuseLockedPeriods(Connection& conn, const SqlCondition& posted) {
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT p.glperiod, p.bdate, p.ndate FROM v_gl_listperiod p WHERE p.gllock = 1 AND EXISTS "
                       "(SELECT 1 FROM tb_gl_trans j WHERE j.docdate BETWEEN p.bdate AND p.ndate AND ") +
            posted.text + QStringLiteral(") ORDER BY p.bdate"),
        posted.values);
    if (nextRow(*q))
        throw RunRefusal(lockedPeriodText(toInteger(q->value(0)), dateFromDb(q->value(1)), dateFromDb(q->value(2))));
}

// Locks the header row of a posted voucher and refuses its cancel when it is no longer
// posted, lies in a closed year or in a locked period (the first such period named), all
// read by the one statement that takes the lock.
void checkLockedForCancel(Connection& conn, const QString& book, const QString& docno) {
    if (conn.TransactionLevel() == 0) throw std::logic_error("the posted state is asked inside the transaction");
    const FrozenHeader header = JournalVoucher::frozenHeader();
    const QString lockRows = conn.dialect().lockRowsClause();
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT COALESCE(j.%1, 0), j.docdate, (SELECT MAX(y.ndate) FROM tb_gl_accum_year y WHERE "
                       "y.glyear = (SELECT MAX(glyear) FROM tb_gl_accum_year)), p.glperiod, p.bdate, p.ndate "
                       "FROM %2 j LEFT OUTER JOIN v_gl_listperiod p ON j.%1 = 1 AND p.gllock = 1 AND j.docdate "
                       "BETWEEN p.bdate AND p.ndate WHERE j.%3 = ? AND j.%4 = ? ORDER BY p.bdate%5")
            .arg(header.frozenColumn, header.table, header.keyColumns.value(0), header.keyColumns.value(1),
                 lockRows.isEmpty() ? QString() : lockRows + QStringLiteral(" OF j")),
        {book, docno});
    if (!nextRow(*q) || toInteger(q->value(0)) == 0) throw RunRefusal(noLongerPostedText(book, docno));
    const QDate docdate = dateFromDb(q->value(1));
    const QDate closed = dateFromDb(q->value(2));
    if (closed.isValid() && docdate.isValid() && docdate <= closed) throw RunRefusal(closedYearText(closed));
    if (!q->value(3).isNull())
        throw RunRefusal(lockedPeriodText(toInteger(q->value(3)), dateFromDb(q->value(4)), dateFromDb(q->value(5))));
}

}  // namespace

QString lockedPeriodText(int period, const QDate& from, const QDate& to) {
    return QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..") +
           QStringLiteral("\nงวดที่ %1 (%2 - %3)").arg(period).arg(kw().Date2Str(from), kw().Date2Str(to));
}

QString noLongerPostedText(const QString& book, const QString& docno) {
    return QStringLiteral("เอกสาร %1 สมุดรายวัน %2 ไม่ได้อยู่ในสถานะผ่านรายการแล้ว (อาจถูกยกเลิกที่เครื่องอื่น) ไม่อนุญาติให้ยกเลิก..")
        .arg(docno, book);
}

QString cancelPostedQuestion(const QString& book, const QString& docno, const QString& module,
                             const QString& sourceDocno) {
    const QString source = sourceDocno.trimmed().isEmpty() ? docno : sourceDocno.trimmed();
    return QStringLiteral(
               "ยกเลิกการผ่านรายการ สมุดรายวัน %1 เลขที่ %2\nของเอกสารต้นทาง %3 (ระบบ %4)\n\n"
               "รายการบัญชีนี้จะกลับไปอยู่ในรายวันที่ยังไม่ผ่านรายการ รอผ่านรายการใหม่ "
               "ส่วนเอกสารต้นทางยังคงอยู่ตามเดิม\n\n")
               .arg(book, docno, source, module.trimmed()) +
           uf_get_msgtext(0);
}

namespace {
// The posted vouchers of the ranges in the journal j.
SqlCondition postedIn(const VoucherRanges& r, const QString& j) {
    return voucherCondition(r, j + QStringLiteral(".docdate"), j + QStringLiteral(".bookid"),
                            j + QStringLiteral(".docno"), {QStringLiteral("(%1.postgl = 1)").arg(j), {}});
}
}  // namespace

qint64 postedVoucherCount(Connection& conn, const VoucherRanges& r) {
    const SqlCondition posted = postedIn(r, QStringLiteral("j"));
    return conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans j") + whereOf(posted), posted.values)
        .toLongLong();
}

int cancelPosting(LedgerRun& run, const VoucherRanges& r, const QString& reason) {
    Connection& conn = run.conn();
    run.setSteps(6);
    const auto journal = [&](const QString& j) { return postedIn(r, j); };
    const SqlCondition posted = journal(QStringLiteral("j"));
    const SqlCondition archived =
        voucherCondition(r, QStringLiteral("a.docdate"), QStringLiteral("a.bookid"), QStringLiteral("a.docno"));

    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    if (postedVoucherCount(conn, r) < 1) throw RunRefusal(noPostedVouchersText());
    refuseLockedPeriods(conn, posted);

    // The archive rows of the ranges go, and those of every voucher archived now, so that
    // a voucher archived before under another date is replaced rather than refused.
    const QString ofPosted =
        QStringLiteral("EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = a.bookid AND j.docno = a.docno AND ") +
        posted.text + QStringLiteral(")");
    const QString oldArchive = archived.isEmpty()
                                   ? QStringLiteral("1 = 1")
                                   : QStringLiteral("(") + archived.text + QStringLiteral(") OR ") + ofPosted;
    const QVariantList oldValues = archived.isEmpty() ? QVariantList{} : archived.values + posted.values;
    // Lines and headers found through the archive's headers.
    const auto dropOldArchive = [&](const QString& table) {
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE (bookid, docno) IN (SELECT a.bookid, a.docno FROM "
                                    "tb_gl_cancel a WHERE ")
                             .arg(table) +
                         oldArchive + QStringLiteral(")"),
                     oldValues);
    };
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    dropOldArchive(QStringLiteral("tb_gl_cancelsub"));
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveLines(conn, posted);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    dropOldArchive(QStringLiteral("tb_gl_cancel"));
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveHeaders(conn, posted, reason, std::nullopt);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    const SqlCondition unpost = journal(QStringLiteral("tb_gl_trans"));
    int n = 0;
    schema::writeJournalInBulk(
        conn, QStringLiteral("SELECT bookid, docno FROM tb_gl_trans") + whereOf(unpost), unpost.values, [&] {
            n = conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET postgl = 0") + whereOf(unpost), unpost.values);
        });
    return n;
}

void cancelPostedVoucher(LedgerRun& run, const QString& book, const QString& docno, const QString& reason,
                         const QString& canceller) {
    Connection& conn = run.conn();
    run.setSteps(5);
    const QVariantList key{book, docno};
    run.step(QStringLiteral("ตรวจสอบข้อมูล..."));
    // The header row locked first, in the statement that reads what the checks need: a
    // cancel or a posting run elsewhere waits for this one.
    checkLockedForCancel(conn, book, docno);
    const SqlCondition posted{QStringLiteral("j.bookid = ? AND j.docno = ? AND j.postgl = 1"), key};
    static const QString dropLines = QStringLiteral("DELETE FROM tb_gl_cancelsub WHERE bookid = ? AND docno = ?");
    static const QString dropHeader = QStringLiteral("DELETE FROM tb_gl_cancel WHERE bookid = ? AND docno = ?");
    static const QString unpost =
        QStringLiteral("UPDATE tb_gl_trans SET postgl = 0 WHERE bookid = ? AND docno = ? AND postgl = 1");
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    if (conn.dialect().writesInParts()) {
        // On the server in two round trips: the earlier copy's rows, then the copies and the
        // unpost, each part of a statement changing a table of its own, the copies read from
        // the statement's snapshot, where the voucher is still posted.
        static const QString dropBoth =
            QStringLiteral("WITH old_lines AS (") + dropLines + QStringLiteral(") ") + dropHeader;
        conn.ExecuteReused(dropBoth, key + key);
        run.step(QStringLiteral("ยกเลิกรายการ..."));
        const Statement headers = archivedHeaders(posted, reason, canceller);
        run.step(QStringLiteral("ยกเลิกรายการ..."));
        const Statement lines = archivedLines(posted);
        run.step(QStringLiteral("ยกเลิกรายการ..."));
        if (conn.ExecuteReused(QStringLiteral("WITH copied AS (") + headers.sql +
                                   QStringLiteral("), copied_lines AS (") + lines.sql + QStringLiteral(") ") + unpost,
                               headers.values + lines.values + key) != 1)
            throw RunRefusal(noLongerPostedText(book, docno));
        return;
    }
    conn.ExecuteReused(dropLines, key);
    conn.ExecuteReused(dropHeader, key);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveHeaders(conn, posted, reason, canceller);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    archiveLines(conn, posted);
    run.step(QStringLiteral("ยกเลิกรายการ..."));
    if (conn.ExecuteReused(unpost, key) != 1) throw RunRefusal(noLongerPostedText(book, docno));
}
