/*
 * Drives the windows that clean, recode and delete journal and staged vouchers against a real
 * database, and checks that the window registry can build them. JournalToolsTest empties the
 * tables concerned and offers helpers that insert rows; BookChangeTest and ToolFailureTest add
 * their own rows on top. A test seeds its rows, sets the controls of a window, calls its click
 * handler directly and then reads the tables back. What the window says arrives in lists shared
 * through the fixture: prompts for message boxes, errors and errorTexts for failures. Where
 * nothing may change, everything() is taken before the click and compared after it, so seeding has
 * to be finished by then.
 */
#include "postings/JournalLock.h"
#include "session/MenuRegistry.h"
#include "sumvera/HousekeepingWindows.h"
#include "support/LockWaits.h"
#include "tools/HousekeepingFixture.h"
#include "tools/frmChangeAccnoTrans.h"
#include "tools/frmChangeBookID.h"
#include "tools/frmCleanTransGL.h"
#include "tools/frmDelDocno.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

// Each test starts with the seven tables listed in SetUp empty, so expected lists can name
// complete table contents.
class JournalToolsTest : public HousekeepingDbTest {
protected:
    // Derived fixtures must call this first and insert afterwards, because it deletes whatever the
    // tables hold.
    void SetUp() override {
        HousekeepingDbTest::SetUp();
        // Leaving the base SetUp by a failed assertion or a skip does not leave this one, and
        // without a database the deletes below would fail.
        if (HasFatalFailure() || IsSkipped()) return;
        for (const char* t : {"tb_gl_trans", "tb_gl_transsub", "tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_vat_doctax",
                              "tb_gl_accchart", "tb_gl_book"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
    }

    // Journal header and line.
    void head(const QString& book, const QString& docno, const QVariant& app, const QString& desc = QString()) {
        // The source code is a QVariant so that a test can store NULL, which the clean-up has to
        // treat differently from any code.
        insertRow(conn, "tb_gl_trans",
                  {{"bookid", book},
                   {"docno", docno},
                   {"apprecord", app},
                   {"docdate", QDate(2024, 1, 10)},
                   {"description", desc}});
    }
    // A line carries its own source code and needs no header. Tests use both freedoms: a code that
    // differs from the header's, and a line whose header does not exist.
    void line(const QString& book, const QString& docno, int row, const QVariant& app, const QString& acc = "A100") {
        insertRow(conn, "tb_gl_transsub",
                  {{"bookid", book}, {"docno", docno}, {"rowitem", row}, {"apprecord", app}, {"accno", acc}});
    }
    // Staged voucher header and line.
    void staged(const QString& book, const QString& docno, const QString& ref, const QVariant& branch,
                const QString& app, const QDate& date = QDate(2024, 1, 10)) {
        // The reference is what tells staged vouchers apart in the expected lists, as one document
        // number may be staged in several books. The branch may be NULL.
        insertRow(conn, "tb_gl_trans2plm",
                  {{"bookid", book},
                   {"docno", docno},
                   {"docno_ref", ref},
                   {"branchid", branch},
                   {"app_rec", app},
                   {"docdate", date},
                   {"description", "d " + docno}});
    }
    // Lines belong to a header by reference and branch together. The name defaults to a value that
    // no chart row uses, so a refreshed name can be told from an untouched one.
    void stagedLine(const QString& book, const QString& docno, int row, const QString& ref, const QVariant& branch,
                    const QString& acc, const QString& accname = "old") {
        insertRow(conn, "tb_gl_transsub2plm",
                  {{"bookid", book},
                   {"docno", docno},
                   {"rowitem", row},
                   {"docno_ref", ref},
                   {"branchid", branch},
                   {"accno", acc},
                   {"accname", accname}});
    }
    // The person is fixed, so rows differ by tax number; the link to a document is docno_ref.
    void tax(const QString& taxno, const QString& status, const QString& ref) {
        insertRow(conn, "tb_vat_doctax",
                  {{"taxno", taxno}, {"personid", "C1"}, {"statustax", status}, {"docno_ref", ref}});
    }

    QStringList journal() { return rowsOf("SELECT bookid, docno, apprecord FROM tb_gl_trans ORDER BY bookid, docno"); }
    QStringList journalLines() {
        return rowsOf(
            "SELECT bookid, docno, rowitem, apprecord, accno FROM tb_gl_transsub ORDER BY bookid, docno, rowitem");
    }
    // Ordered by reference and not by number, because two staged vouchers may share a number.
    QStringList stagedHeads() {
        return rowsOf("SELECT bookid, docno, docno_ref FROM tb_gl_trans2plm ORDER BY bookid, docno_ref");
    }
    QStringList stagedLines() {
        return rowsOf(
            "SELECT bookid, docno, rowitem, docno_ref, accno, accname FROM tb_gl_transsub2plm "
            "ORDER BY bookid, docno_ref, rowitem");
    }
    QStringList taxRows() { return rowsOf("SELECT taxno, statustax, docno_ref FROM tb_vat_doctax ORDER BY taxno"); }
    // One snapshot of the five tables. The separators keep a row at the end of one list from
    // passing for a row at the start of the next. Columns that the five queries do not select,
    // such as description or branchid, are outside the comparison.
    QStringList everything() {
        return QStringList() << journal() << "--" << journalLines() << "--" << stagedHeads() << "--" << stagedLines()
                             << "--" << taxRows();
    }

    // Selects by the item's data, not by its caption; findData gives -1 for an unknown code. The
    // assertion leaves this helper only, and the calling test carries on, marked as failed.
    static void choose(QComboBox* combo, const QString& code) {
        const int i = combo->findData(code);
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
    }
};

// ---- journal clean-up ----------------------------------------------------------------------------

TEST_P(JournalToolsTest, CleanUpRemovesModuleVouchersByTheirOwnSourceCode) {
    // Headers and lines are judged separately, each by its own source code. Choosing SAL removes
    // line G1/2 although its header is manual, and choosing PUR removes header P1 but keeps its
    // manual line P1/2. ALL removes every code except GL, and rows with no code stay as well.
    struct Case {
        const char* code;
        QStringList heads;  // remaining docnos of tb_gl_trans
        QStringList lines;  // remaining docno/rowitem of tb_gl_transsub
    };
    const Case cases[] = {
        {"ALL", {"G1", "N1"}, {"G1/1", "N1/1", "P1/2"}},
        {"PUR", {"C1", "G1", "N1", "O1", "S1"}, {"G1/1", "G1/2", "N1/1", "P1/2"}},
        {"SAL", {"C1", "G1", "N1", "O1", "P1", "P2"}, {"G1/1", "N1/1", "P1/1", "P1/2"}},
        {"CHQ", {"G1", "N1", "O1", "P1", "P2", "S1"}, {"G1/1", "G1/2", "N1/1", "P1/1", "P1/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The cases share one database, so each one starts from the same rows again.
        conn.Execute("DELETE FROM tb_gl_trans");
        conn.Execute("DELETE FROM tb_gl_transsub");
        conn.Execute("DELETE FROM tb_gl_trans2plm");
        conn.Execute("DELETE FROM tb_vat_doctax");
        head("JV", "G1", "GL");
        head("JV", "N1", QVariant());  // no source code: never removed
        head("PV", "P1", "PUR");
        head("PV", "P2", "PUR");
        head("SV", "S1", "SAL");
        head("OI", "O1", "SYS");  // a code with no entry of its own
        head("CQ", "C1", "CHQ");
        line("JV", "G1", 1, "GL");
        line("JV", "G1", 2, "SAL");  // a module line under a manual header
        line("JV", "N1", 1, QVariant());
        line("PV", "P1", 1, "PUR");
        line("PV", "P1", 2, "GL");  // a manual line under a module header
        // The manual number G1 is staged here under another book, which is what makes it a
        // duplicate.
        staged("J2", "G1", "R1", "00", "SAL");
        // P1 is staged as well, but its journal header comes from a module. In the SAL and CHQ
        // cases that header survives, and it must still not be listed as a duplicate.
        staged("PV", "P1", "R2", "00", "PUR");
        tax("T1", "S", "P1");
        // Staging and tax rows are inputs to the check for duplicates and must come through the
        // clean-up unchanged.
        const QStringList staging = stagedHeads();
        const QStringList taxes = taxRows();

        prompts.clear();
        frmCleanTransGL w;
        EXPECT_EQ(w.lblcount->text(), QStringLiteral("จำนวน   0   รายการ"));
        choose(w.cboAppName, c.code);
        w.cmdOk_Click();
        // Comparing the whole list also proves that no further message appeared. The first entry
        // is the question, the second the closing message.
        EXPECT_EQ(prompts,
                  (QStringList{QStringLiteral("คุณต้องการล้างข้อมูล  ใช่หรือไม่?"), QStringLiteral("สิ้นสุดการดำเนินการ..")}));

        QStringList heads, lines;
        for (const QString& r : rowsOf("SELECT docno FROM tb_gl_trans ORDER BY docno")) heads << r;
        // rowsOf joins the columns with a bar; the two parts are put together again as number/row.
        for (const QString& r : rowsOf("SELECT docno, rowitem FROM tb_gl_transsub ORDER BY docno, rowitem"))
            lines << r.section('|', 0, 0) + '/' + r.section('|', 1, 1);
        EXPECT_EQ(heads, c.heads);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(stagedHeads(), staging);
        EXPECT_EQ(taxRows(), taxes);
        // Duplicates: the manual voucher whose number is staged, whatever module was chosen.
        ASSERT_EQ(w.lstDuplicate->topLevelItemCount(), 1);
        EXPECT_EQ(w.lstDuplicate->topLevelItem(0)->text(1), QStringLiteral("G1"));
        // The book shown is that of the journal voucher, JV, and not J2, where the number is
        // staged.
        EXPECT_EQ(w.lstDuplicate->topLevelItem(0)->text(2), QStringLiteral("JV"));
        EXPECT_FALSE(w.lstDuplicate->topLevelItem(0)->text(0).isEmpty());
        EXPECT_EQ(w.lblcount->text(), QStringLiteral("จำนวน   1   รายการ"));
    }
}

// ---- account-code replacement --------------------------------------------------------------------

TEST_P(JournalToolsTest, AccountReplacementSelectsLinesAsTheRulesSay) {
    // The box for the journal alone decides which side is worked on: ticked, manual journal lines
    // change and staging stays; unticked, staged lines change and the journal stays. The count
    // covers lines moved to the new account. With all modules it is 3, for R1/1, R2/1 and R3/1,
    // although R1/2 also receives the fresh name Bank, because that line was on A200 already.
    struct Case {
        const char* name;
        bool glOnly;
        const char* code;
        int count;
        QStringList journalA200;  // journal lines (docno/rowitem) that end on A200
        QStringList stagedA200;   // staged lines (ref/rowitem) that end on A200, with their names
    };
    const Case cases[] = {
        {"journal_only", true, "ALL", 2, {"G1/1", "P1/1"}, {"R1/2:stale"}},
        {"all_modules", false, "ALL", 3, {}, {"R1/1:Bank", "R1/2:Bank", "R2/1:Bank", "R3/1:Bank"}},
        {"one_module", false, "PUR", 1, {}, {"R1/1:Bank", "R1/2:Bank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t :
             {"tb_gl_trans", "tb_gl_transsub", "tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_gl_accchart"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
        // Both accounts must be in the chart; the name written to staged lines is the one held for
        // A200.
        insertRow(conn, "tb_gl_accchart", {{"accno", "A100"}, {"accname", "Cash"}});
        insertRow(conn, "tb_gl_accchart", {{"accno", "A200"}, {"accname", "Bank"}});
        head("JV", "G1", "GL");
        line("JV", "G1", 1, "GL");
        line("JV", "G1", 2, "PUR");  // not manual: stays
        line("JV", "X9", 1, "GL");   // no header: stays
        // The journal side looks at the code of the line and asks of the header just that it
        // exists. That is why P1/1 changes here while X9/1 does not.
        head("PV", "P1", "PUR");
        line("PV", "P1", 1, "GL");  // manual line under a module header: changes
        staged("PV", "P1", "R1", "00", "PUR");
        staged("SV", "S1", "R2", "00", "SAL");
        staged("OI", "O1", "R3", "00", "SYS");
        // Header and line both have a NULL branch. In SQL NULL does not equal NULL, so the pair
        // never joins and the line keeps A100.
        staged("PV", "P3", "R4", QVariant(), "PUR");
        stagedLine("PV", "P1", 1, "R1", "00", "A100");
        stagedLine("PV", "P1", 2, "R1", "00", "A200", "stale");  // already on the new account
        stagedLine("PV", "P1", 3, "R1", "01", "A100");           // another branch: no header
        stagedLine("SV", "S1", 1, "R2", "00", "A100");
        stagedLine("OI", "O1", 1, "R3", "00", "A100");
        stagedLine("PV", "P3", 1, "R4", QVariant(), "A100");  // NULL branch: no header

        prompts.clear();
        frmChangeAccnoTrans w;
        w.txtAccno[0]->setText("A100");
        w.txtAccno[1]->setText("A200");
        // Typing a code looks up its name at once, before the button is pressed.
        EXPECT_EQ(w.lblAccName[1]->text(), QStringLiteral("Bank"));
        w.chkGlOnly->setChecked(c.glOnly);
        choose(w.cboAppName, c.code);
        w.cmdOk_Click();
        // Index 0 holds the question. value() gives an empty string when the entry is missing, so
        // a tool that stopped early fails the comparison instead of reading past the end.
        EXPECT_EQ(prompts.value(1), QStringLiteral("สิ้นสุดการดำเนินการ.."));
        EXPECT_EQ(w.lblResult->text(), QStringLiteral("จำนวน  %1  รายการ").arg(c.count));

        QStringList j, s;
        // No journal line is seeded on A200, so each one found here was moved by the tool. On the
        // staged side R1/2 starts there, and its name shows whether the refresh ran.
        for (const QString& r :
             rowsOf("SELECT docno, rowitem FROM tb_gl_transsub WHERE accno = 'A200' ORDER BY docno, rowitem"))
            j << r.section('|', 0, 0) + '/' + r.section('|', 1, 1);
        for (const QString& r :
             rowsOf("SELECT docno_ref, rowitem, accname FROM tb_gl_transsub2plm WHERE accno = 'A200' "
                    "ORDER BY docno_ref, rowitem"))
            s << r.section('|', 0, 0) + '/' + r.section('|', 1, 1) + ':' + r.section('|', 2, 2);
        EXPECT_EQ(j, c.journalA200);
        EXPECT_EQ(s, c.stagedA200);
    }
}

// The codes are checked after the question has been answered, and in each case one check is
// reached: an old code that is not in the chart, an empty new code, and two equal codes.
TEST_P(JournalToolsTest, AccountReplacementRefusesCodesItCannotUse) {
    insertRow(conn, "tb_gl_accchart", {{"accno", "A100"}, {"accname", "Cash"}});
    insertRow(conn, "tb_gl_accchart", {{"accno", "A200"}, {"accname", "Bank"}});
    struct Case {
        const char* oldCode;
        const char* newCode;
        QString message;
    };
    for (const Case& c : {Case{"NONE", "A200", QStringLiteral("โปรดระบุ ผังบัญชี (เดิม)..")},
                          Case{"A100", "", QStringLiteral("โปรดระบุ ผังบัญชี (ใหม่)..")},
                          Case{"A100", "A100", QStringLiteral("โปรดระบุ ผังบัญชีที่แตกต่างกัน..")}}) {
        prompts.clear();
        frmChangeAccnoTrans w;
        w.txtAccno[0]->setText(c.oldCode);
        w.txtAccno[1]->setText(c.newCode);
        w.cmdOk_Click();
        // The list ends with the refusal, so the closing message was not shown.
        EXPECT_EQ(prompts, (QStringList{QStringLiteral("คุณต้องการเปลี่ยนผังบัญชีในรายวัน  ใช่หรือไม่?"), c.message}));
        EXPECT_EQ(w.lblResult->text(), QStringLiteral("จำนวน  0  รายการ"));
    }
}

// ---- book-code change ----------------------------------------------------------------------------

class BookChangeTest : public JournalToolsTest {
protected:
    // The rows cover what the listing must tell apart: one number in two books, a number holding a
    // quote, two adjustments that differ by sign, and a document staged under an unexpected source
    // code.
    void SetUp() override {
        JournalToolsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Only these three exist as books. AP and XX, used by staged vouchers below, do not, which
        // shows that listing does not depend on the book table.
        for (const char* b : {"PV", "JV", "NB"}) insertRow(conn, "tb_gl_book", {{"bookid", b}, {"bookname", b}});
        // Staged vouchers are listed for a kind by way of that kind's document table, so each
        // number needs a row there too.
        insertRow(conn, "tb_pur_purchase_cash", {{"docno", "PC1"}});
        insertRow(conn, "tb_pur_purchase_cash", {{"docno", "PC'2"}});
        // Both adjustments sit in one table and have the same source code; doc_effact alone puts
        // AI1 under kind 9 and AD1 under kind 10.
        insertRow(conn, "tb_ap_adjustap", {{"apprecord", "AP"}, {"docno", "AI1"}, {"doc_effact", "+"}});
        insertRow(conn, "tb_ap_adjustap", {{"apprecord", "AP"}, {"docno", "AD1"}, {"doc_effact", "-"}});
        insertRow(conn, "tb_gl_income", {{"apprecord", "SYS"}, {"docno", "OI1"}});
        staged("PV", "PC1", "R1", "00", "PUR", QDate(2024, 1, 11));
        staged("JV", "PC1", "R2", "00", "PUR", QDate(2024, 1, 11));  // the same number in a second book
        staged("PV", "PC'2", "R3", "00", "PUR", QDate(2024, 1, 12));
        staged("AP", "AI1", "R4", "00", "AP");
        staged("AP", "AD1", "R5", "00", "AP");
        staged("XX", "OI1", "R6", "00", "SAL");  // other income under any source code
        stagedLine("PV", "PC1", 1, "R1", "00", "A100");
        stagedLine("JV", "PC1", 1, "R2", "00", "A100");
        stagedLine("PV", "PC'2", 1, "R3", "00", "A100");
        head("PV", "PC1", "PUR");
        line("PV", "PC1", 1, "PUR");
        // A manual line inside the module voucher. It has to follow its voucher to the new book,
        // or it would be left without a header.
        line("PV", "PC1", 2, "GL");
        head("PV", "PC'2", "PUR");
    }

    // Writes each listed row as number@book followed by + when ticked and - when not, for example
    // PC1@PV+.
    QStringList listed(const frmChangeBookID& w) {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = w.ListView1->topLevelItem(i);
            out << r->text(1) + '@' + r->text(2) + (r->checkState(0) == Qt::Checked ? "+" : "-");
        }
        return out;
    }
};

TEST_P(BookChangeTest, ListingFollowsTheSourceKind) {
    frmChangeBookID w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("เปลี่ยนรหัสสมุดรายวัน ( 0 รายการ)"));
    ASSERT_EQ(w.cboMenuName->count(), 22);
    struct Case {
        int kind;
        QStringList rows;
    };
    // Kind 0 finds PC1 once for each of its two books. Kind 4 has no documents, so an empty result
    // must give an empty list and a title with 0. All rows come up ticked.
    for (const Case& c : {Case{0, {"PC1@JV+", "PC1@PV+", "PC'2@PV+"}}, Case{9, {"AI1@AP+"}}, Case{10, {"AD1@AP+"}},
                          Case{20, {"OI1@XX+"}}, Case{4, {}}}) {
        SCOPED_TRACE(c.kind);
        w.cboMenuName->setCurrentIndex(c.kind);
        // Choosing a kind does not list anything; the rows appear when the show button is pressed.
        EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
        w.cmdShow_Click();
        QStringList rows = listed(w);
        // The two PC1 rows tie on date and number, so their order is not fixed and they are sorted
        // here. PC'2 is a day later and must stay third, so it is left out of the sort.
        if (rows.size() == 3) std::sort(rows.begin(), rows.begin() + 2);  // same date and number
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("เปลี่ยนรหัสสมุดรายวัน (%1 รายการ)").arg(c.rows.size()));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(BookChangeTest, EveryRowOfATickedNumberMoves) {
    frmChangeBookID w;
    w.cmdShow_Click();
    // Rows arrive ticked, so leaving a document out means clearing its box.
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        if (w.ListView1->topLevelItem(i)->text(1) == "PC'2")
            w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // One entry for each ticked row, without removing repeats: PC1 is listed for PV and for JV.
    EXPECT_EQ(w.uf_get_selected_docno(), (QStringList{"PC1", "PC1"}));
    // The trailing blank is accepted and the rows are found under NB afterwards. A leading blank
    // is refused, as the test of the checks shows.
    w.txtBookID->setText("NB ");
    w.cmdOk_Click();
    // N counts the staged headers: the number is staged in two books.
    EXPECT_EQ(prompts.value(1), QStringLiteral("สิ้นสุดการดำเนินการ (2 รายการ).."));
    // Both staged vouchers of PC1 move with their lines. The journal holds one copy of it, in PV,
    // with two lines, and the manual one among them moves as well.
    EXPECT_EQ(rowCount(conn, "tb_gl_trans2plm", "docno = 'PC1' AND bookid = 'NB'"), 2);
    EXPECT_EQ(rowCount(conn, "tb_gl_transsub2plm", "docno = 'PC1' AND bookid = 'NB'"), 2);
    EXPECT_EQ(rowCount(conn, "tb_gl_trans", "docno = 'PC1' AND bookid = 'NB'"), 1);
    EXPECT_EQ(rowCount(conn, "tb_gl_transsub", "docno = 'PC1' AND bookid = 'NB'"), 2);
    EXPECT_EQ(rowCount(conn, "tb_gl_trans2plm", "bookid = 'NB'"), 2);
    // The number is bound as a parameter, since its quote would end a literal in the condition.
    EXPECT_EQ(rowCount(conn, "tb_gl_trans", "docno = ? AND bookid = 'PV'", {"PC'2"}), 1);

    // A number holding a quote moves like any other.
    prompts.clear();
    // Clears every box first, so that the second run concerns PC'2 alone.
    w.setAllTicked(false);
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        if (w.ListView1->topLevelItem(i)->text(1) == "PC'2")
            w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    w.txtBookID->setText("JV");
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(1), QStringLiteral("สิ้นสุดการดำเนินการ (1 รายการ).."));
    EXPECT_EQ(rowCount(conn, "tb_gl_trans", "docno = ? AND bookid = 'JV'", {"PC'2"}), 1);
}

// The vouchers of another kind or module under the same number stay in their books: a
// credit purchase's staged voucher and its journal copy, and a voucher entered in the journal.
TEST_P(BookChangeTest, OnlyTheVouchersOfTheKindMove) {
    // The same number now also exists as a document of another kind.
    insertRow(conn, "tb_pur_purchase_debit", {{"docno", "PC1"}});
    // Inserted directly because staged() has no way to set doctype, which this voucher needs.
    insertRow(conn, "tb_gl_trans2plm",
              {{"bookid", "PD"},
               {"docno", "PC1"},
               {"docno_ref", "R7"},
               {"branchid", "00"},
               {"app_rec", "PUR"},
               {"doctype", "PD"},
               {"docdate", QDate(2024, 1, 11)}});
    insertRow(conn, "tb_gl_transsub2plm",
              {{"bookid", "PD"},
               {"docno", "PC1"},
               {"rowitem", 1},
               {"docno_ref", "R7"},
               {"app_rec", "PUR"},
               {"doctype", "PD"},
               {"accno", "A100"}});
    // This journal copy has the same number and source code as the one in PV and differs from it
    // by its book alone.
    head("PD", "PC1", "PUR");
    line("PD", "PC1", 1, "PUR");
    // Book JV also holds a staged PC1 that does move, so this voucher must be kept back by its
    // manual source code and not by its book.
    head("JV", "PC1", "GL");
    line("JV", "PC1", 1, "GL");
    frmChangeBookID w;
    w.cmdShow_Click();
    QStringList rows = listed(w);
    // The whole list can be sorted here. The quote sorts before the digit 1, which puts PC'2
    // first.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QStringList{"PC'2@PV+", "PC1@JV+", "PC1@PV+"}));
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        if (w.ListView1->topLevelItem(i)->text(1) == "PC'2")
            w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    w.txtBookID->setText("NB");
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(1), QStringLiteral("สิ้นสุดการดำเนินการ (2 รายการ).."));
    // The two staged vouchers R1 and R2 moved, but just one journal header, the copy in PV.
    EXPECT_EQ(rowCount(conn, "tb_gl_trans2plm", "bookid = 'NB'"), 2);
    EXPECT_EQ(rowCount(conn, "tb_gl_trans", "bookid = 'NB'"), 1);
    // The voucher in PD keeps its header and its line in staging and in the journal alike.
    for (const char* table : {"tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_gl_trans", "tb_gl_transsub"})
        EXPECT_EQ(rowCount(conn, table, "docno = 'PC1' AND bookid = 'PD'"), 1) << table;
    EXPECT_EQ(rowCount(conn, "tb_gl_trans", "docno = 'PC1' AND bookid = 'JV'"), 1);
    EXPECT_EQ(rowCount(conn, "tb_gl_transsub", "docno = 'PC1' AND bookid = 'JV'"), 1);
}

// Each case gets past the checks before its own: the first has a valid book but no tick, the
// others have ticks and a book that is blank, has a leading blank, or is unknown. The message for
// the leading blank shows the text as typed, between the brackets.
TEST_P(BookChangeTest, ChecksComeAfterTheQuestion) {
    frmChangeBookID w;
    w.cmdShow_Click();
    const QStringList before = everything();
    struct Case {
        bool tickAll;
        const char* book;
        QString message;
    };
    for (const Case& c : {Case{false, "NB", QStringLiteral("โปรดเลือกเลขที่เอกสารที่ต้องการเปลี่ยนแปลง..")},
                          Case{true, "  ", QStringLiteral("โปรดระบุรหัสสมุดรายวัน ..")},
                          Case{true, " NB", QStringLiteral("ไม่พบ รหัสสมุดรายวัน [ NB]")},
                          Case{true, "ZZ", QStringLiteral("ไม่พบ รหัสสมุดรายวัน [ZZ]")}}) {
        prompts.clear();
        w.setAllTicked(c.tickAll);
        w.txtBookID->setText(c.book);
        w.cmdOk_Click();
        EXPECT_EQ(prompts, (QStringList{QStringLiteral("คุณต้องการเปลี่ยนรหัสสมุดรายวัน  ใช่หรือไม่?"), c.message}));
    }
    // Taken once for all four cases, so a refusal that wrote something cannot be hidden by the
    // next.
    EXPECT_EQ(everything(), before);
}

TEST_P(BookChangeTest, AKeyClashUndoesEveryStatement) {
    // A manual voucher with the same number in the new book: the journal headers clash there
    // after the staged rows were already moved.
    head("NB", "PC1", "GL");
    const QStringList before = everything();
    frmChangeBookID w;
    w.cmdShow_Click();
    w.txtBookID->setText("NB");
    w.cmdOk_Click();
    // A failure is reported through the error window under the handler's name, not as a message
    // box.
    EXPECT_EQ(errors, QStringList{QStringLiteral("cmdOk_Click")});
    // The rest of the text comes from the database and differs between engines, so only the fixed
    // start is compared.
    EXPECT_TRUE(errorTexts.value(0).startsWith(QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม")));
    EXPECT_EQ(prompts.size(), 1);  // no closing message
    // Staged rows had already moved to NB when the clash came; finding them back in their books
    // shows that all the statements share one transaction.
    EXPECT_EQ(everything(), before);
}

// ---- deletion of pending documents ---------------------------------------------------------------

TEST_P(JournalToolsTest, PendingDocumentDeletionByNumber) {
    // The number must match in full. IV01 removes R4 but not R3, whose number starts with a blank,
    // and typing that blank removes R3 but not R4. The two boxes work separately: one covers
    // staged vouchers with their lines, the other tax rows. A number that matches nothing still
    // ends with the normal closing message.
    struct Case {
        const char* name;
        bool gl, tax;
        QString docno;
        QStringList staged;  // remaining staged refs
        QStringList lines;   // remaining staged line refs
        QStringList taxes;   // remaining tax numbers
    };
    const Case cases[] = {
        {"quote_both", true, true, "IV'01", {"R3", "R4"}, {"R3", "R4"}, {"T3"}},
        {"gl_only", true, false, "IV01", {"R1", "R2", "R3"}, {"R1", "R2", "R3"}, {"T1", "T2", "T3"}},
        {"tax_only", false, true, "IV01", {"R1", "R2", "R3", "R4"}, {"R1", "R2", "R3", "R4"}, {"T1", "T2"}},
        {"leading_blank", true, true, " IV01", {"R1", "R2", "R4"}, {"R1", "R2", "R4"}, {"T1", "T2", "T3"}},
        {"no_match", true, true, "NONE", {"R1", "R2", "R3", "R4"}, {"R1", "R2", "R3", "R4"}, {"T1", "T2", "T3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"tb_gl_trans2plm", "tb_gl_transsub2plm", "tb_vat_doctax"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
        // Four staged vouchers under three numbers, so that a match that is too wide or too narrow
        // shows in the remaining references.
        staged("PV", "IV'01", "R1", "00", "SAL");
        staged("JV", "IV'01", "R2", "00", "GL");  // every book and source code
        staged("PV", " IV01", "R3", "00", "SAL");
        staged("PV", "IV01", "R4", "00", "SAL");
        stagedLine("PV", "IV'01", 1, "R1", "00", "A1");
        stagedLine("JV", "IV'01", 1, "R2", "00", "A1");
        stagedLine("PV", " IV01", 1, "R3", "00", "A1");
        stagedLine("PV", "IV01", 1, "R4", "00", "A1");
        tax("T1", "S", "IV'01");
        tax("T2", "P", "IV'01");
        tax("T3", "S", "IV01");
        // A tax number equal to the typed text is not matched: only docno_ref is.
        insertRow(conn, "tb_vat_doctax",
                  {{"taxno", "IV01"}, {"personid", "C9"}, {"statustax", "S"}, {"docno_ref", "X"}});

        prompts.clear();
        frmDelDocno w;
        // The button stays off while no number has been entered, even though a box is ticked.
        EXPECT_FALSE(w.cmdOk->isEnabled());
        w.txtDocno->setText(c.docno);
        w.chkOption[0]->setChecked(c.gl);
        w.chkOption[1]->setChecked(c.tax);
        EXPECT_TRUE(w.cmdOk->isEnabled());
        w.cmdOk_Click();
        EXPECT_EQ(prompts, (QStringList{QStringLiteral("คุณต้องการลบเอกสาร [") + c.docno + QStringLiteral("] ใช่หรือไม่ ?"),
                                        QStringLiteral("สิ้นสุดการลบข้อมูล..")}));
        EXPECT_EQ(promptButtons.value(0), MsgStyle::YesNo + MsgStyle::Critical);
        EXPECT_EQ(rowsOf("SELECT docno_ref FROM tb_gl_trans2plm ORDER BY docno_ref"), c.staged);
        EXPECT_EQ(rowsOf("SELECT docno_ref FROM tb_gl_transsub2plm ORDER BY docno_ref"), c.lines);
        // The row whose tax number is IV01 is left out of this list and checked on its own below.
        EXPECT_EQ(rowsOf("SELECT taxno FROM tb_vat_doctax WHERE taxno <> 'IV01' ORDER BY taxno"), c.taxes);
        EXPECT_EQ(rowCount(conn, "tb_vat_doctax", "taxno = 'IV01'"), 1);
        // The window stays as it was; pressing again asks again and finds nothing more.
        EXPECT_EQ(w.txtDocno->text(), c.docno);
        const QStringList after = everything();
        w.cmdOk_Click();
        // Two more messages, the question and the closing one, because the second run also passes
        // through to its end.
        EXPECT_EQ(prompts.size(), 4);
        EXPECT_EQ(everything(), after);
    }
}

// Three ways of not deleting, checked against one snapshot at the end: no box ticked, a blank
// number, and the answer No.
TEST_P(JournalToolsTest, PendingDocumentDeletionRefusals) {
    staged("PV", "IV01", "R1", "00", "SAL");
    tax("T1", "S", "IV01");
    const QStringList before = everything();
    frmDelDocno w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("++ ลบเอกสารค้าง ++"));
    EXPECT_TRUE(w.chkOption[0]->isChecked());
    EXPECT_TRUE(w.chkOption[1]->isChecked());
    // Both boxes unticked: no deleting, whatever the number.
    w.txtDocno->setText("IV01");
    w.chkOption[0]->setChecked(false);
    w.chkOption[1]->setChecked(false);
    EXPECT_FALSE(w.cmdOk->isEnabled());
    // Blanks enable the button, and are refused after the question.
    w.chkOption[1]->setChecked(true);
    w.txtDocno->setText("   ");
    ASSERT_TRUE(w.cmdOk->isEnabled());
    w.cmdOk_Click();
    EXPECT_EQ(prompts.value(1), QStringLiteral("โปรดระบุเลขที่เอกสาร.."));
    // Answering No.
    prompts.clear();
    // The question is answered by the fixture from this variable.
    msgAnswer = MsgAnswer::No;
    w.txtDocno->setText("IV01");
    w.cmdOk_Click();
    // The question alone: No ends the run before the number is looked at or anything is said.
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(everything(), before);
}

// ---- every tool: a failure part-way, and a user without the rights --------------------------------

struct ToolRun {
    const char* name;
    const char* failingStep;                            // a step after the tool's first write
    std::function<void(const HousekeepingHooks&)> run;  // the tool's window run with the hooks
};

// Seeds one set of rows that gives each of the four tools something to write, so the tests can run
// them all in a loop. Those tests expect the data unchanged after each tool, which is why one
// SetUp serves the whole loop.
class ToolFailureTest : public JournalToolsTest {
protected:
    void SetUp() override {
        JournalToolsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        insertRow(conn, "tb_gl_accchart", {{"accno", "A100"}, {"accname", "Cash"}});
        insertRow(conn, "tb_gl_accchart", {{"accno", "A200"}, {"accname", "Bank"}});
        insertRow(conn, "tb_gl_book", {{"bookid", "NB"}, {"bookname", "new"}});
        insertRow(conn, "tb_pur_purchase_cash", {{"docno", "PC1"}});
        head("PV", "PC1", "PUR");
        line("PV", "PC1", 1, "PUR");
        head("JV", "G1", "GL");
        line("JV", "G1", 1, "GL");
        staged("PV", "PC1", "R1", "00", "PUR");
        stagedLine("PV", "PC1", 1, "R1", "00", "A100");
        // This line is already on the new account with an old name. It gives the account
        // replacement a separate name step after its first write, the step at which the failure
        // test breaks in.
        stagedLine("PV", "PC1", 2, "R1", "00", "A200", "stale");
        tax("T1", "S", "PC1");
    }

    // Each entry opens a fresh window, hands over the hooks before the click and presses the
    // button. With empty hooks the tool runs as it normally would.
    static std::vector<ToolRun> tools() {
        return {
            {"replace_account", "tb_gl_transsub2plm.accname",
             [](const HousekeepingHooks& hooks) {
                 frmChangeAccnoTrans w;
                 w.setHousekeepingHooks(hooks);
                 w.txtAccno[0]->setText("A100");
                 w.txtAccno[1]->setText("A200");
                 w.cmdOk_Click();
             }},
            {"clean_up", "tb_gl_transsub",
             [](const HousekeepingHooks& hooks) {
                 frmCleanTransGL w;
                 w.setHousekeepingHooks(hooks);
                 w.cmdOk_Click();
             }},
            {"change_book", "tb_gl_trans",
             [](const HousekeepingHooks& hooks) {
                 frmChangeBookID w;
                 w.setHousekeepingHooks(hooks);
                 // The book change works on listed rows, so the list has to be filled before the
                 // button is pressed.
                 w.cmdShow_Click();
                 w.txtBookID->setText("NB");
                 w.cmdOk_Click();
             }},
            {"delete_pending", "tb_vat_doctax",
             [](const HousekeepingHooks& hooks) {
                 frmDelDocno w;
                 w.setHousekeepingHooks(hooks);
                 w.txtDocno->setText("PC1");
                 w.cmdOk_Click();
             }},
        };
    }
};

TEST_P(ToolFailureTest, AFailurePartWayLeavesEverythingAsItWas) {
    for (const ToolRun& t : tools()) {
        SCOPED_TRACE(t.name);
        const QStringList before = everything();
        prompts.clear();
        errors.clear();
        errorTexts.clear();
        bool reached = false;
        HousekeepingHooks hooks;
        // Called by the tool as it works. Throwing at the chosen step imitates a database error
        // after earlier statements have already written.
        hooks.stepped = [&](const QString& step) {
            if (step == QLatin1String(t.failingStep)) {
                reached = true;
                throw SvError(5, QStringLiteral("the line dropped"));
            }
        };
        t.run(hooks);
        // Without this a renamed step would go unnoticed here, as the hook would never throw.
        EXPECT_TRUE(reached);
        EXPECT_EQ(errors, QStringList{QStringLiteral("cmdOk_Click")});
        EXPECT_EQ(errorTexts.value(0), QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม\r\nthe line dropped"));
        EXPECT_EQ(prompts.size(), 1);  // the question only: no success message
        EXPECT_EQ(everything(), before);
        // The failed run must have closed its transaction, or the next tool would start inside it.
        EXPECT_EQ(gobjConnection().TransactionLevel(), 0);
    }
}

// Behind another workstation's lock on what it writes, every tool waits no longer than the
// connection's limit and is told in Thai, nothing changed; once the wait has lasted its
// moment the window is off, the hourglass up and the window painted again where the
// answered question stood.
TEST_P(ToolFailureTest, EveryToolBehindAnotherWorkstationShowsTheWait) {
    // Keeps a window alive together with the button and the handler that point into it. Moving the
    // struct is harmless, as the window itself stays where it is on the heap.
    struct Shown {
        std::unique_ptr<QWidget> window;
        QPushButton* start;
        std::function<void()> click;
    };
    struct Tool {
        const char* name;
        const char* held;  // a table it writes
        std::function<Shown()> open;
        QString told;  // the error window's text; empty: a message box's
    };
    const QString failed = QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม\r\n") + DbLockTimeout::text();
    const Tool tools[] = {
        {"replace_account", "tb_gl_transsub2plm",
         [] {
             auto w = std::make_unique<frmChangeAccnoTrans>();
             w->txtAccno[0]->setText("A100");
             w->txtAccno[1]->setText("A200");
             // Taken before the move, because the braces are evaluated from left to right and w is
             // empty by the time its button is needed.
             auto* f = w.get();
             return Shown{std::move(w), f->cmdOk, [f] { f->cmdOk_Click(); }};
         },
         failed},
        {"clean_up", "tb_gl_transsub",
         [] {
             auto w = std::make_unique<frmCleanTransGL>();
             auto* f = w.get();
             return Shown{std::move(w), f->cmdOk, [f] { f->cmdOk_Click(); }};
         },
         failed},
        {"change_book", "tb_gl_trans",
         [] {
             auto w = std::make_unique<frmChangeBookID>();
             // The list is read while the window is being opened, before the lock is taken, so the
             // wait that follows belongs to the write.
             w->cmdShow_Click();
             w->txtBookID->setText("NB");
             auto* f = w.get();
             return Shown{std::move(w), f->cmdOk, [f] { f->cmdOk_Click(); }};
         },
         failed},
        {"delete_pending", "tb_vat_doctax",
         [] {
             auto w = std::make_unique<frmDelDocno>();
             w->txtDocno->setText("PC1");
             w->chkOption[1]->setChecked(true);
             auto* f = w.get();
             return Shown{std::move(w), f->cmdOk, [f] { f->cmdOk_Click(); }};
         },
         QString()},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.name);
        const QStringList before = everything();
        // Shown and painted before the lock, so that the repaint seen during the wait is a new
        // one.
        Shown w = t.open();
        w.window->show();
        QApplication::processEvents();
        // The fixture's connection plays the other workstation, while the tools work on the shared
        // one.
        conn.BeginTrans();
        if (isPg())
            conn.Execute(QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(QLatin1String(t.held)));
        else
            conn.Execute(QStringLiteral("UPDATE tb_gl_book SET bookname = bookname"));
        // Gives the wait an end; the click would otherwise block this test, which can release the
        // lock only after the click returns.
        gobjConnection().setLockTimeout(2500);
        // Asked beforehand, since this connection will be busy with the blocked statement during
        // the wait.
        const qint64 pid =
            isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
        msgAnswer = MsgAnswer::Yes;
        prompts.clear();
        errorTexts.clear();
        {
            // Must exist before the click, which does not return until the limit has passed. What
            // it saw is read after done().
            ShownWhileWaiting meanwhile(w.window.get(), w.start, connectionText(), pid,
                                        gobjConnection().lockWaitMomentMs());
            w.click();
            meanwhile.done();
            EXPECT_TRUE(meanwhile.hourglass);
            EXPECT_TRUE(meanwhile.buttonOff);
            EXPECT_TRUE(meanwhile.painted);
        }
        // Lets go of the lock and removes the limit before the next tool is opened.
        conn.RollbackTrans();
        gobjConnection().setLockTimeout(0);
        // The deletion tells of the wait in a message box, after its question; the other three use
        // the error window.
        if (t.told.isEmpty())
            EXPECT_EQ(prompts.value(1), DbLockTimeout::deleteText());
        else
            EXPECT_EQ(errorTexts, QStringList{t.told});
        // The button was off during the wait and has to be usable again for another try.
        EXPECT_TRUE(w.start->isEnabled());
        EXPECT_EQ(everything(), before);
    }
}

// While a year-end close holds the journal (here or at another workstation) every tool
// refuses and writes nothing; once it is over the tool runs.
TEST_P(ToolFailureTest, NoToolRunsWhileACloseHoldsTheJournal) {
    // A connection of its own, so that the lock is held by someone other than the tools.
    Connection closing;
    ASSERT_TRUE(closing.Open(connectionText())) << closing.lastError().toStdString();
    const QStringList before = everything();
    {
        // The lock lasts as long as this mark, so the end of the block is what ends the close.
        std::unique_ptr<UseMark> close = closing.runLock(kJournalLock, RunLockMode::Alone);
        ASSERT_TRUE(close);
        for (const ToolRun& t : tools()) {
            SCOPED_TRACE(t.name);
            errorTexts.clear();
            // Run with empty hooks, so the refusal comes from the tool itself.
            t.run({});
            EXPECT_EQ(errorTexts, QStringList{QStringLiteral("ดำเนินการไม่สำเร็จ ข้อมูลยังคงเดิม\r\n") + journalBusyText()});
            EXPECT_EQ(everything(), before);
        }
    }
    errorTexts.clear();
    // The first tool, the account replacement, stands for all of them. The temporary vector lives
    // to the end of the statement, so the call through its first element is valid.
    tools().front().run({});
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
    // An empty error list could also mean that nothing was done; the changed snapshot shows that
    // the tool wrote.
    EXPECT_NE(everything(), before);
}

TEST_P(ToolFailureTest, AUserWithoutTheRightsIsRefused) {
    const QStringList before = everything();
    // Neither an empty set of rights nor M alone is enough for these tools.
    for (const char* rights : {"", "M"}) {
        // Removes the clerk of the previous pass, permissions first and group last, so that
        // logInClerk can create the user again with other rights.
        conn.Execute("DELETE FROM tb_sys_userpermission WHERE userid = 'CLERK'");
        conn.Execute("DELETE FROM tb_sys_user WHERE userid = 'CLERK'");
        conn.Execute("DELETE FROM tb_sys_groupuser WHERE groupid = 'CLK'");
        logInClerk(QString::fromLatin1(rights));
        for (const ToolRun& t : tools()) {
            SCOPED_TRACE(std::string(t.name) + " with rights '" + rights + "'");
            prompts.clear();
            t.run({});
            // The refusal is the only message: the rights are checked before the question is
            // asked.
            EXPECT_EQ(prompts, QStringList{kMaintenanceRefused});
            EXPECT_EQ(everything(), before);
        }
    }
}

// Each fixture is a suite of its own and needs its own line; the tests of the base class are not
// repeated for the derived ones.
INSTANTIATE_DB_TEST(JournalToolsTest);
INSTANTIATE_DB_TEST(BookChangeTest);
INSTANTIATE_DB_TEST(ToolFailureTest);

// ---- the window registry ---------------------------------------------------------------------------

TEST(HousekeepingWindows, RegisteredUnderTheNamesTheMenusUse) {
    // Qt needs an application object before the first widget is built. This is a plain TEST and
    // has no fixture to provide one.
    ensureApplication();
    registerHousekeepingWindows();
    const QStringList names{"frm_Sys_ExportDB", "frm_Sys_ImportDB", "frmClear",   "frmChangeAccnoTrans",
                            "frmCleanTransGL",  "frmChangeBookID",  "frmDelDocno"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const WindowFactory make = windowFactory(name);
        // An unknown name would give an empty factory, and calling that would throw.
        ASSERT_TRUE(bool(make));
        std::unique_ptr<QWidget> w(make());
        // The object name must equal the registered name, so a window can be traced back to its
        // entry.
        EXPECT_EQ(w->objectName(), name);
    }
    // The main menus open the four of them that they name.
    QStringList inMenus;
    for (const MenuItem& item : allMenuItems())
        if (names.contains(item.window)) inMenus << item.window;
    // A window may be named by more than one menu item, so repeats are dropped. Sorting goes by
    // character code, which puts the underscore after the capitals and the frm_Sys names last.
    inMenus.removeDuplicates();
    inMenus.sort();
    EXPECT_EQ(inMenus, (QStringList{"frmChangeBookID", "frmDelDocno", "frm_Sys_ExportDB", "frm_Sys_ImportDB"}));
}
