// A person's open debts on both engines: one figure per debt whichever way it is asked
// for, settled by the lines that name its identity, never by a number another person or
// another module shares.
#include "opendebts/OpenDebts.h"
#include "support/CompanyDbFixture.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct OpenCase {
    const char* name;
    DebtKey key;
    const char* open;  // nullptr: not listed
};

class OpenDebtsTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        for (const char* p : {"C1", "C2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QLatin1String(p), QLatin1String(p)});
    }

    void opening(const char* docno, const char* person, const char* amount, const char* taxno, const char* date) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_beginterm (docno, docdate, personid, amount, taxno, vattype, "
                                    "basevat, vat) VALUES (?, ?, ?, ?, ?, 1, 0, 0)"),
                     {QLatin1String(docno), QDate::fromString(QLatin1String(date), Qt::ISODate), QLatin1String(person),
                      QVariant::fromValue(dec(amount)), taxno ? QVariant(QLatin1String(taxno)) : QVariant()});
    }
    void creation(const char* module, const char* docno, const char* person, const char* amount, const char* taxno,
                  const char* date) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                    "afterdiscount, amountvat, vattype, basevat) VALUES (?, ?, ?, ?, ?, ?, 0, 1, ?)"),
                     {QLatin1String(module), QLatin1String(docno), QDate::fromString(QLatin1String(date), Qt::ISODate),
                      QLatin1String(person), QLatin1String(taxno), QVariant::fromValue(dec(amount)),
                      QVariant::fromValue(dec(amount))});
    }
    void adjustment(const char* module, const char* kind, const char* docno, const char* person, const char* effect,
                    const char* amount, const char* date) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_ar_adjustar (apprecord, doctype, docno, docdate, personid, taxno, "
                           "afterdiscount, amountvat, doc_effact, vattype) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 2)"),
            {QLatin1String(module), QLatin1String(kind), QLatin1String(docno),
             QDate::fromString(QLatin1String(date), Qt::ISODate), QLatin1String(person), QLatin1String(docno),
             QVariant::fromValue(dec(amount)), QLatin1String(effect)});
    }
    // A receipt of the person with one line; an empty class stands for a line stored
    // before the debt's identity was kept.
    void paid(const char* receipt, const char* person, const char* cls, const char* module, const char* kind,
              const char* docno, const char* taxno, const char* payment) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) VALUES (?, '2024-06-01', ?)"),
                     {QLatin1String(receipt), QLatin1String(person)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, "
                                    "kind_ref, docno_ref, taxno_ref, payment) VALUES (?, 1, ?, ?, ?, ?, ?, ?)"),
                     {QLatin1String(receipt), QLatin1String(cls), QLatin1String(module), QLatin1String(kind),
                      QLatin1String(docno), taxno ? QVariant(QLatin1String(taxno)) : QVariant(),
                      QVariant::fromValue(dec(payment))});
    }

    // One debt of every case, for C1 unless said.
    void fill() {
        creation("AR", "P1", "C1", "1000", "T-P1", "2024-03-01");  // partly settled
        paid("R1", "C1", "B", "AR", "", "P1", "T-P1", "400");
        creation("AR", "F1", "C1", "500", "T-F1", "2024-03-02");  // settled in full
        paid("R2", "C1", "B", "AR", "", "F1", "T-F1", "500");
        creation("AR", "O1", "C1", "300", "T-O1", "2024-03-03");  // settled beyond its amount
        paid("R3", "C1", "B", "AR", "", "O1", "T-O1", "350");
        adjustment("SAL", "SR", "N1", "C1", "-", "200", "2024-03-04");  // a decrease, partly settled
        paid("R4", "C1", "C", "SAL", "SR", "N1", "N1", "-50");
        creation("AR", "X1", "C1", "700", "T-X1", "2024-03-05");  // another person's same number
        creation("SAL", "X1", "C2", "700", "T-X1", "2024-03-05");
        paid("R5", "C2", "", "", "", "X1", "T-X1", "100");
        creation("SAL", "D1", "C1", "800", "D1", "2024-03-06");  // a sale and a creation sharing a number
        creation("AR", "D1", "C1", "900", "T-D1", "2024-03-06");
        paid("R6", "C1", "B", "SAL", "", "D1", "D1", "800");
        opening("BF1", "C1", "250", nullptr, "2024-01-15");  // no tax number, settled by a line stored before
        paid("R7", "C1", "", "", "", "BF1", nullptr, "100");
    }
};

// Every debt view adds a document's amount and VAT exactly at 10^13 on either engine, and
// the open amount that is left is paid exactly.
TEST_P(OpenDebtsTest, EveryDebtViewAddsAmountsExactly) {
    const Decimal amount = dec("10000000000000.1234"), vat = dec("0.0001"), total = dec("10000000000000.1235");
    for (const char* effect : {"+", "-"}) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                    "afterdiscount, amountvat, doc_effact, vattype, basevat) VALUES ('AR', ?, "
                                    "'2024-03-01', 'C1', ?, ?, ?, ?, 1, ?)"),
                     {QStringLiteral("B") + QLatin1String(effect), QStringLiteral("T") + QLatin1String(effect),
                      QVariant::fromValue(amount), QVariant::fromValue(vat), QLatin1String(effect),
                      QVariant::fromValue(amount)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_adjustar (apprecord, doctype, docno, docdate, personid, "
                                    "taxno, afterdiscount, amountvat, doc_effact, vattype) VALUES ('AR', 'DD', ?, "
                                    "'2024-03-01', 'C1', ?, ?, ?, ?, 1)"),
                     {QStringLiteral("J") + QLatin1String(effect), QStringLiteral("J") + QLatin1String(effect),
                      QVariant::fromValue(amount), QVariant::fromValue(vat), QLatin1String(effect)});
    }
    const auto figures = [&](const char* sql) {
        QStringList out;
        QSqlQuery q = conn.Query(QString::fromLatin1(sql));
        while (q.next())
            out << textFromDb(q.value(0)).trimmed() + QLatin1Char(' ') + decimalFromDb(q.value(1)).toString(4);
        return out;
    };
    const QString t = total.toString(4), n = (-total).toString(4);
    EXPECT_EQ(figures("SELECT docno_ref, amount FROM v_ar_historyrec ORDER BY docno_ref"),
              (QStringList{"B+ " + t, "B- " + n, "J+ " + t, "J- " + n}));
    EXPECT_EQ(figures("SELECT docno, total FROM v_ar_utrans ORDER BY docno"),
              (QStringList{"B+ " + t, "B- " + n, "J+ " + t, "J- " + n}));
    EXPECT_EQ(figures("SELECT taxno, total FROM v_ar_createar_ref ORDER BY taxno"),
              (QStringList{"T+ " + t, "T- " + n}));
    EXPECT_EQ(figures("SELECT docno, sumdr FROM v_ar_rep_cardar ORDER BY docno"),
              (QStringList{"B+ " + t, "B- 0.0000", "J+ " + t, "J- 0.0000"}));
    EXPECT_EQ(figures("SELECT docno, sumcr FROM v_ar_rep_cardar ORDER BY docno"),
              (QStringList{"B+ 0.0000", "B- " + t, "J+ 0.0000", "J- " + t}));
    EXPECT_EQ(figures("SELECT docno, sumdr FROM v_ar_list_createar ORDER BY docno"),
              (QStringList{"B+ " + t, "B- 0.0000"}));
    EXPECT_EQ(figures("SELECT docno, sumcr FROM v_ar_list_adjustar ORDER BY docno"),
              (QStringList{"J+ 0.0000", "J- " + t}));
    // Paid all but 0.0001: exactly that is open.
    paid("R1", "C1", "B", "AR", "", "B+", "T+", "10000000000000.1234");
    for (const OpenDebt& d : OpenDebts(conn, Side::Sales).list({QStringLiteral("C1"), {}, {}, {}}))
        if (d.key.docno.trimmed() == QLatin1String("B+")) {
            EXPECT_EQ(d.open, dec("0.0001"));
        }
}

TEST_P(OpenDebtsTest, EveryWayOfAskingGivesOneOpenAmountPerDebt) {
    fill();
    const OpenCase cases[] = {
        {"partial", {DebtClass::Creation, "AR", "", "P1"}, "600"},
        {"full", {DebtClass::Creation, "AR", "", "F1"}, nullptr},
        {"over-settled", {DebtClass::Creation, "AR", "", "O1"}, "-50"},
        {"decrease", {DebtClass::Adjustment, "SAL", "SR", "N1"}, "-150"},
        {"another person's number", {DebtClass::Creation, "AR", "", "X1"}, "700"},
        {"sale sharing a number", {DebtClass::Creation, "SAL", "", "D1"}, nullptr},
        {"creation sharing a number", {DebtClass::Creation, "AR", "", "D1"}, "900"},
        {"no tax number", {DebtClass::Opening, "AR", "", "BF1"}, "150"},
    };
    OpenDebts debts(conn, Side::Sales);
    const QVector<OpenDebt> all = debts.list({QStringLiteral("C1"), {}, {}, {}});
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto listed = std::find_if(all.begin(), all.end(), [&](const OpenDebt& d) { return d.key == c.key; });
        const QVector<OpenDebt> byKey = debts.list({QStringLiteral("c1"), {}, {}, QVector<DebtKey>{c.key}});
        const std::optional<OpenDebt> found = debts.find(QStringLiteral("C1"), c.key);
        ASSERT_TRUE(found.has_value());
        if (!c.open) {
            EXPECT_EQ(listed, all.end());
            EXPECT_TRUE(byKey.isEmpty());
            EXPECT_TRUE(found->open.isZero());
            continue;
        }
        ASSERT_NE(listed, all.end());
        ASSERT_EQ(byKey.size(), 1);
        EXPECT_EQ(listed->open, dec(c.open));
        EXPECT_EQ(byKey[0].open, dec(c.open));
        EXPECT_EQ(found->open, dec(c.open));
    }
    // Date, class, number order; the decrease negative with its VAT data as stored.
    QStringList order;
    for (const OpenDebt& d : all) order << d.key.classCode() + d.key.docno + QLatin1Char('/') + d.key.module;
    EXPECT_EQ(order, (QStringList{"ABF1/AR", "BP1/AR", "BO1/AR", "CN1/SAL", "BX1/AR", "BD1/AR"}));
    const OpenDebt& decrease = all[3];
    EXPECT_EQ(decrease.amount, dec("-200"));
    EXPECT_EQ(decrease.vatFlag, QStringLiteral("N"));
    EXPECT_EQ(decrease.description, QString::fromUtf8("ลดหนี้"));
    EXPECT_EQ(all[0].description, QString::fromUtf8("ยอดยกมา"));
}

TEST_P(OpenDebtsTest, ARangeAndANumberNarrowToThePersonsOwnDebts) {
    fill();
    OpenDebts debts(conn, Side::Sales);
    QStringList inMarch;
    for (const OpenDebt& d : debts.list({QStringLiteral("C1"), QDate(2024, 3, 3), QDate(2024, 3, 5), {}}))
        inMarch << d.key.docno;
    EXPECT_EQ(inMarch, (QStringList{"O1", "N1", "X1"}));
    // Only the person's own, every open one bearing the number.
    EXPECT_EQ(debts.withNumber(QStringLiteral("C1"), QStringLiteral(" D1 ")).size(), 1);
    EXPECT_EQ(debts.withNumber(QStringLiteral("C2"), QStringLiteral("X1")).size(), 1);
    EXPECT_EQ(debts.withNumber(QStringLiteral("C2"), QStringLiteral("X1"))[0].open, dec("600"));
    creation("PUR", "D1", "C1", "5", "Z", "2024-03-06");  // not a receivable module, still a receivable row
    EXPECT_EQ(debts.withNumber(QStringLiteral("C1"), QStringLiteral("D1")).size(), 2);
    EXPECT_TRUE(debts.list({QString(), {}, {}, {}}).isEmpty());
    EXPECT_TRUE(debts.list({QStringLiteral("C1"), {}, {}, QVector<DebtKey>{}}).isEmpty());
}

TEST_P(OpenDebtsTest, ThePayablesReadTheirOwnTables) {
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'S1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ap_createap (apprecord, docno, docdate, personid, taxno, "
                       "afterdiscount, amountvat) VALUES ('PUR', 'B1', '2024-02-01', 'S1', 'T', 100, 7)"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_payment (docno, personid) VALUES ('PY1', 'S1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ap_payment_sub (docno, rowitem, doctype_ref, apprecord_ref, docno_ref, "
                       "taxno_ref, payment) VALUES ('PY1', 1, 'B', 'PUR', 'B1', 'T', 7)"));
    creation("PUR", "B1", "S1", "999", "T", "2024-02-01");  // a receivable row of the same code
    const QVector<OpenDebt> open = OpenDebts(conn, Side::Purchase).list({QStringLiteral("S1"), {}, {}, {}});
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].amount, dec("107"));
    EXPECT_EQ(open[0].open, dec("100"));
}

// A person's debts are read by the person's indexes and their settlements by the
// settled number's, never by reading every debt of every person.
TEST_P(OpenDebtsTest, APersonsDebtsAreFoundByIndex) {
    fill();
    if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = off"));  // a few rows only
    const QString sql = QStringLiteral(
        "SELECT h.docno_ref, (SELECT SUM(l.payment) FROM tb_ar_receipt_sub l INNER JOIN tb_ar_receipt r ON r.docno = "
        "l.docno WHERE l.docno_ref = h.docno_ref AND r.personid = h.personid) FROM v_ar_historyrec h WHERE "
        "h.personid = 'C1'");
    const QString plan =
        rowsOf((isPg() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql).join('\n');
    if (isPg()) conn.Execute(QStringLiteral("SET enable_seqscan = on"));
    // Each source by one of the person's indexes (its own, or the one of its debts still open).
    for (const char* index : {"ix_ar_beginterm_", "ix_ar_createar_", "ix_ar_adjustar_"})
        EXPECT_TRUE(plan.contains(QLatin1String(index) + QStringLiteral("person")) ||
                    plan.contains(QLatin1String(index) + QStringLiteral("open")))
            << index << "\n"
            << plan.toStdString();
    EXPECT_TRUE(plan.contains(QLatin1String("ix_ar_receipt_sub_docref"))) << plan.toStdString();
}

// Debts named by their keys are read by each source's key, not by a walk of the person's
// debts, which grows with every debt the person ever had (SQLite plans without statistics;
// PostgreSQL weighs its own, and is tested on a plan it keeps in
// TheSavesLookUpKeepsOnePlanAsTheCompanyFills).
TEST_P(OpenDebtsTest, DebtsNamedByTheirKeysAreReadByTheSourcesKeys) {
    fill();
    for (int i = 0; i < 300; ++i)
        creation("AR", qPrintable(QStringLiteral("M%1").arg(i)), "C1", "10", "T-M", "2024-02-01");
    const QVector<DebtKey> keys{
        {DebtClass::Creation, QStringLiteral("AR"), QString(), QStringLiteral("P1")},
        {DebtClass::Adjustment, QStringLiteral("SAL"), QStringLiteral("SR"), QStringLiteral("N1")},
        {DebtClass::Opening, QStringLiteral("AR"), QString(), QStringLiteral("BF1")}};
    QStringList sent;
    conn.traceStatements(&sent);
    const QVector<OpenDebt> open = OpenDebts(conn, Side::Sales).list({QStringLiteral("C1"), {}, {}, keys});
    conn.traceStatements(nullptr);
    QStringList found;
    for (const OpenDebt& d : open) found << d.key.docno + QLatin1Char(' ') + d.open.toString(2);
    found.sort();
    EXPECT_EQ(found, (QStringList{"BF1 150.00", "N1 -150.00", "P1 600.00"}));
    QString sql;
    for (const QString& s : std::as_const(sent))
        if (s.contains(QLatin1String("v_ar_historyrec"))) sql = s;
    ASSERT_FALSE(sql.isEmpty()) << sent.join(QLatin1Char('\n')).toStdString();
    sql.remove(QRegularExpression(QStringLiteral("^(prepare|read): ")));
    // The person, each key's module, kind and number, then the keys' numbers, modules and
    // kinds (the classes are codes of the statement).
    const QStringList values{"C1",  "AR", "",   "P1",  "SAL", "SR",  "N1", "AR", "",
                             "BF1", "P1", "N1", "BF1", "AR",  "SAL", "",   "SR"};
    if (isPg()) return;
    ASSERT_EQ(sql.count(QLatin1Char('?')), values.size()) << sql.toStdString();
    QVariantList bound;
    for (const QString& v : values) bound << v;
    const QString plan = rowsOf(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, bound).join(QLatin1Char('\n'));
    for (const char* person : {"ix_ar_beginterm_person", "ix_ar_createar_person", "ix_ar_adjustar_person"})
        EXPECT_FALSE(plan.contains(QLatin1String(person))) << person << "\n" << plan.toStdString();
    for (const char* key :
         {"sqlite_autoindex_tb_ar_beginterm_1 (docno=?)", "sqlite_autoindex_tb_ar_createar_1 (apprecord=? AND docno=?)",
          "sqlite_autoindex_tb_ar_adjustar_1 (apprecord=? AND doctype=? AND docno=?)"})
        EXPECT_TRUE(plan.contains(QLatin1String(key))) << key << "\n" << plan.toStdString();
}

// The plan PostgreSQL keeps for the look-up a settlement's save sends, whatever the tables
// held when it was made: by the debt's number through the lines' index, each line's settlement
// by its key, never every settlement of the person for each debt (a plan made while the
// tables were empty and kept as they fill), and only the sources of the keys' classes, so
// that the server keeps it rather than plan the view's every source anew at each save.
// SQLite plans a statement from its indexes.
TEST_P(OpenDebtsTest, TheSavesLookUpKeepsOnePlanAsTheCompanyFills) {
    if (!isPg()) GTEST_SKIP() << "a plan kept for a prepared statement";
    const QVector<DebtKey> keys{{DebtClass::Creation, QStringLiteral("AR"), QString(), QStringLiteral("P1")}};
    QStringList sent;
    conn.traceStatements(&sent);
    OpenDebts(conn, Side::Sales).list({QStringLiteral("C1"), {}, {}, keys, true, true});
    conn.traceStatements(nullptr);
    QString sql;
    for (const QString& s : std::as_const(sent))
        if (s.contains(QLatin1String("v_ar_historyrec"))) sql = s;
    ASSERT_FALSE(sql.isEmpty()) << sent.join(QLatin1Char('\n')).toStdString();
    if (sql.startsWith(QLatin1String("prepare: "))) sql = sql.mid(9);
    int n = 0;
    for (int at = sql.indexOf(QLatin1Char('?')); at >= 0; at = sql.indexOf(QLatin1Char('?'), at))
        sql.replace(at, 1, QStringLiteral("$%1").arg(++n));
    const auto keptPlan = [&] {
        conn.Execute(QStringLiteral("PREPARE kept_look_up AS ") + sql);
        conn.Execute(QStringLiteral("SET plan_cache_mode = force_generic_plan"));
        const QString plan =
            rowsOf(QStringLiteral("EXPLAIN EXECUTE kept_look_up('C1', 'AR', '', 'P1', 'P1', 'AR', '')"))
                .join(QLatin1Char('\n'));
        conn.Execute(QStringLiteral("RESET plan_cache_mode"));
        conn.Execute(QStringLiteral("DEALLOCATE kept_look_up"));
        return plan;
    };
    const auto byTheDebt = [](const QString& plan) {
        EXPECT_TRUE(plan.contains(QLatin1String("ix_ar_receipt_sub_docref"))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QLatin1String("Index Cond: (docno = l.docno)"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("ix_ar_receipt_person"))) << plan.toStdString();
        for (const char* other : {"tb_ar_beginterm", "tb_ar_adjustar", "tb_chq_chequeresult_sub"})
            EXPECT_FALSE(plan.contains(QLatin1String(other))) << other << "\n" << plan.toStdString();
    };
    SCOPED_TRACE("an empty company");
    byTheDebt(keptPlan());
    // A thousand receipts of the person, each paying a debt of its own, the planner told.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                       "amountvat, vattype, basevat) SELECT 'AR', 'P' || i, '2024-03-01', 'C1', 'T-P' || i, "
                       "100, 0, 1, 100 FROM generate_series(1, 1000) i"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt (docno, docdate, personid) SELECT 'R' || i, '2024-06-01', "
                       "'C1' FROM generate_series(1, 1000) i"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                       "docno_ref, taxno_ref, payment) SELECT 'R' || i, 1, 'B', 'AR', '', 'P' || i, 'T-P' || i, "
                       "40 FROM generate_series(1, 1000) i"));
    for (const char* t : {"tb_ar_receipt", "tb_ar_receipt_sub", "tb_ar_createar"})
        conn.Execute(QStringLiteral("ANALYZE ") + QLatin1String(t));
    SCOPED_TRACE("a thousand receipts of the person");
    byTheDebt(keptPlan());
    const QVector<OpenDebt> open = OpenDebts(conn, Side::Sales).list({QStringLiteral("C1"), {}, {}, keys, true, true});
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].open, dec("60"));
}

}  // namespace

INSTANTIATE_DB_TEST(OpenDebtsTest);
