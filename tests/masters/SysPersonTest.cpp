// Employees and salespeople: every field to its column and back, the values the form
// reads its own way (address captions, employee type, script of the name), the prefix
// look-up and check, the two pages and the employee search.
#include "control/Inkfield.h"
#include "core/Decimal.h"
#include "masters/MasterWindows.h"
#include "masters/SysMasterFixture.h"
#include "masters/frm_Sys_Person.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>

// Drives the person form through its widgets and compares what it shows with rows read straight
// from tb_sys_person. SetUp grants the rights and stores two prefixes, MR and MS, which the
// look-up tests rely on. A test gets its form from open(), types, clicks or presses keys, and then
// checks the table, the captions and the collected messages and errors. Search windows are
// answered by a handler that has to be set before the key or click that opens them.
class SysPersonTest : public SysMasterTest {
protected:
    // A fatal failure or a skip in the base SetUp only returns from that function, so it is
    // checked here before the connection is used.
    void SetUp() override {
        SysMasterTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        grant(QStringLiteral("117_S1"), QStringLiteral("MIED"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('MR', ?), ('MS', ?)"),
                     {u8("นาย"), u8("นางสาว")});
    }

    frm_Sys_Person* open() { return openForm<frm_Sys_Person>(); }

    // Sends the double-click event alone, without the presses and releases a real mouse gives
    // first. The point (2, 2) lies just inside the widget and is mapped to the screen for the
    // global position.
    void doubleClick(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the caller can check the effect on the next line.
        QApplication::sendEvent(w, &e);
    }

    // The column list goes into the SQL as it stands, and the expected rows hold the values in
    // that order, joined by bars: "P1|ms|n" for the default columns.
    QStringList persons(const char* columns = "id, prefixid, name") {
        return rowsOf(QStringLiteral("SELECT %1 FROM tb_sys_person ORDER BY id").arg(QLatin1String(columns)));
    }

    // Both address captions in one string, sub-district first, so that one comparison also catches
    // a caption that changed when only the other should have.
    QString captions(frm_Sys_Person* f) { return f->labTumbon->text() + QLatin1Char('/') + f->labAumper->text(); }
};

TEST_P(SysPersonTest, TheSharedFlows) {
    CommonCase c;
    c.open = [this] { return open(); };
    // The downcasts here and below hold because c.open hands out nothing but frm_Sys_Person.
    c.keyBox = [](RecordForm* f) { return static_cast<frm_Sys_Person*>(f)->txtID; };
    c.nameBox = [](RecordForm* f) { return static_cast<frm_Sys_Person*>(f)->txtName; };
    // The shared flow also cuts the table and key column out of this text to delete its D1 row:
    // the word after " FROM " gives tb_sys_person, and the second word "id," loses its last
    // character to give id. The comma must therefore stay directly after the key column.
    c.rowsSql = QStringLiteral("SELECT id, name FROM tb_sys_person ORDER BY id");
    c.insertSql = QStringLiteral("INSERT INTO tb_sys_person (id, name) VALUES (?, ?)");
    c.keyLength = 10;
    c.nameLength = 150;
    c.emptyKeyMessage = u8("ไม่มีการบันทึก รหัส");
    c.duplicateMessage = [](const QString& k) { return u8("รหัส ") + k + u8("\nซ้ำกับข้อมูลที่มีอยู่แล้ว โปรดระบุใหม่.."); };
    c.rightsKey = QStringLiteral("117_S1");
    // Being non-empty, this selects the in-use branch of the shared flow, which binds A1 to the
    // placeholder and then expects the key box locked and the delete refused.
    c.useSql = QStringLiteral("INSERT INTO tb_ic_countstock (docno, empcount) VALUES ('CS1', ?)");
    c.inUseMessage = u8("รหัสพนักงาน A1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    c.usePlace = u8("บันทึกตรวจนับสินค้า");
    checkCommonFlows(c);
}

TEST_P(SysPersonTest, EveryFieldIsStoredAndReadBack) {
    auto* f = open();
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_EQ(captions(f), u8("ตำบล/อำเภอ"));
    EXPECT_EQ(f->cboFlagperson->currentIndex(), 0);
    // Text boxes by object name, with what is typed into them.
    const std::pair<const char*, const char*> texts[] = {
        {"txtID", "E01"},
        {"txtName", "  John Smith "},
        {"txtAddress", "12/3"},
        {"txtMoo", "4"},
        {"txtSoi", "สุขุมวิท 11"},
        {"txtRoad", "สุขุมวิท"},
        {"txtDistrict", "คลองเตยเหนือ"},
        {"txtZone", "วัฒนา"},
        {"txtProvince", "กรุงเทพมหานคร"},
        {"txtPostcode", "10110"},
        {"txtTelephone", "02-123-4567"},
        {"txtFax", "02-765-4321"},
        {"txtCountry", "ไทย"},
        {"txtEmail", "john@example.com"},
        {"txttax_no", "1234567890123"},
        {"txtcard_no", "3100000000001"},
        {"txtsocial_no", "555"},
    };
    // Captures f by reference, so after f is pointed at a second instance the same lambda looks up
    // the boxes of that one.
    auto box = [&f](const char* name) {
        auto* b = f->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    for (const auto& [name, text] : texts) type(box(name), u8(text));
    type(f->txtPrefixID->Text1(), QStringLiteral("MR"));
    // The name is expected as soon as the code is typed, before any save.
    EXPECT_EQ(f->lblPrefix->text(), u8("นาย"));
    doubleClick(f->labTumbon);  // the Bangkok wording
    EXPECT_EQ(captions(f), u8("แขวง/เขต"));
    f->cboFlagperson->setCurrentIndex(1);
    f->txtcomrate->setValue(*Decimal::parse(u8("2.5")));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    // The name is stored without its outer blanks. The two 1s after the country come from the
    // double click on the caption, S from the second item of the type list, and the last E from
    // the Latin first letter of the name.
    EXPECT_EQ(
        persons("id, prefixid, name, address, moo, soi, road, district, zone, province, postcode, telephone, fax, "
                "country, tumbontype, aumpertype, email, tax_no, card_no, social_no, flagperson, thaieng"),
        QStringList{u8("E01|MR|John Smith|12/3|4|สุขุมวิท 11|สุขุมวิท|คลองเตยเหนือ|วัฒนา|กรุงเทพมหานคร|10110|"
                       "02-123-4567|02-765-4321|ไทย|1|1|john@example.com|1234567890123|3100000000001|555|S|E")});
    // Compared as a Decimal with four places, so the way an engine writes 2.5 as text does not
    // matter.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT comrate FROM tb_sys_person"))).toString(4),
              QStringLiteral("2.5000"));
    // A new person starts with the wording last shown.
    EXPECT_EQ(captions(f), u8("แขวง/เขต"));
    // Unlike the wording, the type and the prefix name do not carry over from the saved person.
    EXPECT_EQ(f->cboFlagperson->currentIndex(), 0);
    EXPECT_TRUE(f->lblPrefix->text().isEmpty());

    // A fresh instance has none of the typed values, so what its boxes show must come from the
    // table. It opens on a blank new record, hence the move to the first row.
    f = open();
    f->cmdFirst->click();
    for (const auto& [name, text] : texts) EXPECT_EQ(box(name)->text(), u8(text).trimmed()) << name;
    EXPECT_EQ(f->txtPrefixID->Text(), QStringLiteral("MR"));
    EXPECT_EQ(f->lblPrefix->text(), u8("นาย"));
    EXPECT_EQ(captions(f), u8("แขวง/เขต"));
    EXPECT_EQ(f->cboFlagperson->currentIndex(), 1);
    EXPECT_EQ(f->txtcomrate->Value().toString(4), QStringLiteral("2.5000"));
    // Boxes shorter than their columns.
    EXPECT_EQ(f->txtEmail->maxLength(), 50);
    for (QLineEdit* box : {f->txttax_no, f->txtcard_no, f->txtsocial_no}) EXPECT_EQ(box->maxLength(), 15);
    EXPECT_EQ(f->txtPrefixID->Text1()->maxLength(), 5);
}

// Stored values the form reads its own way, and what a save then writes back.
TEST_P(SysPersonTest, StoredCodesAreShownAndSavedBackAsTheFormReadsThem) {
    // The first four members are pasted into the INSERT unbound, so a case can give NULL bare and
    // text with its own quotes.
    struct Case {
        const char* tumbon;  // SQL literal
        const char* aumper;
        const char* flag;
        const char* comrate;
        const char* captions;  // shown
        int typeItem;
        const char* stored;  // tumbontype|aumpertype|flagperson|comrate after a save
    };
    // Only 1 gives the Bangkok wording and only a capital S the second type. In the second row a
    // tumbontype of 2 shows as ตำบล and is saved as 0, and the flag 's' falls back to the first
    // item and is saved as G. A null rate becomes 0.0000, while 12.3456 keeps its four places.
    const Case cases[] = {
        {"NULL", "NULL", "NULL", "NULL", "ตำบล/อำเภอ", 0, "0|0|G|0.0000"},
        {"2", "0", "'s'", "1.5", "ตำบล/อำเภอ", 0, "0|0|G|1.5000"},
        {"1", "1", "'S'", "0", "แขวง/เขต", 1, "1|1|S|0.0000"},
        {"1", "0", "'X'", "12.3456", "แขวง/อำเภอ", 0, "1|0|G|12.3456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_person"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, name, tumbontype, aumpertype, flagperson, comrate) "
                                    "VALUES ('P1', 'x', %1, %2, %3, %4)")
                         .arg(QLatin1String(c.tumbon), QLatin1String(c.aumper), QLatin1String(c.flag),
                              QLatin1String(c.comrate)));
        auto* f = open();
        f->cmdFirst->click();
        EXPECT_EQ(captions(f), u8(c.captions));
        EXPECT_EQ(f->cboFlagperson->currentIndex(), c.typeItem);
        // Only the name is touched, so the codes in the saved row are what the form made of them
        // on loading.
        retype(f->txtName, QStringLiteral("y"));
        f->cmdSave->click();
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT tumbontype, aumpertype, flagperson, comrate FROM tb_sys_person"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(QStringLiteral("%1|%2|%3|%4")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           decimalFromDb(q.value(3)).toString(4)),
                  QLatin1String(c.stored));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

TEST_P(SysPersonTest, TheScriptOfTheNameIsStored) {
    // Leading blanks are skipped and letter case does not matter: "  Anna" and "zed" both give E.
    // A digit, a quote mark or an empty name counts as T, just as Thai letters do.
    const std::pair<const char*, const char*> cases[] = {
        {"  Anna", "E"}, {"zed", "E"}, {"สมชาย", "T"}, {"1st", "T"}, {"'quote", "T"}, {"", "T"},
    };
    auto* f = open();
    int n = 0;
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        // A save leaves a blank new record, so one form takes all the names, under the ids P1 to
        // P6.
        const QString id = QStringLiteral("P%1").arg(++n);
        type(f->txtID, id);
        type(f->txtName, u8(name));
        f->cmdSave->click();
        EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT thaieng FROM tb_sys_person WHERE id = ?"), {id})),
                  QLatin1String(script));
    }
}

TEST_P(SysPersonTest, AGivenPrefixMustExist) {
    struct Case {
        const char* prefix;
        const char* label;    // shown beside the box
        const char* message;  // nullptr: stored
        const char* stored;
    };
    // The look-up ignores letter case: "ms" finds the stored MS, yet the person keeps "ms" as
    // typed. A prefix of blanks counts as none given and is stored as empty text, which leaves
    // nothing between the bars.
    const Case cases[] = {
        {"ZZ", "", "ไม่พบ คำนำหน้า [ZZ]", nullptr},
        {"ms", "นางสาว", nullptr, "P1|ms|n"},
        {"  ", "", nullptr, "P1||n"},
        {"", "", nullptr, "P1||n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Frees the key P1 for this round, so that only the prefix can be the reason for a
        // refusal.
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_person"));
        shown.clear();
        auto* f = open();
        type(f->txtID, QStringLiteral("P1"));
        type(f->txtPrefixID->Text1(), u8(c.prefix));
        EXPECT_EQ(f->lblPrefix->text(), u8(c.label));
        type(f->txtName, QStringLiteral("n"));
        f->cmdSave->click();
        if (c.message) {
            EXPECT_EQ(shownTexts(), QStringList{u8(c.message)});
            // The name box was typed into last, so the refused save itself has to bring the focus
            // back to the prefix. Nothing is written and the record stays a new one.
            EXPECT_EQ(QApplication::focusWidget(), f->txtPrefixID->Text1());
            EXPECT_TRUE(persons().isEmpty());
            EXPECT_TRUE(f->IsAddNew());
        } else {
            EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(persons(), QStringList{QLatin1String(c.stored)});
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

TEST_P(SysPersonTest, ThePrefixBoxSearchesAndOpensThePrefixForm) {
    registerMasterWindows();
    auto* f = open();
    // The search handler keeps a pointer to this string and reads it when a window opens. Changing
    // it therefore steers later searches without setting a new answer, and it must outlive them.
    QString pick = QStringLiteral("MS");
    QString title;
    answerSearch(&pick, &title);
    f->txtPrefixID->Text1()->setFocus();
    press(Qt::Key_F7);
    EXPECT_EQ(title, u8("ค้นหา คำนำหน้า.."));
    EXPECT_EQ(f->txtPrefixID->Text(), QStringLiteral("MS"));
    EXPECT_EQ(f->lblPrefix->text(), u8("นางสาว"));
    // A code picked in the search counts as a change to the record, as typing would.
    EXPECT_TRUE(f->IsChanged());
    pick.clear();  // cancelled: the box keeps its code
    f->txtPrefixID->cmdFind()->click();
    EXPECT_EQ(f->txtPrefixID->Text(), QStringLiteral("MS"));

    f->txtPrefixID->Text1()->setFocus();
    grantOpen(QStringLiteral("frm_Sys_Prefix"));
    press(Qt::Key_F8);
    // The key press returns no form, so the window is looked for among the visible top-level
    // widgets by its object name. The guarded pointer stays null when there is none.
    QPointer<QWidget> prefixForm;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_Sys_Prefix") && w->isVisible()) prefixForm = w;
    ASSERT_TRUE(prefixForm);
    // property() returns an invalid value for a name the object does not have, so this checks that
    // the property is there, whatever it holds.
    EXPECT_TRUE(prefixForm->property("lb_IsCopyMode").isValid());
    f->txtPrefixID->cmdNew()->click();  // the same instance again
    // Hides the fixture's open() for the rest of this test.
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frm_Sys_Prefix") && w->isVisible()) ++open;
    EXPECT_EQ(open, 1);
    // Deleted by hand so that the window cannot stay behind among the top-level widgets.
    delete prefixForm.data();
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

TEST_P(SysPersonTest, AddressCaptionsAndPages) {
    auto* f = open();
    ASSERT_EQ(captions(f), u8("ตำบล/อำเภอ"));
    // A double click on either caption switches both, and a second one, here on the other caption,
    // switches them back.
    doubleClick(f->labAumper);
    EXPECT_EQ(captions(f), u8("แขวง/เขต"));
    doubleClick(f->labTumbon);
    EXPECT_EQ(captions(f), u8("ตำบล/อำเภอ"));
    // Ctrl+T in the sub-district or district box switches too; elsewhere it does not.
    f->txtZone->setFocus();
    // Character 20 is the text that a real Ctrl+T key event carries.
    press(Qt::Key_T, Qt::ControlModifier, QString(QChar(20)));
    EXPECT_EQ(captions(f), u8("แขวง/เขต"));
    f->txtName->setFocus();
    press(Qt::Key_T, Qt::ControlModifier, QString(QChar(20)));
    EXPECT_EQ(captions(f), u8("แขวง/เขต"));
    EXPECT_FALSE(f->IsChanged());  // the wording alone is no typed change

    // Each caption follows its own: แขวง and อำเภอ become ตำบล and เขต.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_person (id, name, tumbontype, aumpertype) VALUES ('P1', 'x', 1, 0)"));
    // Reloading moves the form from the blank record to the stored P1, whose codes 1 and 0 give
    // the mixed wording needed below.
    f->cmdRefresh->click();
    ASSERT_EQ(captions(f), u8("แขวง/อำเภอ"));
    f->txtDistrict->setFocus();
    press(Qt::Key_T, Qt::ControlModifier, QString(QChar(20)));
    EXPECT_EQ(captions(f), u8("ตำบล/เขต"));

    // A new person keeps the wording shown, and is saved with it.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(captions(f), u8("ตำบล/เขต"));
    type(f->txtID, QStringLiteral("P2"));
    press(Qt::Key_S, Qt::ControlModifier);
    // ตำบล is stored as 0 and เขต as 1, the reverse of the P1 row the wording was switched from.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT tumbontype, aumpertype FROM tb_sys_person WHERE id = 'P2'")),
              QStringList{QStringLiteral("0|1")});

    // Ctrl+1 and Ctrl+2 turn the pages and put the focus on their first box.
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f->txttax_no);
    // With Shift held as well the shortcut must not answer, so the second page stays.
    press(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), 1);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->txtID);
    // Add new goes back to the first page.
    press(Qt::Key_2, Qt::ControlModifier);
    // Started from the second page on purpose, since on the first one the return could not be
    // seen.
    f->cmdAddNew->click();
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->txtID);
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

TEST_P(SysPersonTest, FindUsesTheEmployeeSearch) {
    // One person with a known prefix, one with none and one whose code ZZ is not in the prefix
    // table.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_person (id, prefixid, name) VALUES ('P1', 'MR', 'a'), "
                       "('P2', NULL, 'b'), ('P3', 'ZZ', 'c')"));
    auto* f = open();
    f->cmdFirst->click();
    // Typed in lower case, and still expected to find P3.
    QString pick = QStringLiteral("p3");
    QString title;
    answerSearch(&pick, &title);
    f->cmdFind->click();
    EXPECT_EQ(title, u8("ค้นหา พนักงาน.."));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("P3"));
    // An unknown stored prefix leaves the name empty.
    EXPECT_TRUE(f->lblPrefix->text().isEmpty());
    pick = QStringLiteral("P2");
    f->cmdFind->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("P2"));
    // An empty pick cancels the window, and the form must stay on P2.
    pick.clear();
    f->cmdFind->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("P2"));
    // The search lists every person, with the prefix name or empty text.
    EXPECT_EQ(rowsOf(codeLookup(CodeKind::CompanyPerson).search.sql + QStringLiteral(" ORDER BY tb_sys_person.id")),
              (QStringList{u8("P1|นาย|a|<null>|<null>"), QStringLiteral("P2||b|<null>|<null>"),
                           QStringLiteral("P3||c|<null>|<null>")}));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// TEST_P bodies run only for the parameters instantiated for their suite, so without this line
// none of the tests above would run.
INSTANTIATE_DB_TEST(SysPersonTest);
