#include "numbering/cRuning.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "schema/SchemaRegistry.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

namespace {

// Another workstation moving the row between our read and our write costs one retry;
// this many in a row means something keeps rewriting the row.
constexpr int kMaxAttempts = 100;

bool validKind(RuningKind k) { return k >= 0 && k < kRuningKindCount; }

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!isDigit(c)) return false;
    return true;
}

// Digits plus one, zero-padded to at least `width` ("0099" -> "0100", "9999" -> "10000",
// "" -> "1"). Done on the digits themselves, so no counter is too large.
QString incremented(const QString& digits, int width) {
    QString s = digits.isEmpty() ? QStringLiteral("0") : digits;
    int i = int(s.size()) - 1;
    for (; i >= 0; --i) {
        if (s[i] == QLatin1Char('9')) {
            s[i] = QLatin1Char('0');
        } else {
            s[i] = QChar(s[i].unicode() + 1);
            break;
        }
    }
    if (i < 0) s.prepend(QLatin1Char('1'));
    if (s.size() < width) s.prepend(QString(width - s.size(), QLatin1Char('0')));
    return s;
}

// The pattern with the "@" of its date tokens dropped; every other character keeps its place.
QString withoutDateMarks(const QString& pattern) {
    QString t = pattern;
    t.replace(QStringLiteral("@YYYY"), QStringLiteral("YYYY"), Qt::CaseInsensitive);
    t.replace(QStringLiteral("@YY"), QStringLiteral("YY"), Qt::CaseInsensitive);
    t.replace(QStringLiteral("@DD"), QStringLiteral("DD"), Qt::CaseInsensitive);
    t.replace(QStringLiteral("@MM"), QStringLiteral("MM"), Qt::CaseInsensitive);
    return t;
}

int lastdocnoLength() {
    static const int length = [] {
        const schema::Table* t = schema::Registry::instance().table(QStringLiteral("tb_sys_docruning"));
        const schema::Column* c = t ? t->column(QStringLiteral("lastdocno")) : nullptr;
        return c && c->length > 0 ? c->length : 20;
    }();
    return length;
}

[[noreturn]] void refuse(const QString& text) { throw SvError(SvError::InvalidCall, text, QStringLiteral("cRuning")); }

// Inside a save's transaction a failure goes on to the save, which tells it as its kind
// (a refusal of the numbering in its words, a conflict with another workstation as one),
// with no error window of its own in between.
void inSaveRethrow(Connection& conn) {
    if (conn.TransactionLevel() == 0) return;
    try {
        throw;
    } catch (const SvError& e) {
        if (e.source() == QLatin1String("cRuning")) throw NumberRefused{e.description()};
        throw;
    }
}

enum class Take { Taken, NoRow };

// Takes `count` numbers of a series in one step: the stored next number and those after it
// by the series' rule, storing the one after the last. The write is a compare-and-set on
// the value read: when another workstation moved the row in between, the UPDATE changes
// nothing and the step is done again on the new value. On PostgreSQL the UPDATE waits for
// the other transaction's row lock and then sees its value; on SQLite the transaction
// starts with the write lock (BEGIN IMMEDIATE), and another writer waits for it within
// the busy timeout. Throws SvError on failure.
//
// Inside the caller's transaction no savepoint is set: the one write is the UPDATE, so a
// step that fails has moved nothing, and the caller's save, which must not go on, rolls
// back. Without one the step is its own transaction.
//
// `read`: the row as read already in the caller's transaction, for the first attempt.
Take takeNumbers(Connection& conn, const QString& id, int count, QStringList& taken,
                 const SeriesRowRead* read = nullptr) {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        std::optional<Transaction> own;
        if (conn.TransactionLevel() == 0) own.emplace(conn);
        auto done = [&own] {
            if (own) own->commit();
        };
        QVariant stored;
        QString pattern;
        bool found = false;
        if (attempt == 0 && read && own) throw std::logic_error("a series row read before is taken in its transaction");
        // A row the read did not find is looked for again rather than refused.
        if (attempt == 0 && read && read->found) {
            found = read->found;
            stored = read->lastdocno;
            pattern = read->pattern;
        } else {
            // After a lost attempt the row is read locked where the engine can, so this
            // attempt's write cannot be overtaken: a busy series never starves a workstation.
            const QString lock = attempt > 0 ? conn.dialect().lockRowsClause() : QString();
            ReusedQuery q = conn.QueryReused(
                QStringLiteral("SELECT lastdocno, pattern FROM tb_sys_docruning WHERE id = ?") + lock, {id});
            if (nextRow(*q)) {
                found = true;
                stored = q->value(0);
                pattern = textFromDb(q->value(1));
            }
        }
        if (!found) {
            done();
            return Take::NoRow;
        }
        const QString current = stored.isNull() ? QStringLiteral("0") : textFromDb(stored);
        QStringList numbers;
        QString next = current;
        for (int i = 0; i < count; ++i) {
            numbers << next;
            const QString at = next;
            next = cRuning::fGetNextDocNO(at, pattern);
            if (next.isEmpty())
                refuse(QStringLiteral("ไม่สามารถหาเลขที่ถัดไปของชุดเลขที่อัตโนมัติ %1 ได้ (รูปแบบ \"%2\", เลขที่ล่าสุด \"%3\") "
                                      "โปรดกำหนดเลขที่อัตโนมัติใหม่")
                           .arg(id, pattern, at));
            if (next.size() > lastdocnoLength())
                refuse(QStringLiteral("เลขที่ถัดไป \"%1\" ของชุดเลขที่อัตโนมัติ %2 ยาวเกิน %3 ตัวอักษร "
                                      "โปรดกำหนดเลขที่อัตโนมัติใหม่")
                           .arg(next, id)
                           .arg(lastdocnoLength()));
        }
        const int changed =
            stored.isNull()
                ? conn.ExecuteReused(
                      QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = ? WHERE id = ? AND lastdocno IS NULL"),
                      {next, id})
                : conn.ExecuteReused(
                      QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = ? WHERE id = ? AND lastdocno = ?"),
                      {next, id, current});
        done();
        if (changed > 0) {
            taken = numbers;
            return Take::Taken;
        }
    }
    refuse(QStringLiteral("ชุดเลขที่อัตโนมัติ %1 ถูกเปลี่ยนจากเครื่องอื่นตลอดเวลา ออกเลขที่ไม่ได้ โปรดบันทึกใหม่อีกครั้ง").arg(id));
}

Take takeNumber(Connection& conn, const QString& id, QString& taken, const SeriesRowRead* read = nullptr) {
    QStringList numbers;
    const Take t = takeNumbers(conn, id, 1, numbers, read);
    if (t == Take::Taken) taken = numbers.first();
    return t;
}

}  // namespace

// ---- object ------------------------------------------------------------------------------

cRuning::cRuning() : cRuning(gobjConnection()) {}

cRuning::cRuning(Connection& conn) : m_conn(&conn) { readFlags(); }

cRuning::cRuning(Connection& conn, FlagsOnFirstAsk) : m_conn(&conn), m_flagsRead(false), m_readsThrow(true) {}

void cRuning::readFlags() const {
    m_flagsRead = true;
    try {
        QSet<QString> automatic;
        QSqlQuery q = m_conn->Query(QStringLiteral("SELECT id FROM tb_sys_docruning WHERE running_yn = 1"));
        while (nextRow(q)) automatic.insert(textFromDb(q.value(0)).toUpper());
        for (int k = 0; k < kRuningKindCount; ++k) m_flags[k] = automatic.contains(seriesId(RuningKind(k)));
    } catch (const std::exception& e) {
        m_flags.fill(false);
        if (m_readsThrow) {
            m_flagsRead = false;  // read again at the next ask
            throw;
        }
        us_show_error(QStringLiteral("cRuning"), e);
    }
}

QString cRuning::fGetLastRuningDocNO(RuningKind tRuning) {
    if (!validKind(tRuning)) return QStringLiteral("1");
    try {
        ReusedQuery q = m_conn->QueryReused(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = ?"),
                                            {fGetRuningID(tRuning)});
        if (!nextRow(*q)) return QStringLiteral("1");
        return q->value(0).isNull() ? QStringLiteral("0") : textFromDb(q->value(0));
    } catch (const std::exception& e) {
        if (m_readsThrow) throw;
        us_show_error(QStringLiteral("fGetLastRuningDocNO"), e);
    }
    return QString();
}

bool cRuning::fSetRuningDocNO(RuningKind tRuning) {
    if (!validKind(tRuning)) return false;
    try {
        QString taken;
        takeNumber(*m_conn, fGetRuningID(tRuning), taken);
        return true;
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("fSetRuningDocNO"), e);
    }
    return false;
}

bool cRuning::fTakeRuningDocNO(RuningKind tRuning, QString& strDocNo) { return takeOne(tRuning, strDocNo, nullptr); }

bool cRuning::fTakeRuningDocNO(RuningKind tRuning, QString& strDocNo, const SeriesRowRead& read) {
    return takeOne(tRuning, strDocNo, &read);
}

bool cRuning::takeOne(RuningKind tRuning, QString& strDocNo, const SeriesRowRead* read) {
    strDocNo.clear();
    try {
        if (!validKind(tRuning)) refuse(QStringLiteral("ชนิดเลขที่อัตโนมัติ %1 ไม่ถูกต้อง").arg(qint32(tRuning)));
        const QString id = fGetRuningID(tRuning);
        QString taken;
        if (takeNumber(*m_conn, id, taken, read) == Take::NoRow)
            refuse(QStringLiteral("ไม่พบชุดเลขที่อัตโนมัติ %1 โปรดกำหนดเลขที่อัตโนมัติใหม่").arg(id));
        strDocNo = taken;
        return true;
    } catch (const std::exception& e) {
        inSaveRethrow(*m_conn);
        us_show_error(QStringLiteral("fTakeRuningDocNO"), e);
    }
    return false;
}

bool cRuning::fTakeRuningDocNOs(RuningKind tRuning, int count, QStringList& numbers) {
    numbers.clear();
    if (count <= 0) return true;
    try {
        if (!validKind(tRuning)) refuse(QStringLiteral("ชนิดเลขที่อัตโนมัติ %1 ไม่ถูกต้อง").arg(qint32(tRuning)));
        const QString id = fGetRuningID(tRuning);
        if (takeNumbers(*m_conn, id, count, numbers) == Take::NoRow)
            refuse(QStringLiteral("ไม่พบชุดเลขที่อัตโนมัติ %1 โปรดกำหนดเลขที่อัตโนมัติใหม่").arg(id));
        return true;
    } catch (const std::exception& e) {
        inSaveRethrow(*m_conn);
        us_show_error(QStringLiteral("fTakeRuningDocNO"), e);
    }
    numbers.clear();
    return false;
}

bool cRuning::IsRuning(RuningKind tRuning) const {
    if (!validKind(tRuning)) return false;
    if (!m_flagsRead) readFlags();
    return m_flags[tRuning];
}

void cRuning::setIsRuning(RuningKind tRuning, bool blnNewvalue) {
    if (!validKind(tRuning)) return;
    if (!m_flagsRead) readFlags();
    m_flags[tRuning] = blnNewvalue;
}

// ---- rules -------------------------------------------------------------------------------

QString cRuning::fGetRuningID(RuningKind tRuning) { return seriesId(tRuning); }

bool cRuning::fHasDateToken(const QString& pattern) {
    return pattern.contains(QStringLiteral("@YY"), Qt::CaseInsensitive) ||
           pattern.contains(QStringLiteral("@MM"), Qt::CaseInsensitive) ||
           pattern.contains(QStringLiteral("@DD"), Qt::CaseInsensitive);
}

QString cRuning::fGetNextDocNO(const QString& current, const QString& pattern) {
    if (fHasDateToken(pattern)) return fGetNextPatternDocNO(pattern, current);
    return fGetNextTrailingDocNO(current);
}

QString cRuning::fGetNextPatternDocNO(const QString& pattern, const QString& current) {
    const QString copy = withoutDateMarks(pattern);
    const int at = int(copy.indexOf(QStringLiteral("@N"), 0, Qt::CaseInsensitive));
    if (at < 0) return QString();
    int width = 0;
    while (at + 1 + width < copy.size() && copy[at + 1 + width].toUpper() == QLatin1Char('N')) ++width;

    // A number that lines up with its pattern is one character shorter than the copy (the
    // counter's "@"); one longer than that holds a counter that outgrew its N's.
    int field = width;
    const int grown = int(current.size()) - (int(copy.size()) - 1);
    if (grown > 0 && allDigits(current.mid(at, width + grown))) field = width + grown;

    const QString digits = current.mid(at, field);
    int lead = 0;
    while (lead < digits.size() && isDigit(digits[lead])) ++lead;

    QString next = current.left(at) + incremented(digits.left(lead), field);
    // Text after the counter in the pattern is carried over from the stored number.
    if (at + 1 + width < copy.size()) next += current.mid(at + field);
    return next;
}

QString cRuning::fGetNextTrailingDocNO(const QString& current) {
    if (current.isEmpty()) return QString();
    int q = int(current.size()) - 1;
    while (q >= 0 && isDigit(current[q])) --q;
    const QString digits = current.mid(q + 1);
    if (digits.isEmpty()) return current + QLatin1Char('1');
    return current.left(q + 1) + incremented(digits, int(digits.size()));
}

QString cRuning::fGetFirstDocNO(const QString& pattern, const QDate& date) {
    const QString yyyy = QStringLiteral("%1").arg(gobjKeelwork().Year2Default(date.year()), 4, 10, QLatin1Char('0'));
    QString t = pattern;
    t.replace(QStringLiteral("@YYYY"), yyyy, Qt::CaseInsensitive);
    t.replace(QStringLiteral("@YY"), yyyy.right(2), Qt::CaseInsensitive);
    t.replace(QStringLiteral("@DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')),
              Qt::CaseInsensitive);
    t.replace(QStringLiteral("@MM"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')),
              Qt::CaseInsensitive);
    static const QRegularExpression counter(QStringLiteral("@(N+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = counter.match(t);
    if (m.hasMatch())
        t.replace(m.capturedStart(), m.capturedLength(),
                  QStringLiteral("%1").arg(1, int(m.capturedLength(1)), 10, QLatin1Char('0')));
    return t;
}
