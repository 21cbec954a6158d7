/*
 * Reads and changes the rows of one cheque, found by number, bank and direction, inside a
 * transaction the caller has already opened. Locking claims the cheque's name first, then folds
 * its rows into one HeldCheque, then asks in a second query whether it is settled. The group lock
 * claims all names at once and then takes the cheques in key order. The two setters do not read or
 * judge the present state, so a caller whose change depends on it locks first and sets afterwards.
 */
#include "documents/cheques/ChequeStates.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSqlQuery>

#include <map>
#include <stdexcept>

namespace cheques {

namespace {

// Trailing blanks do not count in a code.
QString key(const QString& code) {
    // Only plain blanks at the end go: " 12  " becomes " 12", and a code of blanks alone becomes
    // empty. Case is kept; lockAll folds it for its own ordering.
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ') --n;
    return code.left(n);
}

void needTransaction(Connection& conn) { requireTransaction(conn, "a cheque's state moves"); }

// The texts of a cheque's lock, made once for each dialect and direction.
const QString& lockedRowsSql(const Dialect& d) {
    // One hash for each thread, so no mutex is needed. The returned reference points into the hash
    // and a later insert may move it, so use it at once.
    thread_local QHash<const Dialect*, QString> made;
    auto it = made.constFind(&d);
    if (it == made.constEnd())
        it = made.insert(&d,
                         QStringLiteral("SELECT status, chqstatus, depositchq, chqdate, amount, bankbranchid, acc_id, "
                                        "personid FROM tb_chq_chequetrans WHERE chqno = ? AND bankid = ? AND inout = "
                                        "? ORDER BY apprecord, doctype, docno, bookid, rowitem%1")
                             .arg(d.lockRowsClause()));
    return *it;
}

const QString& settledSql(postings::ChequeDirection direction) {
    // The two placeholders take the number and then the bank. The CASE turns the condition into a
    // single 1 or 0.
    const auto made = [](postings::ChequeDirection to) {
        return QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END")
            .arg(rules::chequeSettledSql(QStringLiteral("?"), QStringLiteral("?"), to));
    };
    static const QString received = made(postings::ChequeDirection::Received),
                         issued = made(postings::ChequeDirection::Issued);
    return direction == postings::ChequeDirection::Received ? received : issued;
}

}  // namespace

QString inoutCode(postings::ChequeDirection direction) {
    return direction == postings::ChequeDirection::Issued ? QStringLiteral("O") : QStringLiteral("I");
}

HeldCheque ChequeStates::lock(const ChequeKey& cheque) {
    needTransaction(m_conn);
    HeldCheque h;
    // The cheque claimed by name too: a cheque no row holds yet is registered once.
    m_conn.claim(claimsOf({cheque}));
    {
        ReusedQuery q = m_conn.QueryReused(lockedRowsSql(m_conn.dialect()),
                                           {key(cheque.chqno), key(cheque.bankid), inoutCode(cheque.direction)});
        while (m_conn.fetch(*q)) {
            ++h.rows;
            const bool isNew = textFromDb(q->value(0)).trimmed() == QLatin1String("N");
            if (textFromDb(q->value(2)).trimmed() == QLatin1String("Y")) h.deposited = true;
            // The first row fills the fields as a fallback and an "N" row overwrites them. With
            // statuses X, N, X the second row's values stay; with X, X the first row's do. The
            // query's ORDER BY makes "first" the same row on each read.
            if (isNew || (!h.introduced && h.rows == 1)) {
                h.chqstatus = textFromDb(q->value(1)).trimmed();
                h.chqdate = dateFromDb(q->value(3));
                h.amount = decimalFromDb(q->value(4));
                h.bankBranchid = textFromDb(q->value(5));
                h.bookId = textFromDb(q->value(6)).trimmed();
                h.personId = textFromDb(q->value(7)).trimmed();
            }
            if (isNew) h.introduced = true;
        }
    }
    // Settled by a clearing or return of the cheque's own direction only.
    ReusedQuery settled = m_conn.QueryReused(settledSql(cheque.direction), {key(cheque.chqno), key(cheque.bankid)});
    h.settled = nextRow(*settled) && toInteger(settled->value(0)) > 0;
    return h;
}

QStringList ChequeStates::claimsOf(const QVector<ChequeKey>& cheques) {
    QStringList names;
    for (const ChequeKey& c : cheques) names << rules::chequeClaim(c.chqno, c.bankid, inoutCode(c.direction));
    return names;
}

QVector<HeldCheque> ChequeStates::lockAll(const QVector<ChequeKey>& cheques) {
    m_conn.claim(claimsOf(cheques));  // at once, before the first row is locked
    auto order = [](const ChequeKey& c) {
        // The separator keeps number "AB" with bank "C" apart from number "A" with bank "BC".
        return key(c.chqno).toUpper() + QLatin1Char('\x1f') + key(c.bankid).toUpper() + QLatin1Char('\x1f') +
               inoutCode(c.direction);
    };
    std::map<QString, QVector<int>> byKey;
    for (int i = 0; i < cheques.size(); ++i) byKey[order(cheques[i])] << i;
    QVector<HeldCheque> held(cheques.size());
    // The map runs in ascending key order whatever order the caller gave. For cheques B, A, B it
    // holds A:[1] and B:[0, 2], so B is locked once and its result is copied to places 0 and 2.
    for (const auto& [k, places] : byKey) {
        const HeldCheque h = lock(cheques[places.first()]);
        for (const int i : places) held[i] = h;
    }
    return held;
}

// The state is written as given, without a check of its value. A cheque with no rows changes
// nothing and gives 0, which is no error here.
int ChequeStates::setState(const ChequeKey& cheque, const QString& chqstatus) {
    needTransaction(m_conn);
    return m_conn.ExecuteReused(
        QStringLiteral("UPDATE tb_chq_chequetrans SET chqstatus = ? WHERE chqno = ? AND bankid = ? AND inout = ?"),
        {chqstatus, key(cheque.chqno), key(cheque.bankid), inoutCode(cheque.direction)});
}

int ChequeStates::setDeposited(const QString& chqno, const QString& bankid, bool deposited) {
    needTransaction(m_conn);
    return m_conn.ExecuteReused(
        QStringLiteral("UPDATE tb_chq_chequetrans SET depositchq = ? WHERE chqno = ? AND bankid = ? AND inout = 'I'"),
        {deposited ? QStringLiteral("Y") : QStringLiteral("N"), key(chqno), key(bankid)});
}

}  // namespace cheques
