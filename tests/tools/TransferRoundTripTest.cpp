// The company transfer through its window, all ten items with links: an SQLite company
// into an empty PostgreSQL one and from there into a new SQLite company. The company holds
// rows of every table an item writes, and documents of every trading kind (numbered alike)
// and a receipt with what they own by their source. Every table comes back row for row,
// the result list counts what each item wrote, and the PostgreSQL company holds as many
// rows of every table as the source.
#include "core/Decimal.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/clsIniFiles.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "db/clsDatabase.h"
#include "documents/debts/Settlement.h"
#include "documents/trading/TradingKinds.h"
#include "opendebts/KeptOpenDebts.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/ModalAnswers.h"
#include "support/OtherDb.h"
#include "support/TestDataGroup.h"
#include "support/TestDb.h"
#include "support/TransferUser.h"
#include "tools/frm_Sys_TransferBTCompany.h"
#include "upkeep/transfer/CompanyTransfer.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using schema::Column;
using schema::Table;

const schema::Registry& reg() { return schema::Registry::instance(); }

QVariant money(const QString& text) { return QVariant::fromValue(*Decimal::parse(text)); }

// A value of a column for the n-th row of its table.
QVariant valueOf(const Column& c, int n) {
    if (c.isText()) {
        const QString s = QStringLiteral("ก%1'x").arg(n);
        return c.length > 0 ? s.left(c.length) : s;
    }
    if (c.type == schema::Type::DateTime) return QDateTime(QDate(2024, 3, n), QTime(9, n));
    if (c.isExactNumber()) return money(QStringLiteral("%1.25").arg(n));
    return n;
}

// n rows of a table: every key column and the named ones set, the rest left NULL, except
// those that may not be.
void fill(Connection& c, const Table& t, int rows, QStringList alsoSet,
          const QVector<transfer::NamedRule>& rules = {}) {
    // Values the named rules keep as they are: a rule changes only what the company
    // could not hold as it stands.
    QStringList zero;
    for (const transfer::NamedRule& r : rules) {
        if (r.rule == transfer::ColumnRule::NullAsZero || r.rule == transfer::ColumnRule::NullAs) alsoSet << r.column;
        if (r.rule == transfer::ColumnRule::Zero) zero << r.column;
    }
    for (int n = 1; n <= rows; ++n) {
        QStringList names;
        QVariantList values;
        for (const Column& col : t.columns) {
            if (col.identity) continue;
            if (zero.contains(col.name, Qt::CaseInsensitive)) {
                names << col.name;
                values << 0;
                continue;
            }
            const bool set = t.key.contains(col.name, Qt::CaseInsensitive) ||
                             alsoSet.contains(col.name, Qt::CaseInsensitive) ||
                             (col.notNull && col.defaultValue.isEmpty());
            if (!set) continue;
            names << col.name;
            values << valueOf(col, n);
        }
        c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t.name, names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
                  values);
    }
}

// One row of a table: the values named, and those a column may not be without.
void put(Connection& c, const QString& table, const QVariantMap& v) {
    const Table& t = *reg().table(table);
    QStringList names;
    QVariantList values;
    for (const Column& col : t.columns) {
        if (v.contains(col.name.toLower())) {
            names << col.name;
            values << v.value(col.name.toLower());
        } else if (col.notNull && col.defaultValue.isEmpty() && !col.identity) {
            names << col.name;
            values << valueOf(col, 1);
        }
    }
    c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(t.name, names.join(','), QStringList(names.size(), QStringLiteral("?")).join(',')),
              values);
}

// What a document owns under its source (module, kind, number), as the posting writers
// file it: a staged voucher with a line and its journal copy with a line, a tax row, with
// `paid` a cheque and a transfer; `n` tells the documents' rows apart.
void ownedRows(Connection& c, const QString& module, const QString& kind, const QString& docno, int n, bool paid) {
    const QString voucher = QStringLiteral("J%1").arg(n);
    const QVariantMap staged{{"app_rec", module}, {"doctype", kind}, {"docno_ref", docno}, {"bookid", "GS"}};
    QVariantMap v = staged;
    v["docno"] = voucher;
    put(c, "tb_gl_trans2plm", v);
    v["rowitem"] = 1;
    v["amount"] = money(QStringLiteral("12345678901.2345"));
    put(c, "tb_gl_transsub2plm", v);
    put(c, "tb_gl_trans",
        {{"apprecord", module}, {"bookid", "GS"}, {"docno", voucher}, {"docdate", QDate(2024, 3, 5)}});
    put(c, "tb_gl_transsub",
        {{"apprecord", module},
         {"bookid", "GS"},
         {"docno", voucher},
         {"rowitem", 1},
         {"amountdr", money(QStringLiteral("0.0001"))}});
    put(c, "tb_vat_doctax",
        {{"apprecord", module},
         {"doctype", kind},
         {"docno_ref", docno},
         {"taxno", QStringLiteral("T%1").arg(n)},
         {"personid", "P1"},
         {"statustax", "S"},
         {"taxdate", QDate(2024, 3, 5)}});
    if (!paid) return;
    put(c, "tb_chq_chequetrans",
        {{"apprecord", module},
         {"doctype", kind},
         {"docno", docno},
         {"bookid", ""},
         {"rowitem", 1},
         {"chqno", QStringLiteral("Q%1").arg(n)},
         {"bankid", "BK"},
         {"inout", "I"},
         {"acc_id", ""},  // as the cheques' named rules leave them
         {"acc_type", ""},
         {"depositchq", "N"}});
    put(c, "tb_Sys_TransferMoney",
        {{"apprecord", module},
         {"doctype", kind},
         {"docno_ref", docno},
         {"bookid", ""},
         {"acc_bookid", QStringLiteral("B%1").arg(n)},
         {"flagstatus", "+"},
         {"rowitem", 1}});
}

// Every row of every table, a line a row in key order.
QStringList everyRow(Connection& c) {
    QStringList out;
    for (const Table& t : reg().tables()) {
        QString sql = QStringLiteral("SELECT * FROM ") + t.name;
        if (!t.key.isEmpty()) sql += QStringLiteral(" ORDER BY ") + t.key.join(QLatin1Char(','));
        QSqlQuery q = c.Query(sql);
        while (q.next()) {
            QStringList f{t.name};
            for (int i = 0; i < q.record().count(); ++i)
                f << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << f.join(QLatin1Char('|'));
        }
    }
    return out;
}

QMap<QString, qint64> counts(Connection& c) {
    QMap<QString, qint64> out;
    for (const Table& t : reg().tables())
        out[t.name] = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t.name).toLongLong();
    return out;
}

class TransferRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        useTestConfig(m_dir.path());
        setProgramFolder(m_dir.path());
        QString why;
        if (!m_pg.open(DbEngine::PostgreSQL, m_dir.path(), &why)) {
            if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
        schema::createSchema(m_pg.conn);
        addTransferUser(m_pg.conn);
        ConnectionText source;
        source.engine = DbEngine::SQLite;
        source.dataSource = m_dir.path() + QStringLiteral("/test.db");
        Connection made;
        made.CreateIfMissing = true;
        ASSERT_TRUE(made.Open(source.toString())) << made.lastError().toStdString();
        schema::createSchema(made);
        addTransferUser(made);
        made.Close();
        m_sourceText = source.toString();
        m_copyText = m_dir.path() + QStringLiteral("/copy.db");
        {
            ConnectionText copy = source;
            copy.dataSource = m_copyText;
            Connection c;
            c.CreateIfMissing = true;
            ASSERT_TRUE(c.Open(copy.toString())) << c.lastError().toStdString();
            schema::createSchema(c);
            addTransferUser(c);
            m_copyText = copy.toString();
        }
        ASSERT_TRUE(gobjConnection().Open(m_sourceText)) << gobjConnection().lastError().toStdString();

        ConnectionText pg;
        ASSERT_TRUE(ConnectionText::parse(m_pg.conn.reopenText(), pg));
        clsIniFiles ini;
        ini.setIniFile(gs_configpath);
        ini.WriteString("SDB1", "COMPANY", QStringLiteral("ต้นทาง"));
        ini.WriteString("SDB1", "DBNAME", QStringLiteral("test.db"));
        ini.WriteString("SDB3", "COMPANY", QStringLiteral("สำเนา"));
        ini.WriteString("SDB3", "DBNAME", QStringLiteral("copy.db"));
        writeTestGroup(ini, "SDB2", QStringLiteral("เซิร์ฟเวอร์"), pg);
        m_pgText = m_pg.conn.reopenText();

        m_answers.msgBox([](const QString&, MsgStyle, const QString&) { return MsgAnswer::Yes; });
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errDescription();
            return int(ErrWindowDismiss);
        });
    }
    void TearDown() override {
        qunsetenv("PGOPTIONS");
        setProgramFolder(QString());
        gobjConnection().Close();
    }

    // Every item ticked with N into the group; the result list's counts.
    QStringList runAll(const char* fromGroup, const char* toGroup) {
        gobjDatabase().setGroupDataID(QLatin1String(fromGroup));
        frm_Sys_TransferBTCompany w;
        w.setCompanyLogin(transferLogin());
        w.show();
        QApplication::setActiveWindow(&w);
        for (int i = 0; i < w.cboDestination->count(); ++i)
            if (w.cboDestination->itemText(i).startsWith(QStringLiteral("{%1}").arg(QLatin1String(toGroup))))
                w.cboDestination->setCurrentIndex(i);
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
        w.optOption[0]->setChecked(true);
        QTest::mouseClick(w.cmdApplyAll, Qt::LeftButton);
        QSignalSpy ended(&w, &frm_Sys_TransferBTCompany::runEnded);
        QTest::mouseClick(w.cmdStart, Qt::LeftButton);
        EXPECT_TRUE(w.isRunning());
        EXPECT_TRUE(ended.wait(120000));
        QStringList out;
        for (int i = 0; i < w.ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = w.ListView2->topLevelItem(i);
            EXPECT_TRUE(item->text(2).startsWith(QStringLiteral("โอนแล้ว"))) << i << item->text(2).toStdString();
            out << item->text(1);
        }
        return out;
    }

    QTemporaryDir m_dir;
    OtherDb m_pg;
    QString m_sourceText, m_copyText, m_pgText;
    QStringList errors;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

}  // namespace

TEST_F(TransferRoundTripTest, SQLiteIntoPostgreSQLAndBack) {
    // A few rows of every table an item writes, with their lines, and what the result list
    // should count: the rows of each item's own tables.
    QStringList expected;
    Connection& source = gobjConnection();
    {
        Transaction tx(source);
        for (const char* item : {"T1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10"}) {
            qint64 n = 0;
            QSet<QString> done;
            for (const transfer::TransferStep& s : transfer::stepsOf(QLatin1String(item))) {
                const Table& t = *reg().table(s.table);
                if (!done.contains(t.name)) {
                    // A table of several kinds holds rows of each kind.
                    fill(source, t, 3, s.dateColumn.isEmpty() ? QStringList() : QStringList{s.dateColumn}, s.rules);
                    done.insert(t.name);
                    for (const transfer::LinkedRows& l : s.children)
                        fill(source, *reg().table(l.table), 3, {}, l.rules);
                }
                n += 3;
            }
            expected << QString::number(n);
        }
        // The first document of each trading kind (all numbered alike) and of the receipts,
        // with what it owns; the trading kinds with their stock movement and debt row.
        int n = 0;
        for (const TradingKindRow& k : tradingKinds()) {
            const QString docno = valueOf(*reg().table(k.table)->column(QStringLiteral("docno")), 1).toString();
            const QString module = k.isSale() ? QStringLiteral("SAL") : QStringLiteral("PUR");
            ownedRows(source, module, k.stockType, docno, ++n, k.terms == TradingTerms::Cash);
            put(source, "tb_ic_warehouse", {{"docno", docno}, {"doctype", k.stockType}});
            put(source, "tb_ic_warehouse_sub", {{"docno", docno}, {"doctype", k.stockType}, {"rowitem", 1}});
            if (k.terms == TradingTerms::Credit)
                put(source, k.debtTable, {{"apprecord", module}, {"docno", docno}, {"docdate", QDate(2024, 3, 5)}});
            else if (k.terms == TradingTerms::Adjustment)
                put(source, k.debtTable,
                    {{"apprecord", module},
                     {"doctype", k.stockType},
                     {"docno", docno},
                     {"docdate", QDate(2024, 3, 5)}});
        }
        const SettlementKind& receipt = settlementKind(Side::Sales);
        ownedRows(source, receipt.module, receipt.postingKind,
                  valueOf(*reg().table(receipt.table)->column(QStringLiteral("docno")), 1).toString(), ++n, true);
        // A removed voucher's last version goes with the journal.
        put(source, "tb_gl_trans_gone", {{"bookid", "GX"}, {"docno", "JVGONE"}, {"docversion", 7}});
        expected.last() = QString::number(expected.last().toLongLong() + 1);
        // Whether each debt is still open, as the program keeps it.
        for (const Side side : {Side::Sales, Side::Purchase}) KeptOpenDebts(source, side).keepAll();
        tx.commit();
    }
    const QStringList before = everyRow(source);
    const QMap<QString, qint64> sourceCounts = counts(source);

    const QStringList there = runAll("SDB1", "SDB2");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(counts(m_pg.conn), sourceCounts);

    gobjConnection().Close();
    ASSERT_TRUE(gobjConnection().Open(m_pgText)) << gobjConnection().lastError().toStdString();
    const QStringList back = runAll("SDB2", "SDB3");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(there, back);

    Connection copy;
    ASSERT_TRUE(copy.Open(m_copyText)) << copy.lastError().toStdString();
    EXPECT_EQ(everyRow(copy), before);
    EXPECT_EQ(there, expected);
}
