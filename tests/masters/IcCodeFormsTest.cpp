// Stores, units and product groups: the same form given three tables, each with its own
// texts, rights, numbering series and in-use rule.
#include "masters/IcCodeForms.h"
#include "masters/MasterWindows.h"
#include "masters/SysMasterFixture.h"
#include "masters/frm_Ic_Product.h"
#include "session/MenuRegistry.h"

// Runs the store, unit and product group forms through one shared set of checks and then through
// the rules on which they may differ. Each case is a row of data naming the form, its table,
// columns, rights key and texts; the first test turns such a row into a CommonCase and hands it to
// checkCommonFlows. The later tests drive the forms directly by granting rights, seeding rows
// through conn, opening the form, and comparing its boxes, the messages in shown and the stored
// rows. The closing menu test uses no fixture and checks only names, rights keys and registration.
class IcCodeFormsTest : public SysMasterTest {};

TEST_P(IcCodeFormsTest, TheSharedFlowsOnEachForm) {
    struct Form {
        std::function<RecordForm*()> open;
        const char* table;
        const char* key;
        const char* name;
        const char* rightsKey;
        const char* caption;  // of the code in the messages
        const char* tail;     // of the duplicate message
        // The one placeholder takes the code, so a single statement can put whichever code the
        // flow is testing into use.
        const char* useSql;   // a document line, or a product, naming the code
        const char* usePlace;
    };
    const Form forms[] = {
        {[this] { return openForm<frm_Ic_Store>(); }, "tb_ic_store", "storeid", "storename", "103_S1", "รหัสคลัง",
         "ซ้ำกับรหัสคลังที่มีอยู่แล้ว โปรดระบุใหม่..",
         "INSERT INTO tb_ic_remain (productid, storeid, unitid) VALUES ('P1', ?, 'U1')", ""},
        {[this] { return openForm<frm_Ic_Unit>(); }, "tb_ic_unit", "unitid", "unitname", "104_S1", "รหัสหน่วยนับ",
         "ซ้ำกับรหัสหน่วยนับที่มีอยู่แล้ว โปรดระบุใหม่..", "INSERT INTO tb_sal_pricelist (productid, unitid) VALUES ('P1', ?)", ""},
        {[this] { return openForm<frm_Ic_Productgroup>(); }, "tb_ic_productgroup", "groupid", "groupname", "101_S1",
         "รหัสกลุ่มสินค้า", "ซ้ำกับรหัสกลุ่มสินค้าที่มีอยู่แล้ว โปรดระบุใหม่..",
         "INSERT INTO tb_ic_product (productid, groupid) VALUES ('P1', ?)", "ข้อมูลสินค้า"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.table);
        // The fixture lives through the whole loop, so messages left by the previous form would
        // otherwise be counted against this one.
        shown.clear();
        CommonCase c;
        c.open = form.open;
        // The cast is unchecked and holds because the three forms listed above are all IcCodeForm;
        // a form of another base in the table would break it.
        c.keyBox = [](RecordForm* f) { return static_cast<IcCodeForm*>(f)->codeBox(); };
        c.nameBox = [](RecordForm* f) { return static_cast<IcCodeForm*>(f)->nameBox(); };
        // The three-argument arg() fills both places of %1, giving for stores "SELECT storeid,
        // storename FROM tb_ic_store ORDER BY storeid". The ordering makes the row lists
        // comparable on either database.
        c.rowsSql = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                        .arg(QLatin1String(form.key), QLatin1String(form.name), QLatin1String(form.table));
        c.insertSql = QStringLiteral("INSERT INTO %3 (%1, %2) VALUES (?, ?)")
                          .arg(QLatin1String(form.key), QLatin1String(form.name), QLatin1String(form.table));
        c.keyLength = 5;
        c.nameLength = 100;
        const QString caption = u8(form.caption);
        c.emptyKeyMessage = QStringLiteral("ไม่มีการบันทึก ") + caption;
        const QString tail = u8(form.tail);
        // Captures copies, since the function is kept in the case and called later with the
        // refused code. For a store and code A1 it gives the caption, a space and A1 on the first
        // line, then the tail on the second.
        c.duplicateMessage = [caption, tail](const QString& k) {
            return caption + QLatin1Char(' ') + k + QLatin1Char('\n') + tail;
        };
        c.rightsKey = QLatin1String(form.rightsKey);
        c.useSql = QLatin1String(form.useSql);
        // The code A1 is fixed in this text, unlike the duplicate message, so the flow has to put
        // exactly A1 into use. The two spaces before it are part of the expected text.
        c.inUseMessage = caption + QStringLiteral("  A1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
        c.usePlace = u8(form.usePlace);
        checkCommonFlows(c);
    }
}

// A unit or store that only master data names is not in use: products keep the old code.
TEST_P(IcCodeFormsTest, MasterDataAloneDoesNotLockAUnitOrAStore) {
    grant(QStringLiteral("104_S1"), QStringLiteral("MIED"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'piece')"));
    // Names U1 as a base unit here and as an extra unit in the next statement, so both kinds of
    // master data reference exist before the form loads the unit.
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, default_unit) VALUES ('P1', 'U1')"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ic_moreunit (productid, unitid, ratio_level) VALUES ('P1', 'U1', 1)"));
    auto* f = openForm<frm_Ic_Unit>();
    f->cmdFirst->click();
    EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
    EXPECT_TRUE(f->txtUnitID->isEnabled());
    retype(f->txtUnitID, QStringLiteral("U2"));
    f->cmdSave->click();
    // A single U2 row shows that saving renamed the loaded unit; an insert would have left U1
    // beside it.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT unitid FROM tb_ic_unit")), QStringList{QStringLiteral("U2")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT default_unit FROM tb_ic_product")), QStringList{QStringLiteral("U1")});
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// Automatic numbering of the unit series alone numbers units; stores keep typed codes.
TEST_P(IcCodeFormsTest, EachFormNumbersFromItsOwnSeries) {
    grant(QStringLiteral("103_S1"), QStringLiteral("MIED"));
    grant(QStringLiteral("104_S1"), QStringLiteral("MIED"));
    // The series must be switched on before the form opens, because the test reads the number as
    // soon as it is open. The stored lastdocno is itself the next code given out: U001 is shown
    // and saved, not U002.
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'U001' WHERE id = 'IC003'"));
    auto* unit = openForm<frm_Ic_Unit>();
    EXPECT_FALSE(unit->txtUnitID->isEnabled());
    EXPECT_EQ(unit->txtUnitID->text(), QStringLiteral("U001"));
    type(unit->txtUnitName, u8("ชิ้น"));
    unit->cmdSave->click();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT unitid, unitname FROM tb_ic_unit")), QStringList{u8("U001|ชิ้น")});
    // Opened while the unit series is still on, so an empty, enabled code box shows that the store
    // form does not pick up that setting.
    auto* store = openForm<frm_Ic_Store>();
    EXPECT_TRUE(store->txtstoreid->isEnabled());
    EXPECT_TRUE(store->txtstoreid->text().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A store, unit or group without a name is refused, named by its caption; nothing is written.
TEST_P(IcCodeFormsTest, ANameIsRequired) {
    const struct {
        std::function<IcCodeForm*()> open;
        const char* rightsKey;
        const char* table;
        const char* message;
    } cases[] = {
        {[this] { return openForm<frm_Ic_Store>(); }, "103_S1", "tb_ic_store", "ไม่มีการบันทึก ชื่อคลัง"},
        {[this] { return openForm<frm_Ic_Unit>(); }, "104_S1", "tb_ic_unit", "ไม่มีการบันทึก ชื่อหน่วยนับ"},
        {[this] { return openForm<frm_Ic_Productgroup>(); }, "101_S1", "tb_ic_productgroup", "ไม่มีการบันทึก ชื่อกลุ่มสินค้า"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        grant(QLatin1String(c.rightsKey), QStringLiteral("MIED"));
        IcCodeForm* f = c.open();
        // A valid code is typed first, which leaves the name as the only reason for refusal.
        type(f->codeBox(), QStringLiteral("A1"));
        // Blanks alone count as no name, so the form must trim before it checks.
        type(f->nameBox(), QStringLiteral("   "));
        // Cleared after typing and just before the save, so the comparison below covers the save's
        // messages alone.
        shown.clear();
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), f->nameBox());
        EXPECT_TRUE(rowsOf(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(c.table))).isEmpty());
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A TEST_P body runs only once its suite is instantiated; without this line none of the tests
// above would execute.
INSTANTIATE_DB_TEST(IcCodeFormsTest);

// The menus open the inventory master forms under their rights keys.
TEST(IcCodeFormMenus, MenuRowsNameTheFormsAndTheirRights) {
    ensureApplication();
    // Has to come before the windowFactory lookups below, which expect a factory under each form's
    // name.
    registerMasterWindows();
    frm_Ic_Store store;
    frm_Ic_Unit unit;
    frm_Ic_Productgroup group;
    frm_Ic_Product product;
    const std::pair<RecordForm*, const char*> cases[] = {
        {&store, "103_S1"}, {&unit, "104_S1"}, {&group, "101_S1"}, {&product, "102_S1"}};
    for (const auto& [form, key] : cases) {
        SCOPED_TRACE(form->descriptor().formName.toStdString());
        EXPECT_EQ(form->objectName(), form->descriptor().formName);
        EXPECT_EQ(form->rightsKey(), QLatin1String(key));
        EXPECT_TRUE(windowFactory(form->descriptor().formName)) << "not registered";
    }
}
