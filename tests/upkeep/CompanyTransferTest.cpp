// The company transfer's engine on the four engine pairs: every master step under N, S
// and R with its key absent from or present in the destination, the named rules, exact
// values, failures and a cancel of an item, the counter rule, and the refusals' checks.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "runs/LedgerRun.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/OtherDb.h"
#include "support/TestDb.h"
#include "upkeep/DumpCodec.h"
#include "upkeep/TransferPairFixture.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <tuple>

using namespace transfer;
using schema::Column;
using schema::Table;
using schema::Type;

namespace {

const schema::Registry& reg() { return schema::Registry::instance(); }

// Which row a value is for: the source's A (every value) and B (NULL where it may be),
// the destination's own rows a (A's key in lower case) and C.
enum class Tag { A, B, a, C };

QChar tagChar(Tag t) { return t == Tag::A ? u'A' : t == Tag::B ? u'B' : t == Tag::a ? u'a' : u'C'; }
bool ofSource(Tag t) { return t == Tag::A || t == Tag::B; }

// A code of a row of the table numbered n: the tag, a Thai letter per table, an apostrophe.
QString code(Tag t, int n, int length) {
    QString s = QString(tagChar(t)) + QChar(0x0E01 + n) + QStringLiteral("'ข้อมูลรหัส");
    return length > 0 ? s.left(length) : s;
}

QVariant full(const Column& c, bool source) {
    switch (c.type) {
        case Type::VarChar:
        case Type::Text: {
            const QString s = source ? QStringLiteral("ก'ข ร้าน O'Brien สาขา ๑") : QStringLiteral("ดั้งเดิม");
            return c.length > 0 ? s.left(c.length) : s;
        }
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt:
            return qlonglong(source ? 7 : 2);
        case Type::Money:
            return QVariant::fromValue(*Decimal::parse(source ? u"99999999999999.9999" : u"1.5"));
        case Type::Numeric: {
            if (!source) return qlonglong(1);
            QString n(c.length - c.scale, u'9');
            if (c.scale > 0) n += QLatin1Char('.') + QString(c.scale, u'9');
            return n;
        }
        case Type::Float:
            return source ? 0.25 : 2.5;
        case Type::DateTime:
            return source ? QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))) : QVariant(QDate(2020, 1, 1));
        case Type::Blob:
            return QByteArray("\x00\x01\xff", 3);
    }
    return QVariant();
}

// One row of a table: its key (or its parent's key in `on`) from the tag, the rest as the
// tag's values; `item` tells rows of one parent apart in the other key columns.
void insertRow(Connection& conn, const Table& t, int n, Tag tag, const QStringList& on, int item) {
    const QStringList codeCols = on.isEmpty() ? QStringList{t.key.first()} : on;
    QStringList names;
    QVariantList values;
    for (const Column& c : t.columns) {
        QVariant v;
        const bool isCode = codeCols.contains(c.name, Qt::CaseInsensitive);
        if (isCode) {
            v = code(tag, n, c.length);
        } else if (t.key.contains(c.name, Qt::CaseInsensitive)) {
            v = c.isText() ? QVariant(QString::number(item)) : QVariant(qlonglong(item));
        } else if (tag == Tag::B && !c.notNull) {
            v = QVariant();
        } else {
            v = full(c, ofSource(tag));
        }
        if (c.identity && !isCode) continue;
        names << c.name;
        values << v;
    }
    conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(t.name, names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
                 values);
}

// Every row of a table as both engines give it alike (the backup's text of each value),
// each with the tag its code column begins with.
struct CanonRow {
    QChar tag;
    QVector<QByteArray> fields;
    QByteArray line() const {
        QByteArray l;
        for (const QByteArray& f : fields) l += f + "|";
        return l;
    }
};
QVector<CanonRow> canon(Connection& conn, const Table& t, const QString& codeColumn) {
    QSqlQuery q = conn.Query(QStringLiteral("SELECT %1 FROM %2").arg(t.columnNames().join(','), t.name));
    const int codeAt = t.columnIndex(codeColumn);
    QVector<CanonRow> out;
    while (q.next()) {
        CanonRow r;
        r.tag = q.value(codeAt).toString().left(1).at(0);
        for (int i = 0; i < t.columns.size(); ++i) {
            QByteArray f;
            if (q.isNull(i))
                f = "\\N";
            else
                EXPECT_TRUE(dump::appendValue(f, q.value(i), t.columns[i])) << t.name.toStdString();
            r.fields << f;
        }
        out << r;
    }
    return out;
}
QStringList lines(const QVector<CanonRow>& rows) {
    QStringList out;
    for (const CanonRow& r : rows) out << QString::fromUtf8(r.line());
    out.sort();
    return out;
}

// A source row as the step's named rules write it.
CanonRow ruled(CanonRow r, const TransferStep& s, const Table& t) {
    for (const NamedRule& nr : s.rules) {
        const int i = t.columnIndex(nr.column);
        const Column& c = t.columns[i];
        const QByteArray zero = c.isExactNumber() ? QByteArray("0.0000") : QByteArray("0");
        switch (nr.rule) {
            case ColumnRule::LeftNull:
                r.fields[i] = "\\N";
                break;
            case ColumnRule::Zero:
                r.fields[i] = zero;
                break;
            case ColumnRule::NullAsZero:
                if (r.fields[i] == "\\N") r.fields[i] = zero;
                break;
            case ColumnRule::TableDefault:
                r.fields[i] = c.defaultValue.mid(1, c.defaultValue.size() - 2).toUtf8();
                break;
            case ColumnRule::NullAs:
                break;
        }
    }
    return r;
}

QStringList linkedOn(const TransferStep& s, const LinkedRows& l) {
    return l.on.isEmpty() ? (s.key.isEmpty() ? reg().table(s.table)->key : s.key) : l.on;
}

class CompanyTransferTest : public TransferPairTest {
protected:
    // Source rows A and B of every master step, A with two lines and B with one; the
    // destination's C, and a (A's key) when the key is present, each with one line.
    void seed(bool present) {
        for (int n = 0; n < masterSteps().size(); ++n) {
            const TransferStep& s = masterSteps()[n];
            const Table& t = *reg().table(s.table);
            insertRow(src(), t, n, Tag::A, {}, 1);
            insertRow(src(), t, n, Tag::B, {}, 1);
            insertRow(dst(), t, n, Tag::C, {}, 1);
            if (present) insertRow(dst(), t, n, Tag::a, {}, 1);
            for (const LinkedRows& l : s.children) {
                const Table& lt = *reg().table(l.table);
                const QStringList on = linkedOn(s, l);
                insertRow(src(), lt, n, Tag::A, on, 1);
                // A second line where the lines' key tells them apart (a detail row is one).
                if (lt.key.size() > on.size()) insertRow(src(), lt, n, Tag::A, on, 2);
                insertRow(src(), lt, n, Tag::B, on, 1);
                insertRow(dst(), lt, n, Tag::C, on, 1);
                if (present) insertRow(dst(), lt, n, Tag::a, on, 3);
            }
        }
    }

    // The rows run as the window runs them: in a batch run on the destination.
    QVector<ItemOutcome> runRows(const QVector<TransferRow>& rows, const std::atomic_bool* cancel = nullptr) {
        return runTransfer(rows, true, cancel);
    }
    QVector<ItemOutcome> runT1(const QString& option) {
        QVector<TransferRow> rows = initialTransferRows();
        rows[0].ticked = true;
        rows[0].option = option;
        return runRows(rows);
    }

    // Every table T1 writes, as the destination holds it.
    QMap<QString, QStringList> destination() {
        QMap<QString, QStringList> out;
        for (const TransferStep& s : masterSteps()) {
            const Table& t = *reg().table(s.table);
            out[t.name] = lines(canon(dst(), t, t.key.first()));
            for (const LinkedRows& l : s.children)
                out[l.table] = lines(canon(dst(), *reg().table(l.table), linkedOn(s, l).first()));
        }
        return out;
    }
};

}  // namespace

// Every step under each option, with its key absent from and present in the destination:
// the count, the rows as the source holds them (the named rules applied), the lines with
// their row, the destination's own rows where the option keeps them.
TEST_P(CompanyTransferTest, EveryMasterStepUnderEachOption) {
    struct Case {
        const char* option;
        bool present;
        std::initializer_list<Tag> expected;  // which rows the destination ends with
        int perStep;
    };
    const Case cases[] = {
        {"N", false, {Tag::A, Tag::B}, 2},         {"N", true, {Tag::A, Tag::B}, 2},
        {"S", false, {Tag::A, Tag::B, Tag::C}, 2}, {"S", true, {Tag::a, Tag::B, Tag::C}, 1},
        {"R", false, {Tag::A, Tag::B, Tag::C}, 2}, {"R", true, {Tag::A, Tag::B, Tag::C}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + (c.present ? " key present" : " key absent"));
        for (Connection* conn : {&src(), &dst()})
            for (const TransferStep& s : masterSteps()) {
                conn->Execute("DELETE FROM " + s.table);
                for (const LinkedRows& l : s.children) conn->Execute("DELETE FROM " + l.table);
            }
        seed(c.present);
        // What each table should hold afterwards, from both databases as they are now.
        QMap<QString, QStringList> expected;
        for (const TransferStep& s : masterSteps()) {
            const Table& t = *reg().table(s.table);
            auto pick = [&](const Table& tt, const QString& codeCol, bool rules) {
                const QVector<CanonRow> from = canon(src(), tt, codeCol), to = canon(dst(), tt, codeCol);
                QVector<CanonRow> out;
                for (Tag tag : c.expected)
                    for (const CanonRow& r : ofSource(tag) ? from : to)
                        if (r.tag == tagChar(tag)) out << (rules && ofSource(tag) ? ruled(r, s, t) : r);
                return lines(out);
            };
            expected[t.name] = pick(t, t.key.first(), true);
            for (const LinkedRows& l : s.children)
                expected[l.table] = pick(*reg().table(l.table), linkedOn(s, l).first(), false);
        }

        const QVector<ItemOutcome> out = runT1(QString::fromLatin1(c.option));
        ASSERT_EQ(out.size(), 10);
        EXPECT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
        EXPECT_EQ(out[0].count, qint64(c.perStep) * masterSteps().size());
        for (int i = 1; i < 10; ++i) EXPECT_EQ(out[i].status, ItemOutcome::Status::NotRun);

        const QMap<QString, QStringList> got = destination();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(got[it.key()], it.value()) << it.key().toStdString();
    }
}

// The named rules, and values that must arrive exactly as stored.
TEST_P(CompanyTransferTest, NamedRulesAndExactValues) {
    src().Execute("INSERT INTO tb_sys_bank (bankid, bankname, chequeid) VALUES ('B1', 'ธนาคาร ก''ข', 5)");
    src().Execute(
        "INSERT INTO tb_ic_product (productid, productname, WeightPack, sale_flag, caltype) "
        "VALUES ('P''1', 'สินค้า O''Brien', NULL, 'Y', 0)");
    src().Execute(
        "INSERT INTO tb_ic_product_detail (productid, sale_price_level1, sale_price_level2) VALUES ('P''1', ?, NULL)",
        {QVariant::fromValue(*Decimal::parse(u"99999999999999.9999"))});
    src().Execute(
        "INSERT INTO tb_ar_person (id, name, discount_ffa, discount_nsd, credit_money) VALUES ('C1', "
        "'ลูกค้า', 5, 7, ?)",
        {QVariant::fromValue(*Decimal::parse(u"-99999999999999.9999"))});
    const QVector<ItemOutcome> out = runT1("R");
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_TRUE(dst().Scalar("SELECT chequeid FROM tb_sys_bank WHERE bankid = 'B1'").isNull());
    EXPECT_EQ(dst().Scalar("SELECT bankname FROM tb_sys_bank WHERE bankid = 'B1'").toString(),
              QStringLiteral("ธนาคาร ก'ข"));
    EXPECT_EQ(dst().Scalar("SELECT sale_flag FROM tb_ic_product").toString(), QStringLiteral("N"));
    EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT WeightPack FROM tb_ic_product")), Decimal());
    EXPECT_EQ(dst().Scalar("SELECT productname FROM tb_ic_product WHERE productid = 'P''1'").toString(),
              QStringLiteral("สินค้า O'Brien"));
    EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT sale_price_level1 FROM tb_ic_product_detail")).toString(),
              QStringLiteral("99999999999999.9999"));
    EXPECT_TRUE(dst().Scalar("SELECT sale_price_level2 FROM tb_ic_product_detail").isNull());
    EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT discount_ffa FROM tb_ar_person")), Decimal());
    EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT discount_nsd FROM tb_ar_person")), Decimal());
    EXPECT_EQ(decimalFromDb(dst().Scalar("SELECT credit_money FROM tb_ar_person")).toString(),
              QStringLiteral("-99999999999999.9999"));
    EXPECT_TRUE(dst().Scalar("SELECT address FROM tb_ar_person").isNull());
}

// A failure injected into each step in turn leaves the destination as before the item,
// the list names the step, and the next item runs; a cancel stops the run with nothing
// of its item standing.
TEST_P(CompanyTransferTest, AFailedOrCancelledItemLeavesNothing) {
    seed(true);
    const QMap<QString, QStringList> before = destination();
    for (const TransferStep& failing : masterSteps()) {
        SCOPED_TRACE(failing.procedure.toStdString());
        stepDone = [&](const QString& p) {
            if (p == failing.procedure) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
        };
        const QVector<ItemOutcome> out = runT1("N");
        ASSERT_EQ(out[0].status, ItemOutcome::Status::RolledBack);
        EXPECT_TRUE(out[0].step.contains(failing.procedure));
        EXPECT_TRUE(out[0].text().contains(QStringLiteral("ขัดข้องทดสอบ")));
        EXPECT_EQ(destination(), before);
    }
    // The same item again, alone, once the fault is gone: it runs and stands.
    int calls = 0;
    stepDone = [&](const QString&) {
        if (++calls == 5) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
    };
    QVector<TransferRow> rows = initialTransferRows();
    rows[0].ticked = true;
    rows[0].option = QStringLiteral("N");
    rows.insert(1, rows[0]);
    QVector<ItemOutcome> out = runRows(rows);
    EXPECT_EQ(out[0].status, ItemOutcome::Status::RolledBack);
    EXPECT_EQ(out[1].status, ItemOutcome::Status::Copied);
    EXPECT_NE(destination(), before);

    // A cancel after some steps of the second item: that item leaves nothing and the rest
    // is not run, the first stands.
    dst().Execute("DELETE FROM tb_ic_productgroup");
    dst().Execute("DELETE FROM tb_ic_product");
    const QMap<QString, QStringList> beforeCancel = destination();
    std::atomic_bool cancel{false};
    int steps = 0;
    stepDone = [&](const QString&) {
        if (++steps == int(masterSteps().size()) + 7) cancel = true;
    };
    rows[0].option = QStringLiteral("S");
    rows[1].option = QStringLiteral("R");
    rows.insert(2, rows[1]);
    out = runRows(rows, &cancel);
    EXPECT_EQ(out[0].status, ItemOutcome::Status::Copied);
    EXPECT_EQ(out[1].status, ItemOutcome::Status::Cancelled);
    EXPECT_EQ(out[2].status, ItemOutcome::Status::NotRun);
    EXPECT_EQ(out[3].status, ItemOutcome::Status::NotRun);
    const QMap<QString, QStringList> afterCancel = destination();
    EXPECT_NE(afterCancel, beforeCancel);  // the first item's products stand
    EXPECT_EQ(afterCancel["tb_ic_product"].size(), 2);
}

// A row the destination refuses takes its item back, told naming the step, the table and the
// row.
TEST_P(CompanyTransferTest, ARowTheDestinationRefusesIsNamedByItsTableAndRow) {
    seed(false);
    const QMap<QString, QStringList> before = destination();
    const QString name = src().Scalar("SELECT MAX(name) FROM tb_ar_person").toString();
    if (dst().engine() == DbEngine::PostgreSQL)
        dst().ExecuteAll({QStringLiteral("CREATE FUNCTION refuse_person() RETURNS trigger LANGUAGE plpgsql AS $f$ "
                                         "BEGIN IF NEW.name = %1 THEN RAISE EXCEPTION 'refused'; END IF; "
                                         "RETURN NEW; END $f$")
                              .arg(dst().dialect().textLiteral(name)),
                          QStringLiteral("CREATE TRIGGER refuse_person BEFORE INSERT ON tb_ar_person FOR EACH ROW "
                                         "EXECUTE FUNCTION refuse_person()")});
    else
        dst().Execute(QStringLiteral("CREATE TRIGGER refuse_person BEFORE INSERT ON tb_ar_person WHEN NEW.name = %1 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                          .arg(dst().dialect().textLiteral(name)));
    const QVector<ItemOutcome> out = runT1("N");
    ASSERT_EQ(out[0].status, ItemOutcome::Status::RolledBack);
    for (const QString& named : {QStringLiteral("uf_transfer_tb_ar_person"), QStringLiteral("ตาราง tb_ar_person แถวที่ "),
                                 QStringLiteral("refused")})
        EXPECT_TRUE(out[0].text().contains(named)) << named.toStdString() << ": " << out[0].text().toStdString();
    EXPECT_EQ(destination(), before);
}

// A text no store writes (a NUL, which only an SQLite source holds) refuses the run before
// anything is copied, told in Thai naming its table, field and row; nothing of any item stands.
TEST_P(CompanyTransferTest, ATextNoStoreWritesRefusesTheRunBeforeAnythingIsCopied) {
    if (src().engine() != DbEngine::SQLite) GTEST_SKIP() << "a server's text holds no NUL";
    seed(false);
    const QMap<QString, QStringList> before = destination();
    const QString id = src().Scalar("SELECT MIN(id) FROM tb_ar_person").toString();
    src().Execute("UPDATE tb_ar_person SET name = 'N' || char(0) || 'UL' WHERE id = ?", {id});
    QVector<TransferRow> rows = initialTransferRows();
    for (int i : {0, 1}) {
        rows[i].ticked = true;
        rows[i].option = QStringLiteral("N");
    }
    LedgerRun run(dst(), QStringLiteral("CompanyTransfer"), 1);
    const RunOutcome o = run.run([&] {
        transfer::CompanyTransfer t(src(), run);
        t.run(rows, true);
    });
    EXPECT_EQ(o, RunOutcome::Refused) << run.message().toStdString();
    for (const QString& named : {QStringLiteral("tb_ar_person"), QStringLiteral("name"), id, QStringLiteral("NUL"),
                                 QStringLiteral("จึงยังไม่ได้โอนข้อมูลใด ๆ")})
        EXPECT_TRUE(run.message().contains(named)) << named.toStdString() << ": " << run.message().toStdString();
    EXPECT_EQ(destination(), before);
}

// An item taken back by a failure or a cancel near its end counts none of the rows
// its earlier steps wrote.
TEST_P(CompanyTransferTest, ATakenBackItemCountsNoRows) {
    seed(false);
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "failed");
        std::atomic_bool cancel{false};
        stepDone = [&](const QString& p) {
            if (p != masterSteps()[masterSteps().size() - 2].procedure) return;
            if (!cancelled) throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
            cancel = true;
        };
        QVector<TransferRow> rows = initialTransferRows();
        rows[0].ticked = true;
        rows[0].option = QStringLiteral("R");
        const QVector<ItemOutcome> out = runRows(rows, &cancel);
        ASSERT_EQ(out[0].status, cancelled ? ItemOutcome::Status::Cancelled : ItemOutcome::Status::RolledBack);
        for (const TableCount& c : runCounts) EXPECT_EQ(c.rows, 0) << c.table.toStdString();
    }
}

// A cancel asked while the item's last step writes still takes the item back, under each
// option: the item is not told as copied and leaves nothing.
TEST_P(CompanyTransferTest, ACancelInTheLastStepTakesTheItemBack) {
    seed(true);
    const QMap<QString, QStringList> before = destination();
    for (const char* option : {"N", "S", "R"}) {
        SCOPED_TRACE(option);
        std::atomic_bool cancel{false};
        stepDone = [&](const QString& p) {
            if (p == masterSteps().last().procedure) cancel = true;
        };
        QVector<TransferRow> rows = initialTransferRows();
        rows[0].ticked = true;
        rows[0].option = QLatin1String(option);
        const QVector<ItemOutcome> out = runRows(rows, &cancel);
        ASSERT_TRUE(cancel.load());
        EXPECT_EQ(out[0].status, ItemOutcome::Status::Cancelled) << out[0].text().toStdString();
        EXPECT_EQ(destination(), before);
        for (const TableCount& c : runCounts) EXPECT_EQ(c.rows, 0) << c.table.toStdString();
    }
}

// Every table as the destination holds it (the backup's text of each value), but those
// the master item writes.
QMap<QString, QStringList> documentTables(Connection& conn) {
    QSet<QString> masters;
    for (const TransferStep& s : masterSteps()) {
        masters.insert(s.table.toLower());
        for (const LinkedRows& l : s.children) masters.insert(l.table.toLower());
    }
    QMap<QString, QStringList> out;
    for (const Table& t : reg().tables())
        if (!masters.contains(t.name.toLower())) out[t.name] = lines(canon(conn, t, t.columns.first().name));
    return out;
}

namespace {

// Every document item of the list, a case each.
QStringList documentItems() {
    QStringList out;
    for (const TransferRow& r : initialTransferRows())
        if (r.isDocument()) out << r.key;
    return out;
}
std::string itemName(const QString& key) { return key.toStdString(); }

class CompanyTransferItemFailureTest : public TransferPairCaseTest<QString> {};

}  // namespace

// A failure after any step of a document item, or after any table its steps own or hang
// their lines on, takes back that item alone: the destination's document tables stand as
// before the run, the list names the step, and the master item run before it stands.
TEST_P(CompanyTransferItemFailureTest, AFailureAnywhereInADocumentItemTakesBackThatItemOnly) {
    const QString& itemKey = testCase();
    src().Execute("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'ชิ้น')");
    // A document of each step's table in each company, with its lines; the points a
    // failure is injected at: each step, and each table after its first write.
    QSet<QString> seeded, tables;
    QStringList points;
    int n = 0;
    for (const TransferStep& s : stepsOf(itemKey)) {
        const Table& t = *reg().table(s.table);
        if (!seeded.contains(t.name)) {
            seeded.insert(t.name);
            insertRow(src(), t, ++n, Tag::A, {}, 1);
            insertRow(dst(), t, n, Tag::C, {}, 1);
            for (const LinkedRows& l : s.children) {
                const Table& lt = *reg().table(l.table);
                insertRow(src(), lt, n, Tag::A, linkedOn(s, l), 1);
                insertRow(dst(), lt, n, Tag::C, linkedOn(s, l), 1);
            }
        }
        points << s.procedure;
        for (const LinkedRows& l : s.children + s.owned)
            if (!tables.contains(l.table)) {
                tables.insert(l.table);
                points << s.procedure + QLatin1Char('/') + l.table;
            }
    }
    const QMap<QString, QStringList> before = documentTables(dst());
    QVector<TransferRow> rows = initialTransferRows();
    for (TransferRow& r : rows)
        if (r.key == itemKey || r.key == QLatin1String("T1")) {
            r.ticked = true;
            r.option = QStringLiteral("N");
        }
    const qsizetype at =
        rows.indexOf(*std::find_if(rows.begin(), rows.end(), [&](const TransferRow& r) { return r.key == itemKey; }));
    for (const QString& failing : points) {
        SCOPED_TRACE(failing.toStdString());
        dst().Execute("DELETE FROM tb_ic_unit");
        bool reached = false;
        stepDone = [&](const QString& p) {
            if (p != failing) return;
            reached = true;
            throw SvError(5, QStringLiteral("ขัดข้องทดสอบ"));
        };
        const QVector<ItemOutcome> out = runTransfer(rows, true);
        EXPECT_TRUE(reached);
        EXPECT_EQ(out[0].status, ItemOutcome::Status::Copied);
        EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_ic_unit").toInt(), 1);
        ASSERT_EQ(out[at].status, ItemOutcome::Status::RolledBack);
        EXPECT_TRUE(out[at].step.contains(failing.section(QLatin1Char('/'), 0, 0)));
        EXPECT_EQ(documentTables(dst()), before);
    }
}

INSTANTIATE_TRANSFER_PAIR_CASES(CompanyTransferItemFailureTest, documentItems(), itemName);

// N keeps a destination code still in use that the source lacks, and counts it.
TEST_P(CompanyTransferTest, ClearKeepsCodesStillInUse) {
    src().Execute("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P1', 'นาย')");
    dst().Execute("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('P9', 'คุณ'), ('P8', 'ไม่ใช้')");
    dst().Execute("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('GX', 'สมุดเก่า'), ('GY', 'ไม่ใช้')");
    dst().Execute("INSERT INTO tb_gl_trans (bookid, docno, docdate) VALUES ('GX', 'V1', '2024-01-05')");
    dst().Execute("INSERT INTO tb_sys_person (id, prefixid, name) VALUES ('E1', 'p9', 'พนักงาน')");
    const QVector<ItemOutcome> out = runT1("N");
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_EQ(out[0].kept, 2);
    EXPECT_TRUE(out[0].text().contains(QStringLiteral("2")));
    QSqlQuery q = dst().Query("SELECT prefixid FROM tb_sys_prefix ORDER BY prefixid");
    QStringList ids;
    while (q.next()) ids << q.value(0).toString();
    EXPECT_EQ(ids, (QStringList{"P1", "P9"}));
    EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_gl_book WHERE bookid = 'GX'").toInt(), 1);
    EXPECT_EQ(dst().Scalar("SELECT COUNT(*) FROM tb_gl_book WHERE bookid = 'GY'").toInt(), 0);
}

// A book counter written moves forward past the numbers the destination's journal holds
// in that book, never back.
TEST_P(CompanyTransferTest, BookCounterMovesPastHeldNumbers) {
    src().Execute(
        "INSERT INTO tb_gl_book (bookid, bookname, runyn, prefix, docno) VALUES "
        "('GJ', 'ทั่วไป', 1, 'JV', '0001'), ('GK', 'อื่น', 1, 'JK', '0040')");
    for (int i = 1; i <= 5; ++i)
        dst().Execute("INSERT INTO tb_gl_trans (bookid, docno, docdate) VALUES ('GJ', ?, '2024-01-05')",
                      {QStringLiteral("JV%1").arg(i, 4, 10, QLatin1Char('0'))});
    dst().Execute("INSERT INTO tb_gl_trans (bookid, docno, docdate) VALUES ('GK', 'JK0003', '2024-01-05')");
    const QVector<ItemOutcome> out = runT1("R");
    ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
    EXPECT_EQ(dst().Scalar("SELECT docno FROM tb_gl_book WHERE bookid = 'GJ'").toString(), QStringLiteral("0006"));
    EXPECT_EQ(dst().Scalar("SELECT docno FROM tb_gl_book WHERE bookid = 'GK'").toString(), QStringLiteral("0040"));
}

// Users, groups, rights, employees, employee types, locations and the series stay as the
// destination held them.
TEST_P(CompanyTransferTest, MasterItemLeavesStaffAndSeriesAlone) {
    const QStringList untouched{QStringLiteral("tb_sys_user"),
                                QStringLiteral("tb_sys_groupuser"),
                                QStringLiteral("tb_sys_grouppermission"),
                                QStringLiteral("tb_sys_userpermission"),
                                QStringLiteral("tb_sys_employee"),
                                QStringLiteral("tb_sys_emptype"),
                                QStringLiteral("tb_ic_location"),
                                QStringLiteral("tb_sys_docruning")};
    QMap<QString, QStringList> before;
    for (const QString& name : untouched) {
        const Table& t = *reg().table(name);
        insertRow(src(), t, 1, Tag::A, {}, 1);
        insertRow(dst(), t, 1, Tag::C, {}, 1);
        before[name] = lines(canon(dst(), t, t.key.first()));
    }
    for (const char* option : {"N", "R"}) {
        const QVector<ItemOutcome> out = runT1(QString::fromLatin1(option));
        ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied);
        for (const QString& name : untouched) {
            const Table& t = *reg().table(name);
            EXPECT_EQ(lines(canon(dst(), t, t.key.first())), before[name]) << name.toStdString();
        }
    }
}

// A step that cannot read or write the destination (a table it lacks) fails closed: the
// item is rolled back whole, the failed step named, also where the detail rows fail.
TEST_P(CompanyTransferTest, AStepThatCannotRunRollsTheItemBack) {
    seed(false);
    const QMap<QString, QStringList> before = destination();
    for (const char* table : {"tb_ic_product_detail", "tb_sys_branch"}) {
        SCOPED_TRACE(table);
        const Table& t = *reg().table(QLatin1String(table));
        const QStringList rows = lines(canon(dst(), t, t.key.first()));
        // Out of the destination's reach while the item runs (PostgreSQL's views follow a
        // rename; SQLite's would refuse it, so the table is made again there).
        const bool pg = dst().engine() == DbEngine::PostgreSQL;
        dst().Execute(pg ? QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(t.name)
                         : QStringLiteral("DROP TABLE %1").arg(t.name));
        const QVector<ItemOutcome> out = runT1("S");
        if (pg) {
            dst().Execute(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(t.name));
        } else {
            for (const QString& sql : reg().createTableStatements(t, dst().dialect())) dst().Execute(sql);
            for (int n = 0; n < masterSteps().size(); ++n) {
                const TransferStep& s = masterSteps()[n];
                if (s.table == t.name) insertRow(dst(), t, n, Tag::C, {}, 1);
                for (const LinkedRows& l : s.children)
                    if (l.table == t.name) insertRow(dst(), t, n, Tag::C, linkedOn(s, l), 1);
            }
        }
        ASSERT_EQ(lines(canon(dst(), t, t.key.first())), rows);
        ASSERT_EQ(out[0].status, ItemOutcome::Status::RolledBack);
        EXPECT_TRUE(out[0].step.contains(QString::fromLatin1(table) == "tb_sys_branch" ? "uf_transfer_tb_sys_branch"
                                                                                       : "uf_transfer_tb_ic_product"))
            << out[0].step.toStdString();
        EXPECT_EQ(destination(), before);
    }
}

// A ticked row without an option letter is not run, an unticked one neither; every item
// is declared, so a ticked item with its option runs.
TEST_P(CompanyTransferTest, RowsThatAreNotRun) {
    QVector<TransferRow> rows = initialTransferRows();
    rows[0].ticked = true;
    rows[0].option.clear();
    rows[1].ticked = true;
    const QVector<ItemOutcome> out = runRows(rows);
    EXPECT_EQ(out[0].status, ItemOutcome::Status::NoOption);
    EXPECT_EQ(out[1].status, ItemOutcome::Status::Copied);
    EXPECT_EQ(out[2].status, ItemOutcome::Status::NotRun);
    for (const TransferRow& r : rows) EXPECT_FALSE(stepsOf(r.key).isEmpty()) << r.key.toStdString();
}

// The meter moves with the rows of a large table, not once a step: from 0 at the step's
// start, forward only, to 100 at its end, under each option (N and R copy every row, S
// passes over those the destination holds).
TEST_P(CompanyTransferTest, TheMeterMovesWithTheRowsOfALargeTable) {
    empty({"tb_ar_person"});
    {
        Transaction tx(src());
        for (int i = 1; i <= 2000; ++i)
            src().Execute("INSERT INTO tb_ar_person (id, name) VALUES (?, 'ร้าน')",
                          {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))});
        tx.commit();
    }
    dst().Execute("INSERT INTO tb_ar_person (id, name) VALUES ('P0001', 'เดิม')");
    for (const char* option : {"N", "S", "R"}) {
        SCOPED_TRACE(option);
        QVector<TransferRow> rows = initialTransferRows();
        rows[0].ticked = true;
        rows[0].option = QString::fromLatin1(option);
        QVector<int> told;
        CompanyTransfer::Hooks hooks;
        hooks.progress = [&](const QString&, const QString& step, int percent) {
            if (step == QStringLiteral("ข้อมูลลูกหนี้")) told << percent;
        };
        QVector<ItemOutcome> out;
        LedgerRun run(dst(), QStringLiteral("CompanyTransfer"), 1);
        ASSERT_EQ(run.run([&] {
            CompanyTransfer t(src(), run);
            out = t.run(rows, false, hooks);
        }),
                  RunOutcome::Done)
            << run.message().toStdString();
        ASSERT_EQ(out[0].status, ItemOutcome::Status::Copied) << out[0].text().toStdString();
        ASSERT_GE(told.size(), 20);
        EXPECT_EQ(told.first(), 0);
        EXPECT_EQ(told.last(), 100);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    }
}

INSTANTIATE_TRANSFER_PAIRS(CompanyTransferTest);

// ---- the run's checks ---------------------------------------------------------------------

class TransferChecksTest : public DbTest {};

// One database under two entries: a relative and an absolute path, or a link, to one
// file; one PostgreSQL database by localhost and 127.0.0.1. Another database is another.
TEST_P(TransferChecksTest, OneDatabaseUnderTwoNamesIsTheSame) {
    Connection other;
    ConnectionText t;
    ASSERT_TRUE(ConnectionText::parse(connectionText(), t));
    if (!isPg()) {
        const QString file = QFileInfo(t.dataSource).absoluteFilePath();
        const QString link = tempPath() + "/link.db";
        ASSERT_TRUE(QFile::link(file, link));
        for (const QString& path : {file, QDir::current().relativeFilePath(file), link}) {
            ConnectionText o = t;
            o.dataSource = path;
            ASSERT_TRUE(other.Open(o.toString())) << other.lastError().toStdString();
            EXPECT_TRUE(sameDatabase(conn, other)) << path.toStdString();
        }
    } else {
        ConnectionText o = t;
        const QString port = t.dataSource.section(':', 1);
        o.dataSource =
            (t.dataSource.startsWith("127.") ? QStringLiteral("localhost:") : QStringLiteral("127.0.0.1:")) + port;
        ASSERT_TRUE(other.Open(o.toString())) << other.lastError().toStdString();
        EXPECT_TRUE(sameDatabase(conn, other));
    }
    OtherDb distinct;
    QString why;
    ASSERT_TRUE(distinct.open(engine(), tempPath(), &why)) << why.toStdString();
    EXPECT_FALSE(sameDatabase(conn, distinct.conn));
}

// The structure version: current, older (offered the upgrade), newer (refused).
TEST_P(TransferChecksTest, StructureOfTheDestination) {
    schema::createSchema(conn);
    EXPECT_EQ(structureOf(conn), Structure::Current);
    conn.Execute("UPDATE tb_sys_version SET VersionID = '3.5'");
    EXPECT_EQ(structureOf(conn), Structure::Older);
    conn.Execute("UPDATE tb_sys_version SET VersionID = '99.0'");
    EXPECT_EQ(structureOf(conn), Structure::Newer);
    conn.Execute("DROP TABLE tb_sys_version");
    EXPECT_EQ(structureOf(conn), Structure::Unknown);
}

INSTANTIATE_DB_TEST(TransferChecksTest);
