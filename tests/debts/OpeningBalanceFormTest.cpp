// The receivable and payable opening balances through their real widgets, both sides on
// both engines: the row written, the fields that follow others, the refusals, and a
// document a bill or settlement line names.
#include "control/Inkfield.h"
#include "db/DbValue.h"
#include "db/Recordset.h"
#include "debts/OpeningBalanceForm.h"
#include "documents/debts/OpeningBalance.h"
#include "forms/LookupBox.h"
#include "forms/mMasterForm.h"
#include "support/MasterFormFixture.h"
#include "widgets/DateBox.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

struct SideCase {
    Side side;
    const char* rights;
    const char* series;
    const char* personTable;
    const char* settleTable;  // a line table that settles an opening document
    const char* who;
};

const SideCase kSides[] = {
    {Side::Sales, "601_S1", "AR002", "tb_ar_person", "tb_ar_receipt_sub", "ลูกหนี้"},
    {Side::Purchase, "501_S1", "AP002", "tb_ap_person", "tb_ap_payment_sub", "เจ้าหนี้"},
};

class OpeningBalanceFormTest : public MasterFormTest {
protected:
    OpeningBalanceForm* open(const SideCase& c) {
        grant(QString::fromLatin1(c.rights), QStringLiteral("MIED"));
        gobjUser->setEmpID(QStringLiteral("TESTER"));
        return openForm<OpeningBalanceForm>([&c] { return new OpeningBalanceForm(c.side); });
    }
    void addPerson(const SideCase& c, const QString& id) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(QString::fromLatin1(c.personTable)),
                     {id, u8("ร้านทดสอบ")});
    }
    // basevat, vat and amount of the one row.
    QVector<Decimal> amountsOf(const QString& table) {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT basevat, vat, amount FROM %1").arg(table), conn);
        QVector<Decimal> out;
        if (rs.IsEOF()) return out;
        for (const char* col : {"basevat", "vat", "amount"})
            out << decimalFromDb(rs.Fields(QString::fromLatin1(col)).Value());
        return out;
    }
    void manualNumbers(const SideCase& c) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0 WHERE id = ?"),
                     {QString::fromLatin1(c.series)});
    }
};

TEST_P(OpeningBalanceFormTest, SavesOneRowWithTheFieldsThatFollowOthers) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        addPerson(c, QStringLiteral("P01"));
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'OB-001' WHERE id = ?"),
                     {QString::fromLatin1(c.series)});
        auto* f = open(c);
        EXPECT_FALSE(f->txtDocno->isEnabled());
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("OB-001"));
        f->txtDocdate->setText(QStringLiteral("01/03/2568"));
        type(f->txtPersonid->box(), QStringLiteral("P01"));
        type(f->txtsendno, QStringLiteral("IV-9"));
        EXPECT_EQ(f->txtTaxno->text(), QStringLiteral("IV-9"));
        f->txtcredit_term->setValue(Decimal(30));
        EXPECT_EQ(f->txtdue_date->Date(), QDate(2025, 3, 31));
        f->txtBaseVat->setValue(*Decimal::parse(QStringLiteral("1000.10")));
        f->txtVat->setValue(*Decimal::parse(QStringLiteral("70.01")));
        EXPECT_EQ(f->txtAmount->Value(), *Decimal::parse(QStringLiteral("1070.11")));
        f->cmdSave->click();
        EXPECT_TRUE(shown.empty()) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        const QString table = openingBalanceKind(c.side).table;
        EXPECT_EQ(
            rowsOf(QStringLiteral("SELECT docno, personid, sendno, taxno, credit_term, emprec FROM %1").arg(table)),
            QStringList{QStringLiteral("OB-001|P01|IV-9|IV-9|30|TESTER")});
        EXPECT_EQ(amountsOf(table), (QVector<Decimal>{*Decimal::parse(QStringLiteral("1000.10")),
                                                      *Decimal::parse(QStringLiteral("70.01")),
                                                      *Decimal::parse(QStringLiteral("1070.11"))}));
        EXPECT_NE(f->txtDocno->text(), QStringLiteral("OB-001"));  // the series moved on
        // Shown again as stored; the find list's view reads the row.
        f->cmdFirst->click();
        EXPECT_EQ(f->txtdue_date->Date(), QDate(2025, 3, 31));
        EXPECT_EQ(f->txtPersonid->label()->text(), u8("ร้านทดสอบ"));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno, personname FROM v_%1_sbeginterm")
                             .arg(c.side == Side::Sales ? QStringLiteral("ar") : QStringLiteral("ap"))),
                  QStringList{u8("OB-001|ร้านทดสอบ")});
    }
}

TEST_P(OpeningBalanceFormTest, RefusesAMissingOrUnknownPerson) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        manualNumbers(c);
        auto* f = open(c);
        type(f->txtDocno, QStringLiteral("OB-1"));
        f->cmdSave->click();
        type(f->txtPersonid->box(), QStringLiteral("NONE"));
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), (QStringList{u8("ไม่มีการบันทึก รหัส") + u8(c.who),
                                             u8("ไม่พบ รหัส") + u8(c.who) + QStringLiteral(" [NONE]")}));
        EXPECT_EQ(f->txtDocno->text(), QStringLiteral("OB-1"));  // the typed document stays
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM %1").arg(openingBalanceKind(c.side).table)), QStringList{});
        shown.clear();
    }
}

// A document a settlement line names is marked, and neither saved nor deleted.
TEST_P(OpeningBalanceFormTest, AUsedDocumentIsMarkedAndRefused) {
    for (const SideCase& c : kSides) {
        SCOPED_TRACE(c.rights);
        addPerson(c, QStringLiteral("P01"));
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, personid, amount) VALUES ('OB-7', 'P01', 500)")
                         .arg(openingBalanceKind(c.side).table));
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem, docno_ref) VALUES ('RC-1', 1, 'OB-7')")
                         .arg(QString::fromLatin1(c.settleTable)));
        auto* f = open(c);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtDocno->text(), QStringLiteral("OB-7"));
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        f->txtBaseVat->setValue(Decimal(9));
        f->cmdSave->click();
        f->cmdDelete->click();
        const QString used = u8("เลขที่เอกสาร  OB-7\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
        EXPECT_EQ(shownTexts(), (QStringList{used, used}));
        EXPECT_EQ(amountsOf(openingBalanceKind(c.side).table).value(2), Decimal(500));
        shown.clear();
    }
}

// After the last row is deleted the blank form writes a new row: that needs the add right.
TEST_P(OpeningBalanceFormTest, TheRowAfterTheLastDeleteNeedsTheAddRight) {
    const SideCase& c = kSides[0];
    manualNumbers(c);
    addPerson(c, QStringLiteral("P01"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_beginterm (docno, personid, amount) VALUES ('OB-1', 'P01', 5)"));
    auto* f = open(c);
    f->cmdFirst->click();
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_ar_beginterm")), QStringList{});
    f->setRights(UserRights{true, false, true, true});
    shown.clear();
    type(f->txtDocno, QStringLiteral("OB-2"));
    type(f->txtPersonid->box(), QStringLiteral("P01"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{u8("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT docno FROM tb_ar_beginterm")), QStringList{});
}

}  // namespace

INSTANTIATE_DB_TEST(OpeningBalanceFormTest);
