/*
 * Gives documents their numbers from a numbering series or a journal book. A save calls take() or
 * takeRange() inside its transaction; these advance the stored counter first and then ask whether
 * a document already holds the number, going on to the next one if so. proposal() only reads the
 * counter, so the number it shows may be gone by the time of the save. Refusals leave as
 * NumberRefused, and the counter steps already made are undone only by the caller's rollback.
 */
#include "numbering/DocumentNumbering.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "numbering/cRuning.h"

#include <QSqlQuery>
#include <QVector>

namespace {

constexpr int kNumberTries = 5;     // numbers passed over because rows hold them
constexpr int kCounterRaces = 50;   // counters moved by another workstation in between
constexpr int kNumbersAsked = 200;  // numbers looked up in one statement

const QString kNoNumber = QStringLiteral("ไม่มีการบันทึก เลขที่เอกสาร");
const QString kTaken = QStringLiteral("เลขที่เอกสาร %1 ซ้ำกับเลขที่เอกสารที่มีอยู่แล้ว โปรดระบุใหม่..");
const QString kCheckNumbering =
    QStringLiteral("!!โปรดตรวจสอบ\nการกำหนดเลขที่เอกสารอัตโนมัติ ว่ากำหนดเลขที่ย้อนหลังหรือไม่?\n\nโปรดกำหนดเลขที่อัตโนมัติใหม่...");

struct BookCounter {
    bool automatic = false;
    bool proposes = false;  // prefix and counter both given
    QString prefix;
    QString counter;
};

// No row means that the book does not exist or does not number by itself. A numbering book with a
// NULL prefix or docno is automatic yet proposes nothing; an empty prefix that is not NULL still
// proposes.
BookCounter readBookCounter(Connection& conn, const QString& book) {
    BookCounter c;
    ReusedQuery q =
        conn.QueryReused(QStringLiteral("SELECT prefix, docno FROM tb_gl_book WHERE runyn = 1 AND bookid = ?"), {book});
    if (!nextRow(*q)) return c;
    c.automatic = true;
    c.proposes = !q->value(0).isNull() && !q->value(1).isNull();
    c.prefix = textFromDb(q->value(0));
    c.counter = textFromDb(q->value(1));
    return c;
}

// Drops trailing blanks only; leading ones still count in a comparison.
QString blankless(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n);
}

}  // namespace

QString numberTakenMessage(const QString& number) { return kTaken.arg(number); }

QString numberChangedMessage(const QString& shown, const QString& taken) {
    return QStringLiteral("เลขที่เอกสาร %1 ถูกเครื่องอื่นใช้ไปแล้ว เอกสารนี้จึงบันทึกเป็นเลขที่ %2..").arg(shown, taken);
}

// The state is asked separately because the lastdocno sub-select gives NULL both for a missing row
// and for a row without a number, and the two are treated differently.
SeriesRowAsked askSeriesRow(rules::LookUps& ask, RuningKind series) {
    const QVariantList id{cRuning::fGetRuningID(series)};
    SeriesRowAsked a;
    a.state = ask.add(
        {QStringLiteral("(SELECT CASE WHEN lastdocno IS NULL THEN 1 ELSE 2 END FROM tb_sys_docruning WHERE id = ?)"),
         id});
    a.lastdocno = ask.add({QStringLiteral("(SELECT lastdocno FROM tb_sys_docruning WHERE id = ?)"), id});
    a.pattern = ask.add({QStringLiteral("(SELECT pattern FROM tb_sys_docruning WHERE id = ?)"), id});
    return a;
}

SeriesRowRead seriesRowOf(const rules::LookUps& ask, const SeriesRowAsked& asked) {
    SeriesRowRead r;
    const qint64 state = ask.count(asked.state);
    r.found = state > 0;
    // In state 1 lastdocno stays a null variant, which the take needs: it then starts at "0" and
    // guards its UPDATE with "lastdocno IS NULL" instead of comparing a value.
    if (state == 2) r.lastdocno = ask.text(asked.lastdocno);
    r.pattern = ask.text(asked.pattern);
    return r;
}

// The width is a minimum, so "9999" grows to "10000". Text after the leading digits is dropped but
// still counts for the width: "12A" gives "013".
QString DocumentNumbering::nextBookCounter(const QString& counter) {
    int digits = 0;
    while (digits < counter.size() && counter[digits].isDigit()) ++digits;
    const qlonglong value = digits ? counter.left(digits).toLongLong() : 0;
    return QStringLiteral("%1").arg(value + 1, int(counter.size()), 10, QLatin1Char('0'));
}

// Created at the first need and then kept, so the automatic flags are read once and serve all
// later asks of this object. Flag reads that fail throw and are tried again at the next ask.
cRuning& DocumentNumbering::series() {
    if (!m_series) m_series = std::make_shared<cRuning>(m_conn, cRuning::FlagsOnFirstAsk{});
    return *m_series;
}

bool DocumentNumbering::automatic(const NumberSource& source) {
    if (source.series) return source.automatic ? *source.automatic : series().IsRuning(*source.series);
    return readBookCounter(m_conn, source.book.trimmed()).automatic;
}

// Reserves nothing. The stored counter is itself the next number to give out, so it is shown as it
// stands, without adding one.
QString DocumentNumbering::proposal(const NumberSource& source) {
    if (source.series) return automatic(source) ? series().fGetLastRuningDocNO(*source.series) : QString();
    const BookCounter c = readBookCounter(m_conn, source.book.trimmed());
    return c.proposes ? c.prefix + c.counter : QString();
}

// The answer known beforehand counts only for its own number; another number goes to the source's
// own test or, without one, to a count over the table.
bool DocumentNumbering::taken(const NumberSource& source, const QString& number) {
    if (source.known && source.known->first.trimmed() == number.trimmed()) return source.known->second;
    if (source.holds) return source.holds(number);
    return toInteger(m_conn.Scalar(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(source.table, source.numberColumn),
               {number})) > 0;
}

// The result runs parallel to `numbers`: out[i] answers numbers[i].
QVector<bool> DocumentNumbering::held(const NumberSource& source, const QStringList& numbers) {
    QVector<bool> out(numbers.size(), false);
    // The numbers whose answer is not known yet, asked together.
    QVector<int> asked;
    for (int i = 0; i < numbers.size(); ++i) {
        if (source.known && source.known->first.trimmed() == numbers[i].trimmed())
            out[i] = source.known->second;
        else if (source.holds)
            out[i] = source.holds(numbers[i]);
        else
            asked << i;
    }
    // 450 unanswered numbers go out as statements of 200, 200 and 50.
    for (qsizetype done = 0; done < asked.size(); done += kNumbersAsked) {
        const QVector<int> part = asked.mid(done, kNumbersAsked);
        QVariantList params;
        for (const int i : part) params << numbers[i];
        QStringList marks(part.size(), QStringLiteral("?"));
        ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT %2 FROM %1 WHERE %2 IN (%3)")
                                               .arg(source.table, source.numberColumn, marks.join(QLatin1Char(','))),
                                           params);
        while (nextRow(*q)) {
            // As the engine compared them: without case, trailing blanks not counting.
            const QString stored = blankless(textFromDb(q->value(0)));
            for (const int i : part)
                if (blankless(numbers[i]).compare(stored, Qt::CaseInsensitive) == 0) out[i] = true;
        }
    }
    return out;
}

// Asks the series for as many numbers as are still wanted until enough are free. For three numbers
// from 10 on with 11 held, the first round gives 10 and 12 and the second asks for one more, 13.
// The run of held numbers is counted across rounds, and a free number sets it back to zero.
QStringList DocumentNumbering::takeRange(const NumberSource& source, int count) {
    QStringList out;
    if (count <= 0) return out;
    if (!source.series || !automatic(source)) throw NumberRefused{kNoNumber};
    int heldInRow = 0;
    while (out.size() < count) {
        QStringList numbers;
        if (!series().fTakeRuningDocNOs(*source.series, int(count - out.size()), numbers))
            throw NumberRefused{};  // reported there
        const QVector<bool> isHeld = held(source, numbers);
        for (int i = 0; i < numbers.size(); ++i) {
            if (!isHeld[i]) {
                out << numbers[i];
                heldInRow = 0;
                continue;
            }
            if (++heldInRow >= kNumberTries) throw NumberRefused{kCheckNumbering, true};
        }
    }
    return out;
}

// The book's counter moves on by one step for every new document; a document still
// holding the proposal gets the number of the step taken.
std::optional<TakenNumber> DocumentNumbering::takeFromBook(const NumberSource& source, bool proposal) {
    const QString book = source.book.trimmed();
    int races = 0;
    // Only a step this save won counts as a try; lost races have their own limit, so a busy book
    // does not use up the tries meant for held numbers.
    for (int tries = 0; tries < kNumberTries;) {
        const BookCounter counter = readBookCounter(m_conn, book);
        if (!counter.automatic) return std::nullopt;
        // The WHERE repeats the counter as read, so the step succeeds only if nobody moved it
        // since. COALESCE lets a NULL docno match an empty counter.
        const int moved = m_conn.ExecuteReused(
            QStringLiteral(
                "UPDATE tb_gl_book SET docno = ? WHERE bookid = ? AND runyn = 1 AND COALESCE(docno, '') = ?"),
            {nextBookCounter(counter.counter), book, counter.counter});
        if (moved == 0) {
            if (++races > kCounterRaces) break;
            continue;  // another workstation moved it in between: read it again
        }
        // The step is made before this return on purpose: a typed number also moves the book on,
        // and take() then checks the typed number itself.
        if (!proposal || !counter.proposes) return std::nullopt;
        // The document gets the counter from before the step: with prefix "JV" and docno "0099"
        // the book now stores "0100" and the number is "JV0099".
        const QString number = counter.prefix + counter.counter;
        ++tries;
        if (!taken(source, number)) return TakenNumber{number, true};
    }
    // Reached after five held numbers or too many lost races. Only a document waiting for the
    // book's number is refused; a typed one goes back to take().
    if (proposal && readBookCounter(m_conn, book).proposes) throw NumberRefused{kCheckNumbering, true};
    return std::nullopt;
}

std::optional<TakenNumber> DocumentNumbering::takeFromSeries(const NumberSource& given, bool proposal,
                                                             const QString& proposed) {
    // Unlike a book, a series does not move when the number was typed.
    if (!proposal) return std::nullopt;
    NumberSource source = given;
    // The row as the save read it serves the first take only; inside the save whether the
    // series numbers is read with the row, and whether a document holds the proposal.
    std::optional<SeriesRowRead> read = source.seriesRow;
    // One statement reads the flag, the row and whether the proposal is held, sparing three
    // separate reads. It is limited to a transaction because a row read beforehand may only be
    // taken inside the one it was read in.
    if (!source.automatic && !read && m_conn.TransactionLevel() > 0) {
        const bool asksProposal = !proposed.isEmpty() && !source.holds && !source.known;
        ReusedQuery q = m_conn.QueryReused(
            QStringLiteral("SELECT running_yn, lastdocno, pattern, %1 FROM tb_sys_docruning WHERE id = ?")
                .arg(asksProposal ? QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 = ?)")
                                        .arg(source.table, source.numberColumn)
                                  : QStringLiteral("0")),
            asksProposal ? QVariantList{proposed, cRuning::fGetRuningID(*source.series)}
                         : QVariantList{cRuning::fGetRuningID(*source.series)});
        SeriesRowRead r;
        bool numbers = false;
        if (nextRow(*q)) {
            r.found = true;
            numbers = toInteger(q->value(0)) == 1;
            r.lastdocno = q->value(1);
            r.pattern = textFromDb(q->value(2));
            if (asksProposal) source.known = std::pair{proposed, toInteger(q->value(3)) > 0};
        }
        q->finish();
        // A missing series row ends here too, as a series that does not number.
        if (!numbers) return std::nullopt;
        read = r;
    } else if (!automatic(source)) {
        return std::nullopt;
    }
    for (int tries = 0; tries < kNumberTries; ++tries) {
        QString number;
        const bool took = read ? series().fTakeRuningDocNO(*source.series, number, *read)
                               : series().fTakeRuningDocNO(*source.series, number);
        // The first take has moved the row, so a further try must read it again; the old value
        // would fail the compare-and-set.
        read.reset();
        if (!took) throw NumberRefused{};  // reported there
        if (!taken(source, number)) return TakenNumber{number, true};
    }
    throw NumberRefused{kCheckNumbering, true};
}

// Checks the characters first, then treats stored and new documents apart. For a new one the
// source is asked before the typed number is looked at.
TakenNumber DocumentNumbering::take(const NumberSource& source, bool isNew, const QString& typed,
                                    const QString& proposed, const QString& storedNumber) {
    const QString number = typed.trimmed();
    // A number the table cannot hold never reaches the engine.
    if (const QString odd = rules::unstorableCharacters(number, QStringLiteral("เลขที่เอกสาร")); !odd.isEmpty())
        throw NumberRefused{odd};
    if (!isNew) {
        if (number.isEmpty()) throw NumberRefused{kNoNumber};
        // An unchanged number is not looked up, since the document's own row holds it and would
        // refuse the save.
        if (number != storedNumber.trimmed() && taken(source, number)) throw NumberRefused{kTaken.arg(number)};
        return TakenNumber{number, false};
    }
    // With "IV0007" proposed, leaving it or clearing the box takes whatever number is next by now,
    // perhaps "IV0008"; typing "IV0100" keeps that number if it is free.
    const bool proposal = number.isEmpty() || number == proposed.trimmed();
    const std::optional<TakenNumber> fromSource =
        source.series ? takeFromSeries(source, proposal, proposed.trimmed()) : takeFromBook(source, proposal);
    if (fromSource) return *fromSource;
    // From here the source gave no number, either because one was typed or because it does not
    // number, so the typed text must be present and free.
    if (number.isEmpty()) throw NumberRefused{kNoNumber};
    if (taken(source, number)) throw NumberRefused{kTaken.arg(number)};
    return TakenNumber{number, false};
}
