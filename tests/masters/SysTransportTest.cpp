// Transport kinds and their rate grid: the rows stored with the header in one save, read
// back in their order, carried along by a code change and a copy, removed with a delete.
#include "core/Decimal.h"
#include "core/SvError.h"
#include "masters/SysMasterFixture.h"
#include "masters/frm_Sys_Transport.h"
#include "session/MenuRegistry.h"
#include "widgets/Matrixpad.h"

#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

namespace {

using G = frm_Sys_Transport;

}  // namespace

class SysTransportTest : public SysMasterTest {
protected:
    void SetUp() override {
        SysMasterTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        grant(QStringLiteral("105_S1"), QStringLiteral("MIED"));
        for (const auto& [id, name] : {std::pair{"BOX", "กล่อง"}, {"KG", "กิโลกรัม"}, {"PCS", "ชิ้น"}})
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES (?, ?)"),
                         {QLatin1String(id), u8(name)});
    }

    frm_Sys_Transport* open() { return openForm<frm_Sys_Transport>(); }

    void addKind(const QString& id, const QString& name, const QList<QPair<QString, QVariant>>& rates) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES (?, ?)"),
                     {id, name});
        int n = 1;
        for (const auto& [unit, value] : rates)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_sys_transport_sub (transportid, unitid, transport_value, row_item) "
                               "VALUES (?, ?, ?, ?)"),
                {id, unit, value, n++});
    }

    // "code|unit|charge|row" of every stored rate row, the charge with four places.
    QStringList rates() {
        QStringList rows;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT transportid, unitid, transport_value, row_item "
                                      "FROM tb_sys_transport_sub ORDER BY transportid, row_item"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q.value(0).toString(), q.value(1).toString(), decimalFromDb(q.value(2)).toString(4),
                             q.value(3).toString());
        return rows;
    }

    QStringList kinds() {
        return rowsOf(QStringLiteral("SELECT transportid, transportname FROM tb_sys_transport ORDER BY transportid"));
    }

    // The grid's data rows as "code|name|charge", trailing empty rows left out.
    static QStringList gridRows(frm_Sys_Transport* f) {
        QStringList rows;
        for (int r = 1; r < f->Matrixpad1->Rows(); ++r)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(f->Matrixpad1->TextMatrix(r, G::colUnitID), f->Matrixpad1->TextMatrix(r, G::colUnitName),
                             f->Matrixpad1->TextMatrix(r, G::colValue));
        while (!rows.isEmpty() && rows.last() == QLatin1String("||")) rows.removeLast();
        return rows;
    }

    QWidget* gridEditor(frm_Sys_Transport* f) {
        for (QLineEdit* e : f->Matrixpad1->table()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    // A key stroke inside the grid: to the open cell editor, else to the grid.
    void gridKey(frm_Sys_Transport* f, int key, const QString& text = QString(),
                 Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = gridEditor(f);
        if (!target) target = f->Matrixpad1->table();
        target->setFocus();
        QKeyEvent e(QEvent::KeyPress, key, m, text);
        QApplication::sendEvent(target, &e);
        QApplication::processEvents();
    }

    // Types a cell as the user does: go to it, type, Enter (or leave the editor open).
    void typeCell(frm_Sys_Transport* f, int row, int col, const QString& text, bool enter = true) {
        f->Matrixpad1->table()->setFocus();
        f->Matrixpad1->GotoCell(row, col);
        for (const QChar c : text) {
            const char16_t u = c.toUpper().unicode();
            const int key = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ? int(u) : int(c.unicode());
            gridKey(f, key, QString(c));
        }
        if (enter) gridKey(f, Qt::Key_Return, QStringLiteral("\r"));
    }
};

TEST_P(SysTransportTest, TheSharedFlows) {
    CommonCase c;
    c.open = [this] { return open(); };
    c.keyBox = [](RecordForm* f) { return static_cast<frm_Sys_Transport*>(f)->txtTransportID; };
    c.nameBox = [](RecordForm* f) { return static_cast<frm_Sys_Transport*>(f)->txtTransportName; };
    c.rowsSql = QStringLiteral("SELECT transportid, transportname FROM tb_sys_transport ORDER BY transportid");
    c.insertSql = QStringLiteral("INSERT INTO tb_sys_transport (transportid, transportname) VALUES (?, ?)");
    c.keyLength = 5;
    c.nameLength = 200;
    c.emptyKeyMessage = u8("ไม่มีการบันทึก รหัสการขนส่ง");
    c.duplicateMessage = [](const QString& k) {
        return u8("รหัสการขนส่ง ") + k + u8(" ซ้ำกับรหัสการขนส่งที่มีอยู่แล้ว โปรดระบุใหม่..");
    };
    c.rightsKey = QStringLiteral("105_S1");
    c.useSql = QStringLiteral("INSERT INTO tb_sal_saledebit (docno, transportid) VALUES ('SD1', ?)");
    c.inUseMessage = u8("รหัสการขนส่ง  A1\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
    c.usePlace = u8("ขายเชื่อ");
    checkCommonFlows(c);
}

TEST_P(SysTransportTest, RateRowsAreStoredInGridOrderAndReadBack) {
    addKind(QStringLiteral("T0"), QStringLiteral("null charge"), {{QStringLiteral("BOX"), QVariant()}});
    auto* f = open();
    EXPECT_EQ(f->Matrixpad1->Rows(), 6);
    EXPECT_EQ(f->Matrixpad1->TextMatrix(0, G::colUnitName), u8("ชื่อหน่วยบรรจุ"));
    EXPECT_EQ(f->Matrixpad1->TextMatrix(5, 0), QStringLiteral("5"));
    type(f->txtTransportID, QStringLiteral("T1"));
    type(f->txtTransportName, u8("รถบรรทุก"));
    typeCell(f, 1, G::colUnitID, QStringLiteral("box"));  // the name follows the typed code
    EXPECT_EQ(f->Matrixpad1->TextMatrix(1, G::colUnitName), u8("กล่อง"));
    typeCell(f, 1, G::colValue, QStringLiteral("1,234.5"));
    typeCell(f, 3, G::colUnitID, QStringLiteral("ZZ"));  // no such unit: no name, not stored
    typeCell(f, 3, G::colValue, QStringLiteral("9"));
    typeCell(f, 4, G::colUnitID, QStringLiteral("KG"));  // no charge: 0
    typeCell(f, 5, G::colUnitID, QStringLiteral("PCS"));
    typeCell(f, 5, G::colValue, QStringLiteral("1.2345"), false);  // still in its editor at the save
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    EXPECT_EQ(kinds(), (QStringList{QStringLiteral("T0|null charge"), u8("T1|รถบรรทุก")}));
    EXPECT_EQ(rates(), (QStringList{QStringLiteral("T0|BOX|0.0000|1"), QStringLiteral("T1|box|1234.5000|1"),
                                    QStringLiteral("T1|KG|0.0000|2"), QStringLiteral("T1|PCS|1.2345|3")}));
    EXPECT_EQ(gridRows(f), QStringList{});  // a blank new kind

    // Read back by a new instance; a NULL charge shows as 0.
    f = open();
    f->cmdFirst->click();
    EXPECT_EQ(gridRows(f), QStringList{u8("BOX|กล่อง|0.00")});
    f->cmdNext->click();
    EXPECT_EQ(gridRows(f), (QStringList{u8("box|กล่อง|1,234.50"), u8("KG|กิโลกรัม|0.00"), u8("PCS|ชิ้น|1.2345")}));
    EXPECT_FALSE(f->IsChanged());
    // Saved back unchanged, the rows stay as they were.
    f->cmdSave->click();
    EXPECT_EQ(rates().size(), 4);
    EXPECT_TRUE(rates().contains(QStringLiteral("T1|box|1234.5000|1")));
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

struct RowCommandCase {
    const char* how;
    std::function<void(frm_Sys_Transport*)> run;
    const char* stored;  // the kind's rate rows after Yes to the question, by ' '
};

// A row command changes the rates like typing does: leaving the kind asks first, and
// Yes stores the rows as the grid then holds them.
TEST_P(SysTransportTest, RowCommandsMarkTheKindChanged) {
    const RowCommandCase cases[] = {
        {"insert", [](frm_Sys_Transport* f) { f->cmdInsertRow->click(); }, "T1|BOX|1.0000|1 T1|KG|2.0000|2"},
        {"delete", [](frm_Sys_Transport* f) { f->cmdDelRow->click(); }, "T1|KG|2.0000|1"},
        {"cut", [](frm_Sys_Transport* f) { f->cmdCutRow->click(); }, "T1|KG|2.0000|1"},
        {"copy and paste",
         [](frm_Sys_Transport* f) {
             f->cmdCopyRow->click();
             f->Matrixpad1->GotoCell(3, G::colUnitID);
             f->cmdPasteRow->click();
         },
         "T1|BOX|1.0000|1 T1|KG|2.0000|2 T1|BOX|1.0000|3"},
        {"delete text", [](frm_Sys_Transport* f) { f->cmdDeletText->click(); }, "T1|KG|2.0000|1"},
    };
    for (const RowCommandCase& c : cases) {
        SCOPED_TRACE(c.how);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_transport_sub"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_transport"));
        addKind(QStringLiteral("T1"), QStringLiteral("one"),
                {{QStringLiteral("BOX"), QStringLiteral("1")}, {QStringLiteral("KG"), QStringLiteral("2")}});
        addKind(QStringLiteral("T2"), QStringLiteral("two"), {});
        auto* f = open();
        f->cmdFirst->click();
        f->Matrixpad1->GotoCell(1, G::colUnitID);
        ASSERT_FALSE(f->IsChanged());
        c.run(f);
        EXPECT_TRUE(f->IsChanged());
        shown.clear();
        answers = {MsgAnswer::Yes};
        f->cmdNext->click();
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(rates().join(QLatin1Char(' ')), QLatin1String(c.stored));
        EXPECT_EQ(f->txtTransportID->text(), QStringLiteral("T2"));
    }
    // Copying a row changes nothing.
    auto* f = open();
    f->cmdFirst->click();
    f->cmdCopyRow->click();
    EXPECT_FALSE(f->IsChanged());
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

TEST_P(SysTransportTest, AKindWithMoreRatesThanGridRowsLoadsThemAll) {
    QList<QPair<QString, QVariant>> many;
    for (int i = 1; i <= 8; ++i) many << qMakePair(QStringLiteral("BOX"), QVariant(QStringLiteral("%1").arg(i)));
    addKind(QStringLiteral("T1"), QStringLiteral("many"), many);
    auto* f = open();
    f->cmdFirst->click();
    ASSERT_EQ(gridRows(f).size(), 8);
    EXPECT_EQ(f->Matrixpad1->TextMatrix(8, 0), QStringLiteral("8"));
    EXPECT_EQ(gridRows(f).last(), u8("BOX|กล่อง|8.00"));
    retype(f->txtTransportName, QStringLiteral("many2"));
    f->cmdSave->click();
    EXPECT_EQ(rates().size(), 8);
    EXPECT_EQ(rates().last(), QStringLiteral("T1|BOX|8.0000|8"));
    // A blank new kind is back to the grid's five rows.
    EXPECT_EQ(f->Matrixpad1->Rows(), 6);
}

TEST_P(SysTransportTest, ACodeChangeACopyAndADeleteTakeTheRatesAlong) {
    addKind(QStringLiteral("T1"), QStringLiteral("one"), {{QStringLiteral("BOX"), 10}, {QStringLiteral("KG"), 20}});
    addKind(QStringLiteral("T5"), QStringLiteral("five"), {{QStringLiteral("PCS"), 5}});
    auto* f = open();
    f->cmdFirst->click();

    // A new code takes the grid's rows; the old code keeps none.
    retype(f->txtTransportID, QStringLiteral("T2"));
    f->Matrixpad1->GotoCell(1, G::colUnitID);
    f->cmdDelRow->click();
    f->cmdSave->click();
    EXPECT_EQ(kinds(), (QStringList{QStringLiteral("T2|one"), QStringLiteral("T5|five")}));
    EXPECT_EQ(rates(), (QStringList{QStringLiteral("T2|KG|20.0000|1"), QStringLiteral("T5|PCS|5.0000|1")}));

    // A copy stores the shown rows under its own code and leaves the original alone.
    f->cmdRefresh->click();
    ASSERT_EQ(f->txtTransportID->text(), QStringLiteral("T2"));
    f->txtTransportID->setFocus();
    press(Qt::Key_F12);
    ASSERT_TRUE(f->lb_IsCopyMode);
    EXPECT_EQ(gridRows(f), QStringList{u8("KG|กิโลกรัม|20.00")});
    retype(f->txtTransportID, QStringLiteral("T3"));
    f->cmdSave->click();
    EXPECT_EQ(rates(), (QStringList{QStringLiteral("T2|KG|20.0000|1"), QStringLiteral("T3|KG|20.0000|1"),
                                    QStringLiteral("T5|PCS|5.0000|1")}));

    // Delete removes the kind's rows with it.
    f->cmdFirst->click();
    ASSERT_EQ(f->txtTransportID->text(), QStringLiteral("T2"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(kinds(), (QStringList{QStringLiteral("T3|one"), QStringLiteral("T5|five")}));
    EXPECT_EQ(rates(), (QStringList{QStringLiteral("T3|KG|20.0000|1"), QStringLiteral("T5|PCS|5.0000|1")}));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// Header and rates are one save: a rate the column cannot hold writes neither, and the
// typed record stays on the form.
TEST_P(SysTransportTest, ARefusedRateKeepsTheStoredKindAndTheTypedOne) {
    addKind(QStringLiteral("T1"), QStringLiteral("one"), {{QStringLiteral("BOX"), 10}});
    auto* f = open();
    f->cmdFirst->click();
    retype(f->txtTransportName, QStringLiteral("renamed"));
    typeCell(f, 2, G::colUnitID, QStringLiteral("KG"));
    typeCell(f, 2, G::colValue, QStringLiteral("123456789012345"));  // 15 whole digits
    f->cmdSave->click();
    ASSERT_EQ(errors, QStringList{QStringLiteral("MoveFM2DB")});
    EXPECT_TRUE(errorTexts.value(0).contains(QStringLiteral("123456789012345")));
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("T1|one")});
    EXPECT_EQ(rates(), QStringList{QStringLiteral("T1|BOX|10.0000|1")});
    EXPECT_EQ(f->txtTransportName->text(), QStringLiteral("renamed"));
    EXPECT_EQ(gridRows(f), (QStringList{u8("BOX|กล่อง|10.00"), u8("KG|กิโลกรัม|123456789012345")}));
    EXPECT_FALSE(f->IsAddNew());

    // Corrected, it saves both.
    typeCell(f, 2, G::colValue, QStringLiteral("12345678901234"));
    f->cmdSave->click();
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("T1|renamed")});
    EXPECT_EQ(rates(),
              (QStringList{QStringLiteral("T1|BOX|10.0000|1"), QStringLiteral("T1|KG|12345678901234.0000|2")}));
}

TEST(SysTransportCharges, ChargesAsTypedInTheGridAndAsShown) {
    ensureApplication();
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    const Case cases[] = {
        {"", "0.0000"},
        {"  ", "0.0000"},
        {"12", "12.0000"},
        {".5", "0.5000"},
        {"1,234.50", "1234.5000"},
        {"0.00005", "0.0001"},
        {"-3", "-3.0000"},
        {"1..2", "0.0000"},
        {"99999999999999", "99999999999999.0000"},
        {"100000000000000", nullptr},
        {"000000000000001", "1.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.stored) {
            EXPECT_EQ(G::gridCharge(QString::fromLatin1(c.typed)).toString(4), QLatin1String(c.stored));
        } else {
            EXPECT_THROW(G::gridCharge(QString::fromLatin1(c.typed)), SvError);
        }
    }
    const std::pair<const char*, const char*> shownCases[] = {
        {"0", "0.00"}, {"1234.5", "1,234.50"}, {"1.234", "1.234"}, {"1.2345", "1.2345"}, {"-0.1", "-0.10"}};
    for (const auto& [value, text] : shownCases)
        EXPECT_EQ(G::showCharge(*Decimal::parse(QString::fromLatin1(value))), QLatin1String(text)) << value;
}

TEST_P(SysTransportTest, UnitSearchAndNewUnitFromTheCodeColumn) {
    auto* f = open();
    QString pick = QStringLiteral("KG");
    QString title;
    answerSearch(&pick, &title);
    f->Matrixpad1->table()->setFocus();
    f->Matrixpad1->GotoCell(2, G::colUnitID);
    ASSERT_FALSE(f->IsChanged());
    gridKey(f, Qt::Key_F7);
    EXPECT_EQ(title, u8("ค้นหา หน่วยนับ.."));
    EXPECT_EQ(gridRows(f), (QStringList{QStringLiteral("||"), u8("KG|กิโลกรัม|")}));
    EXPECT_TRUE(f->IsChanged());

    // Cancelled: the cell keeps its code.
    pick.clear();
    f->Matrixpad1->table()->findChild<QToolButton*>(QStringLiteral("cmdCellFind"))->click();
    EXPECT_EQ(f->Matrixpad1->TextMatrix(2, G::colUnitID), QStringLiteral("KG"));

    // F7 elsewhere searches nothing.
    title.clear();
    f->Matrixpad1->GotoCell(2, G::colValue);
    gridKey(f, Qt::Key_F7);
    EXPECT_TRUE(title.isEmpty());

    // F8 in the code column opens the unit master form.
    QPointer<QWidget> unitForm;
    registerWindow(QStringLiteral("frm_Ic_Unit"), [&unitForm] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frm_Ic_Unit"));
        unitForm = w;
        return w;
    });
    f->Matrixpad1->GotoCell(1, G::colUnitID);
    grantOpen(QStringLiteral("frm_Ic_Unit"));
    gridKey(f, Qt::Key_F8);
    ASSERT_TRUE(unitForm);
    EXPECT_TRUE(unitForm->isVisible());
    delete unitForm.data();
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
}

// Inside the grid the keys are the grid's: Esc, Enter and Ctrl+S do not act on the form,
// while any key but the control keys marks the record changed.
TEST_P(SysTransportTest, KeysInsideTheGridStayInTheGrid) {
    addKind(QStringLiteral("T1"), QStringLiteral("one"), {{QStringLiteral("BOX"), 10}});
    auto* f = open();
    f->cmdFirst->click();
    f->Matrixpad1->table()->setFocus();
    f->Matrixpad1->GotoCell(1, G::colValue);
    gridKey(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->IsChanged());
    gridKey(f, Qt::Key_Down);
    EXPECT_TRUE(f->IsChanged());  // an arrow key counts
    gridKey(f, Qt::Key_S, QString(QChar(19)), Qt::ControlModifier);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(rates(), QStringList{QStringLiteral("T1|BOX|10.0000|1")});
    // Outside it the form's keyboard works again.
    f->txtTransportName->setFocus();
    answers = {MsgAnswer::No};
    press(Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
}

INSTANTIATE_DB_TEST(SysTransportTest);
