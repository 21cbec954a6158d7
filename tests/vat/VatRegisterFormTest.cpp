// The purchase and sales VAT registers and the change of filing period through their real
// widgets, on both engines: rows written and shown, other modules' rows refused with the
// edits kept, rights, the find by key, the arithmetic, the filing period of a stored row,
// a failed write keeping the typed row, and the change window's two ways.
#include "control/Inkfield.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "support/LockWaits.h"
#include "support/MasterFormFixture.h"
#include "support/OpenPeriods.h"
#include "vat/frm_Vat_ChangeMonth.h"
#include "vat/frm_Vat_Register.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

namespace {

Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

struct SideCase {
    Side side;
    const char* rights;
    const char* person;  // a person on file
    const char* status;
};

const SideCase kSides[] = {
    {Side::Purchase, "801_S1", "S1", "P"},
    {Side::Sales, "802_S1", "C1", "S"},
};

class VatRegisterFormTest : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        gobjKeelwork().setYearLang(84);
        gobjUser->setEmpID(QStringLiteral("TESTER"));
        for (const char* id : {"S1", "S2", "23", "3"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, 'supplier')"),
                         {QString::fromLatin1(id)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('C1', 'customer')"));
        openPeriods(conn);
    }

    frm_Vat_Register* open(const SideCase& c, const QString& rights = QStringLiteral("MIED")) {
        grant(QString::fromLatin1(c.rights), rights);
        return openForm<frm_Vat_Register>([&c] { return new frm_Vat_Register(c.side); });
    }

    void row(const QString& app, const QString& taxno, const QString& person, const QString& status, int month = 3,
             const QString& date = QStringLiteral("2024-03-15")) {
        conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, personid, "
                                    "statustax, taxmonth, taxyear, effact_tax, vattype, amount, vat, totalamount) "
                                    "VALUES (?, ?, ?, 'D1', ?, ?, ?, 2024, '+', 0, 100, 7, 107)"),
                     {app, taxno, date, person, status, month});
    }

    void fill(frm_Vat_Register* f, const SideCase& c, const QString& taxno) {
        type(f->txtTaxno, taxno);
        f->txtTaxdate->setText(QStringLiteral("15/03/2567"));
        type(f->txtPersonid->box(), QString::fromLatin1(c.person));
        f->txtAmount->setValue(Decimal(100));
        f->txtAmount->editingFinished();
    }

    QStringList stored() {
        return rowsOf(
            QStringLiteral("SELECT apprecord, taxno, personid, statustax, taxmonth, taxyear, amount, vat, "
                           "totalamount, emprec FROM tb_vat_doctax ORDER BY taxno"));
    }
};

// A row typed in either register: stored with the source "VAT", the year typed in the
// Buddhist era stored as Christian, the period from the date; shown again as stored.
TEST_P(VatRegisterFormTest, SavesAndShowsARowInBothRegisters) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
        auto* f = open(c);
        fill(f, c, QStringLiteral("IV-1"));
        EXPECT_EQ(f->cboTaxmonth->currentIndex(), 2);
        f->cboTaxYear->setEditText(QStringLiteral("2550"));
        EXPECT_EQ(f->txtVat->Value(), Decimal(7));
        EXPECT_EQ(f->txtTotalAmount->Value(), Decimal(107));
        f->cmdSave->click();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_TRUE(shown.empty()) << shownList();
        const QStringList rows = stored();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows[0].startsWith(QStringLiteral("VAT|IV-1|%1|%2|3|2007|").arg(c.person, c.status)))
            << rows[0].toStdString();
        EXPECT_TRUE(rows[0].endsWith(QStringLiteral("|TESTER")));
        EXPECT_TRUE(f->txtTaxno->text().isEmpty());  // a blank new row follows
        f->cmdFirst->click();
        EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("IV-1"));
        EXPECT_EQ(f->txtapprecord->text(), QStringLiteral("VAT"));
        EXPECT_EQ(f->cboTaxYear->currentText(), QStringLiteral("2550"));
        EXPECT_EQ(f->txtTotalAmount->Value(), Decimal(107));
    }
}

// An empty purchase date is stored as 1 January 1900 and shown empty; a sales date outside
// the accounting periods is refused.
TEST_P(VatRegisterFormTest, EmptyAndOutsideDates) {
    auto* f = open(kSides[0]);
    fill(f, kSides[0], QStringLiteral("IV-2"));
    f->txtTaxdate->setText(DateBox::EmptyText());
    f->cmdSave->click();
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT taxdate FROM tb_vat_doctax"))), QDate(1900, 1, 1));
    f->cmdFirst->click();
    EXPECT_EQ(f->txtTaxdate->Text(), DateBox::EmptyText());

    auto* s = open(kSides[1]);
    fill(s, kSides[1], QStringLiteral("TX-2"));
    s->txtTaxdate->setText(QStringLiteral("31/12/2566"));
    s->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("วันที่เอกสาร  [31/12/2566] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")});
    EXPECT_EQ(s->txtTaxno->text(), QStringLiteral("TX-2"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM tb_vat_doctax WHERE statustax = 'S'")), QStringList{});
}

// Another module's row: save and delete refused naming "PUR", the edits kept.
TEST_P(VatRegisterFormTest, ARowOfAnotherModuleIsRefused) {
    row(QStringLiteral("PUR"), QStringLiteral("P-1"), QStringLiteral("S1"), QStringLiteral("P"));
    auto* f = open(kSides[0]);
    f->cmdFirst->click();
    ASSERT_EQ(f->txtapprecord->text(), QStringLiteral("PUR"));
    type(f->txtDescription, QStringLiteral("edit"));
    f->cmdSave->click();
    f->cmdDelete->click();
    EXPECT_EQ(shownTexts(), (QStringList{u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \r\nถ้าต้องการแก้ไขให้แก้ไขที่ PUR"),
                                         u8("ไม่อนุญาติให้ลบเอกสารที่ปลายทาง \r\nถ้าต้องการลบให้ลบที่ PUR")}));
    EXPECT_EQ(f->txtDescription->text(), QStringLiteral("edit"));
    EXPECT_TRUE(f->IsChanged());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COALESCE(description, '') FROM tb_vat_doctax")), QStringList{QString()});
}

// The add right without the change right: new rows go in, a stored row's change is refused.
TEST_P(VatRegisterFormTest, AddRightWithoutChangeRight) {
    row(QStringLiteral("VAT"), QStringLiteral("V-1"), QStringLiteral("S1"), QStringLiteral("P"));
    auto* f = open(kSides[0], QStringLiteral("MI"));
    fill(f, kSides[0], QStringLiteral("V-2"));
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM tb_vat_doctax ORDER BY taxno")),
              (QStringList{QStringLiteral("V-1"), QStringLiteral("V-2")}));
    f->cmdFirst->click();
    type(f->txtDescription, QStringLiteral("x"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..")});
    EXPECT_FALSE(f->IsChanged());
}

// The find locates the row picked by its key columns: A1 + 23 and A12 + 3 never collide,
// and a number holding a comma is found.
TEST_P(VatRegisterFormTest, TheFindLocatesByKey) {
    row(QStringLiteral("VAT"), QStringLiteral("A12"), QStringLiteral("3"), QStringLiteral("P"));
    row(QStringLiteral("VAT"), QStringLiteral("A1"), QStringLiteral("23"), QStringLiteral("P"));
    row(QStringLiteral("VAT"), QStringLiteral("X,1"), QStringLiteral("S1"), QStringLiteral("P"));
    auto* f = open(kSides[0]);
    pickInSearch(3, QStringLiteral("23"));
    f->cmdFind->click();
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("A1"));
    EXPECT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("23"));
    pickInSearch(0, QStringLiteral("X,"));
    f->cmdFind->click();
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("X,1"));
    EXPECT_EQ(searchTitles, (QStringList{u8("ค้นหา ใบกำกับภาษีซื้อ.."), u8("ค้นหา ใบกำกับภาษีซื้อ..")}));
}

// A refused save on leaving the row stops there: the typing stays.
TEST_P(VatRegisterFormTest, ARefusedSaveOnLeavingKeepsTheTyping) {
    row(QStringLiteral("VAT"), QStringLiteral("V-1"), QStringLiteral("S1"), QStringLiteral("P"));
    auto* f = open(kSides[0]);
    type(f->txtTaxno, QStringLiteral("NEW-1"));
    type(f->txtPersonid->box(), QStringLiteral("NONE"));
    answers.push_back(MsgAnswer::Yes);
    f->cmdNext->click();
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("NEW-1"));
    EXPECT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("NONE"));
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(shownTexts().value(1), u8("ไม่พบ รหัสเจ้าหนี้ [NONE]"));
}

// A write the database refuses keeps the typed row and stores nothing.
TEST_P(VatRegisterFormTest, AFailedWriteKeepsTheTypedRow) {
    if (isPg()) {
        conn.Execute(
            QStringLiteral("CREATE FUNCTION vat_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                           "'refused'; END $$ LANGUAGE plpgsql"));
        conn.Execute(
            QStringLiteral("CREATE TRIGGER vat_refuse BEFORE INSERT ON tb_vat_doctax FOR EACH ROW EXECUTE "
                           "FUNCTION vat_refuse()"));
    } else {
        conn.Execute(
            QStringLiteral("CREATE TRIGGER vat_refuse BEFORE INSERT ON tb_vat_doctax BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END"));
    }
    auto* f = open(kSides[0]);
    fill(f, kSides[0], QStringLiteral("IV-9"));
    f->cmdSave->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("IV-9"));
    EXPECT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("S1"));
    EXPECT_EQ(f->txtTotalAmount->Value(), Decimal(107));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM tb_vat_doctax")), QStringList{});
}

// VAT included: 1,000 gives 934.58 + 65.42; a second run (the rate again, the mode again)
// starts from the 1,000 typed.
TEST_P(VatRegisterFormTest, TheIncludedVatComesOutOnce) {
    auto* f = open(kSides[0]);
    f->cboVatType->setCurrentIndex(1);
    type(f->txtAmount, QStringLiteral("1000"));
    f->txtAmount->editingFinished();
    EXPECT_EQ(f->txtAmount->Value(), dec("934.58"));
    EXPECT_EQ(f->txtVat->Value(), dec("65.42"));
    f->txtvatrate->setValue(Decimal(7));
    f->cboVatType->setCurrentIndex(0);
    f->cboVatType->setCurrentIndex(1);
    f->txtAmount->editingFinished();
    EXPECT_EQ(f->txtAmount->Value(), dec("934.58"));
    EXPECT_EQ(f->txtTotalAmount->Value(), Decimal(1000));
}

// A stored row's corrected date keeps its period; a period changed by hand is asked once,
// naming both periods, and No stores nothing.
TEST_P(VatRegisterFormTest, AStoredRowKeepsItsPeriodUnlessConfirmed) {
    row(QStringLiteral("VAT"), QStringLiteral("V-1"), QStringLiteral("S1"), QStringLiteral("P"), 4);
    auto* f = open(kSides[0]);
    f->cmdFirst->click();
    f->txtTaxdate->setText(QStringLiteral("20/02/2567"));
    EXPECT_EQ(f->cboTaxmonth->currentIndex(), 3);
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxmonth, taxdate FROM tb_vat_doctax")).value(0).left(2),
              QStringLiteral("4|"));
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT taxdate FROM tb_vat_doctax"))), QDate(2024, 2, 20));

    f->cmdFirst->click();
    f->cboTaxmonth->setCurrentIndex(4);
    answers.push_back(MsgAnswer::No);
    f->cmdSave->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("04/2567"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("05/2567")));
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT taxmonth FROM tb_vat_doctax"))), 4);
    answers.push_back(MsgAnswer::Yes);
    f->cmdSave->click();
    EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT taxmonth FROM tb_vat_doctax"))), 5);
}

// Copy mode (F12) starts a new row from the one shown; a change, refresh and delete of
// the register's own row.
TEST_P(VatRegisterFormTest, CopyChangeRefreshAndDelete) {
    row(QStringLiteral("PUR"), QStringLiteral("V-1"), QStringLiteral("S1"), QStringLiteral("P"));
    auto* f = open(kSides[0]);
    f->cmdFirst->click();
    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    f->cmdAddNew->click();
    EXPECT_EQ(f->txtapprecord->text(), QStringLiteral("VAT"));
    EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("V-1"));
    f->txtPersonid->box()->setText(QStringLiteral("S2"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT apprecord, personid FROM tb_vat_doctax ORDER BY personid")),
              (QStringList{QStringLiteral("PUR|S1"), QStringLiteral("VAT|S2")}));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT totalamount FROM tb_vat_doctax WHERE personid = 'S2'"))),
              Decimal(107));

    f->cmdLast->click();
    ASSERT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("S2"));
    type(f->txtDescription, QStringLiteral("changed"));
    f->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT description FROM tb_vat_doctax WHERE personid = 'S2'")),
              QStringList{QStringLiteral("changed")});
    f->cmdRefresh->click();
    EXPECT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("S1"));
    f->cmdLast->click();
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT personid FROM tb_vat_doctax")), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(f->txtPersonid->box()->Text(), QStringLiteral("S1"));  // the row before it
}

// At 1366 x 768 every control of both registers and of the change window lies within it.
TEST_P(VatRegisterFormTest, TheWindowsFitTheScreen) {
    auto inside = [](QWidget* w) {
        QStringList out;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible() || c->objectName().isEmpty() || c->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            if (!w->rect().contains(r)) out << c->objectName();
        }
        return out;
    };
    for (const SideCase& c : kSides) {
        auto* f = open(c);
        f->resize(1366, 768);
        QApplication::processEvents();
        EXPECT_EQ(inside(f), QStringList{}) << c.rights;
    }
    auto* m = openForm<frm_Vat_ChangeMonth>([] { return new frm_Vat_ChangeMonth(false); });
    m->resize(1366, 768);
    QApplication::processEvents();
    EXPECT_EQ(inside(m), QStringList{});
}

// ---- the change window ----

class VatChangeMonthTest : public VatRegisterFormTest {};

// By selection: the ticked rows alone, another supplier's equal number left alone; the
// list grows as it scrolls; a second start reports 0.
TEST_P(VatChangeMonthTest, TheTickedRowsAlone) {
    row(QStringLiteral("PUR"), QStringLiteral("N-1"), QStringLiteral("S1"), QStringLiteral("P"));
    row(QStringLiteral("PUR"), QStringLiteral("N-1"), QStringLiteral("S2"), QStringLiteral("P"));
    for (int i = 0; i < 700; ++i)
        row(QStringLiteral("VAT"), QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("S1"),
            QStringLiteral("P"));
    row(QStringLiteral("SAL"), QStringLiteral("N-1"), QStringLiteral("C1"), QStringLiteral("S"));
    grantOpen(QStringLiteral("frm_Vat_ChangeMonth"));
    auto* f = openForm<frm_Vat_ChangeMonth>([] { return new frm_Vat_ChangeMonth(false); });
    f->resize(1366, 768);
    f->cmdShow->click();
    EXPECT_EQ(f->listedCount(), 702);
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 500);
    f->ListView1->scrollToBottom();
    QApplication::processEvents();
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 702);
    f->cmdDeselect->click();
    f->ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);  // N-1 of S1
    f->cboTaxmonth->setCurrentIndex(5);
    f->cboTaxYear->setEditText(QStringLiteral("2567"));
    answers.insert(answers.end(), {MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::Yes});
    f->cmdOk[1]->click();
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno, personid, statustax, taxmonth FROM tb_vat_doctax WHERE taxno = "
                                    "'N-1' ORDER BY personid")),
              (QStringList{QStringLiteral("N-1|C1|S|3"), QStringLiteral("N-1|S1|P|6"), QStringLiteral("N-1|S2|P|3")}));
    f->cmdOk[1]->click();
    EXPECT_EQ(shownTexts().last(), u8("ทำการเปลี่ยนเดือนนำส่งภาษี   0   ใบ"));
    EXPECT_TRUE(answers.empty());
}

// Document and tax numbers, dates and amounts show whole in the list.
TEST_P(VatChangeMonthTest, NumbersDatesAndAmountsShowWhole) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, personid, "
                       "statustax, taxmonth, taxyear, effact_tax, vattype, amount, vat, totalamount) "
                       "VALUES ('VAT', 'IV-6912-000123', '2024-03-15', 'OE6912-0001', 'S1', 'P', 3, 2024, "
                       "'+', 0, 1234567890.12, 86419752.31, 1320987642.43)"));
    grantOpen(QStringLiteral("frm_Vat_ChangeMonth"));
    auto* f = openForm<frm_Vat_ChangeMonth>([] { return new frm_Vat_ChangeMonth(false); });
    f->resize(1366, 768);
    f->cmdShow->click();
    QApplication::processEvents();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
    for (int c : {0, 1, 2, 5, 6, 7}) {
        const int shown = f->ListView1->columnWidth(c);
        f->ListView1->resizeColumnToContents(c);
        EXPECT_LE(f->ListView1->columnWidth(c), shown) << f->ListView1->headerItem()->text(c).toStdString();
    }
}

// By criteria, with and without dates; the criteria-only window counts in its label.
TEST_P(VatChangeMonthTest, ByCriteria) {
    row(QStringLiteral("PUR"), QStringLiteral("A1"), QStringLiteral("S1"), QStringLiteral("P"), 3,
        QStringLiteral("2024-03-01"));
    row(QStringLiteral("AP"), QStringLiteral("A2"), QStringLiteral("S2"), QStringLiteral("P"), 3,
        QStringLiteral("2024-04-01"));
    grantOpen(QStringLiteral("frm_Vat_ChangeMonth"));
    auto* f = openForm<frm_Vat_ChangeMonth>([] { return new frm_Vat_ChangeMonth(true); });
    f->txtTaxno[0]->setText(QStringLiteral("A1"));
    f->txtTaxno[1]->setText(QStringLiteral("A9"));
    f->txtDate[0]->setText(QStringLiteral("01/04/2567"));
    f->cboTaxmonth->setCurrentIndex(6);
    f->cboTaxYear->setEditText(QStringLiteral("2567"));
    answers.insert(answers.end(), {MsgAnswer::Yes, MsgAnswer::Yes});
    f->cmdOk[0]->click();
    EXPECT_EQ(f->lblDisplay->text(), u8("ได้ทำการเปลี่ยนเดือนนำส่งภาษี   1   ใบ"));
    // The question before the move names the month the rows go to.
    const QStringList asked = shownTexts();
    ASSERT_GE(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains(u8("ไปยังเดือนนำส่ง "))) << asked[1].toStdString();
    EXPECT_TRUE(asked[1].contains(u8("2567"))) << asked[1].toStdString();
    f->txtDate[0]->setText(DateBox::EmptyText());
    answers.insert(answers.end(), {MsgAnswer::Yes, MsgAnswer::Yes});
    f->cmdOk[0]->click();
    EXPECT_EQ(f->lblDisplay->text(), u8("ได้ทำการเปลี่ยนเดือนนำส่งภาษี   1   ใบ"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno, taxmonth FROM tb_vat_doctax ORDER BY taxno")),
              (QStringList{QStringLiteral("A1|7"), QStringLiteral("A2|7")}));
    f->cboTaxYear->setEditText(QString());
    answers.push_back(MsgAnswer::Yes);
    f->cmdOk[0]->click();
    EXPECT_EQ(shownTexts().last(), u8("ไม่มีการระบุ ปีภาษี.."));
}

// A move behind another workstation's save of a row it moves waits no longer than the
// connection's limit and is told in Thai, nothing moved; once the wait has lasted its moment
// the window is off, the hourglass up and the window painted again where the answered
// questions stood.
TEST_P(VatChangeMonthTest, AMoveBehindAnotherWorkstationShowsTheWait) {
    row(QStringLiteral("PUR"), QStringLiteral("A1"), QStringLiteral("S1"), QStringLiteral("P"), 3,
        QStringLiteral("2024-03-01"));
    grantOpen(QStringLiteral("frm_Vat_ChangeMonth"));
    auto* f = openForm<frm_Vat_ChangeMonth>([] { return new frm_Vat_ChangeMonth(true); });
    f->txtTaxno[0]->setText(QStringLiteral("A1"));
    f->txtTaxno[1]->setText(QStringLiteral("A9"));
    f->cboTaxmonth->setCurrentIndex(6);
    f->cboTaxYear->setEditText(QStringLiteral("2567"));
    QApplication::processEvents();
    conn.BeginTrans();
    conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET description = 'other' WHERE taxno = 'A1'"));
    gobjConnection().setLockTimeout(2500);
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    answers.insert(answers.end(), {MsgAnswer::Yes, MsgAnswer::Yes});
    ShownWhileWaiting meanwhile(f->window(), f->cmdOk[0], connectionText(), pid, gobjConnection().lockWaitMomentMs());
    ASSERT_TRUE(meanwhile.middle());
    f->cmdOk[0]->click();
    meanwhile.done();
    conn.RollbackTrans();
    gobjConnection().setLockTimeout(0);
    EXPECT_EQ(shownTexts().value(2), DbLockTimeout::text());
    EXPECT_TRUE(errors.isEmpty()) << noErrors();
    EXPECT_TRUE(meanwhile.hourglass);
    EXPECT_TRUE(meanwhile.buttonOff);
    EXPECT_TRUE(meanwhile.painted);
    EXPECT_TRUE(f->cmdOk[0]->isEnabled());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno, taxmonth FROM tb_vat_doctax")), QStringList{QStringLiteral("A1|3")});
}

}  // namespace

INSTANTIATE_DB_TEST(VatRegisterFormTest);
INSTANTIATE_DB_TEST(VatChangeMonthTest);
