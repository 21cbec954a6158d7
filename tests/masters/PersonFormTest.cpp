// Customers and suppliers on their one form: the shared master flows, every field to its
// column and back, stored codes read the form's way, the save's checks in their order,
// the in-use lock over every table that names a person, a failed write keeping what was
// typed, and the entry aids. Every case runs for both kinds.
#include "control/Inkfield.h"
#include "core/Decimal.h"
#include "masters/MasterWindows.h"
#include "masters/PersonForm.h"
#include "masters/SysMasterFixture.h"
#include "schema/SchemaRegistry.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// One side of the person form as the tests see it. The form is opened with kind, table is where
// its rows are read back, rights is the key granted in SetUp and compared with rightsKey(), and
// person is the word built into the expected messages.
struct Kind {
    Side kind;
    const char* table;
    const char* rights;
    const char* person;  // "ลูกหนี้"
};

// The tests loop over this table, so both sides run inside one test and must clean up what they
// share. Sales stays at index 0, because the test of a value too large for its column takes
// kKinds[0] and expects the customer's messages.
const Kind kKinds[] = {
    {Side::Sales, "tb_ar_person", "108_S1", "ลูกหนี้"},
    {Side::Purchase, "tb_ap_person", "107_S1", "เจ้าหนี้"},
};

}  // namespace

// Adds to the shared master fixture the lookup rows a person refers to, a filler for rows in
// unrelated tables, and a switch that makes the database refuse writes. The tests work through the
// form's own boxes and buttons and then read the table directly, so a wrong display and a wrong
// write are told apart.
class PersonFormTest : public SysMasterTest {
protected:
    void SetUp() override {
        SysMasterTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function. Without
        // this test the code below would go on to use a connection that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        // Both rights are granted whatever the test, because nearly every test opens the customer
        // form and the supplier form in turn.
        for (const Kind& k : kKinds) grant(QLatin1String(k.rights), QStringLiteral("MIED"));
        // The Thai names are bound as parameters while the ids are literals. CO is the prefix
        // typed and read back in the field test; MR is there to be matched by a lower-case "mr" in
        // the test of the save's checks.
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('MR', ?), ('CO', ?)"),
                     {u8("นาย"), u8("บริษัท")});
        // The two accounts differ in flag. 1130-01 (flag 0) is a detail account and is what the
        // account search must offer; 1100 (flag 1) is a control account, which the search leaves
        // out but a save accepts when typed by hand.
        insertRow("tb_gl_accchart", {{"accno", "1130-01"}, {"accname", u8("ลูกหนี้การค้า")}, {"flag", 0}});
        insertRow("tb_gl_accchart", {{"accno", "1100"}, {"accname", u8("สินทรัพย์หมุนเวียน")}, {"flag", 1}});
    }

    // Goes through openForm so that the fixture sets the form up in the same way for each test.
    // Calling it again gives a fresh form, which is how tests prove that values come from the
    // database and not from boxes still filled.
    PersonForm* open(Side kind) {
        return openForm<PersonForm>([kind] { return new PersonForm(kind); });
    }

    // A row with the given values and something in every other column that must be filled.
    void insertRow(const char* table, const std::vector<std::pair<const char*, QVariant>>& values) {
        // The column list comes from the schema registry, so a test names only the columns it
        // cares about and the row still satisfies the table's NOT NULL columns.
        const schema::Table* t = schema::Registry::instance().table(QLatin1String(table));
        // A fatal assertion in a helper leaves only the helper. The calling test runs on without
        // the row, with the failure already recorded under the table's name.
        ASSERT_NE(t, nullptr) << table;
        QStringList names, marks;
        QVariantList params;
        for (const auto& [name, value] : values) {
            names << QLatin1String(name);
            params << value;
        }
        for (const schema::Column& c : t->columns) {
            // Columns are left out when the database can fill them itself (nullable, identity, or
            // with a default) or when the caller gave a value. The name comparison ignores case so
            // that "personid" and "PersonID" are not both listed, which would make the INSERT
            // invalid.
            if (!c.notNull || c.identity || !c.defaultValue.isEmpty() || c.defaultNow ||
                names.contains(c.name, Qt::CaseInsensitive))
                continue;
            // The name is added before the value is made, so names.size() already counts this
            // column and gives each filler text its own number. With personid given, the first
            // filled column is number 2 and gets "X2"; the text is then cut to the column's
            // length, so a column of length 1 holds "X".
            names << c.name;
            if (c.isText())
                params << QStringLiteral("X%1").arg(names.size()).left(c.length > 0 ? c.length : 10);
            else if (c.type == ColumnType::DateTime)
                params << QDate(2024, 1, 1);
            else
                params << 1;
        }
        // One mark for each name. names and params have grown in step, which the positional
        // binding depends on.
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(QLatin1String(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     params);
    }

    // A trigger that makes the database refuse every write to the table, or its removal.
    void refuseWrites(const char* table, bool on) {
        // The table name is put into the SQL text because identifiers cannot be bound as
        // parameters; it comes from the tests' own constants. Calls must come in pairs, on and
        // then off, for the same table.
        const QString t = QLatin1String(table);
        if (isPg()) {
            if (on) {
                // PostgreSQL triggers can only call a function, so that is made first. It stays
                // behind when the trigger is dropped, hence OR REPLACE for the next call.
                conn.Execute(
                    QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql "
                                   "AS $$ BEGIN RAISE EXCEPTION 'write refused'; END $$"));
                conn.Execute(QStringLiteral("CREATE TRIGGER refuse_write BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                            "EXECUTE FUNCTION refuse_write()")
                                 .arg(t));
            } else {
                conn.Execute(QStringLiteral("DROP TRIGGER refuse_write ON %1").arg(t));
            }
        } else if (on) {
            // SQLite takes one event per trigger, so INSERT and UPDATE get one each. SQLite
            // trigger names are unique in the whole database and these do not contain the table,
            // so only one table can be refusing writes at a time.
            for (const char* when : {"INSERT", "UPDATE"})
                conn.Execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 "
                                            "BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                                 .arg(QLatin1String(when), t));
        } else {
            for (const char* when : {"INSERT", "UPDATE"})
                conn.Execute(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(when)));
        }
    }

    // Rows come back as text with the columns joined by '|' and a database NULL written as <null>,
    // so "P1||" has an empty prefix and "P1|<null>|" one that was never written. The order by id
    // keeps comparisons of several rows stable.
    QStringList persons(const Kind& k, const char* columns = "id, prefixid, name") {
        return rowsOf(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(QLatin1String(columns), QLatin1String(k.table)));
    }

    // Sends only the double-click event, straight to the widget, without the press and release
    // that a real mouse would deliver first. It therefore tests the double-click handler and
    // nothing that depends on a click before it.
    void doubleClick(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // Both captions in one string, sub-district before district, so that a test of the wording
    // also catches the case where only one of the two changed.
    static QString captions(PersonForm* f) { return f->labTumbon->text() + QLatin1Char('/') + f->labAumper->text(); }
    // Joins the texts of the message boxes with the reported errors. An empty result means there
    // were neither, and a failing check prints whichever there was.
    QString clean() const { return shownTexts().join(QLatin1Char('\n')) + errorList(); }
};

// Describes the person form to the checks shared by the master forms: how to open it, which boxes
// hold key and name, the SQL to read and fill its table, and its exact messages. The casts to
// PersonForm hold because c.open creates nothing else.
TEST_P(PersonFormTest, TheSharedFlows) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        const QString person = u8(k.person);
        CommonCase c;
        c.open = [this, &k] { return open(k.kind); };
        c.keyBox = [](RecordForm* f) { return static_cast<PersonForm*>(f)->txtID; };
        c.nameBox = [](RecordForm* f) { return static_cast<PersonForm*>(f)->txtName; };
        c.rowsSql = QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(QLatin1String(k.table));
        c.insertSql = QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(QLatin1String(k.table));
        c.keyLength = 10;
        c.nameLength = 150;
        c.emptyKeyMessage = u8("ไม่มีการบันทึก รหัส") + person;
        // The message takes the refused key in its middle, so it is a function of the key while
        // the other messages are fixed texts. person is captured by value, as the function is
        // stored in the case.
        c.duplicateMessage = [person](const QString& key) {
            return u8("รหัส") + person + QLatin1Char(' ') + key + u8(" ซ้ำกับรหัส") + person + u8("ที่มีอยู่แล้ว โปรดระบุใหม่..");
        };
        c.rightsKey = QLatin1String(k.rights);
        // The stock table locks customers and suppliers alike, which makes one statement serve
        // both kinds. The code is bound, so the shared checks can choose which person to take into
        // use.
        c.useSql = QStringLiteral("INSERT INTO tb_ic_warehouse (docno, doctype, personid) VALUES ('W1', 'SC', ?)");
        c.inUseMessage = u8("รหัส") + person + u8("  A1\r\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
        c.usePlace = u8("บัญชีคุมสินค้า");
        checkCommonFlows(c);
        // A stock row left from the customer pass would also lock a supplier with the same code,
        // so it is removed before the second kind runs. The recorded messages are emptied for the
        // same reason.
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_warehouse"));
        shown.clear();
    }
}

TEST_P(PersonFormTest, EveryFieldIsStoredAndReadBack) {
    // Box names with the text typed into them. Two texts carry outer spaces on purpose: "  Acme
    // Trading " must be stored and read back as "Acme Trading", and " Bangkok" as "Bangkok".
    const std::pair<const char*, const char*> texts[] = {
        {"txtID", "C01"},
        {"txtName", "  Acme Trading "},
        {"txtAddress", "12/3"},
        {"txtMoo", "4"},
        {"txtSoi", "สุขุมวิท 11"},
        {"txtRoad", "สุขุมวิท"},
        {"txtDistrict", "คลองเตยเหนือ"},
        {"txtZone", "วัฒนา"},
        {"txtProvince", " Bangkok"},
        {"txtPostcode", "10110"},
        {"txtCountry", "ไทย"},
        {"txtTelephone", "02-123-4567"},
        {"txtFax", "02-765-4321"},
        {"txtEmail", "sales@example.com"},
        {"txtcontactname", "คุณสมชาย"},
        {"txttax_no", "0105551234567"},
        {"txtsend_address1", "โกดัง 1"},
        {"txtsend_address2", "ซอย 2"},
        {"txtsend_address3", "กรุงเทพฯ"},
        {"txtcomment", "ลูกค้าประจำ"},
    };
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        const bool customer = k.kind == Side::Sales;
        auto* f = open(k.kind);
        EXPECT_EQ(f->SSTab1->currentIndex(), 0);
        EXPECT_EQ(captions(f), u8("ตำบล/อำเภอ"));
        EXPECT_EQ(f->cbostatus_tax->currentText(), u8("-- ระบุประเภท --"));
        // The price level box exists on the customer form only and is null on the supplier form,
        // so each later use of it stands behind the customer test.
        EXPECT_EQ(f->cboPricesale_level != nullptr, customer);
        if (customer) {
            EXPECT_EQ(f->cboPricesale_level->currentText(), u8("--ไม่ระบุ--"));
        }
        EXPECT_TRUE(f->optHeadOffice->isChecked());
        EXPECT_FALSE(f->txtBranchID->isEnabled());
        // Captures f by reference, not by value: f is pointed at a second form further down, and
        // the same lambda must then find the boxes of that one.
        auto box = [&f](const char* name) {
            auto* b = f->findChild<QLineEdit*>(QLatin1String(name));
            EXPECT_NE(b, nullptr) << name;
            return b;
        };
        for (const auto& [name, text] : texts) type(box(name), u8(text));
        type(f->txtPrefixID->Text1(), QStringLiteral("CO"));
        EXPECT_EQ(f->lblPrefix->text(), u8("บริษัท"));
        type(f->txtacc_no->Text1(), QStringLiteral("1130-01"));
        EXPECT_EQ(f->lblacc_name->text(), u8("ลูกหนี้การค้า"));
        doubleClick(f->labAumper);  // the Bangkok wording, both captions
        EXPECT_EQ(captions(f), u8("แขวง/เขต"));
        f->cbostatus_tax->setCurrentIndex(1);
        if (customer) f->cboPricesale_level->setCurrentIndex(3);
        // A real click, not a change of the checked state, because the test also expects what
        // follows from it: the branch number box becomes enabled and takes the focus.
        f->optBranch->click();
        EXPECT_TRUE(f->txtBranchID->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f->txtBranchID);
        type(f->txtBranchID, QStringLiteral("00012"));
        EXPECT_EQ(f->txtBranchID->text(), QStringLiteral("00012"));
        f->txtcredit_money->setValue(*Decimal::parse(u8("150000.25")));
        f->txtcredit_term->setValue(*Decimal::parse(u8("30")));
        f->cmdSave->click();
        EXPECT_TRUE(clean().isEmpty()) << clean().toStdString();
        // The values not typed as text come from other controls: 1|1 is the Bangkok wording of the
        // two captions, the tax status 1 is the chosen list item, N is the branch button, and E
        // goes with a province written in English. The branch number 00012 keeps its zeros because
        // it is text.
        EXPECT_EQ(persons(k,
                          "id, prefixid, name, address, moo, soi, road, district, zone, province, postcode, "
                          "telephone, fax, country, tumbontype, aumpertype, email, contactname, tax_no, "
                          "tax_status, send_address1, send_address2, send_address3, comment, acc_no, "
                          "credit_term, thaieng, IsHeadOffice, BranchID"),
                  QStringList{u8("C01|CO|Acme Trading|12/3|4|สุขุมวิท 11|สุขุมวิท|คลองเตยเหนือ|วัฒนา|Bangkok|10110|"
                                 "02-123-4567|02-765-4321|ไทย|1|1|sales@example.com|คุณสมชาย|0105551234567|1|"
                                 "โกดัง 1|ซอย 2|กรุงเทพฯ|ลูกค้าประจำ|1130-01|30|E|N|00012")});
        // Money is compared as a decimal with four places, 150000.25 as 150000.2500, so the check
        // does not rest on how each database prints the number. That is why it is not part of the
        // row text above.
        EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT credit_money FROM %1").arg(QLatin1String(k.table))))
                      .toString(4),
                  QStringLiteral("150000.2500"));
        if (customer) {
            EXPECT_EQ(toInteger(conn.Scalar(QStringLiteral("SELECT pricesale_level FROM tb_ar_person"))), 3);
        }
        // A blank new person on the first page, with the wording last shown.
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_EQ(captions(f), u8("แขวง/เขต"));
        EXPECT_TRUE(f->optHeadOffice->isChecked());
        EXPECT_TRUE(f->txtBranchID->text().isEmpty());
        EXPECT_TRUE(f->lblPrefix->text().isEmpty());
        EXPECT_TRUE(f->lblacc_name->text().isEmpty());

        // The first form is blank again after the save, so a new one is opened and moved to the
        // first record. What its boxes show now can only have come from the table.
        f = open(k.kind);
        f->cmdFirst->click();
        // The expected text is the typed one trimmed, since the outer spaces were dropped on the
        // way to the table.
        for (const auto& [name, text] : texts) EXPECT_EQ(box(name)->text(), u8(text).trimmed()) << name;
        EXPECT_EQ(f->lblPrefix->text(), u8("บริษัท"));
        EXPECT_EQ(f->lblacc_name->text(), u8("ลูกหนี้การค้า"));
        EXPECT_EQ(captions(f), u8("แขวง/เขต"));
        EXPECT_EQ(f->cbostatus_tax->currentIndex(), 1);
        if (customer) {
            EXPECT_EQ(f->cboPricesale_level->currentIndex(), 3);
        }
        EXPECT_TRUE(f->optBranch->isChecked());
        EXPECT_EQ(f->txtBranchID->text(), QStringLiteral("00012"));
        EXPECT_EQ(f->txtcredit_money->Value().toString(2), QStringLiteral("150000.25"));
        EXPECT_EQ(f->txtcredit_term->Value().toString(0), QStringLiteral("30"));
        // Boxes shorter than their columns.
        EXPECT_EQ(f->txtEmail->maxLength(), 50);
        EXPECT_EQ(f->txttax_no->maxLength(), 15);
        EXPECT_EQ(f->txtBranchID->maxLength(), 5);
        EXPECT_EQ(f->txtacc_no->Text1()->maxLength(), 15);
    }
}

// Stored values the form reads its own way, and what a save then writes back.
TEST_P(PersonFormTest, StoredCodesAreShownAndSavedBackAsTheFormReadsThem) {
    // One stored row, what the form shows for it, and what a save writes back. values is pasted
    // into the INSERT as SQL and not bound, so that a row can hold NULL and '' as different
    // things.
    struct Case {
        const char* values;  // tumbontype, aumpertype, tax_status, IsHeadOffice, BranchID, province
        const char* captions;
        int typeItem;
        bool branch;
        const char* branchText;
        const char* stored;  // tumbontype|aumpertype|tax_status|IsHeadOffice|BranchID|thaieng
    };
    // Only 'Y' reads as head office: NULL in the first row and 'x' in the last both select branch
    // and are saved as N. A tumbontype of 2 shows the ordinary wording and is saved as 0. The
    // branch number ' 7 ' is shown with its spaces but saved as 7, and the province '1 Road' still
    // gives T.
    const Case cases[] = {
        {"NULL, NULL, NULL, NULL, NULL, NULL", "ตำบล/อำเภอ", 0, true, "", "0|0|0|N||T"},
        {"2, 0, '', 'Y', NULL, '1 Road'", "ตำบล/อำเภอ", 0, false, "", "0|0|0|Y||T"},
        {"1, 1, '2', 'N', '0003', 'chiang mai'", "แขวง/เขต", 2, true, "0003", "1|1|2|N|0003|E"},
        {"1, 0, '1', 'x', ' 7 ', 'เชียงใหม่'", "แขวง/อำเภอ", 1, true, " 7 ", "1|0|1|N|7|T"},
    };
    for (const Kind& k : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.table) + " " + c.values);
            // The cases reuse the key P1, so the row of the case before must go first.
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(k.table)));
            conn.Execute(QStringLiteral("INSERT INTO %1 (id, name, tumbontype, aumpertype, tax_status, IsHeadOffice, "
                                        "BranchID, province) VALUES ('P1', 'x', %2)")
                             .arg(QLatin1String(k.table), QLatin1String(c.values)));
            // black_list is given a value the test never touches on the form. It must still be Y
            // after the save, which shows that saving an edit does not reset it.
            if (k.kind == Side::Sales)
                conn.Execute(QStringLiteral("UPDATE tb_ar_person SET black_list = 'Y', discount_FFA = 2.5"));
            auto* f = open(k.kind);
            f->cmdFirst->click();
            EXPECT_EQ(captions(f), u8(c.captions));
            EXPECT_EQ(f->cbostatus_tax->currentIndex(), c.typeItem);
            EXPECT_EQ(f->optBranch->isChecked(), c.branch);
            EXPECT_EQ(f->txtBranchID->text(), QLatin1String(c.branchText));
            // The name is changed to give the save an edit to write. It is not among the columns
            // compared, so the differences seen there come from how the form read the stored
            // codes.
            retype(f->txtName, QStringLiteral("y"));
            f->cmdSave->click();
            EXPECT_EQ(persons(k, "tumbontype, aumpertype, tax_status, IsHeadOffice, BranchID, thaieng"),
                      QStringList{QLatin1String(c.stored)});
            // Texts the form shows are stored as empty text, never NULL.
            EXPECT_EQ(persons(k, "address, telephone, acc_no"), QStringList{QStringLiteral("||")});
            if (k.kind == Side::Sales) {
                EXPECT_EQ(rowsOf(QStringLiteral("SELECT black_list, pricesale_level FROM tb_ar_person")),
                          QStringList{QStringLiteral("Y|0")});
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// The checks run in their order; the first that fails says so and leaves the record typed.
TEST_P(PersonFormTest, TheSaveChecksPrefixThenAccount) {
    struct Case {
        const char* id;
        const char* prefix;
        const char* account;
        const char* message;  // nullptr: stored
        int page;             // shown after the message
        const char* focus;    // box that takes the focus
    };
    // Each row mends the first fault of the row before, which proves the order: with all three
    // values bad the empty code is reported, then prefix ZZ, then account 9999. "mr" passes
    // against the stored MR, so the prefix lookup ignores case. A prefix of two spaces counts as
    // none and is stored as empty text.
    const Case cases[] = {
        {"", "ZZ", "9999", "ไม่มีการบันทึก รหัส", 0, "txtID"},
        {"P1", "ZZ", "9999", "ไม่พบ คำนำหน้า [ZZ]", 0, "txtPrefixID"},
        {"P1", "mr", "9999", "ไม่พบ รหัสผังบัญชี [9999]", 1, "txtacc_no"},
        {"P1", "  ", "1100", nullptr, 0, nullptr},  // a control account typed by hand passes
        {"P1", "", "", nullptr, 0, nullptr},
    };
    for (const Kind& k : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(k.table) + " " + c.prefix + "/" + c.account);
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(k.table)));
            shown.clear();
            auto* f = open(k.kind);
            type(f->txtID, QLatin1String(c.id));
            type(f->txtPrefixID->Text1(), QLatin1String(c.prefix));
            type(f->txtacc_no->Text1(), QLatin1String(c.account));
            type(f->txtName, QStringLiteral("n"));
            f->cmdSave->click();
            if (c.message) {
                ASSERT_EQ(shown.size(), 1u);
                // Only the start is compared, because the message for a missing code goes on with
                // the word for customer or supplier, which differs between the kinds.
                EXPECT_TRUE(shown[0].text.startsWith(u8(c.message))) << shown[0].text.toStdString();
                EXPECT_EQ(f->SSTab1->currentIndex(), c.page);
                QWidget* focus = f->findChild<QWidget*>(QLatin1String(c.focus));
                ASSERT_NE(focus, nullptr);
                // The prefix and account controls hold an inner edit box, Text1(), and that is
                // what gets the keyboard focus. The named control then only contains the focused
                // widget, so both cases are accepted.
                EXPECT_TRUE(QApplication::focusWidget() == focus || focus->isAncestorOf(QApplication::focusWidget()))
                    << c.focus;
                EXPECT_TRUE(persons(k).isEmpty());
                EXPECT_EQ(f->txtName->text(), QStringLiteral("n"));
                EXPECT_EQ(f->txtacc_no->Text(), QLatin1String(c.account));
            } else {
                EXPECT_TRUE(shown.empty()) << clean().toStdString();
                // A passing save stores the account as typed and an empty prefix, so the row with
                // 1100 reads "P1||1100" and the one with nothing typed "P1||".
                EXPECT_EQ(persons(k, "id, prefixid, acc_no"),
                          QStringList{QStringLiteral("P1||") + QLatin1String(c.account)});
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A value its column cannot hold is refused before the write, naming the field by its label.
TEST_P(PersonFormTest, AValueItsColumnCannotHoldIsRefusedNamingItsField) {
    // The customer form alone is used here. The credit term box itself accepts the large number,
    // so the refusal has to come at the save.
    const Kind& k = kKinds[0];
    auto* f = open(k.kind);
    type(f->txtID, QStringLiteral("P1"));
    type(f->txtName, QStringLiteral("n"));
    // 99,999,999,999 is beyond 2,147,483,647, the largest signed 32-bit integer, which the message
    // quotes as the limit. Exactly one message and no reported error show that the value was
    // stopped before the database saw it.
    f->txtcredit_term->setValue(*Decimal::parse(u8("99999999999")));
    f->cmdSave->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u8("เครดิต [99,999,999,999] เกินกว่าที่บันทึกได้ (ไม่เกิน 2,147,483,647) โปรดระบุใหม่ "));
    EXPECT_TRUE(persons(k).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// Every table that names a person locks it: documents, price lists, opening balances,
// stock movements, tax rows and cheques. The last three name customers and suppliers alike.
TEST_P(PersonFormTest, AReferenceFromAnyTableLocksTheCode) {
    // A table with a personid column and the kinds of person that its rows lock.
    struct Use {
        const char* table;
        bool customer, supplier;
    };
    const Use uses[] = {
        {"tb_ar_beginterm", true, false},        {"tb_ar_bill", true, false},
        {"tb_ar_createar", true, false},         {"tb_ar_adjustar", true, false},
        {"tb_ar_receipt", true, false},          {"tb_gl_income", true, false},
        {"tb_sal_pricelist_sub", true, false},   {"tb_sal_quotation", true, false},
        {"tb_sal_cancel", true, false},          {"tb_sal_salecash", true, false},
        {"tb_sal_saledebit", true, false},       {"tb_sal_saleinc", true, false},
        {"tb_sal_salereturn", true, false},      {"tb_sys_vendercode", true, false},
        {"tb_ap_beginterm", false, true},        {"tb_ap_bill", false, true},
        {"tb_ap_createap", false, true},         {"tb_ap_adjustap", false, true},
        {"tb_ap_payment", false, true},          {"tb_gl_expense", false, true},
        {"tb_pur_purchase_sheet", false, true},  {"tb_pur_purchase_cash", false, true},
        {"tb_pur_purchase_debit", false, true},  {"tb_pur_purchase_inc", false, true},
        {"tb_pur_purchase_return", false, true}, {"tb_vat_doctax", true, true},
        {"tb_ic_warehouse", true, true},         {"tb_chq_chequetrans", true, true},
    };
    // Customer and supplier get the same codes on purpose. A row for P1 in tb_ar_bill must lock
    // customer P1 and leave supplier P1 free, which only shows when both exist.
    for (const Kind& k : kKinds)
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES ('P1', 'one'), ('P2', 'two')")
                         .arg(QLatin1String(k.table)));
    for (const Use& u : uses) {
        insertRow(u.table, {{"personid", QStringLiteral("P1")}});
        for (const Kind& k : kKinds) {
            SCOPED_TRACE(std::string(u.table) + " on " + k.table);
            const bool locked = k.kind == Side::Sales ? u.customer : u.supplier;
            shown.clear();
            auto* f = open(k.kind);
            f->cmdFirst->click();
            ASSERT_EQ(f->txtID->text(), QStringLiteral("P1"));
            // The lock must be visible as soon as the record is shown, by the mark and the
            // disabled code box, not only when something is attempted.
            EXPECT_EQ(f->lblUse_yn->text(), locked ? QStringLiteral("Ref.") : QString());
            EXPECT_EQ(f->txtID->isEnabled(), !locked);
            // A free code brings up the delete question, and No keeps the row for the next round.
            // A locked one is refused with a plain warning that asks nothing. Either way there is
            // one box and both rows remain, so the exclamation style is what tells the refusal
            // apart.
            answers = {MsgAnswer::No};
            f->cmdDelete->click();
            EXPECT_EQ(shown.size(), 1u);
            if (locked && !shown.empty()) {
                EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
            }
            EXPECT_EQ(persons(k).size(), 2);
        }
        // Emptied after each table, so that a lock seen in the next round can only come from the
        // next table.
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(u.table)));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A code taken into use after it was shown (by another workstation) is not renamed.
TEST_P(PersonFormTest, ACodeTakenIntoUseMeanwhileKeepsItsKey) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        shown.clear();
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES ('P1', 'one')").arg(QLatin1String(k.table)));
        auto* f = open(k.kind);
        f->cmdFirst->click();
        // The code must be free at this point. If it were already locked when shown, the test
        // would not reach the second check, the one made at the save.
        ASSERT_TRUE(f->txtID->isEnabled());
        retype(f->txtID, QStringLiteral("P2"));
        // Added after the form has loaded P1 and the new code is typed. The save must therefore
        // look for references again and must do so for the stored code P1, not for the typed P2.
        insertRow("tb_vat_doctax", {{"personid", QStringLiteral("P1")}});
        f->cmdSave->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(u8("มีการดึงไปใช้งานแล้ว"))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(u8("ภาษีซื้อ/ภาษีขาย"))) << shown[0].text.toStdString();
        // The prefix is still NULL. A save would have stored it as empty text, so this shows that
        // the row was not written at all, beyond keeping its code.
        EXPECT_EQ(persons(k), QStringList{QStringLiteral("P1|<null>|one")});
        EXPECT_EQ(f->txtID->text(), QStringLiteral("P1"));
        EXPECT_FALSE(f->txtID->isEnabled());
        // Tax rows lock both kinds, so this one would lock supplier P1 from the start and fail the
        // check that its code box is enabled.
        conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// A check that cannot run counts the code as used: nothing is deleted or renamed.
TEST_P(PersonFormTest, TheInUseCheckFailsClosed) {
    for (const Kind& k : kKinds)
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES ('P1', 'one')").arg(QLatin1String(k.table)));
    // Removing one of the tables that the in-use check reads makes its query fail. CASCADE lets
    // PostgreSQL drop whatever depends on the table as well; SQLite has no such clause.
    conn.Execute(isPg() ? QStringLiteral("DROP TABLE tb_chq_chequetrans CASCADE")
                        : QStringLiteral("DROP TABLE tb_chq_chequetrans"));
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        errors.clear();
        shown.clear();
        auto* f = open(k.kind);
        f->cmdFirst->click();
        EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
        EXPECT_FALSE(f->txtID->isEnabled());
        EXPECT_FALSE(errors.isEmpty());
        // Yes is queued so that a delete question, if one came up, would be accepted. The row can
        // then survive only because the failed check stopped the delete.
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_EQ(persons(k), QStringList{QStringLiteral("P1|<null>|one")});
    }
}

// A write the database refuses is reported, and what was typed stays on the form.
TEST_P(PersonFormTest, AFailedWriteKeepsTheTypedValues) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        errors.clear();
        auto* f = open(k.kind);
        type(f->txtID, QStringLiteral("P9"));
        type(f->txtName, u8("ชื่อที่พิมพ์"));
        type(f->txtProvince, u8("ระยอง"));
        f->cbostatus_tax->setCurrentIndex(2);
        // The trigger is in place only around the click. It has to be gone before the second save,
        // which must succeed, and before the other kind sets up triggers of the same names.
        refuseWrites(k.table, true);
        f->cmdSave->click();
        refuseWrites(k.table, false);
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_EQ(f->txtID->text(), QStringLiteral("P9"));
        EXPECT_EQ(f->txtName->text(), u8("ชื่อที่พิมพ์"));
        EXPECT_EQ(f->txtProvince->text(), u8("ระยอง"));
        EXPECT_EQ(f->cbostatus_tax->currentIndex(), 2);
        // The form must still count the person as new. Otherwise the second save would try to
        // update a row that was never inserted.
        EXPECT_TRUE(f->IsAddNew());
        // Saving again, now that the table is back, stores it.
        errors.clear();
        f->cmdSave->click();
        EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
        EXPECT_EQ(persons(k), QStringList{u8("P9||ชื่อที่พิมพ์")});

        // The same for an edit of a stored person.
        f->cmdFirst->click();
        // The record loaded here is the one just stored, so this save is an update and meets the
        // trigger's other event.
        retype(f->txtName, QStringLiteral("edited"));
        refuseWrites(k.table, true);
        f->cmdSave->click();
        refuseWrites(k.table, false);
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_EQ(f->txtName->text(), QStringLiteral("edited"));
        EXPECT_FALSE(f->IsAddNew());
        // The form shows "edited" while the table keeps the old name: the typed text is held
        // without pretending that it was saved.
        EXPECT_EQ(persons(k), QStringList{u8("P9||ชื่อที่พิมพ์")});
    }
}

TEST_P(PersonFormTest, AutomaticNumbersComeFromTheKindsSeries) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        const QString series = k.kind == Side::Sales ? QStringLiteral("AR001") : QStringLiteral("AP001");
        // Each kind draws from its own series, and the switch must be on before the form opens,
        // because the form is expected to start with a number filled in and its code box disabled.
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1 WHERE id = ?"), {series});
        auto* f = open(k.kind);
        EXPECT_FALSE(f->txtID->isEnabled());
        const QString first = f->txtID->text();
        ASSERT_FALSE(first.isEmpty());
        // With the code box disabled the focus starts at the next box, the prefix.
        EXPECT_EQ(QApplication::focusWidget(), f->txtPrefixID->Text1());
        type(f->txtName, QStringLiteral("auto"));
        f->cmdSave->click();
        EXPECT_EQ(persons(k), QStringList{first + QStringLiteral("||auto")});
        // After the save the form is ready for another person and must already show a different
        // number, or the next save would meet a duplicate code.
        EXPECT_NE(f->txtID->text(), first);
    }
    EXPECT_TRUE(clean().isEmpty()) << clean().toStdString();
}

TEST_P(PersonFormTest, EntryAids) {
    ScopedAnswers answering;
    registerMasterWindows();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, name, tumbontype, aumpertype) VALUES ('P1', 'x', 1, 0)")
                         .arg(QLatin1String(k.table)));
        auto* f = open(k.kind);
        f->cmdFirst->click();
        // Mixed wording stays mixed; Ctrl+T in the district boxes flips both, T alone does not.
        ASSERT_EQ(captions(f), u8("แขวง/อำเภอ"));
        // The focus is put in the district box because the shortcut belongs to the boxes, not to
        // the whole form. The key carries character 20, the control character that Ctrl+T
        // produces. Both captions flip, so a stored 1/0 becomes 0/1, and the double click then
        // brings 1/0 back.
        f->txtZone->setFocus();
        press(Qt::Key_T, Qt::ControlModifier, QString(QChar(20)));
        EXPECT_EQ(captions(f), u8("ตำบล/เขต"));
        doubleClick(f->labTumbon);
        EXPECT_EQ(captions(f), u8("แขวง/อำเภอ"));

        // Enter in the contact box goes on to the person type on the second page.
        f->txtcontactname->setFocus();
        press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(f->SSTab1->currentIndex(), 1);
        EXPECT_EQ(QApplication::focusWidget(), f->cbostatus_tax);
        // The shortcut wants Ctrl alone: with Shift held as well the second page stays, and
        // without it the first page comes forward.
        press(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(f->SSTab1->currentIndex(), 1);
        press(Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(f->SSTab1->currentIndex(), 0);

        // Head office empties the branch number; branch again leaves it empty.
        f->optBranch->click();
        // A number is typed first, so that the empty box after choosing head office shows a real
        // clearing. Going back to branch must not bring 12 back.
        type(f->txtBranchID, QStringLiteral("12"));
        f->optHeadOffice->click();
        EXPECT_TRUE(f->txtBranchID->text().isEmpty());
        EXPECT_FALSE(f->txtBranchID->isEnabled());
        f->optBranch->click();
        EXPECT_TRUE(f->txtBranchID->text().isEmpty());

        // The account search offers detail accounts only.
        QString pick = QStringLiteral("1130-01");
        QString title;
        // The answer is handed over by pointer. Setting pick to another code later is enough to
        // change what the next search returns, and title receives the caption of the search window
        // that was opened.
        answerSearch(&pick, &title);
        f->txtacc_no->Text1()->setFocus();
        press(Qt::Key_F7);
        EXPECT_EQ(title, u8("ค้นหา ผังบัญชี..."));
        EXPECT_EQ(f->txtacc_no->Text(), QStringLiteral("1130-01"));
        // Runs the search's own SQL to see what it offers, as the prepared answer would hide a
        // wrong list. Account 1100, with flag 1, must be missing from it.
        EXPECT_EQ(rowsOf(codeLookup(CodeKind::Account).search.sql), QStringList{u8("1130-01|ลูกหนี้การค้า|<null>")});

        // F8 opens the prefix form from the prefix box, and nothing from the account box.
        shown.clear();
        press(Qt::Key_F8);
        EXPECT_TRUE(shown.empty()) << clean().toStdString();
        f->txtPrefixID->Text1()->setFocus();
        // The right to open the prefix form is given before F8 is pressed, so that a missing right
        // cannot be the reason why no window appears.
        grantOpen(QStringLiteral("frm_Sys_Prefix"));
        press(Qt::Key_F8);
        QWidget* prefixForm = nullptr;
        // F8 gives the test no pointer to the new window, so it is looked for among the visible
        // top-level windows by its object name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frm_Sys_Prefix") && w->isVisible()) prefixForm = w;
        EXPECT_NE(prefixForm, nullptr);
        // Removed here so that the pass for the other kind cannot find this window and take it for
        // its own.
        delete prefixForm;

        // The find lists the kind's persons under the kind's title.
        answers = {MsgAnswer::No};
        pick = QStringLiteral("P1");
        // By now the record carries unsaved changes, the branch choice and the account, so No is
        // queued for a question about them before New is clicked. The find then starts from a
        // blank person, and P1 in the code box can only come from the search.
        f->cmdAddNew->click();
        f->cmdFind->click();
        EXPECT_EQ(title, k.kind == Side::Sales ? u8("ค้นหา ลูกหนี้..") : u8("ค้นหา เจ้าหนี้.."));
        EXPECT_EQ(f->txtID->text(), QStringLiteral("P1"));
        // Taken away before the loop body ends, since the prepared answer points at pick and
        // title, which are local to it.
        answering.searchWindow(nullptr);
    }
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// The window name of each kind must lead to a form of that same kind with that kind's rights key.
// One class serves both names, so a mix-up would still open a form that looks right.
TEST_P(PersonFormTest, OpensFromItsMenuItem) {
    registerMasterWindows();
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.table);
        // The factory is looked up only after registration, and the caller owns the window it
        // returns, hence the unique_ptr.
        std::unique_ptr<QWidget> w(windowFactory(PersonForm::windowName(k.kind))());
        auto* f = qobject_cast<PersonForm*>(w.get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind(), k.kind);
        EXPECT_EQ(f->rightsKey(), QLatin1String(k.rights));
    }
}

// Tests written with TEST_P run only once they are instantiated with parameters. This line
// supplies them, and isPg() in the tests above tells which database the current run is on.
INSTANTIATE_DB_TEST(PersonFormTest);
