/*
 * Runs the data clearing against a database in which each registered table has first been given a
 * row, and compares row counts before and after. The table lists below say what must end up empty
 * for each choice of options; a registered table outside them must keep its count. The fixture
 * class fills and counts, and the tests drive either the window's start button or the clearing
 * function directly. Failure tests take their counts before the run and expect identical ones
 * afterwards, with no transaction left open. The last test covers the rights rule alone.
 */
#include "support/KeptBankMonths.h"
#include "support/KeptLedgerMonths.h"
#include "tools/HousekeepingFixture.h"
#include "tools/frmClear.h"

#include <QCheckBox>
#include <QMap>
#include <QSet>

namespace {

// Splits at blanks and skips empty parts, so the trailing blank that joins two literals adds no
// entry. Names must be written in lower case, because they are compared with the lower-case keys
// that counts() builds.
QStringList names(const char* text) { return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts); }

// The tables the clearing empties: always, with the master option, with the pattern option.
const QStringList kAlways = names(
    "tb_ap_adjustap tb_ap_beginterm tb_ap_bill tb_ap_bill_sub tb_ap_createap tb_ap_payment tb_ap_payment_sub "
    "tb_ar_adjustar tb_ar_beginterm tb_ar_bill tb_ar_bill_sub tb_ar_createar tb_ar_receipt tb_ar_receipt_sub "
    "tb_chq_chequeresult tb_chq_chequeresult_sub tb_chq_chequetrans tb_chq_depositchq tb_chq_depositchq_sub "
    "tb_chq_depositdraw tb_chq_incomeexpense tb_chq_transfer tb_gl_expense tb_gl_income "
    "tb_gl_trans2plm tb_gl_transsub2plm tb_gl_accum tb_gl_accum_year tb_gl_beginterm tb_gl_cancel tb_gl_cancelsub "
    "tb_gl_period tb_gl_periodsub tb_gl_trans tb_gl_transsub "
    "tb_ic_adjuststock tb_ic_adjuststock_sub tb_ic_beginterm tb_ic_beginterm_sub tb_ic_calstock tb_ic_countstock "
    "tb_ic_countstock_doc tb_ic_countstock_doc_sub tb_ic_countstock_sub "
    "tb_ic_stockcard tb_ic_trans tb_ic_trans_sub tb_ic_transdraw tb_ic_transdraw_sub tb_ic_transfer "
    "tb_ic_transfer_sub tb_ic_warehouse tb_ic_warehouse_sub "
    "tb_pur_purchase_cash tb_pur_purchase_cash_sub tb_pur_purchase_debit tb_pur_purchase_debit_sub "
    "tb_pur_purchase_inc tb_pur_purchase_inc_sub tb_pur_purchase_return tb_pur_purchase_return_sub "
    "tb_pur_purchase_sheet tb_pur_purchase_sheet_sub "
    "tb_sal_salecash tb_sal_salecash_sub tb_sal_saledebit tb_sal_saledebit_sub tb_sal_saleinc tb_sal_saleinc_sub "
    "tb_sal_salereturn tb_sal_salereturn_sub tb_sal_cancel tb_sal_cancel_sub "
    "tb_sys_history tb_sys_transfermoney tb_vat_doctax tbadjustpoint");
const QStringList kMaster = names(
    "tb_ap_person tb_ar_person tb_gl_accchart tb_gl_book tb_ic_location tb_ic_moreunit tb_ic_product "
    "tb_ic_product_detail tb_ic_productgroup tb_ic_store tb_ic_unit tb_sys_vendercode tb_sys_bank tb_sys_bankbook "
    "tb_sys_bankbranch tb_sys_branch tb_sys_prefix tb_sys_transport tb_sys_transport_sub tb_sys_type_bankbook "
    "tb_sys_person");
// The voucher pattern tables tb_gl_pattern_voucher and tb_gl_pattern_voucher_sub are left out on
// purpose: the pattern option blanks columns in them but must keep their rows.
const QStringList kPattern = names("tb_gl_template tb_gl_template_sub tb_gl_pattern tb_gl_pattern_sub");

}  // namespace

// Both helpers walk the schema registry instead of a fixed list, so a table newly added to the
// registry is filled and counted without a change here. Until its name is also put in one of the
// lists above, the tests expect clearing to leave it alone.
class ClearDataTest : public HousekeepingDbTest {
protected:
    // One more row in every table of the registry; `round` keeps the keys of each call apart.
    void fillEveryTable(QChar round) {
        // Rows go in following the registry's table order, one insert per table.
        for (const schema::Table& t : schema::Registry::instance().tables()) {
            Values values;
            for (const schema::Column& c : t.columns) {
                // Identity columns get their value from the database, so none is supplied.
                if (c.identity) continue;
                QVariant v;
                switch (c.type) {
                    case schema::Type::VarChar:
                        // The round letter comes first so that it survives the cut to the column's
                        // length: for round A a column of length 1 gets "A", length 2 gets "AZ",
                        // and length 3 or more gets "AZ9".
                        v = (QString(round) + QStringLiteral("Z9")).left(c.length);
                        break;
                    case schema::Type::Text:
                        v = QString(round) + QStringLiteral("Z9");
                        break;
                    case schema::Type::Money:
                    case schema::Type::Numeric:
                        v = QVariant::fromValue(Decimal(1));
                        break;
                    case schema::Type::Float:
                        v = 1.5;
                        break;
                    case schema::Type::DateTime:
                        v = QDate(2024, 1, 15);
                        break;
                    case schema::Type::Blob:
                        v = QByteArray("x");
                        break;
                    default:
                        // The remaining types take a number derived from the round letter: 'A' is
                        // 65, 'B' 66, 'C' 67 and 'D' 68. The values therefore differ between
                        // rounds and have at most two digits.
                        v = round.unicode() % 100;
                        break;
                }
                values.push_back({c.name, v});
            }
            insertRow(conn, t.name, values);
        }
    }

    // Rows per table (lower-case name), in one query; a dropped table is left out.
    QMap<QString, qint64> counts(const QString& dropped = QString()) {
        // Builds one SELECT per table, each yielding the name as a literal beside its count. The
        // dropped table has to be skipped, since naming a table that no longer exists would make
        // the whole joined query fail.
        QStringList parts;
        for (const schema::Table& t : schema::Registry::instance().tables())
            if (t.name.compare(dropped, Qt::CaseInsensitive) != 0)
                parts << QStringLiteral("SELECT '%1', COUNT(*) FROM %2").arg(t.name.toLower(), t.name);
        QMap<QString, qint64> m;
        QSqlQuery q = conn.Query(parts.join(QStringLiteral(" UNION ALL ")));
        while (q.next()) m[q.value(0).toString()] = q.value(1).toLongLong();
        return m;
    }
};

TEST_P(ClearDataTest, EmptiesExactlyTheListedTablesForEachChoiceOfOptions) {
    // Guards the lists themselves: a blank forgotten between two adjacent literals would fuse two
    // table names into one, and the size would fall by one.
    ASSERT_EQ(kAlways.size(), 77);
    ASSERT_EQ(kMaster.size(), 21);
    ASSERT_EQ(kPattern.size(), 4);
    struct Choice {
        bool master, pattern;
        QChar round;
    };
    // The rounds share one database, so tables kept in one round still hold those rows in the
    // next. In round B, for example, the master tables contain the rows of both A and B, which is
    // why each round needs its own letter.
    for (const Choice& choice :
         {Choice{false, false, 'A'}, Choice{false, true, 'B'}, Choice{true, false, 'C'}, Choice{true, true, 'D'}}) {
        SCOPED_TRACE(QStringLiteral("master %1 pattern %2").arg(choice.master).arg(choice.pattern).toStdString());
        fillEveryTable(choice.round);
        const QMap<QString, qint64> before = counts();
        // These three snapshots are taken after filling and before clearing. They hold column
        // contents, because a row that is reset or blanked in place does not show in the row
        // counts.
        const QStringList runningIds =
            rowsOf("SELECT id, pattern, lastdocno, running_yn FROM tb_sys_docruning ORDER BY id");
        const QStringList voucherPatterns =
            rowsOf("SELECT patternid, branchid, bookid FROM tb_gl_pattern_voucher ORDER BY patternid");
        const QStringList voucherLines =
            rowsOf("SELECT patternid, rowitem, accno FROM tb_gl_pattern_voucher_sub ORDER BY patternid, rowitem");

        // Starts from the tables cleared in every case and adds the optional lists, giving the
        // exact set expected to be empty for this choice.
        QSet<QString> emptied(kAlways.begin(), kAlways.end());
        if (choice.master) emptied.unite(QSet<QString>(kMaster.begin(), kMaster.end()));
        if (choice.pattern) emptied.unite(QSet<QString>(kPattern.begin(), kPattern.end()));

        prompts.clear();
        frmClear w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("CLEAR DATA"));
        w.chkDelMaster->setChecked(choice.master);
        w.chkDelPatternGL->setChecked(choice.pattern);
        w.cmdStart_Click();
        EXPECT_EQ(prompts,
                  (QStringList{QStringLiteral("คุณต้องการล้างข้อมูลทั้งหมด?"), QStringLiteral("สิ้นสุดการล้างฐานข้อมูล..")}));

        const QMap<QString, qint64> after = counts();
        // Both maps come from the same registry, so each key of the first is present in the
        // second. Checking the kept tables as well catches clearing that goes too far.
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (emptied.contains(it.key()))
                EXPECT_EQ(after[it.key()], 0) << it.key().toStdString();
            else
                EXPECT_EQ(after[it.key()], it.value()) << it.key().toStdString();
        }
        // Users, rights and settings are never among the emptied tables.
        EXPECT_GT(after["tb_sys_user"], 0);
        EXPECT_GT(after["tb_sys_userpermission"], 0);
        EXPECT_GT(after["tb_sys_constant"], 0);

        // The master option resets every running-number series; the pattern option blanks the
        // voucher patterns' branch, book and accounts but keeps their rows.
        QStringList series = runningIds;
        // Only the id survives in the expected row: "X|P|12|1" becomes "X|||0", with pattern and
        // last number empty and the running flag 0.
        if (choice.master)
            for (QString& r : series) r = r.section('|', 0, 0) + QStringLiteral("|||0");
        EXPECT_EQ(rowsOf("SELECT id, pattern, lastdocno, running_yn FROM tb_sys_docruning ORDER BY id"), series);
        QStringList heads = voucherPatterns, lines = voucherLines;
        // A head "P|B|K" becomes "P||", and a line "P|1|4000" becomes "P|1|": the keys stay and
        // the rest is blank. Without the pattern option both lists must match their snapshots
        // unchanged.
        if (choice.pattern) {
            for (QString& r : heads) r = r.section('|', 0, 0) + QStringLiteral("||");
            for (QString& r : lines) r = r.section('|', 0, 1) + QStringLiteral("|");
        }
        EXPECT_EQ(rowsOf("SELECT patternid, branchid, bookid FROM tb_gl_pattern_voucher ORDER BY patternid"), heads);
        EXPECT_EQ(rowsOf("SELECT patternid, rowitem, accno FROM tb_gl_pattern_voucher_sub ORDER BY patternid, rowitem"),
                  lines);
    }
}

// Clearing takes the kept months of the journal and the bank books with the lines
// (PostgreSQL empties tables without telling their triggers).
TEST_P(ClearDataTest, ClearedLinesTakeTheirKeptMonthsWithThem) {
    fillEveryTable('A');
    // The kept months must exist before the run, otherwise the emptiness checks at the end would
    // pass without proving anything.
    ASSERT_FALSE(keptLedgerMonths(conn).isEmpty());
    ASSERT_FALSE(keptBankMonths(conn).isEmpty());
    prompts.clear();
    frmClear w;
    w.cmdStart_Click();
    EXPECT_TRUE(keptLedgerMonths(conn).isEmpty()) << keptLedgerMonths(conn).join(' ').toStdString();
    EXPECT_TRUE(keptBankMonths(conn).isEmpty()) << keptBankMonths(conn).join(' ').toStdString();
}

TEST_P(ClearDataTest, AFailurePartWayLeavesEverythingAsItWas) {
    fillEveryTable('A');
    // The last step fails: its table is gone.
    dropTable("tbAdjustPoint");
    const QMap<QString, qint64> before = counts("tbAdjustPoint");
    // The counts cannot reveal a numbering series that was reset in place, so its contents are
    // compared too. With the master option on, that reset belongs to the work that has to be
    // undone.
    const QStringList series = rowsOf("SELECT id, pattern, lastdocno, running_yn FROM tb_sys_docruning ORDER BY id");
    frmClear w;
    w.chkDelMaster->setChecked(true);
    w.chkDelPatternGL->setChecked(true);
    w.cmdStart_Click();
    // The question and the failure message are expected, in that order. This is an ASSERT because
    // the next check indexes the second prompt.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("ล้างข้อมูลไม่สำเร็จ ข้อมูลในฐานข้อมูลยังคงเดิม")))
        << prompts[1].toStdString();
    EXPECT_EQ(counts("tbAdjustPoint"), before);
    EXPECT_EQ(rowsOf("SELECT id, pattern, lastdocno, running_yn FROM tb_sys_docruning ORDER BY id"), series);
    EXPECT_EQ(conn.TransactionLevel(), 0);
}

TEST_P(ClearDataTest, AFailureFromTheMiddleOfTheRunIsUndoneToo) {
    fillEveryTable('A');
    const QMap<QString, qint64> before = counts();
    HousekeepingHooks hooks;
    hooks.stepped = [](const QString& step) {
        // The hook receives the name of a step and throws at this one, imitating a connection
        // error in the middle of the run. If no step reported that name, nothing would be thrown
        // and the EXPECT_THROW below would fail.
        if (step == QLatin1String("tb_gl_transsub")) throw SvError(5, QStringLiteral("lost connection"));
    };
    // Called without the window, so the error must reach the caller after the work is rolled back
    // rather than being turned into a prompt.
    EXPECT_THROW(clearData(gobjConnection(), true, true, hooks), SvError);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(gobjConnection().TransactionLevel(), 0);
}

TEST_P(ClearDataTest, NoAnswerAndNoRightsLeaveTheDatabaseUntouched) {
    fillEveryTable('A');
    const QMap<QString, qint64> before = counts();
    msgAnswer = MsgAnswer::No;
    frmClear w;
    w.cmdStart_Click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("คุณต้องการล้างข้อมูลทั้งหมด?")});
    EXPECT_EQ(counts(), before);

    prompts.clear();
    msgAnswer = MsgAnswer::Yes;
    logInClerk(QStringLiteral("M"));
    // Logging in the clerk may itself add rows, so a fresh baseline is taken for the second half.
    const QMap<QString, qint64> withClerk = counts();
    // The same window object is used although the user changed after it was built, so the refusal
    // must depend on the user at the time of the click.
    w.cmdStart_Click();
    // Refused before any question.
    EXPECT_EQ(prompts, QStringList{kMaintenanceRefused});
    EXPECT_EQ(counts(), withClerk);
}

// ---- the rights rule -------------------------------------------------------------------------

TEST_P(ClearDataTest, MaintenanceRightsNeedMenuEditAndDeleteAndFailClosed) {
    struct Case {
        const char* rights;
        bool allowed;
    };
    bool first = true;
    for (const Case& c : {Case{"", false}, Case{"M", false}, Case{"ME", false}, Case{"IED", false}, Case{"MED", true},
                          Case{"MIED", true}}) {
        SCOPED_TRACE(c.rights);
        if (first)
            logInClerk(QString::fromLatin1(c.rights));
        else if (*c.rights) {
            // The clerk is logged in only once; later cases replace the permission row. Deleting
            // first keeps rights from the previous case from adding to the new ones.
            conn.Execute("DELETE FROM tb_sys_userpermission WHERE userid = 'CLERK'");
            insertRow(
                conn, "tb_sys_userpermission",
                {{"groupid", "CLK"}, {"userid", "CLERK"}, {"menuid", kMaintenanceMenuId}, {"permission", c.rights}});
        }
        first = false;
        EXPECT_EQ(hasMaintenanceRights(gobjConnection()), c.allowed);
    }
    // With no user object at all the answer must be a plain refusal, not a crash.
    gobjUser.reset();
    EXPECT_FALSE(hasMaintenanceRights(gobjConnection()));
    logIn("ADMIN", "ADMIN");
    EXPECT_TRUE(hasMaintenanceRights(gobjConnection()));
    // A look-up that cannot run grants nothing, and says why.
    dropView("v_sys_adetailuser");
    // The failed look-up has to come back as false instead of an exception, even for the user who
    // was allowed a moment earlier.
    EXPECT_FALSE(hasMaintenanceRights(gobjConnection()));
    EXPECT_EQ(errors, QStringList{QStringLiteral("fGetUserPermision")});
}

INSTANTIATE_DB_TEST(ClearDataTest);
