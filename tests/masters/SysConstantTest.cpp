// The company settings window: the company row, the module options with their default
// stores, the print forms, the one-transaction save and the close question.
#include "control/Inkfield.h"
#include "core/cKeelwork.h"
#include "db/clsDatabase.h"
#include "masters/SettingsWindowFixture.h"
#include "masters/SettingsWindows.h"
#include "session/MenuRegistry.h"
#include "session/cIcConstant.h"
#include "session/cPurConstant.h"
#include "session/cSaleConstant.h"
#include "support/LockWaits.h"
#include "support/ModalAnswers.h"
#include "widgets/RecordToolbar.h"
#include "widgets/TallyField.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Each test prepares rows through conn, opens the window with the inherited openWindow, works its
// controls, saves, and then reads the tables back through conn. The stored rows are what count, so
// most tests compare text rows from before and after a save. The inherited prompts, errors and
// errorTexts lists collect what the window reported, and msgAnswer decides how its next question
// is answered.
class SysConstantTest : public SettingsWindowTest {
protected:
    // Adds a store that a default-store box can find. Id and name are bound as parameters, so Thai
    // text needs no quoting.
    void addStore(const QString& id, const QString& name) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES (?, ?)"), {id, name});
    }

    // Creates empty files, since only the names matter here. The part after the dot is the form
    // id, so "sale.S2" is offered in the list of form S2. SetUp points gs_apppath at tempPath(),
    // which is why the folder is made there. The callers run this before openWindow. A failed
    // ASSERT ends only this helper, not the test that called it.
    void makeTemplates(const QStringList& names) {
        QDir().mkpath(tempPath() + QStringLiteral("/FormPrint"));
        for (const QString& n : names) {
            QFile f(tempPath() + QStringLiteral("/FormPrint/") + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << n.toStdString();
        }
    }

    // Takes a text snapshot of the three option tables, in the order purchasing, sales, inventory,
    // with the columns of a row joined by "|". With one row in each table the list has three
    // entries, and callers rely on these positions; a second row in one table would make the list
    // longer and fail the comparison.
    QStringList optionRows() {
        return rowsOf(QStringLiteral(
                   "SELECT editproductname, editprice, setstore, storeini, storedefault FROM tb_pur_constant")) +
               rowsOf(
                   QStringLiteral("SELECT docnosimilar, editproductname, editprice, setstore, storeini, storedefault "
                                  "FROM tb_sal_constant")) +
               rowsOf(QStringLiteral("SELECT splitewarehouse, setstore, storeini, storedefault, pricedigit, qtydigit "
                                     "FROM tb_ic_constant"));
    }
};

// Fills in the whole window, saves, and checks the result in four places: the table, the objects
// held in memory, the per-user setting, and a second window. A last save then goes from branch
// back to head office.
TEST_P(SysConstantTest, SavesTheCompanyRowAndRefreshesTheSettings) {
    auto w = openWindow();
    EXPECT_FALSE(w->IsAddNew());
    EXPECT_TRUE(w->canEdit());
    EXPECT_TRUE(w->ssToolsBar->cmdSave->isEnabled());
    EXPECT_EQ(w->cboShowYear->currentIndex(), 0);  // the initial row keeps the Buddhist era

    // The blanks at both ends must be gone from the stored name, while the apostrophe must survive
    // the trip into the table and back.
    w->txtCompanyName->setText(QStringLiteral("  บริษัท โอ'ไบรอัน จำกัด  "));
    w->txtAddress->setText(QStringLiteral("99/1 ถนนสุขุมวิท"));
    w->txtTelephone->setText(QStringLiteral("02-111-2222"));
    EXPECT_EQ(w->txtTelephone_Eng->text(), QStringLiteral("02-111-2222"));  // mirrored, never stored
    w->txtFax->setText(QStringLiteral("02-111-2223"));
    w->txtWebsite->setText(QStringLiteral("www.example.co.th"));
    w->txtemail->setText(QStringLiteral("info@example.co.th"));
    w->txtCompanyName_Eng->setText(QStringLiteral("O'Brien Co., Ltd."));
    w->txtAddress_Eng->setText(QStringLiteral("99/1 Sukhumvit Rd."));
    w->txtCommerceid->setText(QStringLiteral("C-123"));
    w->txttax_no->setText(QStringLiteral("0105551234567"));
    // Item 1 is the branch office and item 0 the head office. The branch number can be entered
    // only while item 1 is chosen.
    w->optIsHeadOffice[1]->click();
    EXPECT_TRUE(w->txtBranchID->isEnabled());
    w->txtBranchID->setText(QStringLiteral("00012"));
    w->cboShowYear->setCurrentIndex(1);
    w->cboProductType->setCurrentIndex(1);
    w->cboVatType->setCurrentIndex(2);
    w->txtvat_rate->setValue(Decimal(10));
    w->txtpsd_rate->setValue(Decimal(5));
    w->txtshowdec->setValue(Decimal(3));
    w->cboBoundSystem->setCurrentIndex(1);
    w->chkGlRealTime->setChecked(true);
    w->chkSelectFormName->setChecked(true);
    // Both globals are forced to false, so the true values found after the save can only have been
    // set by the save.
    gbGlRealTime = false;
    gbHaveSelectFormType = false;

    ASSERT_TRUE(w->cmdSave_Click()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w->isVisible());  // a completed save closes the window
    EXPECT_TRUE(errors.isEmpty());

    // The last columns follow from the choices above: list item 1 of the year is stored as 69,
    // product type 1 and VAT type 2 are stored as their item numbers, then come 3 decimals and two
    // ticks as 1. The final T is docsametax, which this test sets through no control.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT companyname, address, telephone, fax, website, email, companyname_eng, "
                                    "address_eng, commerceid, tax_no, isheadoffice, branchid, yearlang, product_type, "
                                    "vattype, showdec, boundsystem, gl_realtime, docsametax FROM tb_sys_constant")),
              QStringList{QStringLiteral("บริษัท โอ'ไบรอัน จำกัด|99/1 ถนนสุขุมวิท|02-111-2222|02-111-2223|"
                                         "www.example.co.th|info@example.co.th|O'Brien Co., Ltd.|99/1 Sukhumvit Rd.|"
                                         "C-123|0105551234567|N|00012|69|1|2|3|1|1|T")});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT vat_rate FROM tb_sys_constant"))), Decimal(10));
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT psd_rate FROM tb_sys_constant"))), Decimal(5));

    // The workstation that saved sees the new values at once.
    const clsDatabase& db = gobjDatabase();
    // These values come from the objects in memory, not from the table, so they show that the save
    // also refreshed what the running program holds.
    EXPECT_EQ(db.CompanyName(), QStringLiteral("บริษัท โอ'ไบรอัน จำกัด"));
    EXPECT_EQ(db.Address(), QStringLiteral("99/1 ถนนสุขุมวิท"));
    EXPECT_EQ(db.Telephone(), QStringLiteral("02-111-2222"));
    EXPECT_EQ(db.Fax(), QStringLiteral("02-111-2223"));
    EXPECT_EQ(db.TaxID(), QStringLiteral("0105551234567"));
    const cKeelwork& kw = gobjKeelwork();
    EXPECT_EQ(kw.YearLang(), kLangEnglish);
    EXPECT_EQ(kw.producttype(), 1);
    EXPECT_EQ(kw.vattype(), 2);
    EXPECT_EQ(kw.vatrate(), Decimal(10));
    EXPECT_EQ(kw.psdrate(), Decimal(5));
    EXPECT_EQ(kw.decimal_use(), 3);
    EXPECT_EQ(kw.Boundsystem(), 1);
    EXPECT_TRUE(gbGlRealTime);
    EXPECT_TRUE(gbHaveSelectFormType);
    // The form-type choice is also kept as a per-user setting. SetUp deletes that setting, so the
    // "1" was written by this save.
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Setting"), QStringLiteral("HaveSelectFormType")),
              QStringLiteral("1"));

    // Opening again shows what was stored.
    auto again = openWindow();
    EXPECT_EQ(again->txtCompanyName->text(), QStringLiteral("บริษัท โอ'ไบรอัน จำกัด"));
    EXPECT_EQ(again->txtTelephone_Eng->text(), QStringLiteral("02-111-2222"));
    EXPECT_TRUE(again->optIsHeadOffice[1]->isChecked());
    EXPECT_EQ(again->txtBranchID->text(), QStringLiteral("00012"));
    EXPECT_EQ(again->cboShowYear->currentIndex(), 1);
    EXPECT_EQ(again->cboProductType->currentIndex(), 1);
    EXPECT_EQ(again->cboVatType->currentIndex(), 2);
    EXPECT_EQ(again->txtvat_rate->Value(), Decimal(10));
    EXPECT_EQ(again->txtshowdec->Value(), Decimal(3));
    EXPECT_EQ(again->cboBoundSystem->currentIndex(), 1);
    EXPECT_TRUE(again->chkGlRealTime->isChecked());
    EXPECT_TRUE(again->chkSelectFormName->isChecked());
    // Saving an existing company must change its row in place; a count of 2 would mean a row had
    // been added.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_constant")).toInt(), 1);

    // Choosing the head office empties the branch number, and the next save stores that.
    again->optIsHeadOffice[0]->click();
    EXPECT_FALSE(again->txtBranchID->isEnabled());
    ASSERT_TRUE(again->cmdSave_Click());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT isheadoffice, branchid FROM tb_sys_constant")),
              QStringList{QStringLiteral("Y|")});
}

// A stored value no list holds (NULL, a letter, an item past the list) opens on the list's
// fallback: the Buddhist era, the first item, a branch office.
TEST_P(SysConstantTest, StoredValuesOutsideTheListsOpenOnEachListsFallback) {
    // Each column gets a value its control cannot show: NULL, a letter for the VAT type, and 7 for
    // a product type list without such an item. Opening must cope with them all without an error.
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_constant SET yearlang = NULL, vattype = 'x', vat_rate = NULL, "
                       "psd_rate = NULL, showdec = NULL, isheadoffice = NULL, product_type = 7"));
    auto w = openWindow();
    EXPECT_EQ(w->cboShowYear->currentIndex(), 0);     // NULL: Buddhist era
    EXPECT_EQ(w->cboVatType->currentIndex(), 0);      // not a digit: the list stays on item 0
    EXPECT_EQ(w->cboProductType->currentIndex(), 0);  // no item 7: the list stays
    EXPECT_EQ(w->txtshowdec->Value(), Decimal(0));
    EXPECT_TRUE(w->optIsHeadOffice[1]->isChecked());  // anything but "Y" is a branch
    // The value 1 is neither 84 nor 69, the two year codes the other tests see, so it shows that
    // the choice depends only on whether the value is 84.
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET yearlang = 1"));
    auto other = openWindow();
    EXPECT_EQ(other->cboShowYear->currentIndex(), 1);  // anything but 84 is the Christian era
}

// Without a company row the window starts in add-new mode with its own defaults: VAT 7,
// withholding 3, 2 decimals, head office. The print forms live in their own table and must load as
// usual even then.
TEST_P(SysConstantTest, AnEmptyTableOpensANewCompanyAndTheSaveMakesOneRow) {
    // The template must exist, because a stored name that matches no file selects nothing and
    // would be saved back as empty.
    makeTemplates({QStringLiteral("sale.S2")});
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_printform SET filename = 'sale.S2', preview = 0, autoprint = 1 "
                       "WHERE formid = 'S2'"));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
    auto w = openWindow();
    EXPECT_TRUE(w->IsAddNew());
    EXPECT_EQ(w->txtvat_rate->Value(), Decimal(7));
    EXPECT_EQ(w->txtpsd_rate->Value(), Decimal(3));
    EXPECT_EQ(w->txtshowdec->Value(), Decimal(2));
    EXPECT_TRUE(w->optIsHeadOffice[0]->isChecked());
    EXPECT_FALSE(w->txtBranchID->isEnabled());
    EXPECT_EQ(w->cboVatType->currentIndex(), 0);
    // No year is chosen for a new company, so the index is -1. The save still stores 69, as it
    // does for item 1; only item 0 stands for the Buddhist era.
    EXPECT_EQ(w->cboShowYear->currentIndex(), -1);
    w->txtCompanyName->setText(QStringLiteral("ร้านใหม่"));
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT companyname, yearlang, isheadoffice, showdec FROM tb_sys_constant")),
              QStringList{QStringLiteral("ร้านใหม่|69|Y|2")});
    // The print forms it kept were shown and written back as they were.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT filename, preview, autoprint FROM tb_sys_printform WHERE formid = 'S2'")),
              QStringList{QStringLiteral("sale.S2|0|1")});
}

// Every refused check leaves the window open with what was typed, and writes nothing.
TEST_P(SysConstantTest, ARefusedCheckKeepsTheTypedValues) {
    // With one store present, the refusal of ZZ9 shows that the code itself was looked up, not
    // merely that the store table was empty.
    addStore(QStringLiteral("W01"), QStringLiteral("คลังหลัก"));
    struct Case {
        const char* name;
        // Makes one entry invalid. It runs after the valid edits, so the window holds good and bad
        // changes together when the save is tried.
        std::function<void(frm_Sys_Constant&)> spoil;
        const char* message;
    };
    // The numeric cases sit just outside their limits: 100 where 99 is the highest rate, 5 where 4
    // decimals are the most. The rate 7.5 lies within 0 to 99 and fails only because it is not
    // whole.
    const Case cases[] = {
        {"sales default store required", [](frm_Sys_Constant& w) { w.chkOptionSale[4]->setChecked(true); },
         "โปรดระบุรหัสคลังสินค้าเริ่มต้น.."},
        {"inventory default store unknown",
         [](frm_Sys_Constant& w) {
             w.chkOptionIC[2]->setChecked(true);
             w.txtStoreIC->setText(QStringLiteral("ZZ9"));
         },
         "ไม่พบรหัสคลังสินค้า ZZ9 .."},
        {"VAT rate with a fraction", [](frm_Sys_Constant& w) { w.txtvat_rate->setValue(*Decimal::parse(u"7.5")); },
         "ภาษีมูลค่าเพิ่ม (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99.."},
        {"withholding rate too high", [](frm_Sys_Constant& w) { w.txtpsd_rate->setValue(Decimal(100)); },
         "ภาษีหัก ณ ที่จ่าย (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99.."},
        {"too many decimals", [](frm_Sys_Constant& w) { w.txtshowdec->setValue(Decimal(5)); },
         "ทศนิยมที่ใช้ต้องเป็นจำนวนเต็ม 0 ถึง 4.."},
    };
    const QString before = companyName();
    const QStringList optionsBefore = optionRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows over the whole test, so it is emptied for each case; otherwise the exact
        // comparison below would also see the messages of earlier cases.
        prompts.clear();
        auto w = openWindow();
        typeInto(w->txtCompanyName, QStringLiteral("X"));
        // Read back from the box rather than built by hand, because the typed X joins the name
        // already loaded there.
        const QString typed = w->txtCompanyName->text();
        // A valid change in the purchasing options. If the save wrote this table before finishing
        // its checks, the optionRows comparison would show it.
        w->chkOptionPur[0]->setChecked(true);
        c.spoil(*w);
        EXPECT_FALSE(w->cmdSave_Click());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w->txtCompanyName->text(), typed);
        EXPECT_TRUE(w->chkOptionPur[0]->isChecked());
        // The window must still count as changed after a refusal, or closing it would drop the
        // typed values without a question.
        EXPECT_TRUE(w->IsChanged());
        EXPECT_EQ(companyName(), before);
        EXPECT_EQ(optionRows(), optionsBefore);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A number typed with more places than its column holds is refused with the message,
// never stored rounded.
TEST_P(SysConstantTest, TypedFractionsAreRefusedNotRounded) {
    struct Case {
        const char* typed;
        // A pointer to member, so one loop can drive different boxes; it is bound to the open
        // window of each round with (*w).*(c.box).
        TallyField* frm_Sys_Constant::*box;
        const char* message;  // nullptr: stored
        int stored;
    };
    // For the refused cases the last number is not used. In the 7.001 case the message is the real
    // proof: rounding would give 7, which the column already holds, so the row comparison alone
    // could not tell the difference.
    const Case cases[] = {
        {"7.5", &frm_Sys_Constant::txtvat_rate, "ภาษีมูลค่าเพิ่ม (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99..", 0},
        {"7.001", &frm_Sys_Constant::txtvat_rate, "ภาษีมูลค่าเพิ่ม (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99..", 0},
        {"2.5", &frm_Sys_Constant::txtpsd_rate, "ภาษีหัก ณ ที่จ่าย (%) ต้องเป็นจำนวนเต็ม 0 ถึง 99..", 0},
        {"2.5", &frm_Sys_Constant::txtshowdec, "ทศนิยมที่ใช้ต้องเป็นจำนวนเต็ม 0 ถึง 4..", 0},
        {"8", &frm_Sys_Constant::txtvat_rate, nullptr, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts back valid rates before each round, so that a case never depends on what an earlier
        // one stored.
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET vat_rate = 7, psd_rate = 3, showdec = 2"));
        prompts.clear();
        auto w = openWindow();
        TallyField* box = (*w).*(c.box);
        box->setFocus();
        // Selecting the old number makes the first key press replace it; otherwise the digits
        // would be added to the 7 already shown.
        box->selectAll();
        typeInto(box, QString::fromLatin1(c.typed));
        w->txtCompanyName->setFocus();  // leaving the box ends the typing
        const QString columns = QStringLiteral("SELECT vat_rate, psd_rate, showdec FROM tb_sys_constant");
        const QStringList before = rowsOf(columns);
        // A refused case must leave all three numbers as they were and the window open. The
        // accepted one, 8, must reach the table.
        if (c.message) {
            EXPECT_FALSE(w->cmdSave_Click());
            EXPECT_EQ(prompts, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(rowsOf(columns), before);
            EXPECT_TRUE(w->isVisible());
        } else {
            EXPECT_TRUE(w->cmdSave_Click()) << prompts.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT vat_rate FROM tb_sys_constant"))),
                      Decimal(c.stored));
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Covers the three default-store boxes through ticking, filling, unticking, saving and reopening.
// The tick that governs the box is item 3 for purchasing, item 4 for sales and item 2 for
// inventory.
TEST_P(SysConstantTest, ModuleOptionsSaveAndReloadWithAStoreThatExists) {
    addStore(QStringLiteral("W01"), QStringLiteral("คลังหลัก"));
    addStore(QStringLiteral("W02"), QStringLiteral("คลังสาขา"));
    // The starting digits 4 and 0 differ from the 2 and 2 expected after the save, so the save is
    // seen to write both columns although no control here sets them.
    conn.Execute(QStringLiteral("UPDATE tb_ic_constant SET pricedigit = 4, qtydigit = 0"));
    // A second row written outside the window: the save leaves one.
    conn.Execute(QStringLiteral("INSERT INTO tb_pur_constant (editproductname) VALUES (1)"));
    auto w = openWindow();
    // The sales item is not ticked yet, so its box takes neither typing nor a search.
    EXPECT_FALSE(w->txtStoreSale->Enabled());
    EXPECT_FALSE(w->txtStoreSale->AllowSearch());

    w->chkOptionPur[1]->setChecked(true);
    w->chkOptionPur[3]->setChecked(true);
    EXPECT_TRUE(w->txtStorePur->Enabled());
    EXPECT_TRUE(w->txtStorePur->AllowSearch());
    EXPECT_TRUE(w->txtStorePur->AllowAddnew());
    // The lookup finds W01 and shows its name, but the code is stored as typed apart from the
    // blank: "w01", not "W01".
    w->txtStorePur->setText(QStringLiteral("w01 "));  // codes compare case-blind; blanks go
    EXPECT_EQ(w->lblStorePur->text(), QStringLiteral("คลังหลัก"));
    w->chkOptionSale[0]->setChecked(true);
    w->chkOptionSale[4]->setChecked(true);
    w->txtStoreSale->setText(QStringLiteral("W02"));
    w->chkOptionSale[4]->setChecked(false);  // unticking empties and disables the box
    EXPECT_EQ(w->txtStoreSale->Text(), QString());
    EXPECT_EQ(w->lblStoreSale->text(), QString());
    EXPECT_FALSE(w->txtStoreSale->AllowAddnew());
    w->chkOptionIC[0]->setChecked(true);
    w->chkOptionIC[1]->setChecked(true);
    w->chkOptionIC[2]->setChecked(true);
    w->txtStoreIC->setText(QStringLiteral("W02"));

    ASSERT_TRUE(w->cmdSave_Click()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // Purchasing reads 0|1|0|1|w01 because items 1 and 3 were ticked. Sales keeps only item 0, and
    // its code is empty since item 4 was unticked again. Inventory has its three ticks, W02 and
    // the two digits. Three entries in all also prove that the extra purchasing row is gone.
    EXPECT_EQ(optionRows(), (QStringList{QStringLiteral("0|1|0|1|w01"), QStringLiteral("1|0|0|0|0|"),
                                         QStringLiteral("1|1|1|W02|2|2")}));
    // Constructed after the save, so these objects must show the new options; the price format has
    // two places, matching the stored 2.
    const cPurConstant pur;
    EXPECT_TRUE(pur.editprice());
    EXPECT_TRUE(pur.storeini());
    EXPECT_EQ(pur.storedefault(), QStringLiteral("w01"));
    const cIcConstant ic;
    EXPECT_EQ(ic.priceformat(), QStringLiteral("#,##0.00"));

    auto again = openWindow();
    EXPECT_TRUE(again->chkOptionPur[1]->isChecked());
    EXPECT_TRUE(again->txtStorePur->Enabled());
    EXPECT_TRUE(again->txtStorePur->AllowSearch());
    EXPECT_EQ(again->txtStorePur->Text(), QStringLiteral("w01"));
    EXPECT_EQ(again->lblStorePur->text(), QStringLiteral("คลังหลัก"));
    EXPECT_TRUE(again->chkOptionSale[0]->isChecked());
    EXPECT_FALSE(again->txtStoreSale->Enabled());
    EXPECT_EQ(again->txtStoreIC->Text(), QStringLiteral("W02"));
}

// F7 in a default-store box searches once, as its find button does.
TEST_P(SysConstantTest, F7InAStoreBoxSearchesOnce) {
    ScopedAnswers answering;
    addStore(QStringLiteral("W01"), QStringLiteral("คลังหลัก"));
    auto w = openWindow();
    // The box allows a search only while its item is ticked, so the tick has to come before the
    // key press.
    w->chkOptionPur[3]->setChecked(true);
    int searches = 0;
    // The search window is cancelled as soon as it appears, so the test is not left waiting for a
    // user. The handler counts through a reference to the local variable.
    answering.searchWindow([&](frmSearch& s) {
        ++searches;
        s.cmdCancel->click();
    });
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    // The key goes to the inner edit control, where a user's key press would arrive. A count of 2
    // would mean that one press had started the search twice.
    QApplication::sendEvent(w->txtStorePur->Text1(), &f7);
    // Removes the handler before the counter it refers to goes out of scope.
    answering.searchWindow(nullptr);
    EXPECT_EQ(searches, 1);
}

// GONE is in no store table, yet the save must pass, because the code is checked only while its
// item is ticked. Loading an unticked item keeps its code, unlike unticking it by hand, which
// empties the box.
TEST_P(SysConstantTest, AStoredCodeOfAnUntickedItemIsShownAndKept) {
    conn.Execute(QStringLiteral("UPDATE tb_sal_constant SET storeini = 0, storedefault = 'GONE'"));
    auto w = openWindow();
    EXPECT_FALSE(w->txtStoreSale->Enabled());
    EXPECT_EQ(w->txtStoreSale->Text(), QStringLiteral("GONE"));
    ASSERT_TRUE(w->cmdSave_Click());  // not the default store in use: not checked
    EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT storedefault FROM tb_sal_constant"))),
              QStringLiteral("GONE"));
}

// Follows seven forms from stored row and template folder, through the lists and ticks, back to
// stored rows.
TEST_P(SysConstantTest, PrintFormRowsSave) {
    // The file x.P10 must not appear in the P1 list, so the whole part after the dot has to match.
    // The name o'neil.E1 puts an apostrophe into a stored file name.
    makeTemplates({QStringLiteral("b.p1"), QStringLiteral("A.P1"), QStringLiteral("x.P10"), QStringLiteral("sale.S2"),
                   QStringLiteral("o'neil.E1"), QStringLiteral("stock.W7")});
    QDir().mkpath(tempPath() + QStringLiteral("/FormPrint/dir.P2"));  // folders are not templates
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_printform SET filename = ' sale.S2 ', preview = NULL, autoprint = 1 "
                       "WHERE formid = 'S2'"));
    conn.Execute(QStringLiteral("UPDATE tb_sys_printform SET filename = 'STOCK.W7' WHERE formid = 'W7'"));
    // The window must open without this row, and the save must create it again.
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_printform WHERE formid = 'AR3'"));

    auto w = openWindow();
    QComboBox* p1 = w->printformList(QStringLiteral("P1"));
    ASSERT_NE(p1, nullptr);
    ASSERT_EQ(p1->count(), 2);
    EXPECT_EQ(p1->itemText(0), QStringLiteral("A.P1"));  // letter case ignored in the order
    EXPECT_EQ(p1->itemText(1), QStringLiteral("b.p1"));
    EXPECT_EQ(w->printformList(QStringLiteral("P2"))->count(), 0);
    EXPECT_EQ(w->printformList(QStringLiteral("S2"))->currentText(), QStringLiteral("sale.S2"));  // blanks ignored
    EXPECT_FALSE(w->printformPreview(QStringLiteral("S2"))->isChecked());
    // The stored autoprint is shown although the box is disabled, and it must be saved back as 1,
    // not lost.
    EXPECT_TRUE(w->printformAuto(QStringLiteral("S2"))->isChecked());
    EXPECT_FALSE(w->printformAuto(QStringLiteral("S2"))->isEnabled());
    EXPECT_EQ(w->printformList(QStringLiteral("W7"))->currentIndex(), -1);  // letter case counts

    // A stored empty name picks nothing, though the folder has a template.
    EXPECT_EQ(w->printformList(QStringLiteral("E1"))->currentIndex(), -1);
    w->printformList(QStringLiteral("E1"))->setCurrentIndex(0);
    p1->setCurrentIndex(1);
    w->printformPreview(QStringLiteral("P1"))->setChecked(false);
    w->printformPreview(QStringLiteral("E2"))->setChecked(false);
    ASSERT_TRUE(w->cmdSave_Click()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    const QStringList rows =
        rowsOf(QStringLiteral("SELECT formid, filename, preview, autoprint FROM tb_sys_printform WHERE formid IN "
                              "('P1', 'P2', 'S2', 'W7', 'E1', 'E2', 'AR3') ORDER BY formid"));
    // AR3 is back with empty values. S2 has lost the blanks round its name, and its NULL preview
    // has become 0. W7 ends up empty, because STOCK.W7 did not match stock.W7 and a list without a
    // selection saves no name. P2 keeps its preview tick.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("AR3||0|0"), QStringLiteral("E1|o'neil.E1|1|0"),
                                 QStringLiteral("E2||0|0"), QStringLiteral("P1|b.p1|0|0"), QStringLiteral("P2||1|0"),
                                 QStringLiteral("S2|sale.S2|0|1"), QStringLiteral("W7||1|0")}));
    // The total includes the AR3 row deleted above.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_printform")).toInt(), 29);
}

// A failure anywhere in the save leaves every table as it was.
TEST_P(SysConstantTest, AFailedSaveWritesNothing) {
    makeTemplates({QString(98, QLatin1Char('n')) + QStringLiteral(".E2")});  // 101 characters: too long to store
    const QString before = companyName();
    const QStringList optionsBefore = optionRows();
    auto w = openWindow();
    w->txtCompanyName->setText(QStringLiteral("ชื่อใหม่"));
    // A sales option and the company name are changed as well, so a save that kept its earlier
    // writes after the print form failed would show up in the comparisons below.
    w->chkOptionSale[1]->setChecked(true);
    w->printformList(QStringLiteral("E2"))->setCurrentIndex(0);
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(errors, QStringList{QStringLiteral("us_MovePrintForm2DB")});
    EXPECT_EQ(companyName(), before);
    EXPECT_EQ(optionRows(), optionsBefore);
    EXPECT_EQ(w->txtCompanyName->text(), QStringLiteral("ชื่อใหม่"));
    // The values in memory must not run ahead of the table: after a failed save the program goes
    // on with the old name.
    EXPECT_NE(gobjDatabase().CompanyName(), QStringLiteral("ชื่อใหม่"));
}

// Told in Thai in a message box as a record read before the change, not in the error window.
TEST_P(SysConstantTest, AChangeByAnotherWorkstationIsNotOverwritten) {
    // The order matters: the window has to read the row before the update below, or it would
    // simply open with the other workstation's name and find no conflict.
    auto w = openWindow();
    conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'จากเครื่องอื่น'"));
    w->txtCompanyName->setText(QStringLiteral("ของฉัน"));
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(prompts, QStringList{QStringLiteral("ข้อมูลที่แสดงอยู่ ถูกแก้ไขโดย ผู้ใช้อื่น หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                                  "โปรดเรียกข้อมูลใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..")});
    EXPECT_EQ(companyName(), QStringLiteral("จากเครื่องอื่น"));
}

// The company row and the module options saved while another workstation holds the sales
// options' row, which the save writes after the others: past the first moment's wait the save
// is rolled back and run again, and is taken whole when the row is let go.
TEST_P(SysConstantTest, ASaveRunAgainBehindAnotherWorkstationsRowIsTakenWhole) {
    auto w = openWindow();
    w->txtCompanyName->setText(QStringLiteral("ชื่อใหม่"));
    w->chkOptionPur[1]->setChecked(true);
    w->chkOptionSale[0]->setChecked(true);
    // The server process of the connection the program itself uses, needed to watch its wait. The
    // -1 is passed where the database is not PostgreSQL.
    const qint64 pid = isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
    // Setting a column to itself changes no value but still locks the row, so the option rows
    // compared below hold only what the save wrote.
    HeldUntilRunAgain other(connectionText(), QStringLiteral("UPDATE tb_sal_constant SET editprice = editprice"), pid);
    w->ssToolsBar->cmdSave->click();
    // Ended before the results are read, so the row is no longer held while the tables are
    // checked.
    other.release();
    if (isPg()) {
        EXPECT_TRUE(other.ranAgain());
    }
    EXPECT_TRUE(errorTexts.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(companyName(), QStringLiteral("ชื่อใหม่"));
    // Only the purchasing and sales rows are compared, the first two entries of optionRows. Sales
    // is the table that was held, so its 1 shows that the repeated save reached it.
    EXPECT_EQ(optionRows().mid(0, 2), (QStringList{QStringLiteral("0|1|0|0|"), QStringLiteral("1|0|0|0|0|")}));
}

// The close question: Yes closes only after a save that went through.
TEST_P(SysConstantTest, TheCloseQuestion) {
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool saveFails;
        bool closes;
        bool stored;
    };
    // The two Yes cases differ only in whether the save can pass. The last two columns tell
    // whether the window goes away and whether the typed name reaches the table.
    const Case cases[] = {
        {"yes, save fails", MsgAnswer::Yes, true, false, false},
        {"yes, save succeeds", MsgAnswer::Yes, false, true, true},
        {"no", MsgAnswer::No, false, true, false},
        {"cancel", MsgAnswer::Cancel, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because the successful Yes case leaves the longer name in the
        // table.
        conn.Execute(QStringLiteral("UPDATE tb_sys_constant SET companyname = 'เดิม'"));
        prompts.clear();
        errors.clear();
        auto w = openWindow();
        typeInto(w->txtCompanyName, QStringLiteral("ใหม่"));
        EXPECT_TRUE(w->IsChanged());
        if (c.saveFails) w->chkOptionIC[2]->setChecked(true);  // default store required, none given
        msgAnswer = c.answer;
        w->cmdExit_Click();
        // Only the first prompt is compared, since the failing save adds its own message about the
        // missing store after the question.
        EXPECT_EQ(prompts.value(0), QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?"));
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(companyName(), c.stored ? QStringLiteral("เดิมใหม่") : QStringLiteral("เดิม"));
        if (!c.closes) {
            EXPECT_EQ(w->txtCompanyName->text(), QStringLiteral("เดิมใหม่"));
        }
        // Answering No lets a window that stayed open close without saving, so nothing carries
        // over into the next round.
        msgAnswer = MsgAnswer::No;
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
}

// Any change raises the close question, whether typed or made with the mouse; opening
// the window and its maintenance panel change nothing.
TEST_P(SysConstantTest, AnyChangeRaisesTheCloseQuestion) {
    struct Case {
        const char* how;
        std::function<void(frm_Sys_Constant&)> change;
    };
    const Case cases[] = {
        {"list", [](frm_Sys_Constant& w) { w.cboVatType->setCurrentIndex(1); }},
        {"year list", [](frm_Sys_Constant& w) { w.cboShowYear->setCurrentIndex(1); }},
        {"check box", [](frm_Sys_Constant& w) { w.chkGlRealTime->click(); }},
        {"branch office", [](frm_Sys_Constant& w) { w.optIsHeadOffice[1]->click(); }},
        {"pasted name", [](frm_Sys_Constant& w) { w.txtCompanyName->setText(QStringLiteral("วาง")); }},
        {"option tick", [](frm_Sys_Constant& w) { w.chkOptionPur[0]->click(); }},
        {"print form list", [](frm_Sys_Constant& w) { w.printGroups[0].chkPreview[0]->click(); }},
        {"VAT rate", [](frm_Sys_Constant& w) { w.txtvat_rate->setValue(Decimal(10)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        prompts.clear();
        auto w = openWindow();
        // Loading fills the same controls, so this check proves that filling them on opening does
        // not count as a change.
        EXPECT_FALSE(w->IsChanged());
        c.change(*w);
        EXPECT_TRUE(w->IsChanged());
        // The question is asked twice: Cancel makes close() return false and keeps the window,
        // then No lets it go without saving.
        msgAnswer = MsgAnswer::Cancel;
        EXPECT_FALSE(w->close());
        EXPECT_EQ(prompts, QStringList{QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?")});
        msgAnswer = MsgAnswer::No;
        EXPECT_TRUE(w->close());
    }
    prompts.clear();
    auto w = openWindow();
    EXPECT_FALSE(w->IsChanged());
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(prompts.isEmpty());

    auto other = openWindow();
    // The text \x13 is the control character that belongs to Ctrl+S, so the event resembles a real
    // key press and must not end up in the fax number.
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    typeInto(other->txtFax, QStringLiteral("9"));
    EXPECT_TRUE(other->IsChanged());
    QApplication::sendEvent(other->txtFax, &ctrlS);  // Ctrl+S saves and closes
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT fax FROM tb_sys_constant"))), QStringLiteral("9"));
}

// The window is made from its name alone. Registration has to come first, because the lookup finds
// only registered names.
TEST_P(SysConstantTest, TheMenuOpensTheWindowByName) {
    registerSettingsWindows();
    const WindowFactory f = windowFactory(QStringLiteral("frm_Sys_Constant"));
    ASSERT_TRUE(f);
    // The factory hands over a new window without a parent, so the test takes ownership and
    // deletes it.
    std::unique_ptr<QWidget> w(f());
    EXPECT_NE(qobject_cast<frm_Sys_Constant*>(w.get()), nullptr);
    EXPECT_TRUE(windowFactory(QStringLiteral("frm_sys_updateprogram")));
}

// TEST_P bodies run only for the parameters given by an instantiation, so this line is what makes
// the tests above run.
INSTANTIATE_DB_TEST(SysConstantTest);

}  // namespace
