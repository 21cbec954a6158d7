// The customers' search window sorted and searched by each column it offers, at 1,000
// customers and at 100,000 (small: 5,000): a column served by an index stays flat.
#include "answers/ModalAnswers.h"
#include "bench/Bench.h"
#include "bench/Benchmarks.h"
#include "bench/Fixtures.h"
#include "catalog/LookupCatalog.h"
#include "core/Decimal.h"
#include "db/Connection.h"
#include "schema/CompanySchema.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <tuple>

namespace bench {

namespace {

// A company's title prefixes as they are: the persons mostly under a few, the rest spread over
// prefixes of leading vowels, of punctuation, two that differ only by case, one of no text and
// one of an empty text; and persons of no prefix, of an empty code and of a code the table does
// not list. Eighteen groups in all.
struct Prefix {
    const char* code;
    const char* text;  // nullptr: no text
};
const Prefix kPrefixes[] = {{"01", "บริษัท"},         {"02", "นาย"},    {"03", "นาง"},    {"04", "นางสาว"},
                            {"05", "ห้างหุ้นส่วนจำกัด"}, {"06", "เด็กชาย"}, {"07", "เด็กหญิง"}, {"08", "โรงเรียน"},
                            {"09", "ไร่"},           {"10", "(ร้าน)"},  {"11", "-"},      {"12", "Mr"},
                            {"13", "mR"},           {"14", ""},       {"15", nullptr}};
// The persons' prefix codes (nullptr: none) and how many of a hundred persons have each.
struct PersonPrefix {
    const char* code;
    int weight;
};
const PersonPrefix kPersonPrefixes[] = {{"01", 30}, {"02", 18}, {"03", 9}, {"04", 9},    {"05", 6}, {"06", 2},
                                        {"07", 2},  {"08", 2},  {"09", 1}, {"10", 2},    {"11", 1}, {"12", 2},
                                        {"13", 1},  {"14", 1},  {"15", 1}, {nullptr, 8}, {"", 3},   {"99", 2}};

// The prefix code of the n-th person: the weights spread through the codes' order.
QVariant prefixOf(int n) {
    int slot = int(qint64(n) * 37 % 100);
    for (const PersonPrefix& p : kPersonPrefixes) {
        if (slot < p.weight) return p.code ? QVariant(QString::fromUtf8(p.code)) : QVariant();
        slot -= p.weight;
    }
    return QVariant();
}

constexpr int kSmall = 1000;
constexpr int kPerInsert = 100;

QString personId(int n) { return QStringLiteral("C%1").arg(n, 7, 10, QLatin1Char('0')); }
QString personName(int n) { return QStringLiteral("ลูกค้า %1").arg(qint64(n) * 7919 % 1000003, 7, 10, QLatin1Char('0')); }
QString taxNo(int n) { return QStringLiteral("%1").arg(qint64(n) * 104729 % 10000000000LL, 13, 10, QLatin1Char('0')); }

void fillPersons(Connection& conn, int from, int to) {
    Transaction tx(conn);
    QStringList rows;
    for (int i = 0; i < kPerInsert; ++i) rows << QStringLiteral("(?, ?, ?, ?)");
    QSqlQuery q(conn.database());
    require(q.prepare(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name, tax_no) VALUES ") +
                      rows.join(QStringLiteral(", "))),
            [&] { return q.lastError().text(); });
    for (int n = from; n < to; n += kPerInsert) {
        for (int k = 0; k < kPerInsert; ++k) {
            const int i = n + k;
            q.bindValue(k * 4 + 0, personId(i));
            q.bindValue(k * 4 + 1, prefixOf(i));
            q.bindValue(k * 4 + 2, personName(i));
            q.bindValue(k * 4 + 3, taxNo(i));
        }
        require(q.exec(), [&] { return q.lastError().text(); });
    }
    tx.commit();
    settleTables(conn, {"tb_ar_person"}, true);
}

struct Timed {
    double sort = 0;
    double find = 0;
};

// The window opened as the customers' find opens it, then sorted by the column's heading
// and a text typed that a row three quarters down the order starts with.
Timed timeColumn(int column, const QString& text) {
    const CodeSearch& s = codeLookup(CodeKind::Customer).search;
    Timed t;
    QString found;
    ScopedAnswers answers;
    answers.searchWindow([&](frmSearch& w) {
        Stopwatch watch;
        w.DataGrid_HeadClick(column);
        t.sort = watch.lap();
        w.txtFind->setText(text);
        t.find = watch.lap();
        if (w.Adodc1->CurrentRow() >= 0) found = w.Adodc1->Value(QStringLiteral("id")).toString();
        w.cmdCancel->click();
    });
    SearchData(s.sql, s.field, QString(), s.captions, s.title, s.column);
    require(!found.isEmpty(), QStringLiteral("typing %1 found no row").arg(text));
    return t;
}

// The window as it opens again on the column a user sorted by last: opened (its first rows
// shown), a text typed as it opens, and the move to its last row (Ctrl+End); the fastest of
// a few openings each.
struct Reopened {
    double open = 1e9;
    double typed = 1e9;
    double last = 1e9;
    double counted = 1e9;     // from the move until its row's number and the count are shown
    double lastAtOnce = 1e9;  // the move as the window opens, nothing typed
};

Reopened timeReopened(int column, const QString& text, int rows, const QString& firstShown, const QString& lastId) {
    const CodeSearch& s = codeLookup(CodeKind::Customer).search;
    {
        // Sorted by the column once: the window stores it and opens on it from then on.
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            w.DataGrid_HeadClick(column);
            w.cmdCancel->click();
        });
        SearchData(s.sql, s.field, QString(), s.captions, s.title, s.column);
    }
    Reopened best;
    for (int run = 0; run < 5; ++run) {
        Reopened t;
        QString found, first, lastShown, countShown;
        int last = -1;
        ScopedAnswers answers;
        Stopwatch watch;
        answers.searchWindow([&](frmSearch& w) {
            t.open = watch.lap();
            first = w.Adodc1->ValueAt(0, column).toString();
            w.txtFind->setText(text);
            t.typed = watch.lap();
            if (w.Adodc1->CurrentRow() >= 0) found = w.Adodc1->Value(QStringLiteral("id")).toString();
            watch.lap();
            // Ctrl+End pressed on the grid: the last row selected and shown.
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QCoreApplication::sendEvent(w.DataGrid->view(), &end);
            t.last = watch.lap();
            lastShown = w.Adodc1->ValueAt(w.Adodc1->CurrentRow(), 0).toString();
            // Its number and the count come with the idle work.
            QElapsedTimer limit;
            limit.start();
            while (!w.Adodc1->IsComplete() && limit.elapsed() < 60000) QApplication::processEvents();
            t.counted = watch.lap();
            last = w.Adodc1->CurrentRow();
            countShown = w.lblRecordCount->text();
            w.cmdCancel->click();
        });
        SearchData(s.sql, s.field, QString(), s.captions, s.title, s.column);
        require(!found.isEmpty(), QStringLiteral("typing %1 found no row").arg(text));
        require(last == rows - 1, QStringLiteral("the last row is not the last"));
        require(lastShown == lastId, QStringLiteral("the row shown last is not the last"));
        require(countShown == QStringLiteral("ALL DATA : ") + Decimal(rows).format(0),
                QStringLiteral("the count shown is %1").arg(countShown));
        require(first == firstShown, QStringLiteral("the window opened on another order"));
        best.open = std::min(best.open, t.open);
        best.typed = std::min(best.typed, t.typed);
        best.last = std::min(best.last, t.last);
        best.counted = std::min(best.counted, t.counted);
    }
    // Opened again and Ctrl+End at once, nothing typed: no row read near the end.
    for (int run = 0; run < 5; ++run) {
        QString atOnce;
        ScopedAnswers answers;
        Stopwatch watch;
        answers.searchWindow([&](frmSearch& w) {
            w.txtFind->clear();
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            watch.lap();
            QCoreApplication::sendEvent(w.DataGrid->view(), &end);
            best.lastAtOnce = std::min(best.lastAtOnce, watch.lap());
            atOnce = w.Adodc1->ValueAt(w.Adodc1->CurrentRow(), 0).toString();
            w.cmdCancel->click();
        });
        SearchData(s.sql, s.field, QString(), s.captions, s.title, s.column);
        require(atOnce == lastId, QStringLiteral("the row shown last at once is not the last"));
    }
    return best;
}

// The keys a user presses in the order of title prefixes, each after the window's idle work (the
// user looks): the heading clicked, Ctrl+End, each key of each prefix typed (the slowest key), the
// descending button, the same keys going down, a heading clicked away and back again; the
// fastest of a few windows each.
struct PrefixKeys {
    double sort = 1e9;       // the heading clicked, from the order the window opens on
    double lastUp = 1e9;     // Ctrl+End going up
    double typedUp = 1e9;    // the slowest key of the prefixes typed going up
    double down = 1e9;       // the descending button
    double typedDown = 1e9;  // the slowest key going down
    double lastDown = 1e9;   // Ctrl+End going down
    double back = 1e9;       // the heading clicked again after another column's
    // The idle work after the heading click and after the descending button: its longest turn
    // (what a key typed meanwhile waits for at most) and the whole (until the count is shown).
    double longestUp = 1e9, idleUp = 1e9;
    double longestDown = 1e9, idleDown = 1e9;
    double longestByName = 1e9;  // the same after the heading of the names
};

PrefixKeys timePrefixKeys(int rows) {
    const CodeSearch& s = codeLookup(CodeKind::Customer).search;
    PrefixKeys best;
    for (int run = 0; run < 3; ++run) {
        PrefixKeys t;
        int last = -1;
        QStringList wrong;
        ScopedAnswers answers;
        answers.searchWindow([&](frmSearch& w) {
            QuerySource& a = *w.Adodc1;
            const auto look = [&] { userPause([&] { return a.IsComplete(); }); };
            const auto pressEnd = [&] {
                QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                Stopwatch watch;
                QCoreApplication::sendEvent(w.DataGrid->view(), &end);
                return watch.lap();
            };
            // The slowest key of every prefix typed a key at a time, each found row checked.
            const auto typeAll = [&] {
                double slowest = 0;
                for (const Prefix& p : kPrefixes) {
                    const QString text = QString::fromUtf8(p.text);
                    for (qsizetype k = 1; k <= text.size(); ++k) {
                        Stopwatch watch;
                        w.txtFind->setText(text.left(k));
                        slowest = std::max(slowest, watch.lap());
                        const QString at = a.CurrentRow() < 0 ? QString() : a.Value(1).toString();
                        if (!at.startsWith(text.left(k), Qt::CaseInsensitive))
                            wrong << text.left(k) + QStringLiteral(" found ") + at;
                        look();
                    }
                    w.txtFind->clear();
                    look();
                }
                return slowest;
            };
            look();
            Stopwatch watch;
            w.DataGrid_HeadClick(1);
            t.sort = watch.lap();
            const IdleTurns up = idleTurns([&] { return a.IsComplete(); });
            t.longestUp = up.longestMs;
            t.idleUp = up.ms;
            t.lastUp = pressEnd();
            look();
            t.typedUp = typeAll();
            watch.lap();
            w.cmdSort[1]->click();
            t.down = watch.lap();
            const IdleTurns down = idleTurns([&] { return a.IsComplete(); });
            t.longestDown = down.longestMs;
            t.idleDown = down.ms;
            t.typedDown = typeAll();
            t.lastDown = pressEnd();
            last = a.CurrentRow();
            look();
            w.DataGrid_HeadClick(2);
            // The names' own walk, an index of the persons' own: its longest turn to read beside.
            t.longestByName = idleTurns([&] { return a.IsComplete(); }).longestMs;
            watch.lap();
            w.DataGrid_HeadClick(1);
            t.back = watch.lap();
            look();
            w.DataGrid_HeadClick(2);  // the next window opens on the names again
            w.cmdCancel->click();
        });
        SearchData(s.sql, s.field, QString(), s.captions, s.title, s.column);
        require(wrong.isEmpty(), QStringLiteral("typed by prefix: %1").arg(wrong.join(QStringLiteral(", "))));
        require(last == rows - 1, QStringLiteral("Ctrl+End going down is not on the last row"));
        for (auto [mine, of] :
             {std::pair{&t.sort, &best.sort}, std::pair{&t.lastUp, &best.lastUp}, std::pair{&t.typedUp, &best.typedUp},
              std::pair{&t.down, &best.down}, std::pair{&t.typedDown, &best.typedDown},
              std::pair{&t.lastDown, &best.lastDown}, std::pair{&t.back, &best.back},
              std::pair{&t.longestUp, &best.longestUp}, std::pair{&t.idleUp, &best.idleUp},
              std::pair{&t.longestDown, &best.longestDown}, std::pair{&t.idleDown, &best.idleDown},
              std::pair{&t.longestByName, &best.longestByName}})
            *of = std::min(*of, *mine);
    }
    return best;
}

Result run(BenchDatabase& db, Size size) {
    const int rows = size == Size::Full ? 100000 : 5000;
    Connection& conn = db.conn;
    schema::createSchema(conn);
    for (const Prefix& p : kPrefixes)
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES (?, ?)"),
                     {QString::fromUtf8(p.code), p.text ? QVariant(QString::fromUtf8(p.text)) : QVariant()});
    require(gobjConnection().Open(db.connectionText().toString()), [] { return gobjConnection().lastError(); });
    const CodeSearch& s = codeLookup(CodeKind::Customer).search;
    const QStringList headings = s.captions.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(','));
    // A text each column's rows start with, three quarters down the order.
    auto textOf = [](int column, int n) {
        switch (column) {
            case 0:
                return personId(n);
            case 1:
                return QStringLiteral("ห้างหุ้นส่วน");
            case 2:
                return personName(n);
            default:
                return taxNo(n);
        }
    };
    QVector<Timed> small, large;
    fillPersons(conn, 0, kSmall);
    timeColumn(0, personId(1));  // the first window loads what every window shares
    for (int c = 0; c < headings.size(); ++c) small << timeColumn(c, textOf(c, kSmall * 3 / 4));
    // The least prefix first (of no text), as the engine orders them; by name the least name.
    const QString leastPrefix =
        conn.Scalar(QStringLiteral("SELECT prefixname FROM v_ar_sperson ORDER BY %1, id LIMIT 1")
                        .arg(conn.dialect().textSortKey(QStringLiteral("prefixname"))))
            .toString();
    auto leastName = [&] {
        return conn
            .Scalar(QStringLiteral("SELECT name FROM tb_ar_person ORDER BY %1, id LIMIT 1")
                        .arg(conn.dialect().textSortKey(QStringLiteral("name"))))
            .toString();
    };
    // The last row of an order: its id.
    auto lastOf = [&](const QString& from, const QString& column) {
        return conn
            .Scalar(QStringLiteral("SELECT id FROM %1 ORDER BY %2 DESC, id DESC LIMIT 1")
                        .arg(from, conn.dialect().textSortKey(column)))
            .toString();
    };
    auto lastPrefixed = [&] { return lastOf(QStringLiteral("v_ar_sperson"), QStringLiteral("prefixname")); };
    auto lastNamed = [&] { return lastOf(QStringLiteral("tb_ar_person"), QStringLiteral("name")); };
    const Reopened smallPrefix = timeReopened(1, textOf(1, 0), kSmall, leastPrefix, lastPrefixed());
    const Reopened smallName = timeReopened(2, textOf(2, kSmall * 3 / 4), kSmall, leastName(), lastNamed());
    const PrefixKeys smallKeys = timePrefixKeys(kSmall);
    // The idle work's turns of a list long enough for its walk to lay marks, to read beside.
    const int midRows = std::min(10 * kSmall, rows / 2);
    fillPersons(conn, kSmall, midRows);
    const PrefixKeys midKeys = timePrefixKeys(midRows);
    fillPersons(conn, midRows, rows);
    for (int c = 0; c < headings.size(); ++c) large << timeColumn(c, textOf(c, rows * 3 / 4));
    const Reopened largePrefix = timeReopened(1, textOf(1, 0), rows, leastPrefix, lastPrefixed());
    // The same moves in the order of names, which an index of the persons' own serves.
    const Reopened largeName = timeReopened(2, textOf(2, rows * 3 / 4), rows, leastName(), lastNamed());
    const PrefixKeys largeKeys = timePrefixKeys(rows);
    Result r;
    r.notes << QStringLiteral(
                   "%1 customers under %2 title prefixes and %3 kinds of none (no prefix, an empty code, a code "
                   "not listed); the find opens on column %4 (%5)")
                   .arg(count(rows))
                   .arg(int(std::size(kPrefixes)))
                   .arg(int(std::size(kPersonPrefixes) - std::size(kPrefixes)))
                   .arg(s.column)
                   .arg(headings.value(s.column));
    const QString flat = QStringLiteral("on %1 rows: flat test").arg(count(kSmall));
    for (int c = 0; c < headings.size(); ++c) {
        r.figures << Figure{QStringLiteral("sort by %1").arg(headings[c]),
                            large[c].sort,
                            {{flat, small[c].sort, Judge::Smaller}}}
                  << Figure{QStringLiteral("find by %1").arg(headings[c]),
                            large[c].find,
                            {{flat, small[c].find, Judge::Smaller}}};
    }
    const QString prefix = headings.value(1);
    r.figures << Figure{QStringLiteral("opened again by %1").arg(prefix),
                        largePrefix.open,
                        {{flat, smallPrefix.open, Judge::Smaller}}}
              << Figure{QStringLiteral("opened again by %1: a text typed as it opens").arg(prefix),
                        largePrefix.typed,
                        {{flat, smallPrefix.typed, Judge::Smaller}}}
              << Figure{QStringLiteral("opened again by %1: the move to the last row").arg(prefix),
                        largePrefix.last,
                        {{flat, smallPrefix.last, Judge::Smaller},
                         {QStringLiteral("the same move by %1").arg(headings.value(2)), largeName.last, Judge::Other}}}
              << Figure{QStringLiteral("opened again by %1: the move to the last row").arg(headings.value(2)),
                        largeName.last,
                        {{flat, smallName.last, Judge::Smaller}}};
    // The keys pressed in the prefixes' order, the window's idle work done between them.
    const auto byKeys = [&](const QString& what, double PrefixKeys::*time) {
        return Figure{QStringLiteral("by %1, after the idle work: %2").arg(prefix, what),
                      largeKeys.*time,
                      {{flat, smallKeys.*time, Judge::Smaller}}};
    };
    r.figures << byKeys(QStringLiteral("the heading clicked"), &PrefixKeys::sort)
              << byKeys(QStringLiteral("Ctrl+End going up"), &PrefixKeys::lastUp)
              << byKeys(QStringLiteral("the slowest key typed going up"), &PrefixKeys::typedUp)
              << byKeys(QStringLiteral("the descending button"), &PrefixKeys::down)
              << byKeys(QStringLiteral("the slowest key typed going down"), &PrefixKeys::typedDown)
              << byKeys(QStringLiteral("Ctrl+End going down"), &PrefixKeys::lastDown)
              << byKeys(QStringLiteral("the heading clicked again after another's"), &PrefixKeys::back);
    // The idle work: its longest turn (what a key typed meanwhile waits for at most) beside the
    // names' own walk's, and the whole, which grows with the rows, per row.
    const QString perRow =
        QStringLiteral("on %1 rows, times %2: flat test per row").arg(count(kSmall)).arg(rows / kSmall);
    const QString byName = QStringLiteral("the longest turn by %1").arg(headings.value(2));
    for (const auto& [what, longest, whole] :
         {std::tuple{QStringLiteral("going up"), &PrefixKeys::longestUp, &PrefixKeys::idleUp},
          std::tuple{QStringLiteral("going down"), &PrefixKeys::longestDown, &PrefixKeys::idleDown}}) {
        r.figures << Figure{QStringLiteral("by %1: the longest turn of idle work %2").arg(prefix, what),
                            largeKeys.*longest,
                            {{flat, smallKeys.*longest, Judge::Smaller},
                             {QStringLiteral("on %1 rows").arg(count(midRows)), midKeys.*longest, Judge::Other},
                             {byName, largeKeys.longestByName, Judge::Other}}}
                  << Figure{QStringLiteral("by %1: the idle work %2, until the count").arg(prefix, what),
                            largeKeys.*whole,
                            {{perRow, smallKeys.*whole * (rows / kSmall), Judge::Smaller}}};
    }
    r.notes << QStringLiteral(
                   "opened again by %1 at %2 rows: %3 ms, a text typed %4 ms, the move to the last row %5 ms")
                   .arg(headings.value(2), count(rows))
                   .arg(largeName.open, 0, 'f', 2)
                   .arg(largeName.typed, 0, 'f', 2)
                   .arg(largeName.last, 0, 'f', 2);
    // A move's time by prefix and by name, each beside the same at the small size.
    const auto byBoth = [&](const QString& what, double Reopened::*time) {
        return QStringLiteral("%1, by %2: %3 ms (%4 at %5 rows); by %6: %7 ms (%8)")
            .arg(what, prefix)
            .arg(largePrefix.*time, 0, 'f', 2)
            .arg(smallPrefix.*time, 0, 'f', 2)
            .arg(count(kSmall))
            .arg(headings.value(2))
            .arg(largeName.*time, 0, 'f', 2)
            .arg(smallName.*time, 0, 'f', 2);
    };
    // The last row's number and the count shown, from the key on (its idle work included).
    r.notes << byBoth(QStringLiteral("the move to the last row until its number and the count are shown"),
                      &Reopened::counted);
    r.notes << byBoth(QStringLiteral("the move to the last row as the window opens, nothing typed"),
                      &Reopened::lastAtOnce);
    return r;
}

}  // namespace

Benchmark personSearchBenchmark() {
    return {QStringLiteral("person-search"),
            QStringLiteral("the customers' search window sorted and searched by each of its columns, 1,000 against "
                           "100,000 customers (small: 5,000)"),
            run};
}

}  // namespace bench
