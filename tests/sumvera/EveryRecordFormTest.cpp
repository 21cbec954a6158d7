// Every record form whose row the record-form base writes, one case a form in one table,
// through its real window: workstation A shows a row; another workstation, in a process of its
// own, then changes it (a text by its case alone, an amount by a satang), deletes it, or deletes
// it and makes another under its key. A's save and A's delete are each refused in Thai in a
// message box (never the error window) and leave the other's row as it is; a row no one changed
// is saved and deleted. On both engines, and on SQLite in its write-ahead log and in its
// rollback journal. A record form of the program missing from the table fails.
#include "forms/AccountAmountGrid.h"
#include "forms/RecordForm.h"
#include "session/MenuRegistry.h"
#include "sumvera/AppWindows.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A record form and the row it shows. `insert` makes the row with "%1" in its text column;
// the other workstation changes it by `change`, deletes it by `remove`, or deletes it and makes
// another by `again` (none: `insert` with another text).
struct RecordCase {
    const char* window;
    const char* table;
    QVariantList key;    // the row's key, as the form shows it (none: the table's one row)
    QString subject;     // the row named in a refusal of a row changed ("ข้อมูลรายการ ...")
    QString gone;        // ... and of one gone ("รายการ ...")
    QStringList before;  // what the form's checks need stored
    QString insert;
    QString change;
    QString remove;
    const char* box;      // the box A types into before its save (none: it saves what it shows)
    QString typed;        // the box's stored value read back, after "mine" was typed
    bool deletes = true;  // the form deletes its row
    QString again = {};
    QStringList saved = {};                       // what a save that went through tells
    QString changedBy = QStringLiteral("ผู้ใช้อื่น");  // the saver a refusal of a row changed names
    QString madeAgain() const { return again.isEmpty() ? insert.arg(QStringLiteral("Again")) : again; }
};

QString u(const char* text) { return QString::fromUtf8(text); }

// A master of one code and one name, keyed K1.
RecordCase named(const char* window, const char* table, const char* key, const char* name, const char* box) {
    const QString t = u(table), k = u(key), n = u(name);
    return {window,
            table,
            {u("K1")},
            u("ข้อมูลรายการ K1"),
            u("รายการ K1"),
            {},
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('K1', '%4')").arg(t, k, n, QStringLiteral("%1")),
            QStringLiteral("UPDATE %1 SET %2 = 'Shown' WHERE %3 = 'K1'").arg(t, n, k),
            QStringLiteral("DELETE FROM %1 WHERE %2 = 'K1'").arg(t, k),
            box,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'K1'").arg(n, t, k)};
}

// The receivable or payable opening balance OB1 of P01: the other workstation's change is one
// satang of its amount.
RecordCase openingBalance(const char* window, const char* prefix) {
    const QString t = QStringLiteral("tb_%1_beginterm").arg(u(prefix));
    return {window,
            prefix[1] == 'r' ? "tb_ar_beginterm" : "tb_ap_beginterm",
            {u("OB1")},
            u("ข้อมูลรายการ OB1"),
            u("รายการ OB1"),
            {QStringLiteral("INSERT INTO tb_%1_person (id, name) VALUES ('P01', 'person')").arg(u(prefix))},
            QStringLiteral("INSERT INTO %1 (docno, docdate, personid, sendno, taxno, basevat, vat, amount) "
                           "VALUES ('OB1', '2024-03-01', 'P01', '%2', 'T1', 1000, 70, 1070)")
                .arg(t, QStringLiteral("%1")),
            QStringLiteral("UPDATE %1 SET amount = 1070.01, emprec = 'E2' WHERE docno = 'OB1'").arg(t),
            QStringLiteral("DELETE FROM %1 WHERE docno = 'OB1'").arg(t),
            "txtsendno",
            QStringLiteral("SELECT sendno FROM %1 WHERE docno = 'OB1'").arg(t),
            true,
            {},
            {},
            u("E2")};
}

const std::vector<RecordCase>& recordCases() {
    static const std::vector<RecordCase> cases = [] {
        std::vector<RecordCase> c{
            named("frm_Sys_Prefix", "tb_sys_prefix", "prefixid", "prefixname", "txtName"),
            named("frm_Sys_Branch", "tb_sys_branch", "branchid", "branchname", "txtbranchname"),
            named("frm_Sys_Transport", "tb_sys_transport", "transportid", "transportname", "txtTransportName"),
            named("frm_Sys_Bank", "tb_sys_bank", "bankid", "bankname", "txtBankName"),
            named("frm_Sys_BankBranch", "tb_sys_bankbranch", "bankbranchid", "bankbranchname", "txtbankbranchname"),
            named("frm_Sys_Type_bankbook", "tb_sys_type_bankbook", "typeid", "typename", "txtTypeName"),
            named("frm_Sys_Person", "tb_sys_person", "id", "name", "txtName"),
            named("frm_Ar_Person", "tb_ar_person", "id", "name", "txtName"),
            named("frm_Ap_Person", "tb_ap_person", "id", "name", "txtName"),
            named("frm_Ic_Store", "tb_ic_store", "storeid", "storename", "txtStoreName"),
            named("frm_Ic_Unit", "tb_ic_unit", "unitid", "unitname", "txtUnitName"),
            named("frm_Ic_Productgroup", "tb_ic_productgroup", "groupid", "groupname", "txtGroupName"),
            named("frm_Ic_Product", "tb_ic_product", "productid", "productname", "txtProductName"),
            named("frm_Gl_Accchart", "tb_gl_accchart", "accno", "accname", "txtAccname"),
            named("frm_Gl_Book", "tb_gl_book", "bookid", "bookname", "txtBookName"),
            named("frm_Gl_Pattern", "tb_gl_pattern", "patternid", "patternname", "txtPatternName"),
            openingBalance("frm_Ar_Beginterm", "ar"),
            openingBalance("frm_Ap_Beginterm", "ap"),
        };
        // The ledger's posting patterns name their branch and book. The modules' patterns are a
        // fixed catalogue: their names are not typed, none is deleted, and a save is told.
        const QStringList branchAndBook{u("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('B1', 'branch')"),
                                        u("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('GL', 'book')")};
        RecordCase system =
            named("frm_Gl_Pattern_SYS", "tb_gl_pattern_voucher", "patternid", "patternname", "txtDescription");
        system.before = branchAndBook;
        system.insert =
            u("INSERT INTO tb_gl_pattern_voucher (patternid, patternname, branchid, bookid) "
              "VALUES ('K1', '%1', 'B1', 'GL')");
        system.typed = u("SELECT description FROM tb_gl_pattern_voucher WHERE patternid = 'K1'");
        system.deletes = false;
        system.saved = {u("ทำการบันทึกข้อมูลเรียบร้อย..")};
        c.push_back(system);
        RecordCase user = named("frm_Gl_Pattern_USER", "tb_gl_template", "tempid", "tempname", "txttempname");
        user.before = branchAndBook;
        user.insert =
            u("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid) VALUES ('K1', '%1', 'B1', 'GL')");
        c.push_back(user);
        // A numbering rule's pattern: the rules are the company's, none deleted; a save is told.
        RecordCase rule = named("frm_Sys_Docruning", "tb_sys_docruning", "id", "pattern", "txtpattern");
        rule.deletes = false;
        rule.saved = {u("ทำการบันทึกข้อมูลเรียบร้อย..")};
        c.push_back(rule);
        // A bank book is keyed by its number and its kind.
        RecordCase book = named("frm_Sys_Bankbook", "tb_sys_bankbook", "acc_id", "acc_name", "txtacc_name");
        book.key = {u("K1"), u("SAV")};
        book.subject = u("ข้อมูลรายการ K1, SAV");
        book.gone = u("รายการ K1, SAV");
        book.before = {u("INSERT INTO tb_sys_type_bankbook (typeid, typename) VALUES ('SAV', 'savings')")};
        book.insert = u("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES ('K1', 'SAV', '%1')");
        c.push_back(book);
        // A vender code is all key: its code changed by its case alone is a change of the row.
        RecordCase vender{"frm_sys_vendercode",
                          "tb_sys_vendercode",
                          {u("P01"), u("V1")},
                          u("ข้อมูลรายการ P01, V1"),
                          u("รายการ P01, V1"),
                          {u("INSERT INTO tb_ar_person (id, name) VALUES ('P01', 'person')")},
                          u("INSERT INTO tb_sys_vendercode (personid, vendercode) VALUES ('P01', 'V1') -- %1"),
                          u("UPDATE tb_sys_vendercode SET vendercode = 'v1' WHERE personid = 'P01'"),
                          u("DELETE FROM tb_sys_vendercode WHERE personid = 'P01'"),
                          "txtVenderCode",
                          u("SELECT vendercode FROM tb_sys_vendercode WHERE personid = 'P01'")};
        vender.again = u("INSERT INTO tb_sys_vendercode (personid, vendercode) VALUES ('P01', 'v1')");
        c.push_back(vender);
        // The company's settings: its one row, which no one deletes.
        RecordCase constant{"frm_Sys_Constant",
                            "tb_sys_constant",
                            {},
                            u("ข้อมูลที่แสดงอยู่"),
                            u("รายการ"),
                            {},
                            u("INSERT INTO tb_sys_constant (companyname, vat_rate) VALUES ('%1', 7)"),
                            u("UPDATE tb_sys_constant SET companyname = 'Shown'"),
                            u("DELETE FROM tb_sys_constant"),
                            "txtCompanyName",
                            u("SELECT companyname FROM tb_sys_constant"),
                            false};
        c.push_back(constant);
        // The accounting year: its one row, keyed by the year.
        RecordCase period{"frm_Gl_Period",
                          "tb_gl_period",
                          {},
                          u("ข้อมูลที่แสดงอยู่"),
                          u("รายการ 2024"),
                          {},
                          u("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1) -- %1"),
                          u("UPDATE tb_gl_period SET glday = 2"),
                          u("DELETE FROM tb_gl_period"),
                          nullptr,
                          QString()};
        period.again = u("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 2, 1)");
        c.push_back(period);
        return c;
    }();
    return cases;
}

// Each form of the cases on SQLite in its write-ahead log and in its rollback journal
// (PostgreSQL keeps no journal of the company: its "rollback" case skips).
template <class Case>
QStringList caseNames(const std::vector<Case>& cases) {
    QStringList names;
    for (const Case& c : cases)
        for (const char* mode : {"_log", "_rollback"}) names << u(c.window) + u(mode);
    return names;
}

// How a save or a delete of what a window showed, changed meanwhile, is refused.
QString changedText(const QString& subject, const QString& savedBy, bool deleting) {
    return QStringLiteral("%1 ถูกแก้ไขโดย %2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเรียกข้อมูลใหม่อีกครั้ง %3")
        .arg(subject, savedBy, deleting ? u("ก่อนลบ..") : u("ก่อนบันทึกการแก้ไข.."));
}

// The windows whose record is not one row its base writes: the ledger's opening balances are
// the whole table, written by their own store line by line.
const QStringList kNotOneRow{u("frm_Gl_Beginterm")};

const QString kDeleteQuestion = QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");

class EveryRecordFormTest : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        registerAppWindows();
        gobjUser->setEmpID(QStringLiteral("TESTER"));
    }

    // The case of the test's name (its window's name then the journal's).
    const RecordCase* recordCase() const {
        for (const RecordCase& c : recordCases())
            if (namesWindow(c.window)) return &c;
        return nullptr;
    }

    bool namesWindow(const char* window) const {
        const QString name = caseName();
        return name == u(window) + u("_log") || name == u(window) + u("_rollback");
    }

    // The other workstation's statements, committed in a process of its own.
    void elsewhere(const QStringList& statements) {
        QProcess p;
        p.start(QStringLiteral(SUMVERA_RECORD_WORKSTATION), QStringList{connectionText()} + statements);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the other workstation did not end";
        ASSERT_EQ(p.exitCode(), 0) << QString::fromUtf8(p.readAllStandardError()).toStdString();
    }

    // Every row of the case's table, whole and sorted.
    QStringList table(const RecordCase& c) {
        QStringList rows = rowsOf(QStringLiteral("SELECT * FROM %1").arg(u(c.table)));
        rows.sort();
        return rows;
    }

    // A's window shown on the row, as a workstation shows it.
    RecordForm* show(const RecordCase& c) {
        auto* f = openForm<RecordForm>([&c] { return windowFactory(u(c.window))(); });
        if (!c.key.isEmpty()) {
            EXPECT_TRUE(f->showKey(c.key)) << "the row was not shown";
        }
        EXPECT_FALSE(f->IsAddNew());
        return f;
    }

    QLineEdit* box(RecordForm* f, const RecordCase& c) {
        if (!c.box) return nullptr;
        auto* b = f->findChild<QLineEdit*>(u(c.box));
        EXPECT_NE(b, nullptr) << c.box;
        return b;
    }

    // The row as it stood when A showed it.
    void makeRow(const RecordCase& c) {
        conn.Execute(c.remove);
        conn.Execute(c.insert.arg(u("shown")));
    }

    void save(RecordForm* f, const RecordCase& c) {
        if (QLineEdit* b = box(f, c)) retype(b, QStringLiteral("mine"));
        f->cmdSave->click();
    }

    void remove(RecordForm* f) {
        answers.push_back(MsgAnswer::Yes);  // the delete's question
        f->cmdDelete->click();
        answers.clear();
    }

    // The case's journal and the window's rights; a case the engine has no journal for skips.
    void enterCase(const char* window) {
        const bool rollback = caseName().endsWith(u("_rollback"));
        if (rollback && isPg()) GTEST_SKIP() << "the server keeps no journal of the company";
        if (rollback) keepRollbackJournal();
        if (!isPg()) {
            ASSERT_EQ(conn.Scalar(u("PRAGMA journal_mode")).toString(), rollback ? u("delete") : u("wal"));
        }
        grant(windowRightsKey(u(window)), u("MIED"));
    }

    // A's save (`save`) or delete, told in a message box as `told`, never in the error window. The
    // window still shows what it showed: saved again, it is refused again, never written over
    // what it did not show.
    void refusedAsTold(RecordForm* f, bool deleting, const QString& told, const std::function<void()>& save) {
        shown.clear();
        errors.clear();
        deleting ? remove(f) : save();
        QStringList expected = deleting ? QStringList{kDeleteQuestion, told} : QStringList{told};
        if (!deleting) {
            f->cmdSave->click();
            expected << told;
        }
        EXPECT_EQ(shownTexts(), expected);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u(", ")).toStdString() << ": " << noErrors();
    }
};

TEST_P(EveryRecordFormTest, ASaveOrADeleteActsOnlyOnTheRowAsShown) {
    const RecordCase* found = recordCase();
    ASSERT_NE(found, nullptr) << caseName().toStdString();
    const RecordCase& c = *found;
    enterCase(c.window);
    if (IsSkipped() || HasFatalFailure()) return;
    openPeriods(conn, monthlyPeriods(QDate(2024, 1, 1)));
    for (const QString& sql : c.before) conn.Execute(sql);

    enum class Meanwhile { Changed, Deleted, MadeAgain };
    const struct {
        const char* name;
        Meanwhile what;
    } meanwhile[] = {
        {"changed", Meanwhile::Changed}, {"deleted", Meanwhile::Deleted}, {"made again", Meanwhile::MadeAgain}};
    for (const auto& m : meanwhile)
        for (const bool deleting : {false, true}) {
            if (deleting && !c.deletes) continue;
            SCOPED_TRACE(std::string(m.name) + (deleting ? ", A deletes" : ", A saves"));
            makeRow(c);
            RecordForm* f = show(c);
            if (m.what == Meanwhile::Changed)
                elsewhere({c.change});
            else if (m.what == Meanwhile::Deleted)
                elsewhere({c.remove});
            else
                elsewhere({c.remove, c.madeAgain()});
            const QStringList theirs = table(c);
            const QString told =
                m.what == Meanwhile::Deleted
                    ? QStringLiteral("ไม่พบ%1ที่จะ%2 อาจถูกลบหรือเปลี่ยนรหัสโดยผู้ใช้อื่นแล้ว..")
                          .arg(c.gone + (c.gone.contains(u' ') ? u(" ") : QString()),
                               deleting ? u("ลบ") : u("บันทึกการแก้ไข"))
                    : changedText(c.subject, m.what == Meanwhile::Changed ? c.changedBy : u("ผู้ใช้อื่น"), deleting);
            refusedAsTold(f, deleting, told, [&] { save(f, c); });
            EXPECT_EQ(table(c), theirs);
        }

    // A row no one changed meanwhile compares equal to itself: saved, then deleted.
    SCOPED_TRACE("unchanged");
    makeRow(c);
    shown.clear();
    errors.clear();
    RecordForm* f = show(c);
    const QStringList before = table(c);
    save(f, c);
    EXPECT_EQ(shownTexts(), c.saved);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    if (c.box) {
        EXPECT_EQ(conn.Scalar(c.typed).toString(), u("mine"));
    } else {
        EXPECT_EQ(table(c), before);
    }
    if (c.deletes) {
        makeRow(c);
        const QStringList saved = table(c);
        f = show(c);
        shown.clear();
        remove(f);
        EXPECT_EQ(shownTexts(), QStringList{kDeleteQuestion});
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(table(c).size(), saved.size() - 1);
    }
}

INSTANTIATE_DB_CASES(EveryRecordFormTest, caseNames(recordCases()));

// Every window of the program on the record-form base whose row the base writes has its case.
using EveryRecordFormListedTest = MasterFormTest;

TEST_P(EveryRecordFormListedTest, EveryRecordFormHasACase) {
    registerAppWindows();
    QStringList listed;
    for (const RecordCase& c : recordCases()) listed << u(c.window).toLower();
    QStringList missing;
    int forms = 0;
    for (const QString& name : registeredWindows()) {
        if (const QString key = windowRightsKey(name); !key.isEmpty()) grant(key, u("M"));
        const WindowFactory factory = windowFactory(name);
        std::unique_ptr<QWidget> w(factory ? factory() : nullptr);
        auto* f = qobject_cast<RecordForm*>(w.get());
        if (!f || f->storesItsDocument()) continue;
        ++forms;
        if (!listed.contains(name.toLower()) && !kNotOneRow.contains(name, Qt::CaseInsensitive)) missing << name;
        listed.removeAll(name.toLower());
    }
    EXPECT_TRUE(missing.isEmpty()) << "no case for " << missing.join(u(", ")).toStdString();
    EXPECT_TRUE(listed.isEmpty()) << "a case of no such record form: " << listed.join(u(", ")).toStdString();
    EXPECT_GT(forms, 20);
}

INSTANTIATE_DB_TEST(EveryRecordFormListedTest);

// The rows a record form shows beside its record and writes in its save (its lines, its
// companion and option rows, the periods and their locks, the ledger's opening balances),
// one form a case: workstation A shows the record; another workstation, in a process of its
// own, changes, adds or removes one of those rows (or flips a period's lock). A's save and A's
// delete are each refused in Thai in a message box and leave the other's rows as they are; rows
// no one changed are saved and deleted. On both engines and both SQLite journals.
struct DetailChange {
    const char* what;
    QStringList statements;
};

struct DetailCase {
    const char* window;
    QVariantList key;  // the record shown (none: the table's one row)
    QString subject;   // the record named in the refusal
    // The record and its rows as A shows them, made again before each change.
    std::function<void(Connection&)> made;
    QStringList tables;  // every table the form writes, compared whole
    std::vector<DetailChange> changes;
    bool deletes = true;
    QStringList saved = {};  // what a save that went through tells
};

// Runs the statements, each of its own.
std::function<void(Connection&)> statements(QStringList sql) {
    return [sql = std::move(sql)](Connection& conn) {
        for (const QString& s : sql) conn.Execute(s);
    };
}

const std::vector<DetailCase>& detailCases() {
    static const std::vector<DetailCase> cases = [] {
        const QString units =
            u("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'one'), ('U2', 'two'), ('U3', 'three')");
        const QString accounts =
            u("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES "
              "('1001', 'cash', 0), ('1002', 'bank', 0), ('1003', 'sales', 0)");
        const QString branchAndBook = u("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('B1', 'branch')");
        const QString book = u("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('GL', 'book')");
        std::vector<DetailCase> c;
        c.push_back(
            {"frm_Sys_Transport",
             {u("K1")},
             u("ข้อมูลรายการ K1"),
             statements({units, u("INSERT INTO tb_sys_transport (transportid, transportname) VALUES ('K1', 'truck')"),
                         u("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) "
                           "VALUES ('K1', 'U1', 10, 1), ('K1', 'U2', 20, 2)")}),
             {u("tb_ic_unit"), u("tb_sys_transport"), u("tb_sys_transport_sub")},
             {{"a rate changed", {u("UPDATE tb_sys_transport_sub SET transport_value = 20.01 WHERE row_item = 2")}},
              {"a rate added",
               {u("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) "
                  "VALUES ('K1', 'U3', 30, 3)")}},
              {"a rate removed", {u("DELETE FROM tb_sys_transport_sub WHERE row_item = 2")}}}});
        c.push_back(
            {"frm_Ic_Product",
             {u("K1")},
             u("ข้อมูลรายการ K1"),
             statements({units, u("INSERT INTO tb_ic_product (productid, productname) VALUES ('K1', 'product')"),
                         u("INSERT INTO tb_ic_product_detail (productid, pur_min_qty, pur_max_qty, pur_unit, "
                           "sale_price_level1, sale_price_level2, sale_price_level3, sale_unit) "
                           "VALUES ('K1', 1, 9, 'U1', 100, 90, 80, 'U1')"),
                         u("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) "
                           "VALUES ('K1', 'U2', 12, 1), ('K1', 'U3', 24, 2)"),
                         u("INSERT INTO tb_ic_productdesc (productid, desc_1, desc_2, desc_3, desc_4, desc_5) "
                           "VALUES ('K1', 'first', 'second', '', '', '')")}),
             {u("tb_ic_unit"), u("tb_ic_product"), u("tb_ic_product_detail"), u("tb_ic_moreunit"),
              u("tb_ic_productdesc")},
             {{"a sale price changed", {u("UPDATE tb_ic_product_detail SET sale_price_level2 = 90.01")}},
              {"the detail row removed", {u("DELETE FROM tb_ic_product_detail")}},
              {"a unit's ratio changed", {u("UPDATE tb_ic_moreunit SET ratio = 25 WHERE ratio_level = 2")}},
              {"a unit added",
               {u("INSERT INTO tb_ic_moreunit (productid, unitid, ratio, ratio_level) VALUES ('K1', 'U1', 6, 3)")}},
              {"a unit removed", {u("DELETE FROM tb_ic_moreunit WHERE ratio_level = 1")}},
              {"a description line changed", {u("UPDATE tb_ic_productdesc SET desc_2 = 'Second'")}},
              {"the description removed", {u("DELETE FROM tb_ic_productdesc")}}}});
        c.push_back(
            {"frm_Gl_Pattern",
             {u("K1")},
             u("ข้อมูลรายการ K1"),
             statements({accounts, u("INSERT INTO tb_gl_pattern (patternid, patternname) VALUES ('K1', 'pattern')"),
                         u("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, amountdr, "
                           "amountcr, rowitem) VALUES ('K1', '1001', '-', '-', 10, 0, 1), "
                           "('K1', '1002', '-', '-', 0, 10, 2)")}),
             {u("tb_gl_accchart"), u("tb_gl_pattern"), u("tb_gl_pattern_sub")},
             {{"a line changed", {u("UPDATE tb_gl_pattern_sub SET amountcr = 10.01 WHERE rowitem = 2")}},
              {"a line added",
               {u("INSERT INTO tb_gl_pattern_sub (patternid, accno, depid, projectid, amountdr, amountcr, "
                  "rowitem) VALUES ('K1', '1003', '-', '-', 0, 0, 3)")}},
              {"a line removed", {u("DELETE FROM tb_gl_pattern_sub WHERE rowitem = 2")}}}});
        c.push_back({"frm_Gl_Pattern_SYS",
                     {u("K1")},
                     u("ข้อมูลรายการ K1"),
                     statements({accounts, branchAndBook, book,
                                 u("INSERT INTO tb_gl_pattern_voucher (patternid, patternname, branchid, bookid) "
                                   "VALUES ('K1', 'pattern', 'B1', 'GL')"),
                                 u("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, row_desc, accno, drcr, "
                                   "filltype) VALUES ('K1', 1, 'cash', '1001', 'D', 'U'), "
                                   "('K1', 2, 'sales', '', 'C', 'S')")}),
                     {u("tb_gl_accchart"), u("tb_sys_branch"), u("tb_gl_book"), u("tb_gl_pattern_voucher"),
                      u("tb_gl_pattern_voucher_sub")},
                     {{"a row changed", {u("UPDATE tb_gl_pattern_voucher_sub SET drcr = 'D' WHERE rowitem = 2")}},
                      {"a row added",
                       {u("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, row_desc, accno, drcr, filltype) "
                          "VALUES ('K1', 3, 'bank', '1002', 'C', 'U')")}},
                      {"a row removed", {u("DELETE FROM tb_gl_pattern_voucher_sub WHERE rowitem = 1")}}},
                     false,
                     {u("ทำการบันทึกข้อมูลเรียบร้อย..")}});
        c.push_back(
            {"frm_Gl_Pattern_USER",
             {u("K1")},
             u("ข้อมูลรายการ K1"),
             statements({accounts, branchAndBook, book,
                         u("INSERT INTO tb_gl_template (tempid, tempname, branchid, bookid) "
                           "VALUES ('K1', 'template', 'B1', 'GL')"),
                         u("INSERT INTO tb_gl_template_sub (tempid, accno, accname, drcr, varid, rowitem) "
                           "VALUES ('K1', '1001', 'cash', 'DR', 'C1', 1), ('K1', '1002', 'bank', 'CR', 'C2', 2)")}),
             {u("tb_gl_accchart"), u("tb_sys_branch"), u("tb_gl_book"), u("tb_gl_template"), u("tb_gl_template_sub")},
             {{"a row changed", {u("UPDATE tb_gl_template_sub SET varid = 'C3' WHERE rowitem = 2")}},
              {"a row added",
               {u("INSERT INTO tb_gl_template_sub (tempid, accno, accname, drcr, varid, rowitem) "
                  "VALUES ('K1', '1003', 'sales', 'CR', 'C3', 3)")}},
              {"a row removed", {u("DELETE FROM tb_gl_template_sub WHERE rowitem = 1")}}}});
        // The settings: their one row, the modules' option rows and the print forms.
        c.push_back(
            {"frm_Sys_Constant",
             {},
             u("ข้อมูลที่แสดงอยู่"),
             statements({u("INSERT INTO tb_sys_constant (companyname, vat_rate) VALUES ('company', 7)"),
                         u("INSERT INTO tb_sal_constant (docnosimilar, editproductname, editprice, setstore, storeini, "
                           "storedefault) VALUES (0, 0, 0, 0, 0, '')"),
                         u("INSERT INTO tb_ic_constant (splitewarehouse, setstore, storeini, storedefault, pricedigit, "
                           "qtydigit) VALUES (0, 0, 0, '', 2, 2)"),
                         u("INSERT INTO tb_sys_printform (formid, filename, preview, autoprint) "
                           "VALUES ('P1', '', 1, 0), ('P2', '', 0, 0)")}),
             {u("tb_sys_constant"), u("tb_pur_constant"), u("tb_sal_constant"), u("tb_ic_constant"),
              u("tb_sys_printform")},
             {{"a sales option changed", {u("UPDATE tb_sal_constant SET editprice = 1")}},
              {"the purchase options made",
               {u("INSERT INTO tb_pur_constant (editproductname, editprice, setstore, storeini, storedefault) "
                  "VALUES (0, 1, 0, 0, '')")}},
              {"the inventory options removed", {u("DELETE FROM tb_ic_constant")}},
              {"an inventory digit changed", {u("UPDATE tb_ic_constant SET pricedigit = 4")}},
              {"a print form changed", {u("UPDATE tb_sys_printform SET preview = 1 WHERE formid = 'P2'")}},
              {"a print form added",
               {u("INSERT INTO tb_sys_printform (formid, filename, preview, autoprint) VALUES ('S2', '', 1, 0)")}},
              {"a print form removed", {u("DELETE FROM tb_sys_printform WHERE formid = 'P1'")}}},
             false});
        // The accounting year and its periods, the fifth locked: a stale save neither unlocks a
        // period another workstation locked nor locks one it opened.
        c.push_back({"frm_Gl_Period",
                     {},
                     u("ข้อมูลที่แสดงอยู่"),
                     [](Connection& conn) {
                         QVector<TestPeriod> periods = monthlyPeriods(QDate(2024, 1, 1));
                         periods[4].locked = true;
                         openPeriods(conn, periods);
                     },
                     {u("tb_gl_period"), u("tb_gl_periodsub")},
                     {{"a period locked", {u("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 3")}},
                      {"a period opened", {u("UPDATE tb_gl_periodsub SET gllock = 0 WHERE glperiod = 5")}},
                      {"a period's end moved", {u("UPDATE tb_gl_periodsub SET ndate = bdate WHERE glperiod = 12")}},
                      {"a period removed", {u("DELETE FROM tb_gl_periodsub WHERE glperiod = 12")}}}});
        // The ledger's opening balances: the whole table, more lines than the window shows at once.
        c.push_back(
            {"frm_Gl_Beginterm",
             {},
             u("ข้อมูลที่แสดงอยู่"),
             [](Connection& conn) {
                 QStringList charts, lines;
                 for (int n = 1; n <= 60; ++n) {
                     const QString accno = QString::number(2000 + n);
                     charts << QStringLiteral("('%1', 'account %1', 0)").arg(accno);
                     lines << QStringLiteral("('%1', '-', '-', %2, %3, %4)")
                                  .arg(accno, n <= 30 ? u("10") : u("0"), n <= 30 ? u("0") : u("10"))
                                  .arg(n);
                 }
                 conn.Execute(u("INSERT INTO tb_gl_accchart (accno, accname, flag) VALUES ") + charts.join(u(", ")));
                 conn.Execute(u("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, "
                                "rowitem) VALUES ") +
                              lines.join(u(", ")));
             },
             {u("tb_gl_accchart"), u("tb_gl_beginterm")},
             {{"a line in sight changed", {u("UPDATE tb_gl_beginterm SET amountdr = 10.01 WHERE rowitem = 2")}},
              {"a line past the sight changed", {u("UPDATE tb_gl_beginterm SET amountcr = 10.01 WHERE rowitem = 55")}},
              {"a line added",
               {u("INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) "
                  "VALUES ('1001', '-', '-', 0, 0, 61)")}},
              {"a line removed", {u("DELETE FROM tb_gl_beginterm WHERE rowitem = 55")}}}});
        return c;
    }();
    return cases;
}

class EveryRecordDetailTest : public EveryRecordFormTest {
protected:
    const DetailCase* detailCase() const {
        for (const DetailCase& c : detailCases())
            if (namesWindow(c.window)) return &c;
        return nullptr;
    }

    // Every row of the tables, whole and sorted.
    QStringList tables(const DetailCase& c) {
        QStringList rows;
        for (const QString& t : c.tables)
            for (const QString& row : rowsOf(QStringLiteral("SELECT * FROM %1").arg(t))) rows << t + u(": ") + row;
        rows.sort();
        return rows;
    }

    void make(const DetailCase& c) {
        for (const QString& t : c.tables) conn.Execute(QStringLiteral("DELETE FROM %1").arg(t));
        c.made(conn);
    }

    // A's window on the record, every row it shows read (a long list read to its end, as the
    // window reads it once it is painted).
    RecordForm* show(const DetailCase& c) {
        auto* f = openForm<RecordForm>([&c] { return windowFactory(u(c.window))(); });
        if (!c.key.isEmpty()) {
            EXPECT_TRUE(f->showKey(c.key)) << "the record was not shown";
        }
        EXPECT_FALSE(f->IsAddNew());
        for (AccountAmountGrid* g : f->findChildren<AccountAmountGrid*>()) {
            for (int i = 0; i < 200 && !g->isComplete(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_TRUE(g->isComplete()) << "the window did not read its lines";
        }
        return f;
    }
};

TEST_P(EveryRecordDetailTest, ASaveOrADeleteActsOnlyOnTheRowsAsShown) {
    const DetailCase* found = detailCase();
    ASSERT_NE(found, nullptr) << caseName().toStdString();
    const DetailCase& c = *found;
    enterCase(c.window);
    if (IsSkipped() || HasFatalFailure()) return;

    for (const DetailChange& change : c.changes)
        for (const bool deleting : {false, true}) {
            if (deleting && !c.deletes) continue;
            SCOPED_TRACE(std::string(change.what) + (deleting ? ", A deletes" : ", A saves"));
            make(c);
            RecordForm* f = show(c);
            elsewhere(change.statements);
            const QStringList theirs = tables(c);
            refusedAsTold(f, deleting, changedText(c.subject, u("ผู้ใช้อื่น"), deleting), [f] { f->cmdSave->click(); });
            EXPECT_EQ(tables(c), theirs);
        }

    // Rows no one changed meanwhile: saved, then deleted.
    SCOPED_TRACE("unchanged");
    make(c);
    const QStringList before = tables(c);
    shown.clear();
    errors.clear();
    RecordForm* f = show(c);
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), c.saved);
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    if (c.deletes) {
        make(c);
        f = show(c);
        shown.clear();
        remove(f);
        EXPECT_EQ(shownTexts(), QStringList{kDeleteQuestion});
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_NE(tables(c), before);
    }
}

INSTANTIATE_DB_CASES(EveryRecordDetailTest, caseNames(detailCases()));

}  // namespace
