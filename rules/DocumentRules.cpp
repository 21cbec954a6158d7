/*
 * Answers the questions a document save puts to the database: whether codes are on file, whether
 * cheque, tax invoice and voucher numbers are taken, whether a cheque was used later, and whether
 * a date lies in an accounting period or a locked one. A check either runs at once on a Connection
 * or is handed out as a LookUps::Part, a scalar subselect with its bound values. Parts added to a
 * LookUps travel in one statement, and CodeChecks rides on it as the row query. The document's own
 * rows are left out of the number checks, so saving it again does not find itself. Cheque reads
 * lock the register's rows when a transaction is open.
 */
#include "rules/DocumentRules.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/StoredRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <stdexcept>

namespace rules {

// A blank code counts as on file, so optional fields pass without a query. The table and key
// column come from codeLookup and are spliced in, since identifiers cannot be bound; only the code
// is a parameter.
bool codeOnFile(Connection& conn, CodeKind kind, const QString& code) {
    if (code.trimmed().isEmpty()) return true;
    const CodeLookup& l = codeLookup(kind);
    return toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(l.table, l.keyColumn),
                                 {code.trimmed()})) > 0;
}

// Answers in the order of the codes given, one flag for each, though a code given twice is sent
// once. The steps must keep this order: need, addTo, run, readFrom, onFile. With nothing but blank
// codes no statement is sent and the flags are all true.
QVector<bool> codesOnFile(Connection& conn, const QVector<std::pair<CodeKind, QString>>& codes) {
    CodeChecks checks;
    for (const auto& [kind, code] : codes) checks.need(kind, code);
    LookUps ask;
    checks.addTo(ask, conn.dialect());
    ask.run(conn);
    checks.readFrom(ask);
    QVector<bool> found;
    found.reserve(codes.size());
    for (const auto& [kind, code] : codes) found << checks.onFile(kind, code);
    return found;
}

namespace {

// Codes compare as under the classic server collation, where trailing blanks do not count.
QString codeKey(const QString& code) {
    // Only trailing blanks go: "A1  " becomes "A1", while " A1" keeps its leading blank and stays
    // a different code.
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ') --n;
    return code.left(n);
}

qint64 count(Connection& conn, const QString& sql, const QVariantList& params) {
    return toInteger(conn.Scalar(sql, params));
}

// Appends to a condition that already stands in sql, and its values to params, so it must be
// called after the values of that condition were added. An empty own number excludes nothing. With
// a module, a row is left out only when number and module both match; the same number under
// another module still counts.
void excludeOwn(QString& sql, QVariantList& params, const QString& column, const OwnRows& own) {
    if (own.docno.isEmpty()) return;
    if (own.module.isEmpty()) {
        // Without COALESCE a row whose number is NULL would compare as unknown and drop out of the
        // check.
        sql += QStringLiteral(" AND (COALESCE(%1, '') <> ?)").arg(column);
        params << codeKey(own.docno);
    } else {
        sql += QStringLiteral(" AND NOT (COALESCE(%1, '') = ? AND COALESCE(apprecord, '') = ?)").arg(column);
        params << codeKey(own.docno) << codeKey(own.module);
    }
}

QStringList rowsOf(Connection& conn, const QString& sql, const QVariantList& params) {
    QStringList items;
    ReusedQuery q = conn.QueryReused(sql, params);
    while (nextRow(*q)) items << textFromDb(q->value(0));
    return items;
}

}  // namespace

// An invalid date is outside without asking the database; otherwise the date is outside when the
// span subselect counts no row.
bool outsideAccountingPeriods(Connection& conn, const QDate& date) {
    if (!date.isValid()) return true;
    const LookUps::Part span = periodSpanPart(date);
    return count(conn, QStringLiteral("SELECT ") + span.sql, span.params) == 0;
}

// An invalid date is in no locked period, whereas outsideAccountingPeriods answers true for it; a
// missing date is therefore caught by that check and not by this one.
bool inLockedPeriod(Connection& conn, const QDate& date) {
    if (!date.isValid()) return false;
    const LookUps::Part locked = lockedPeriodPart(date);
    return count(conn, QStringLiteral("SELECT ") + locked.sql, locked.params) > 0;
}

// An invalid date is shown as an empty date mask between the brackets, so the message keeps its
// form.
QString outsidePeriodsMessage(const QDate& date, QStringView lineBreak) {
    return outsidePeriodsMessage(date.isValid() ? gobjKeelwork().Date2Str(date) : QStringLiteral("__/__/____"),
                                 lineBreak);
}

QString outsidePeriodsMessage(const QString& shownDate, QStringView lineBreak) {
    return QStringLiteral("วันที่เอกสาร  [") + shownDate + QStringLiteral("] ") + lineBreak.toString() +
           QStringLiteral("ไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...");
}

QString voucherNumberUsedMessage(const QString& docno) {
    return QStringLiteral("เลขที่เอกสาร [") + docno + QStringLiteral("]\r\nมีการใช้บันทึกบัญชีแล้ว โปรดเปลี่ยนเลขที่เอกสารใหม่..");
}

namespace {

// A claim's part of a number: trimmed and without case, as the engine compares it.
QString claimed(const QString& text) { return text.trimmed().toUpper(); }

}  // namespace

// Claims are made for status S alone, where a number may be held once whoever the person is; that
// is why the name carries no person. " iv01 " gives "tax/S/IV01", and blank numbers give nothing.
QStringList taxInvoiceClaims(const QVector<HeldNumber>& invoices, const QString& statustax) {
    QStringList names;
    if (statustax.compare(QStringLiteral("S"), Qt::CaseInsensitive) != 0) return names;
    for (const HeldNumber& t : invoices)
        if (!t.number.trimmed().isEmpty()) names << QStringLiteral("tax/S/") + claimed(t.number);
    return names;
}

// Trimming and upper case make differently typed entries meet in one name: " 001 ", "b1" and "i"
// give "chq/001/B1/I".
QString chequeClaim(const QString& chqno, const QString& bankid, const QString& inout) {
    return QStringLiteral("chq/%1/%2/%3").arg(claimed(chqno), claimed(bankid), claimed(inout));
}

// The name holds the number without its book, so equal numbers in two books share one claim,
// although voucherNumberUsedPart looks within a single book.
QString voucherNumberClaim(const QString& number) { return QStringLiteral("voucher/") + claimed(number); }

QString storedDocumentClaim(const postings::PostingSource& source) {
    return QStringLiteral("doc/%1/%2/%3").arg(claimed(source.module), claimed(source.kind), claimed(source.docno));
}

// Claims for the cheques the register already holds for this source. They go through chequeClaim,
// so they are equal to the claims built from the document's entries for the same cheques.
QStringList storedChequeClaims(Connection& conn, const postings::PostingSource& source) {
    QStringList names;
    for (const postings::ChequeRow& r : postings::ChequeWriter(conn).find(source))
        names << chequeClaim(
            r.chqno, r.bankid,
            r.direction == postings::ChequeDirection::Issued ? QStringLiteral("O") : QStringLiteral("I"));
    return names;
}

QString taxInvoiceHeldMessage(const QString& taxno) {
    return QStringLiteral("เลขที่ใบกำกับ ") + taxno.trimmed() + QStringLiteral("\r\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่..");
}

// HeldNumber::other carries the bank here. Cheques without a number are skipped, and each row
// found comes back as "number/bank" for chequesHeldMessage. A register row whose status is NULL is
// read as 'N' and so counts as held.
QStringList chequesHeld(Connection& conn, const QVector<HeldNumber>& cheques, const QString& inout,
                        const OwnRows& own) {
    QStringList conditions;
    QVariantList params;
    for (const HeldNumber& c : cheques) {
        if (c.number.trimmed().isEmpty()) continue;
        conditions << QStringLiteral("((chqno = ?) AND (bankid = ?) AND (inout = ?))");
        params << codeKey(c.number) << codeKey(c.other) << inout;
    }
    // With no number left the statement would have an empty bracket after WHERE, so the answer is
    // given without asking.
    if (conditions.isEmpty()) return {};
    // Register rows that refer to a cheque already registered ("R") do not count.
    QString sql = QStringLiteral("SELECT chqno || '/' || bankid FROM tb_chq_chequetrans WHERE (") +
                  conditions.join(QStringLiteral(" OR ")) + QStringLiteral(") AND (COALESCE(status, 'N') <> 'R')");
    // Must follow the loop: the placeholders for the own rows stand after those of the cheques,
    // and values are bound by position.
    excludeOwn(sql, params, QStringLiteral("docno"), own);
    return rowsOf(conn, sql + QStringLiteral(" ORDER BY chqno, bankid"), params);
}

QString chequesHeldMessage(const QString& inout, const QStringList& held, const QString& lineBreak) {
    const bool received = inout.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0;
    return (received ? QStringLiteral("รายการเช็ครับ") : QStringLiteral("รายการเช็คจ่าย")) +
           QStringLiteral("ซ้ำ(เลขที่เช็ค/รหัสธนาคาร) ดังต่อไปนี้..") + lineBreak + held.join(QLatin1Char(','));
}

namespace {

// The register rows holding the invoices, the document's own left out: the condition
// after WHERE, empty when no number is given.
QString taxInvoicesCondition(const QVector<HeldNumber>& invoices, const QString& statustax, const OwnRows& own,
                             QVariantList& params) {
    // A number of status S is held whichever person has it. For other statuses it is held only
    // together with the person in HeldNumber::other, so two persons may use the same number.
    const bool anyPerson = statustax.compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
    QStringList conditions;
    for (const HeldNumber& t : invoices) {
        if (t.number.trimmed().isEmpty()) continue;
        if (anyPerson) {
            conditions << QStringLiteral("((taxno = ?) AND (statustax = ?))");
            params << codeKey(t.number) << statustax;
        } else {
            conditions << QStringLiteral("((taxno = ?) AND (statustax = ?) AND (personid = ?))");
            params << codeKey(t.number) << statustax << codeKey(t.other);
        }
    }
    // The empty text tells both callers that there is nothing to ask; excludeOwn must not run
    // first, or a lone " AND ..." would be returned.
    if (conditions.isEmpty()) return QString();
    // The brackets are needed because excludeOwn appends an AND, which binds tighter than OR and
    // would otherwise restrict the last invoice alone.
    QString sql = u'(' + conditions.join(QStringLiteral(" OR ")) + u')';
    excludeOwn(sql, params, QStringLiteral("docno_ref"), own);
    return sql;
}

}  // namespace

// The COALESCE calls in the select list keep a row without a person readable as "number/": joining
// text with NULL yields NULL and would lose the number too.
QStringList taxInvoicesHeld(Connection& conn, const QVector<HeldNumber>& invoices, const QString& statustax,
                            const OwnRows& own) {
    QVariantList params;
    const QString condition = taxInvoicesCondition(invoices, statustax, own, params);
    if (condition.isEmpty()) return {};
    const QString sql =
        QStringLiteral("SELECT COALESCE(taxno, '') || '/' || COALESCE(personid, '') FROM tb_vat_doctax WHERE ") +
        condition;
    return rowsOf(conn, sql + QStringLiteral(" ORDER BY taxno, personid"), params);
}

namespace {

// The cheque's rows, locked inside a transaction: a deposit or clearance at another
// workstation commits before the check reads, or waits until the document is written.
// Whether any received row is deposited.
bool lockCheque(Connection& conn, const QString& chqno, const QString& bankid) {
    // The lock clause is added only inside a transaction, as a lock would not outlast the
    // statement otherwise. The fixed order lets two workstations take the rows of a cheque in the
    // same sequence.
    ReusedQuery q = conn.QueryReused(
        QStringLiteral("SELECT inout, depositchq FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? ORDER BY "
                       "inout, apprecord, doctype, docno, bookid, rowitem%1")
            .arg(conn.TransactionLevel() > 0 ? conn.dialect().lockRowsClause() : QString()),
        {codeKey(chqno), codeKey(bankid)});
    // The loop does not stop at the first deposited row, so the whole result is fetched.
    bool deposited = false;
    while (conn.fetch(*q))
        if (textFromDb(q->value(0)).trimmed() == QLatin1String("I") &&
            textFromDb(q->value(1)).trimmed() == QLatin1String("Y"))
            deposited = true;
    return deposited;
}

}  // namespace

// lockCheque is called for its locks and its answer is dropped. It must come before the count, so
// that the count sees a clearance committed while this call waited.
bool chequeAdjusted(Connection& conn, const QString& chqno, const QString& bankid) {
    lockCheque(conn, chqno, bankid);
    return count(conn,
                 QStringLiteral("SELECT COUNT(chqno) FROM tb_chq_chequeresult_sub WHERE chqno = ? AND bankid = ?"),
                 {codeKey(chqno), codeKey(bankid)}) > 0;
}

bool chequeDeposited(Connection& conn, const QString& chqno, const QString& bankid) {
    return lockCheque(conn, chqno, bankid);
}

// One row in any of the line tables is enough, so the first value decides and no row means not
// listed. The table names are spliced in; the number is bound once for each table.
bool listedByNumber(Connection& conn, const QString& docno, const QStringList& lineTables) {
    const QString number = docno.trimmed();
    if (number.isEmpty()) return false;
    QStringList parts;
    QVariantList params;
    for (const QString& t : lineTables) {
        parts << QStringLiteral("SELECT 1 FROM %1 WHERE docno_ref = ?").arg(t);
        params << number;
    }
    const QVariant found = conn.Scalar(parts.join(QStringLiteral("\nUNION ALL\n")), params);
    return found.isValid() && !found.isNull();
}

// The key by which asked cheques and database rows meet in LaterCheques: "ab1 " and "k2" give
// "AB1/K2". Both sides must be built here, or the set look-ups miss.
QString chequeText(const QString& chqno, const QString& bankid) {
    return codeKey(chqno).toUpper() + QLatin1Char('/') + codeKey(bankid).toUpper();
}

namespace {

// The rows of a later-uses read: (number, bank, direction, deposited, status, what) where
// `what` is 0 for a register row, 1 for a clearance or return naming the number, 2 for the
// date's locked period and 3 for a cheque asked (added to `asked`).
void readLaterUses(Connection& conn, ReusedQuery& q, QSet<QString>& asked, LaterCheques& later) {
    struct Row {
        QString key, inout, deposited, status;
        qint64 what;
    };
    // Rows are held back until the read ends, because UNION ALL promises no order: a register row
    // may arrive before the row (what = 3) that says its cheque was asked.
    QVector<Row> read;
    while (conn.fetch(*q)) {
        const qint64 what = toInteger(q->value(5));
        // This row carries no cheque, so it is taken before a key is built from its empty columns.
        if (what == 2) {
            later.locked = true;
            continue;
        }
        const QString key = chequeText(textFromDb(q->value(0)), textFromDb(q->value(1)));
        if (what == 3) {
            asked.insert(key);
            continue;
        }
        read.push_back({key, textFromDb(q->value(2)).trimmed(), textFromDb(q->value(3)).trimmed(),
                        textFromDb(q->value(4)).trimmed(), what});
    }
    for (const Row& r : read) {
        // The statements select by number alone. Asked for 001 at bank B1, they also bring 001 at
        // bank B2, which is dropped here.
        if (!asked.contains(r.key)) continue;
        // A clearance or return puts the cheque in both sets, while a register status of P or R
        // below marks it as adjusted without naming it.
        if (r.what != 0) {
            later.adjusted.insert(r.key);
            later.named.insert(r.key);
            continue;
        }
        if (r.inout == QLatin1String("I") && r.deposited == QLatin1String("Y")) later.deposited.insert(r.key);
        if (r.status == QLatin1String("P") || r.status == QLatin1String("R")) later.adjusted.insert(r.key);
    }
}

// The register's rows of several cheques are locked in key order, as every save locks them.
const QString kChequeKeyOrder =
    QStringLiteral(" ORDER BY chqno, bankid, inout, apprecord, doctype, docno, bookid, rowitem");

// No direction means no restriction. This clause and ofResultClause must be used as a pair, since
// the register tells the direction by inout and the results tell it by doctype.
QString ofInoutClause(std::optional<postings::ChequeDirection> direction) {
    if (!direction) return QString();
    return *direction == postings::ChequeDirection::Issued ? QStringLiteral(" AND inout = 'O'")
                                                           : QStringLiteral(" AND inout = 'I'");
}

QString ofResultClause(std::optional<postings::ChequeDirection> direction) {
    if (!direction) return QString();
    return *direction == postings::ChequeDirection::Issued ? QStringLiteral(" AND doctype IN ('OP', 'OR')")
                                                           : QStringLiteral(" AND doctype IN ('IP', 'IR')");
}

}  // namespace

// Finds what happened to the given cheques after they were entered, and whether lockedOn is in a
// locked period. The answers of several reads add up in one LaterCheques; an invalid lockedOn
// leaves its locked flag false.
LaterCheques laterCheques(Connection& conn, const QVector<std::pair<QString, QString>>& cheques, const QDate& lockedOn,
                          std::optional<postings::ChequeDirection> direction) {
    LaterCheques later;
    QSet<QString> asked;
    QStringList numbers;
    for (const auto& [chqno, bankid] : cheques) {
        asked.insert(chequeText(chqno, bankid));
        // Banks are not sent, so one number at two banks is asked once; readLaterUses separates
        // the banks again.
        if (!numbers.contains(codeKey(chqno))) numbers << codeKey(chqno);
    }
    // Without cheques there is no read for the period check to ride on, so it is asked by itself.
    if (numbers.isEmpty()) {
        later.locked = inLockedPeriod(conn, lockedOn);
        return later;
    }
    const QString lock = conn.TransactionLevel() > 0 ? conn.dialect().lockRowsClause() : QString();
    const QString ofInout = ofInoutClause(direction);
    const QString ofResult = ofResultClause(direction);
    // The numbers go in portions of at most 100 to bound the length of the IN lists: 250 numbers
    // make three reads of 100, 100 and 50.
    for (qsizetype first = 0; first < numbers.size(); first += 100) {
        const QStringList part = numbers.mid(first, 100);
        QVariantList params(part.cbegin(), part.cend());
        const QString in = QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        // The date's locked periods ride on the first read as one more row when there are any.
        QString locked;
        QVariantList lockedParams;
        // The period is asked with the first portion only, as the answer is the same for the
        // others.
        if (first == 0 && lockedOn.isValid()) {
            const LookUps::Part p = lockedPeriodPart(lockedOn);
            locked = QStringLiteral(" UNION ALL SELECT '', '', '', '', '', 2 WHERE %1 > 0").arg(p.sql);
            lockedParams = p.params;
        }
        // The register's rows locked, and the clearances and returns naming the numbers, in one
        // read on a kept statement.
        ReusedQuery q = conn.QueryReused(
            QStringLiteral(
                "WITH r AS (SELECT chqno, bankid, inout, depositchq, chqstatus FROM tb_chq_chequetrans "
                "WHERE chqno IN (%1)%2) SELECT chqno, bankid, inout, depositchq, chqstatus, 0 FROM r UNION "
                "ALL SELECT chqno, bankid, '', '', '', 1 FROM tb_chq_chequeresult_sub WHERE chqno IN (%1)%4%3")
                .arg(in, ofInout + kChequeKeyOrder + lock, locked, ofResult),
            params + params + lockedParams);
        // The list of numbers stands twice in the statement and is therefore bound twice, with the
        // date last: 20 numbers and a valid date make 41 values.
        readLaterUses(conn, q, asked, later);
    }
    return later;
}

// The same search for cheques that the database itself selects: own is a named query with the
// columns chqno and bankid. Its text stands once in the WITH clause and is referred to by name
// afterwards, so its values are bound once. No period is asked, so locked stays false.
LaterCheques laterChequesOf(Connection& conn, const postings::SqlPart& own, postings::ChequeDirection direction) {
    LaterCheques later;
    QSet<QString> asked;
    const QString lock = conn.TransactionLevel() > 0 ? conn.dialect().lockRowsClause() : QString();
    // The asked cheques, the register's rows of their numbers locked and the clearances and
    // returns naming them, in one read.
    ReusedQuery q = conn.QueryReused(
        QStringLiteral(
            "WITH %1 AS (%2), r AS (SELECT chqno, bankid, inout, depositchq, chqstatus FROM tb_chq_chequetrans "
            "WHERE chqno IN (SELECT chqno FROM %1)%3) SELECT chqno, bankid, '', '', '', 3 FROM %1 UNION ALL "
            "SELECT chqno, bankid, inout, depositchq, chqstatus, 0 FROM r UNION ALL SELECT chqno, bankid, '', '', "
            "'', 1 FROM tb_chq_chequeresult_sub WHERE chqno IN (SELECT chqno FROM %1)%4")
            .arg(own.name, own.sql, ofInoutClause(direction) + kChequeKeyOrder + lock, ofResultClause(direction)),
        own.params);
    readLaterUses(conn, q, asked, later);
    return later;
}

// ---- several look-ups in one statement ----

int LookUps::add(const Part& part) {
    // The index returned is the part's column in the answer and the argument for text and count
    // after run. Values are appended in step with the parts, because they are bound by position.
    m_parts << part.sql;
    m_params += part.params;
    return int(m_parts.size() - 1);
}

// These queries open the statement, so their values are kept apart and bound before those of the
// parts, whatever the order of the calls.
void LookUps::with(const QString& query, const QVariantList& params) {
    m_with << query;
    m_withParams += params;
}

// Builds one SELECT whose columns are the parts, followed by the columns of the row query if there
// is one. Earlier answers are cleared first, so an object can be run again.
void LookUps::run(Connection& conn) {
    m_values.clear();
    m_rows.clear();
    // Nothing asked means no statement and no values; callers with only blank codes rely on this.
    if (m_parts.isEmpty() && m_rowQuery.isEmpty()) return;
    QString sql;
    if (!m_with.isEmpty()) sql = QStringLiteral("WITH ") + m_with.join(QStringLiteral(", ")) + u' ';
    QStringList columns = m_parts;
    if (!m_rowQuery.isEmpty()) columns << QStringLiteral("r.*");
    sql += QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    if (!m_rowQuery.isEmpty())
        // One row of NULLs in the rows' columns when the query has none.
        sql += QStringLiteral(" FROM (SELECT 1 AS one) x LEFT OUTER JOIN (%1) r ON 1 = 1 ORDER BY r.%2")
                   .arg(m_rowQuery, m_rowOrder);
    // Asked at every save: read on the engine's own handle where it reads so.
    bool answered = false;
    // The row query's columns start after the parts. With 3 parts and a row query of 2 columns,
    // columns 0 to 2 are the values, 3 and 4 the row, and width is 2.
    const int first = int(m_parts.size());
    int width = 0, order = -1;
    // The three lists are joined in the order their placeholders stand in the text: WITH queries,
    // parts, row query.
    readVariantRows(conn, sql, m_withParams + m_params + m_rowParams, [&](const auto& r) {
        if (!answered) {
            answered = true;
            // The parts repeat on every row of the join, so they are taken from the first one
            // only.
            m_values.reserve(first);
            for (int i = 0; i < first; ++i) m_values << r.value(i);
            if (m_rowQuery.isEmpty()) return false;
            width = r.columns() - first;
            order = r.indexOf(m_rowOrder);
        }
        // NULL in the order column marks the filler row of the outer join. A row query must
        // therefore order by a column that is never NULL, or real rows are lost.
        if (r.value(order).isNull()) return false;
        QVector<QVariant> row;
        row.reserve(width);
        for (int c = 0; c < width; ++c) row << r.value(first + c);
        m_rows << row;
        return true;
    });
    // Either form of the statement yields at least one row, even when the row query finds nothing,
    // so no row at all is an error and not an empty answer.
    if (!answered) throw SvError(SvError::InvalidCall, QStringLiteral("the look-ups answered no row"));
}

// There is room for one row query; a second call replaces the first. The order must name a column
// of the query, since run both sorts by it and tests it for NULL.
void LookUps::rows(const QString& query, const QVariantList& params, const QString& order) {
    m_rowQuery = query;
    m_rowParams = params;
    m_rowOrder = order;
}

QString LookUps::text(int part) const {
    if (!asked(part)) throw std::logic_error("a look-up read that was not asked");
    return textFromDb(m_values[part]);
}

qint64 LookUps::count(int part) const {
    if (!asked(part)) throw std::logic_error("a look-up read that was not asked");
    return toInteger(m_values[part]);
}

// The span runs from the first day of the earliest period to the last day of the latest, so gaps
// count as inside: with periods for January and March, 15 February is in the span. With no periods
// both ends are NULL and the count is 0.
LookUps::Part periodSpanPart(const QDate& date) {
    return {QStringLiteral("(SELECT COUNT(*) FROM (SELECT MIN(bdate) AS first_day, MAX(ndate) AS last_day FROM "
                           "tb_gl_periodsub) span WHERE ? BETWEEN span.first_day AND span.last_day)"),
            {date}};
}

LookUps::Part lockedPeriodPart(const QDate& date) { return {lockedPeriodCount(QStringLiteral("?")), {date}}; }

// The reference points into m_kinds and may dangle once another kind is appended, so it must be
// used before the next call.
CodeChecks::Kind& CodeChecks::kindOf(CodeKind kind) {
    for (Kind& k : m_kinds)
        if (k.kind == kind) return k;
    m_kinds.push_back({kind, {}, {}});
    return m_kinds.last();
}

// Blank codes are not recorded, and a code already needed changes nothing.
void CodeChecks::need(CodeKind kind, const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return;
    Kind& k = kindOf(kind);
    const auto at = k.onFile.constFind(trimmed);
    if (at != k.onFile.constEnd()) return;
    k.onFile.insert(trimmed, true);
    k.codes << trimmed;
    // A new code makes earlier answers incomplete, so onFile throws until addTo and readFrom have
    // run again.
    m_added = m_read = false;
}

void CodeChecks::addTo(LookUps& ask, const Dialect& d) {
    // Set even when no code was needed, so that readFrom can still mark the checks as read.
    m_added = true;
    if (m_kinds.isEmpty()) return;
    // LookUps::rows would overwrite a row query set by someone else, and its rows would then be
    // read as codes.
    if (ask.asksRows()) throw std::logic_error("codes checked beside other rows");
    QStringList selects;
    QVariantList params;
    // Each kind adds a select that returns the codes missing from its table, tagged with the
    // kind's number. When all codes are on file the row query is empty.
    for (const Kind& k : m_kinds) {
        const CodeLookup& l = codeLookup(k.kind);
        // The key's column on the left, so that it compares as the column does.
        selects << QStringLiteral(
                       "SELECT %1 AS kind, k.value AS code FROM %2 WHERE NOT EXISTS (SELECT 1 FROM %3 t WHERE t.%4 = "
                       "k.value)")
                       .arg(int(k.kind))
                       .arg(d.textListTable(QStringLiteral("k")), l.table, l.keyColumn);
        params << d.textListParam(k.codes);
    }
    // Ordering by code suits the NULL test in LookUps::run, because need admits no blank code.
    ask.rows(selects.join(QStringLiteral(" UNION ALL ")), params, QStringLiteral("code"));
}

void CodeChecks::readFrom(const LookUps& ask) {
    // Only missing codes come back, so every code is first set to found; this also clears the
    // result of an earlier read.
    for (Kind& k : m_kinds)
        for (auto at = k.onFile.begin(); at != k.onFile.end(); ++at) *at = true;
    if (!m_kinds.isEmpty())
        for (const QVector<QVariant>& row : ask.rowValues()) {
            const CodeKind kind = CodeKind(toInteger(row.value(0)));
            for (Kind& k : m_kinds)
                if (k.kind == kind) {
                    // As the look-up sent it: the code as needed, trimmed.
                    const auto at = k.onFile.find(textFromDb(row.value(1)));
                    if (at != k.onFile.end()) *at = false;
                }
        }
    // Reading counts only if addTo ran after the last new code; otherwise the checks stay unread.
    m_read = m_added;
}

// A blank code is on file, as in codeOnFile. A code that was never needed, or not yet read, throws
// instead of passing as found.
bool CodeChecks::onFile(CodeKind kind, const QString& code) const {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return true;
    if (m_read)
        for (const Kind& k : m_kinds)
            if (k.kind == kind) {
                const auto at = k.onFile.constFind(trimmed);
                if (at != k.onFile.constEnd()) return *at;
            }
    throw std::logic_error("a code checked that was not asked");
}

// Unlike codeOnFile this has no shortcut for a blank code, so the caller has to settle that case
// before reading the count.
LookUps::Part codeOnFilePart(CodeKind kind, const QString& code) {
    const CodeLookup& l = codeLookup(kind);
    return {QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 = ?)").arg(l.table, l.keyColumn), {code.trimmed()}};
}

// A blank number still yields a subselect, of 0, so the part keeps its column and the index from
// LookUps::add stays valid.
LookUps::Part taxInvoicesHeldPart(const HeldNumber& invoice, const QString& statustax, const OwnRows& own) {
    LookUps::Part p;
    const QString condition = taxInvoicesCondition({invoice}, statustax, own, p.params);
    p.sql = condition.isEmpty() ? QStringLiteral("(SELECT 0)")
                                : QStringLiteral("(SELECT COUNT(*) FROM tb_vat_doctax WHERE ") + condition + u')';
    return p;
}

// Answers 1 when a line in one of the tables refers to this debt. A line without a doctype_ref
// matches by number alone. Any other must also agree in class, module and kind, and its header
// must name the same person or be absent.
LookUps::Part listedDebtPart(const QString& classCode, const QString& module, const QString& kind, const QString& docno,
                             const QString& personid, const QStringList& lineTables) {
    LookUps::Part p;
    QStringList parts;
    for (const QString& t : lineTables) {
        QString header = t;
        // The header table is the line table's name without its last four characters, "tb_x_sub"
        // giving "tb_x", so the names passed in must end that way.
        header.chop(4);  // "_sub"
        parts << QStringLiteral(
                     "EXISTS (SELECT 1 FROM %1 l LEFT OUTER JOIN %2 r ON r.docno = l.docno WHERE l.docno_ref = ? AND "
                     "(COALESCE(l.doctype_ref, '') = '' OR (l.doctype_ref = ? AND l.apprecord_ref = ? AND "
                     "COALESCE(l.kind_ref, '') = ? AND (r.docno IS NULL OR UPPER(r.personid) = UPPER(?)))))")
                     .arg(t, header);
        // Five values for each table, in the order of its placeholders. The kind passes through
        // ownNumber because a comparison with NULL would never match.
        p.params << docno.trimmed() << classCode << module << ownNumber(kind.trimmed()) << personid.trimmed();
    }
    p.sql = parts.isEmpty() ? QStringLiteral("(SELECT 0)")
                            : QStringLiteral("(SELECT CASE WHEN ") + parts.join(QStringLiteral(" OR ")) +
                                  QStringLiteral(" THEN 1 ELSE 0 END)");
    return p;
}

// The expression is spliced in as SQL, so it must be a placeholder or a column, not a date's text.
QString lockedPeriodCount(const QString& dateExpression) {
    return QStringLiteral(
               "(SELECT COUNT(glperiod) FROM v_gl_listperiod WHERE (gllock = 1) AND (%1 BETWEEN bdate AND "
               "ndate))")
        .arg(dateExpression);
}

LookUps::Part seriesAutomaticPart(const QString& seriesId) {
    // The id compares case-blind on both engines, by its key.
    return {QStringLiteral("(SELECT COUNT(*) FROM tb_sys_docruning WHERE id = ? AND running_yn = 1)"), {seriesId}};
}

LookUps::Part voucherNumberUsedPart(const QString& book, const QString& number, const postings::PostingSource& own,
                                    const QString& storedNumber) {
    // Own rows are left out under the new and the stored number: when V-1 becomes V-2, ledger rows
    // referring to either do not count. The stored number must not be NULL: IN with a NULL gives
    // unknown instead of false, and rows of other documents of the same module and kind would go
    // uncounted.
    return {QStringLiteral("(SELECT COUNT(*) FROM tb_gl_trans2plm WHERE bookid = ? AND docno = ? AND NOT (app_rec = ? "
                           "AND doctype = ? AND docno_ref IN (?, ?)))"),
            {book, number, own.module, own.kind, number, ownNumber(storedNumber)}};
}

LookUps::Part taxOrVoucherRowsPart(const postings::PostingSource& s) {
    // Voucher rows may have a blank app_rec, whereas tax rows must carry the module; a blank
    // doctype is accepted in both. The source's three values are bound twice, once for each table.
    return {QStringLiteral("(SELECT CASE WHEN EXISTS (SELECT 1 FROM tb_vat_doctax WHERE apprecord = ? AND doctype IN "
                           "(?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM tb_gl_trans2plm WHERE app_rec IN (?, "
                           "'') AND doctype IN (?, '') AND docno_ref = ?) THEN 1 ELSE 0 END)"),
            {s.module, s.kind, s.docno, s.module, s.kind, s.docno}};
}

// A null QString can reach the database as NULL, which equals nothing; an empty text compares
// normally.
QString ownNumber(const QString& docno) { return docno.isNull() ? QStringLiteral("") : docno; }

// The number and bank are SQL expressions, such as columns of the outer query, and are not bound.
// Inside the subselect r means the results table, so they must not refer to an outer alias r.
QString chequeSettledSql(const QString& chqno, const QString& bankid, postings::ChequeDirection direction) {
    const bool in = direction == postings::ChequeDirection::Received;
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM tb_chq_chequeresult_sub r WHERE r.chqno = %1 AND r.bankid = %2 AND "
               "r.doctype IN (%3))")
        .arg(chqno, bankid, in ? QStringLiteral("'IP', 'IR'") : QStringLiteral("'OP', 'OR'"));
}

// MIN settles on the lowest document number when several name the cheque, and gives NULL when none
// does. The direction matters because an issued and a received cheque can share number and bank.
QString chequeSettledBy(Connection& conn, const QString& chqno, const QString& bankid,
                        postings::ChequeDirection direction) {
    const bool in = direction == postings::ChequeDirection::Received;
    return textFromDb(
               conn.Scalar(QStringLiteral("SELECT MIN(docno) FROM tb_chq_chequeresult_sub WHERE chqno = ? AND bankid = "
                                          "? AND doctype IN (%1)")
                               .arg(in ? QStringLiteral("'IP', 'IR'") : QStringLiteral("'OP', 'OR'")),
                           {codeKey(chqno.trimmed()), codeKey(bankid.trimmed())}))
        .trimmed();
}

QString chequeSettledMessage(const QString& chqno, const QString& holder) {
    return QStringLiteral("เช็คเลขที่ %1 ผ่านหรือคืนแล้ว ในเอกสารเลขที่ %2 ไม่อนุญาติให้บันทึกในเอกสารนี้ ..")
        .arg(chqno.trimmed(), holder.trimmed());
}

QString taxMonthMessage(int month) {
    return QStringLiteral("เดือนภาษี [%1] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่").arg(month);
}

qint64 voucherNumberUses(Connection& conn, const QString& book, const QString& number,
                         const postings::PostingSource& own, const QString& storedNumber) {
    LookUps ask;
    const int used = ask.add(voucherNumberUsedPart(book, number, own, storedNumber));
    ask.run(conn);
    return ask.count(used);
}

// A book code may have several rows; the one with the lowest acc_type wins.
// bankBookAccountNamePart orders the same way, and the two must stay alike for number and name to
// belong together.
LookUps::Part bankBookAccountPart(const QString& bookCode) {
    return {QStringLiteral("(SELECT b.acc_no FROM tb_sys_bankbook b WHERE b.acc_id = ? ORDER BY b.acc_type LIMIT 1)"),
            {bookCode}};
}

// The outer join keeps the book's row when its account is not in the chart, so the name is then
// NULL and not that of another row.
LookUps::Part bankBookAccountNamePart(const QString& bookCode) {
    return {QStringLiteral("(SELECT c.accname FROM tb_sys_bankbook b LEFT OUTER JOIN tb_gl_accchart c ON b.acc_no = "
                           "c.accno WHERE b.acc_id = ? ORDER BY b.acc_type LIMIT 1)"),
            {bookCode}};
}

}  // namespace rules
