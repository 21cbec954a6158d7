// The record-form base, driven through the real widgets of the name-prefix form on both
// engines: what the toolbar, the keyboard and the questions do, checked against what the
// database then holds.
#include "core/SvError.h"
#include "db/Recordset.h"
#include "db/SqliteExact.h"
#include "masters/MasterWindows.h"
#include "masters/frm_Sys_Prefix.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "support/FailsOnceAtCommit.h"
#include "support/LockWaits.h"
#include "support/MasterFormFixture.h"
#include "support/ModalAnswers.h"
#include "support/WindowPresses.h"
#include "widgets/RecordToolbar.h"
#include "widgets/frmSearch.h"
#include "widgets/mFormUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace {

const QString kEmptyKey = QStringLiteral("ไม่มีการบันทึก รหัสคำนำหน้า");
const QString kDeleteQuestion = QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");
const QString kSaveFirst = QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?");
const QString kNoEditRight = QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..");
const QString kNoInsertRight = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
const QString kNoData = QStringLiteral("ไม่มีข้อมูลให้ค้นหา..");
const QString kNumberingWarning =
    QStringLiteral("!!โปรดตรวจสอบ\nการกำหนดเลขที่เอกสารอัตโนมัติ ว่ากำหนดเลขที่ย้อนหลังหรือไม่?\n\nโปรดกำหนดเลขที่อัตโนมัติใหม่...");
const QString kNameRequired = QStringLiteral("โปรดระบุชื่อคำนำหน้า");

QString duplicateMessage(const QString& typed) {
    return QStringLiteral("รหัสคำนำหน้า ") + typed + QStringLiteral("  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..");
}

QString inUseMessage(const QString& key) {
    return QStringLiteral("รหัสคำนำหน้า  ") + key + QStringLiteral("\nมีการดึงไปใช้งานแล้ว ไม่อนุญาติให้ทำการ ลบ/แก้ไข .. ");
}

// The prefix form with a second rule in its validation table.
class PrefixNameRequired : public frm_Sys_Prefix {
protected:
    RecordChecks Checks() override {
        RecordCheck nameGiven;
        nameGiven.holds = [this] { return !txtName->text().trimmed().isEmpty(); };
        nameGiven.message = kNameRequired;
        nameGiven.focus = txtName;
        return {nameGiven};
    }
};

// The prefix form with lines of its own, written and removed in the record's transaction.
class PrefixWithLines : public frm_Sys_Prefix {
public:
    bool failAfterLines = false;

protected:
    void moveDetails2DB(RecordWrite& w) override {
        if (!w.isNew)
            w.conn.Execute(QStringLiteral("DELETE FROM t_prefix_line WHERE prefixid = ?"), {w.oldKey.value(0)});
        w.conn.Execute(QStringLiteral("INSERT INTO t_prefix_line (prefixid, n) VALUES (?, 1)"), {w.newKey.value(0)});
        if (failAfterLines) throw SvError(3000, QStringLiteral("lines refused"));
    }
    void deleteDetails(RecordWrite& w) override {
        w.conn.Execute(QStringLiteral("DELETE FROM t_prefix_line WHERE prefixid = ?"), {w.oldKey.value(0)});
    }
};

// The prefix form showing its name again in a caption of its own, as a form shows a code's name
// beside its box: the caption is emptied with the record and filled by the box's change.
class PrefixWithNameCaption : public frm_Sys_Prefix {
public:
    PrefixWithNameCaption() : caption(new QLabel(this)) {
        connect(txtName, &QLineEdit::textChanged, caption, &QLabel::setText);
    }
    QLabel* caption = nullptr;

protected:
    void ClearData() override {
        frm_Sys_Prefix::ClearData();
        if (caption) caption->clear();
    }
};

}  // namespace

class RecordFormTest : public MasterFormTest {
protected:
    RecordFormTest() : MasterFormTest({QStringLiteral("106_S1")}) {}

    void setRights(const QString& rights) { MasterFormTest::setRights(QStringLiteral("106_S1"), rights); }

    void addPrefix(const QString& id, const QString& name) {
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES (?, ?)"), {id, name});
    }

    QStringList prefixes() {
        return rowsOf(QStringLiteral("SELECT prefixid, prefixname FROM tb_sys_prefix ORDER BY prefixid"));
    }

    template <class F = frm_Sys_Prefix>
    F* openForm() {
        return MasterFormTest::openForm<F>();
    }

    frm_Sys_Prefix* form() { return static_cast<frm_Sys_Prefix*>(m_form.get()); }

    void makeTrigger(const QString& name, const QString& when, const QString& body) {
        if (isPg()) {
            conn.Execute(
                QStringLiteral("CREATE FUNCTION %1_fn() RETURNS trigger AS $$ BEGIN %2 END $$ LANGUAGE plpgsql")
                    .arg(name, body));
            conn.Execute(QStringLiteral("CREATE TRIGGER %1 %2 ON tb_sys_prefix FOR EACH ROW EXECUTE FUNCTION %1_fn()")
                             .arg(name, when));
        } else {
            conn.Execute(QStringLiteral("CREATE TRIGGER %1 %2 ON tb_sys_prefix BEGIN %3 END").arg(name, when, body));
        }
    }

    void dropTrigger(const QString& name) {
        if (isPg())
            conn.Execute(QStringLiteral("DROP TRIGGER %1 ON tb_sys_prefix").arg(name));
        else
            conn.Execute(QStringLiteral("DROP TRIGGER %1").arg(name));
    }

    // A trigger that refuses every insert (or update) of a prefix.
    void refuseWrites(const QString& name, const QString& when) {
        makeTrigger(name, when,
                    isPg() ? QStringLiteral("RAISE EXCEPTION 'refused by the database';")
                           : QStringLiteral("SELECT RAISE(ABORT, 'refused by the database');"));
    }
};

// ---- storing and reading back ---------------------------------------------------------------------

TEST_P(RecordFormTest, AddSaveReloadEditAndDeleteThroughTheToolbar) {
    auto* f = openForm();
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_FALSE(f->IsChanged());
    EXPECT_EQ(f->focusWidget(), f->txtID);
    EXPECT_TRUE(f->txtID->isEnabled());
    EXPECT_EQ(f->txtID->maxLength(), 5);
    EXPECT_EQ(f->txtName->maxLength(), 100);
    EXPECT_EQ(f->lblHeading->text(), u8("ข้อมูลคำนำหน้า"));

    type(f->txtID, QStringLiteral("MR"));
    type(f->txtName, u8("นาย"));
    EXPECT_TRUE(f->IsChanged());
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), QStringList{u8("MR|นาย")});
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_FALSE(f->IsChanged());
    EXPECT_TRUE(f->txtID->text().isEmpty());
    EXPECT_TRUE(f->txtName->text().isEmpty());
    EXPECT_EQ(f->focusWidget(), f->txtID);

    // Blanks around the values are not stored; a quote is an ordinary character.
    type(f->txtID, QStringLiteral(" o'k "));
    type(f->txtName, u8("  นาง  "));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), (QStringList{u8("MR|นาย"), u8("o'k|นาง")}));
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    // A new instance reads what is stored.
    f = openForm();
    f->cmdFirst->click();
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_EQ(f->txtID->text(), QStringLiteral("MR"));
    EXPECT_EQ(f->txtName->text(), u8("นาย"));
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("MR"));
    f->cmdNext->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("o'k"));
    retype(f->txtName, u8("นางสาว"));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), (QStringList{u8("MR|นาย"), u8("o'k|นางสาว")}));

    // Delete: No keeps the row, Yes removes it and shows a neighbour.
    addPrefix(QStringLiteral("MS"), u8("นางสาว"));
    f->cmdRefresh->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("MR"));
    answers = {MsgAnswer::No};
    f->cmdDelete->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kDeleteQuestion);
    EXPECT_EQ(shown[0].buttons, MsgStyle::YesNo + MsgStyle::Question);
    EXPECT_EQ(prefixes().size(), 3);

    f->cmdNext->click();  // MS, the middle row: the previous one follows its delete
    ASSERT_EQ(f->txtID->text(), QStringLiteral("MS"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(prefixes(), (QStringList{u8("MR|นาย"), u8("o'k|นางสาว")}));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("MR"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();  // the first row: the next one follows
    EXPECT_EQ(prefixes(), QStringList{u8("o'k|นางสาว")});
    EXPECT_EQ(f->txtID->text(), QStringLiteral("o'k"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();  // the only row: a blank new record
    EXPECT_TRUE(prefixes().isEmpty());
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(f->txtID->text().isEmpty());
    EXPECT_TRUE(f->LoadedKey().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    // Nothing stored to delete on a blank record.
    shown.clear();
    f->cmdDelete->click();
    EXPECT_TRUE(shown.empty());
}

struct NewKeyCase {
    const char* key;
    const char* name;
    const char* message;  // nullptr: stored
    const char* stored;   // row expected when stored
};

TEST_P(RecordFormTest, NewRecordKeysAreCheckedWithTheFormsMessages) {
    const NewKeyCase cases[] = {
        {"", "นาย", "ไม่มีการบันทึก รหัสคำนำหน้า", nullptr},
        {"   ", "นาย", "ไม่มีการบันทึก รหัสคำนำหน้า", nullptr},
        {"MR", "x", "รหัสคำนำหน้า MR  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..", nullptr},
        {"mr", "x", "รหัสคำนำหน้า mr  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..", nullptr},
        {" MR", "x", "รหัสคำนำหน้า  MR  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..", nullptr},
        {"O'K", "x", "รหัสคำนำหน้า O'K  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..", nullptr},
        {"MS", "นาง", nullptr, "MS|นาง"},
    };
    addPrefix(QStringLiteral("MR"), u8("นาย"));
    addPrefix(QStringLiteral("O'K"), u8("โอเค"));
    const QStringList before = prefixes();
    for (const NewKeyCase& c : cases) {
        SCOPED_TRACE(std::string("key '") + c.key + "'");
        shown.clear();
        auto* f = openForm();
        type(f->txtID, u8(c.key));
        type(f->txtName, u8(c.name));
        press(Qt::Key_S, Qt::ControlModifier);
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, u8(c.message));
            EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
            EXPECT_EQ(prefixes(), before);
            EXPECT_EQ(f->txtID->text(), u8(c.key));
            EXPECT_EQ(f->txtName->text(), u8(c.name));
            EXPECT_EQ(f->focusWidget(), f->txtID);
            EXPECT_TRUE(f->IsAddNew());
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(prefixes().contains(u8(c.stored)));
            EXPECT_TRUE(f->txtID->text().isEmpty());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

struct KeyChangeCase {
    const char* shownKey;
    const char* newKey;
    const char* message;      // nullptr: stored
    const char* expectedIds;  // the codes stored afterwards, by '|'
};

TEST_P(RecordFormTest, ChangingTheKeyOfAStoredRecord) {
    const KeyChangeCase cases[] = {
        {"MR", "MX", nullptr, "MS|MX"},  // a free code rewrites the key
        {"MS", "MR", "รหัสคำนำหน้า MR  ซ้ำกับรหัสคำนำหน้าที่มีอยู่แล้ว โปรดระบุใหม่..", "MR|MS"},
        {"MS", "ms", nullptr, "MR|ms"},  // letter case only: the same code
    };
    for (const KeyChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.shownKey) + " -> " + c.newKey);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
        addPrefix(QStringLiteral("MR"), u8("นาย"));
        addPrefix(QStringLiteral("MS"), u8("นางสาว"));
        shown.clear();
        auto* f = openForm();
        f->cmdFirst->click();
        if (f->txtID->text() != u8(c.shownKey)) f->cmdNext->click();
        ASSERT_EQ(f->txtID->text(), u8(c.shownKey));
        retype(f->txtID, u8(c.newKey));
        f->cmdSave->click();
        QStringList ids;
        for (const QString& row : prefixes()) ids << row.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(ids.join(QLatin1Char('|')), u8(c.expectedIds));
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, u8(c.message));
            EXPECT_EQ(f->txtID->text(), u8(c.newKey));
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

struct RuleCase {
    const char* key;
    const char* name;
    const char* message;  // nullptr: stored
    bool focusOnName;
};

TEST_P(RecordFormTest, TheFirstFailingRuleShowsItsMessageAndTakesTheFocus) {
    const RuleCase cases[] = {
        {"", "", "ไม่มีการบันทึก รหัสคำนำหน้า", false},  // the key rule comes first
        {"MR", "", "โปรดระบุชื่อคำนำหน้า", true},
        {"MR", "  ", "โปรดระบุชื่อคำนำหน้า", true},
        {"MR", "นาย", nullptr, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.key + "' '" + c.name + "'");
        shown.clear();
        auto* f = openForm<PrefixNameRequired>();
        type(f->txtID, u8(c.key));
        type(f->txtName, u8(c.name));
        f->cmdSave->click();
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, u8(c.message));
            EXPECT_EQ(f->focusWidget(), c.focusOnName ? f->txtName : f->txtID);
            EXPECT_TRUE(prefixes().isEmpty());
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(prefixes(), QStringList{u8("MR|นาย")});
        }
    }
}

// ---- in use ----------------------------------------------------------------------------------------

TEST_P(RecordFormTest, ACodeInUseIsLockedAndItsDeleteNamesTheUse) {
    addPrefix(QStringLiteral("MR"), u8("นาย"));
    addPrefix(QStringLiteral("MS"), u8("นางสาว"));
    addPrefix(QStringLiteral("MX"), u8("ไม่ระบุ"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C001', 'MR', ?)"),
                 {u8("สมชาย")});
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid, name) VALUES ('C002', NULL, ?)"), {u8("ไม่มี")});

    auto* f = openForm();
    f->cmdFirst->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("MR"));
    ASSERT_NE(f->lblUse_yn, nullptr);
    EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
    EXPECT_FALSE(f->txtID->isEnabled());
    f->cmdDelete->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(inUseMessage(QStringLiteral("MR")))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(u8("ข้อมูลลูกค้า")));
    EXPECT_FALSE(shown[0].text.contains(u8("ข้อมูลผู้จำหน่าย")));
    EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
    EXPECT_EQ(prefixes().size(), 3);

    // Its name may still change.
    retype(f->txtName, u8("นายแพทย์"));
    f->cmdSave->click();
    EXPECT_TRUE(prefixes().contains(u8("MR|นายแพทย์")));

    // A person without a prefix code locks nothing.
    f->cmdFirst->click();
    f->cmdNext->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("MS"));
    EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
    EXPECT_TRUE(f->txtID->isEnabled());

    // Taken into use by another workstation while shown: the delete asks again.
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, prefixid, name) VALUES ('S001', 'MS', ?)"), {u8("ร้าน")});
    shown.clear();
    f->cmdDelete->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(inUseMessage(QStringLiteral("MS"))));
    EXPECT_TRUE(shown[0].text.contains(u8("ข้อมูลผู้จำหน่าย")));
    EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
    EXPECT_EQ(prefixes().size(), 3);

    // A free one goes after the confirmation.
    f->cmdLast->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("MX"));
    shown.clear();
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(shownTexts(), QStringList{kDeleteQuestion});
    EXPECT_EQ(prefixes().size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A code taken into use by another workstation after it was shown: its key may no longer
// change (the references would point at nothing), checked again inside the save.
TEST_P(RecordFormTest, AKeyChangeIsRefusedWhenTheCodeWasTakenIntoUseMeanwhile) {
    addPrefix(QStringLiteral("MS"), u8("นางสาว"));
    auto* f = openForm();
    f->cmdFirst->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("MS"));
    ASSERT_TRUE(f->txtID->isEnabled());
    retype(f->txtID, QStringLiteral("MZ"));
    retype(f->txtName, u8("นางสาว ๆ"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, prefixid, name) VALUES ('S001', 'MS', ?)"), {u8("ร้าน")});
    f->cmdSave->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(inUseMessage(QStringLiteral("MS")))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(u8("ข้อมูลผู้จำหน่าย")));
    EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
    EXPECT_EQ(prefixes(), QStringList{u8("MS|นางสาว")});
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT prefixid FROM tb_ap_person")), QStringList{QStringLiteral("MS")});
    // The stored code is back in its box, now locked; the rest of the typing stays.
    EXPECT_EQ(f->txtID->text(), QStringLiteral("MS"));
    EXPECT_FALSE(f->txtID->isEnabled());
    EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
    EXPECT_EQ(f->txtName->text(), u8("นางสาว ๆ"));
    EXPECT_TRUE(f->IsChanged());
    // Saved with its code, the other change goes through.
    shown.clear();
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prefixes(), QStringList{u8("MS|นางสาว ๆ")});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// ---- navigation, find, refresh ------------------------------------------------------------------------

TEST_P(RecordFormTest, MovesStopAtBothEnds) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    addPrefix(QStringLiteral("B1"), QStringLiteral("b"));
    addPrefix(QStringLiteral("C1"), QStringLiteral("c"));
    auto* f = openForm();
    struct Step {
        QToolButton* button;
        const char* expect;
    };
    // The blank record stands on the first row: next gives the second.
    const Step steps[] = {
        {f->cmdNext, "B1"}, {f->cmdPrev, "A1"}, {f->cmdPrev, "A1"}, {f->cmdFirst, "A1"},
        {f->cmdLast, "C1"}, {f->cmdNext, "C1"}, {f->cmdPrev, "B1"}, {f->cmdLast, "C1"},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        s.button->click();
        EXPECT_EQ(f->txtID->text(), QString::fromLatin1(s.expect));
        EXPECT_FALSE(f->IsAddNew());
        EXPECT_EQ(f->LoadedKey(), QString::fromLatin1(s.expect));
    }
    // The keyboard moves alike.
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(f->txtID->text(), QStringLiteral("A1"));
    press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f->txtID->text(), QStringLiteral("C1"));
    press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
    // The blank record after a save stands right after the row saved: previous shows that
    // row, next the one after it; so does one asked for on a row.
    const struct {
        const char* saved;  // nullptr: a new record asked for on the row shown
        QToolButton* button;
        const char* expect;
    } fromBlank[] = {{"B5", f->cmdPrev, "B5"}, {"B7", f->cmdNext, "C1"}, {nullptr, f->cmdPrev, "C1"}};
    for (const auto& c : fromBlank) {
        SCOPED_TRACE(c.saved ? c.saved : "asked for");
        f->cmdAddNew->click();
        if (c.saved) {
            type(f->txtID, QString::fromLatin1(c.saved));
            type(f->txtName, QStringLiteral("x"));
            f->cmdSave->click();
        }
        ASSERT_TRUE(f->IsAddNew());
        ASSERT_TRUE(f->txtID->text().isEmpty());
        c.button->click();
        EXPECT_EQ(f->txtID->text(), QString::fromLatin1(c.expect));
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A move shows each record's values whatever its boxes held: a box showing the same value
// is not left with the selection or the cursor of the record before, and what follows a box's
// change (a caption emptied with the record) is shown again.
TEST_P(RecordFormTest, AMoveShowsTheRecordAfreshWhereItsValuesAreTheSame) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("same"));
    addPrefix(QStringLiteral("B1"), QStringLiteral("same"));
    addPrefix(QStringLiteral("C1"), QStringLiteral("other"));
    auto* f = openForm<PrefixWithNameCaption>();
    f->cmdFirst->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("A1"));
    EXPECT_EQ(f->caption->text(), QStringLiteral("same"));
    f->txtName->selectAll();
    f->txtID->setCursorPosition(0);
    f->cmdNext->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("B1"));
    EXPECT_EQ(f->txtName->text(), QStringLiteral("same"));
    EXPECT_FALSE(f->txtName->hasSelectedText());
    EXPECT_EQ(f->txtID->cursorPosition(), 2);
    EXPECT_EQ(f->caption->text(), QStringLiteral("same"));
    const struct {
        QToolButton* button;
        const char* key;
        const char* caption;
    } steps[] = {{f->cmdNext, "C1", "other"}, {f->cmdPrev, "B1", "same"}, {f->cmdPrev, "A1", "same"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        s.button->click();
        EXPECT_EQ(f->txtID->text(), QString::fromLatin1(s.key));
        EXPECT_EQ(f->caption->text(), QString::fromLatin1(s.caption));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// Every press of a move, a find's check and a save runs a statement the engine already holds
// prepared from the press before, not one prepared again at each press.
TEST_P(RecordFormTest, MovesFindsAndSavesRunStatementsKeptPrepared) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    addPrefix(QStringLiteral("B1"), QStringLiteral("b"));
    addPrefix(QStringLiteral("C1"), QStringLiteral("c"));
    auto* f = openForm();
    ScopedAnswers search;
    search.searchWindow([](frmSearch& w) { w.cmdCancel->click(); });
    f->cmdFind->click();  // asks whether there is a row, then opens the search window
    const auto presses = [&](const QString& name) {
        f->cmdLast->click();
        f->cmdFirst->click();
        f->cmdNext->click();
        retype(f->txtName, name);
        f->cmdSave->click();
        f->cmdAddNew->click();
    };
    presses(QStringLiteral("b once"));
    // The statements the engine holds prepared on the form's session (the shared connection).
    QStringList held;
    if (isPg()) {
        QSqlQuery q = gobjConnection().Query(QStringLiteral("SELECT statement FROM pg_prepared_statements"));
        while (q.next()) held << q.value(0).toString();
    } else {
        sqlite3* h = sqliteexact::handleOf(gobjConnection().database());
        for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
            held << QString::fromUtf8(sqlite3_sql(st));
    }
    // The last, the first, the next row, the blank record's, the find's check, the save's write.
    const QString read = QStringLiteral("SELECT prefixid, prefixname FROM tb_sys_prefix ");
    for (const QString& text :
         {read + QStringLiteral(" ORDER BY prefixid DESC LIMIT 1"), read + QStringLiteral(" ORDER BY prefixid LIMIT 1"),
          read + QStringLiteral("WHERE prefixid > "), read + QStringLiteral("WHERE 1 = 0"),
          QStringLiteral("SELECT prefixid FROM tb_sys_prefix  ORDER BY prefixid LIMIT 1"),
          QStringLiteral("UPDATE tb_sys_prefix SET prefixname = ")}) {  // up to the engine's marks
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(std::any_of(held.cbegin(), held.cend(), [&](const QString& st) { return st.contains(text); }))
            << held.join(QLatin1Char('\n')).toStdString();
    }
    // Pressed again, none is prepared anew.
    Connection& shared = gobjConnection();
    const StatementCounts before = shared.statementCounts();
    QStringList sent;
    shared.traceStatements(&sent);
    presses(QStringLiteral("b twice"));
    shared.traceStatements(nullptr);
    EXPECT_EQ((shared.statementCounts() - before).prepared, 0) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), QStringLiteral("B1|b twice"), QStringLiteral("C1|c")}));
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RecordFormTest, AnEmptyTable) {
    auto* f = openForm();
    for (QToolButton* b : {f->cmdFirst, f->cmdPrev, f->cmdNext, f->cmdLast, f->cmdDelete, f->cmdRefresh}) {
        b->click();
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_TRUE(f->txtID->text().isEmpty());
    }
    EXPECT_TRUE(shown.empty());
    f->cmdFind->click();
    EXPECT_EQ(shownTexts(), QStringList{kNoData});
    // The first save adds the first row.
    type(f->txtID, QStringLiteral("A1"));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|")});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RecordFormTest, FindShowsThePickedRecordAndRefreshReadsTheTableAgain) {
    ScopedAnswers answering;
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    addPrefix(QStringLiteral("B1"), QStringLiteral("b"));
    addPrefix(QStringLiteral("C1"), QStringLiteral("c"));
    auto* f = openForm();
    f->cmdFirst->click();

    QString title;
    QString pick;
    answering.searchWindow([&](frmSearch& w) {
        title = w.windowTitle();
        if (pick.isEmpty()) {
            w.cmdCancel->click();
            return;
        }
        w.DataGrid_HeadClick(0);
        w.txtFind->setText(pick);
        w.cmdOk->click();
    });
    pick = QStringLiteral("c1");  // codes compare case-blind
    f->cmdFind->click();
    EXPECT_EQ(title, u8("ค้นหา คำนำหน้า.."));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("C1"));

    pick.clear();  // nothing picked: nothing changes
    f->cmdFind->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("C1"));

    // Rows are read as they are stored: one stored elsewhere after the form opened is
    // found and reached by the moves at once, in key order, and one removed elsewhere is
    // passed over.
    addPrefix(QStringLiteral("0A"), QStringLiteral("zero"));
    addPrefix(QStringLiteral("D1"), QStringLiteral("d"));
    f->cmdNext->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("D1"));
    pick = QStringLiteral("0A");
    f->cmdFind->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("0A"));
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix WHERE prefixid = 'A1'"));
    f->cmdNext->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
    f->cmdPrev->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("0A"));
    EXPECT_FALSE(f->showKey({QStringLiteral("A1")}));  // gone meanwhile: the shown record stays
    EXPECT_EQ(f->txtID->text(), QStringLiteral("0A"));
    EXPECT_TRUE(f->showKey({QStringLiteral("d1")}));  // codes compare case-blind
    EXPECT_EQ(f->txtID->text(), QStringLiteral("D1"));
    f->cmdLast->click();
    f->cmdRefresh->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("0A"));
    pick = QStringLiteral("B1");
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// ---- the unsaved-changes question -----------------------------------------------------------------------

enum class Leave { Next, AddNew, Refresh, Find, Close };

struct QuestionCase {
    Leave how;
    MsgAnswer answer;
    bool stored;  // the typed name was saved
    bool stays;   // the typed record is still on the form
};

TEST_P(RecordFormTest, UnsavedChangesAreAskedAboutBeforeLeavingTheRecord) {
    ScopedAnswers answering;
    const QuestionCase cases[] = {
        {Leave::Next, MsgAnswer::Yes, true, false},       {Leave::Next, MsgAnswer::No, false, false},
        {Leave::Next, MsgAnswer::Cancel, false, true},    {Leave::AddNew, MsgAnswer::Yes, true, false},
        {Leave::AddNew, MsgAnswer::No, false, false},     {Leave::AddNew, MsgAnswer::Cancel, false, true},
        {Leave::Refresh, MsgAnswer::Yes, true, false},    {Leave::Refresh, MsgAnswer::No, false, false},
        {Leave::Refresh, MsgAnswer::Cancel, false, true}, {Leave::Find, MsgAnswer::Yes, true, false},
        {Leave::Find, MsgAnswer::No, false, false},       {Leave::Find, MsgAnswer::Cancel, false, true},
        {Leave::Close, MsgAnswer::Yes, true, false},      {Leave::Close, MsgAnswer::No, false, false},
        {Leave::Close, MsgAnswer::Cancel, false, true},
    };
    answering.searchWindow([](frmSearch& w) {
        w.DataGrid_HeadClick(0);
        w.txtFind->setText(QStringLiteral("B1"));
        w.cmdOk->click();
    });
    int i = 0;
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(i++);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
        addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
        addPrefix(QStringLiteral("B1"), QStringLiteral("b"));
        auto* f = openForm();
        f->cmdFirst->click();
        type(f->txtName, QStringLiteral("x"));
        ASSERT_TRUE(f->IsChanged());
        shown.clear();
        answers = {c.answer};
        switch (c.how) {
            case Leave::Next:
                f->cmdNext->click();
                break;
            case Leave::AddNew:
                f->cmdAddNew->click();
                break;
            case Leave::Refresh:
                f->cmdRefresh->click();
                break;
            case Leave::Find:
                f->cmdFind->click();
                break;
            case Leave::Close:
                f->close();
                break;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kSaveFirst);
        EXPECT_EQ(shown[0].buttons, MsgStyle::YesNoCancel + MsgStyle::Question);
        EXPECT_EQ(prefixes().contains(QStringLiteral("A1|ax")), c.stored);
        EXPECT_EQ(f->IsChanged(), c.stays);
        if (c.how == Leave::Close) {
            EXPECT_EQ(f->isVisible(), c.stays);
        } else if (!c.stored) {
            EXPECT_EQ(f->txtName->text() == QStringLiteral("ax"), c.stays);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RecordFormTest, ExitSavesAndStaysOnYesAndChangesWithoutTypingAreNotAskedAbout) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    auto* f = openForm();
    f->cmdFirst->click();
    type(f->txtName, QStringLiteral("x"));
    answers = {MsgAnswer::Yes};
    f->cmdExit->click();
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|ax")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->IsAddNew());
    shown.clear();
    f->cmdExit->click();  // nothing changed now: closes without asking
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(f->isVisible());
}

struct ChangeCase {
    const char* how;
    std::function<void(QLineEdit*)> change;
};

// A change made without a typed character (pasted, cut or put there with the mouse)
// marks the record changed like a typed one: leaving asks, and Yes stores it.
TEST_P(RecordFormTest, ChangesWithoutTypingAreAskedAboutToo) {
    const ChangeCase cases[] = {
        {"Ctrl+V",
         [this](QLineEdit* box) {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             box->setFocus();
             box->selectAll();
             press(Qt::Key_V, Qt::ControlModifier);
         }},
        {"paste from the menu",
         [](QLineEdit* box) {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             box->selectAll();
             box->paste();
         }},
        {"cut",
         [](QLineEdit* box) {
             box->selectAll();
             box->cut();
         }},
        {"dropped", [](QLineEdit* box) { box->setText(QStringLiteral("pasted")); }},
        {"Backspace",
         [this](QLineEdit* box) {
             box->setFocus();
             box->end(false);
             press(Qt::Key_Backspace);
         }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.how);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
        addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
        addPrefix(QStringLiteral("B1"), QStringLiteral("b"));
        auto* f = openForm();
        f->cmdFirst->click();
        ASSERT_FALSE(f->IsChanged());
        c.change(f->txtName);
        const QString changed = f->txtName->text();
        ASSERT_NE(changed, QStringLiteral("a"));
        EXPECT_TRUE(f->IsChanged());
        shown.clear();
        answers = {MsgAnswer::Yes};
        f->cmdNext->click();
        EXPECT_EQ(shownTexts(), QStringList{kSaveFirst});
        EXPECT_TRUE(prefixes().contains(QStringLiteral("A1|") + changed))
            << prefixes().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
        EXPECT_FALSE(f->IsChanged());
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// ---- rights ----------------------------------------------------------------------------------------

struct RightsCase {
    const char* rights;
    bool add, del, save;
};

TEST_P(RecordFormTest, TheToolbarFollowsTheUsersRights) {
    const RightsCase cases[] = {
        {"MIED", true, true, true}, {"MIE", true, false, true}, {"MI", true, false, true},
        {"ME", false, false, true}, {"M", false, false, false}, {"", false, false, false},
    };
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.rights);
        setRights(QString::fromLatin1(c.rights));
        auto* f = openForm();
        EXPECT_EQ(f->cmdAddNew->isEnabled(), c.add);
        EXPECT_EQ(f->cmdDelete->isEnabled(), c.del);
        EXPECT_EQ(f->cmdSave->isEnabled(), c.save);
        EXPECT_EQ(f->canInsert(), c.add);
        EXPECT_EQ(f->canDelete(), c.del);
        EXPECT_EQ(f->canEdit(), QByteArray(c.rights).contains('E'));
        // The rights travel as a value, never as properties found by name.
        EXPECT_FALSE(f->property("gbAllowEditData").isValid());
        EXPECT_FALSE(f->property("gbAllowInsertData").isValid());
    }
    // Nobody logged in: no right at all.
    gobjUser.reset();
    auto* f = openForm();
    EXPECT_FALSE(f->cmdAddNew->isEnabled());
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    EXPECT_FALSE(f->cmdSave->isEnabled());
    EXPECT_FALSE(f->canEdit() || f->canInsert() || f->canDelete());

    // Rights handed to the form stand in for the user's, before or after the load.
    UserRights editOnly;
    editOnly.edit = true;
    f->setRights(editOnly);
    EXPECT_FALSE(f->cmdAddNew->isEnabled());
    EXPECT_FALSE(f->cmdDelete->isEnabled());
    EXPECT_TRUE(f->cmdSave->isEnabled());
    f = MasterFormTest::openForm<frm_Sys_Prefix>([] {
        auto* g = new frm_Sys_Prefix;
        g->setRights(UserRights{true, true, true, true});
        return g;
    });
    EXPECT_TRUE(f->cmdAddNew->isEnabled());
    EXPECT_TRUE(f->cmdDelete->isEnabled());
    f->cmdFirst->click();
    retype(f->txtName, QStringLiteral("given"));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|given")});
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RecordFormTest, WithoutTheDeleteRightNothingIsDeleted) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    setRights(QStringLiteral("MIE"));
    auto* f = openForm();
    f->cmdFirst->click();
    press(Qt::Key_D, Qt::ControlModifier);
    f->cmdDelete_Click();  // called by name, too
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|a")});
}

TEST_P(RecordFormTest, WithoutTheEditRightAStoredRecordIsNotSaved) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    setRights(QStringLiteral("MI"));
    auto* f = openForm();
    f->cmdFirst->click();
    type(f->txtName, QStringLiteral("x"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shownTexts(), QStringList{kNoEditRight});
    EXPECT_EQ(shown[0].buttons, MsgStyle::Information);
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|a")});
    EXPECT_FALSE(f->IsChanged());
    // A new record may still be added.
    shown.clear();
    f->cmdAddNew->click();
    type(f->txtID, QStringLiteral("B1"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(prefixes().size(), 2);
}

TEST_P(RecordFormTest, WithoutTheInsertRightANewRecordIsNotSaved) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    setRights(QStringLiteral("ME"));
    auto* f = openForm();
    type(f->txtID, QStringLiteral("B1"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{kNoInsertRight});
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|a")});
    press(Qt::Key_A, Qt::ControlModifier);  // add new is disabled: the typed key stays
    EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
    // Stored records may still change.
    shown.clear();
    f->cmdFirst->click();
    retype(f->txtName, QStringLiteral("aa"));
    f->cmdSave->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|aa")});
}

// ---- copy mode ----------------------------------------------------------------------------------------

TEST_P(RecordFormTest, CopyModeStartsANewRecordFromTheShownOne) {
    addPrefix(QStringLiteral("MR"), u8("นาย"));
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, prefixid) VALUES ('C001', 'MR')"));
    auto* f = openForm();
    f->cmdFirst->click();
    ASSERT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
    ASSERT_TRUE(f->lblCopyMode->isHidden());

    press(Qt::Key_F12);
    EXPECT_TRUE(f->lb_IsCopyMode);
    EXPECT_FALSE(f->lblCopyMode->isHidden());
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtID->text(), QStringLiteral("MR"));
    EXPECT_EQ(f->txtName->text(), u8("นาย"));
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("MR"));
    // The copy is a new record: not in use, its code may be typed.
    EXPECT_TRUE(f->lblUse_yn->text().isEmpty());
    EXPECT_TRUE(f->txtID->isEnabled());

    f->cmdDelete->click();  // nothing stored to delete
    EXPECT_TRUE(shown.empty());
    f->cmdSave->click();  // the copied code is taken
    EXPECT_EQ(shownTexts(), QStringList{duplicateMessage(QStringLiteral("MR"))});
    retype(f->txtID, QStringLiteral("MR2"));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), (QStringList{u8("MR|นาย"), u8("MR2|นาย")}));
    EXPECT_FALSE(f->lb_IsCopyMode);
    EXPECT_TRUE(f->lblCopyMode->isHidden());
    EXPECT_TRUE(f->txtID->text().isEmpty());

    // F12 twice: on, then off with the values kept.
    f->cmdFirst->click();
    press(Qt::Key_F12);
    press(Qt::Key_F12);
    EXPECT_FALSE(f->lb_IsCopyMode);
    EXPECT_TRUE(f->lblCopyMode->isHidden());
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_EQ(f->txtName->text(), u8("นาย"));
    // Showing a row ends copy mode.
    press(Qt::Key_F12);
    f->cmdLast->click();
    EXPECT_FALSE(f->lb_IsCopyMode);
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// ---- failures -------------------------------------------------------------------------------------------

TEST_P(RecordFormTest, ASaveTheDatabaseRefusesKeepsTheTypedRecord) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
        const char* reportedAs;  // the step its error window names; none: a refusal told
    };
    const Case cases[] = {
        {"trigger", [&] { refuseWrites(QStringLiteral("trg_refuse"), QStringLiteral("BEFORE INSERT")); },
         [&] { dropTrigger(QStringLiteral("trg_refuse")); }, "MoveFM2DB"},
        // Another workstation stores the same code between the check and the write: the
        // primary key refuses the row, told as the key check tells a code taken.
        {"key taken meanwhile",
         [&] {
             makeTrigger(QStringLiteral("trg_race"), QStringLiteral("BEFORE INSERT"),
                         isPg() ? QStringLiteral("IF NEW.prefixname IS DISTINCT FROM 'other' THEN "
                                                 "INSERT INTO tb_sys_prefix VALUES (NEW.prefixid, 'other'); END IF; "
                                                 "RETURN NEW;")
                                : QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) "
                                                 "SELECT NEW.prefixid, 'other' WHERE NEW.prefixname <> 'other';"));
         },
         [&] { dropTrigger(QStringLiteral("trg_race")); }, nullptr},
        // The check cannot run: the save stops.
        {"dropped table",
         [&] {
             // (SQLite: leave the views' texts alone while the table is away.)
             if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
             conn.Execute(QStringLiteral("ALTER TABLE tb_sys_prefix RENAME TO tb_sys_prefix_away"));
         },
         [&] { conn.Execute(QStringLiteral("ALTER TABLE tb_sys_prefix_away RENAME TO tb_sys_prefix")); },
         "CmdSave_Click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        shown.clear();
        auto* f = openForm();
        const int rows = f->records()->RecordCount();
        c.arrange();
        type(f->txtID, QStringLiteral("B1"));
        type(f->txtName, u8("บี"));
        f->cmdSave->click();
        if (c.reportedAs) {
            EXPECT_EQ(errors, QStringList{QString::fromLatin1(c.reportedAs)});
        } else {
            EXPECT_EQ(errors, QStringList());
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front().text, duplicateMessage(QStringLiteral("B1")));
        }
        EXPECT_EQ(f->txtID->text(), QStringLiteral("B1"));
        EXPECT_EQ(f->txtName->text(), u8("บี"));
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_TRUE(f->IsChanged());
        EXPECT_EQ(f->records()->RecordCount(), rows);
        c.undo();
        EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|a")});
        // The form goes on from where it was.
        f->cmdSave->click();
        EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), u8("B1|บี")}));
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix WHERE prefixid = 'B1'"));
    }
}

TEST_P(RecordFormTest, AnEditTheDatabaseRefusesKeepsTheTypedValuesAndTheStoredRow) {
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    addPrefix(QStringLiteral("B1"), QStringLiteral("b"));
    refuseWrites(QStringLiteral("trg_refuse_upd"), QStringLiteral("BEFORE UPDATE"));
    auto* f = openForm();
    f->cmdFirst->click();
    retype(f->txtName, QStringLiteral("changed"));
    f->cmdSave->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("MoveFM2DB")});
    EXPECT_EQ(f->txtName->text(), QStringLiteral("changed"));
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_TRUE(f->IsChanged());

    // Yes to the question with a save that fails: the record stays on the form.
    errors.clear();
    answers = {MsgAnswer::Yes};
    f->cmdNext->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("MoveFM2DB")});
    EXPECT_EQ(f->txtID->text(), QStringLiteral("A1"));
    EXPECT_EQ(f->txtName->text(), QStringLiteral("changed"));

    // Given up: the form's rows still hold what the table holds.
    answers = {MsgAnswer::No};
    f->cmdNext->click();
    f->cmdPrev->click();
    EXPECT_EQ(f->txtName->text(), QStringLiteral("a"));
    EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), QStringLiteral("B1|b")}));
}

// The server ends the program's session (a restart): the save or delete that meets it is
// told once, in Thai, as not done; the next one opens the connection again and is taken.
TEST_P(RecordFormTest, ALostServerSessionIsToldOnceAndTheNextSaveIsTaken) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under the program";
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    struct Case {
        const char* what;
        bool deleting;
        bool whileWaiting;  // ended while the statement waits on another workstation's lock
        QString told;
    };
    const Case cases[] = {
        {"between two saves", false, false, DbConnectionLost::text()},
        {"during a save", false, true, DbConnectionLost::text()},
        {"during a delete", true, true, DbConnectionLost::deleteText()},
    };
    auto* f = openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->cmdFirst->click();
        ASSERT_EQ(f->txtID->text(), QStringLiteral("A1"));
        shown.clear();
        errors.clear();
        const QString name = QString::fromLatin1(c.what);
        if (!c.deleting) retype(f->txtName, name);
        const qint64 pid = gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        std::unique_ptr<Transaction> held;
        std::thread watcher;
        std::atomic<bool> clicked{false}, ended{false};
        const std::atomic<qint64> waiting{pid};
        if (!c.whileWaiting) {
            conn.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        } else {
            held = std::make_unique<Transaction>(conn);
            conn.lockRows(QStringLiteral("SELECT prefixid FROM tb_sys_prefix WHERE prefixid = 'A1' FOR UPDATE"));
            watcher = std::thread([&] {
                Connection watch;
                if (!watch.Open(connectionText()) || !waitedOnALock(watch, waiting, clicked)) return;
                watch.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                ended = true;
            });
        }
        if (c.deleting) answers = {MsgAnswer::Yes};
        (c.deleting ? f->cmdDelete : f->cmdSave)->click();
        clicked = true;
        if (watcher.joinable()) watcher.join();
        held.reset();
        EXPECT_EQ(ended, c.whileWaiting);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, c.told);
        EXPECT_EQ(shown.back().buttons, MsgStyle::Exclamation);
        EXPECT_EQ(shown.size(), c.deleting ? 2u : 1u);
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(prefixes().size(), 1);
        EXPECT_NE(prefixes().value(0), QStringLiteral("A1|") + name);
        EXPECT_EQ(f->txtID->text(), QStringLiteral("A1"));
        // The user carries on: the same click again is taken.
        shown.clear();
        if (c.deleting) answers = {MsgAnswer::Yes};
        (c.deleting ? f->cmdDelete : f->cmdSave)->click();
        EXPECT_EQ(shown.size(), c.deleting ? 1u : 0u) << shownList();
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        EXPECT_EQ(prefixes(), c.deleting ? QStringList() : QStringList{QStringLiteral("A1|") + name});
    }
}

// A save's checks and a move read outside any transaction: another workstation's hold kept
// past the wait, or the server's session ended while they wait, is told in Thai by what was
// being done (a save, a read), in a message and not as a fault of the program; the form keeps
// what it shows. On SQLite, whose reads wait on the file's writer in a company kept in its
// rollback journal, the hourglass shows meanwhile.
TEST_P(RecordFormTest, AReadOfASavesChecksOrOfAMoveThatCannotRunIsToldPlainly) {
    keepRollbackJournal();
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    struct Case {
        const char* what;
        bool move;
        bool sessionEnds;  // else the hold outlasts the wait
        QString told;
    };
    const Case cases[] = {
        {"a save's check behind a hold", false, false, DbLockTimeout::text()},
        {"a move behind a hold", true, false,
         u8("เครื่องอื่นกำลังบันทึกข้อมูลที่ต้องใช้อยู่ ยังอ่านข้อมูลไม่ได้ โปรดรอสักครู่แล้วลองใหม่อีกครั้ง..")},
        {"a save's check when the session ends", false, true, DbConnectionLost::text()},
        {"a move when the session ends", true, true, DbConnectionLost::readText()},
    };
    auto* f = openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sessionEnds && !isPg()) continue;  // only a server's session ends under the program
        f->cmdFirst->click();
        ASSERT_EQ(f->txtID->text(), QStringLiteral("A1"));
        if (!c.move) {
            f->cmdAddNew->click();
            type(f->txtID, QStringLiteral("B1"));
            type(f->txtName, QStringLiteral("b"));
        }
        shown.clear();
        errors.clear();
        const qint64 pid =
            isPg() ? gobjConnection().Scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : -1;
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        if (isPg()) {
            other.BeginTrans();
            other.Execute(QStringLiteral("LOCK TABLE tb_sys_prefix IN ACCESS EXCLUSIVE MODE"));
        } else {
            other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        std::thread ender;
        std::atomic<bool> clicked{false};
        const std::atomic<qint64> waiting{pid};
        if (c.sessionEnds)
            ender = std::thread([&] {
                Connection watch;
                if (!watch.Open(connectionText()) || !waitedOnALock(watch, waiting, clicked)) return;
                watch.Execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
            });
        else
            gobjConnection().setLockTimeout(isPg() ? 300 : 1500);
        std::atomic<bool> hourglass{false};
        std::thread seer;
        if (!isPg())
            seer = std::thread([&] {
                // Looked at until the click ends: the hourglass shows while it waits.
                while (!clicked && !hourglass) {
                    hourglass = QApplication::overrideCursor() != nullptr;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        (c.move ? f->cmdLast : f->cmdSave)->click();
        clicked = true;
        if (ender.joinable()) ender.join();
        if (seer.joinable()) seer.join();
        EXPECT_EQ(hourglass, !isPg());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (isPg())
            other.RollbackTrans();
        else
            other.Execute(QStringLiteral("ROLLBACK"));
        if (!c.sessionEnds) gobjConnection().setLockTimeout(0);
        EXPECT_TRUE(errors.isEmpty()) << noErrors();
        ASSERT_EQ(shownTexts(), QStringList{c.told});
        EXPECT_EQ(shown.back().buttons, MsgStyle::Exclamation);
        EXPECT_EQ(f->txtID->text(), c.move ? QStringLiteral("A1") : QStringLiteral("B1"));
        EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|a")});
        if (!c.move) {
            // The save goes on once the hold is gone.
            shown.clear();
            f->cmdSave->click();
            EXPECT_TRUE(shown.empty()) << shownList();
            EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), QStringLiteral("B1|b")}));
            conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix WHERE prefixid = 'B1'"));
        }
    }
}

TEST_P(RecordFormTest, TheRecordAndItsLinesCommitTogether) {
    conn.Execute(QStringLiteral("CREATE TABLE t_prefix_line (prefixid VARCHAR(5), n INTEGER)"));
    addPrefix(QStringLiteral("A1"), QStringLiteral("a"));
    auto lines = [&] { return rowsOf(QStringLiteral("SELECT prefixid, n FROM t_prefix_line ORDER BY prefixid")); };

    auto* f = openForm<PrefixWithLines>();
    type(f->txtID, QStringLiteral("B1"));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), QStringLiteral("B1|")}));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("B1|1")});

    // The lines fail after the header row was written: neither stays.
    static_cast<PrefixWithLines*>(m_form.get())->failAfterLines = true;
    type(f->txtID, QStringLiteral("C1"));
    f->cmdSave->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("MoveFM2DB")});
    EXPECT_EQ(errorTexts.value(0), QStringLiteral("lines refused"));
    EXPECT_EQ(prefixes().size(), 2);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("B1|1")});
    EXPECT_EQ(f->txtID->text(), QStringLiteral("C1"));
    EXPECT_TRUE(f->IsAddNew());

    // An edit that changes the key fails likewise; the stored row keeps its key.
    errors.clear();
    answers = {MsgAnswer::No};
    f->cmdLast->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("B1"));
    retype(f->txtID, QStringLiteral("B2"));
    f->cmdSave->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("MoveFM2DB")});
    EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), QStringLiteral("B1|")}));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("B1|1")});
    EXPECT_EQ(f->txtID->text(), QStringLiteral("B2"));
    static_cast<PrefixWithLines*>(m_form.get())->failAfterLines = false;
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), (QStringList{QStringLiteral("A1|a"), QStringLiteral("B2|")}));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("B2|1")});

    // A delete takes the lines with it.
    f->cmdLast->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("B2"));
    answers = {MsgAnswer::Yes};
    f->cmdDelete->click();
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("A1|a")});
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(errors.size(), 1);
}

// ---- automatic numbering --------------------------------------------------------------------------------

TEST_P(RecordFormTest, AutomaticNumbersAreTakenInTheSavesTransaction) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'PF01' WHERE id = 'SYS08'"));
    auto series = [&] {
        return textFromDb(conn.Scalar(QStringLiteral("SELECT lastdocno FROM tb_sys_docruning WHERE id = 'SYS08'")));
    };

    auto* f = openForm();
    EXPECT_FALSE(f->txtID->isEnabled());
    EXPECT_EQ(f->txtID->text(), QStringLiteral("PF01"));
    EXPECT_EQ(f->focusWidget(), f->txtName);
    type(f->txtName, u8("นาย"));
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), QStringList{u8("PF01|นาย")});
    EXPECT_EQ(series(), QStringLiteral("PF02"));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("PF02"));

    // A failed save gives its number back.
    refuseWrites(QStringLiteral("trg_refuse"), QStringLiteral("BEFORE INSERT"));
    type(f->txtName, u8("นาง"));
    f->cmdSave->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("MoveFM2DB")});
    EXPECT_EQ(series(), QStringLiteral("PF02"));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("PF02"));
    EXPECT_EQ(f->txtName->text(), u8("นาง"));
    dropTrigger(QStringLiteral("trg_refuse"));

    // Numbers already used by rows are passed over, five at most.
    for (int n = 2; n <= 6; ++n) addPrefix(QStringLiteral("PF%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("x"));
    f->cmdSave->click();
    EXPECT_EQ(shownTexts(), QStringList{kNumberingWarning});
    EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
    EXPECT_EQ(series(), QStringLiteral("PF02"));
    EXPECT_EQ(prefixes().size(), 6);
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix WHERE prefixid = 'PF04'"));
    f->cmdSave->click();
    EXPECT_TRUE(prefixes().contains(u8("PF04|นาง")));
    EXPECT_EQ(series(), QStringLiteral("PF05"));
    EXPECT_EQ(errors.size(), 1);
}

// The window changes only once the save or delete is committed: the number a save takes
// shows in its box when the row is there for another workstation to read; a delete rolled
// back at its commit and run again deletes the row shown, not the one after it.
TEST_P(RecordFormTest, TheWindowFollowsASaveOrDeleteOnlyOnceItIsCommitted) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1, lastdocno = 'PF01' WHERE id = 'SYS08'"));
    auto* f = openForm();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("PF01"));
    // Another workstation moved the series on meanwhile: the save takes PF05.
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'PF05' WHERE id = 'SYS08'"));
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    QStringList seen;  // each text the box took, with whether the row was stored then
    QObject::connect(f->txtID, &QLineEdit::textChanged, f, [&](const QString& text) {
        const bool stored =
            toInteger(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_prefix WHERE prefixid = 'PF05'"))) > 0;
        seen << text + (stored ? QStringLiteral(" stored") : QStringLiteral(" not stored"));
    });
    type(f->txtName, u8("นาย"));
    seen.clear();
    f->cmdSave->click();
    EXPECT_EQ(prefixes(), QStringList{u8("PF05|นาย")});
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("PF05 stored")) << seen.join(u',').toStdString();
    EXPECT_TRUE(shown.empty()) << shownList();
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    if (!isPg()) return;  // SQLite's writers take turns at the BEGIN: no commit there is run again

    addPrefix(QStringLiteral("PA"), QStringLiteral("a"));
    addPrefix(QStringLiteral("PB"), QStringLiteral("b"));
    addPrefix(QStringLiteral("PC"), QStringLiteral("c"));
    f->cmdFirst->click();
    f->cmdNext->click();
    ASSERT_EQ(f->txtID->text(), QStringLiteral("PB"));
    FailsOnceAtCommit once(conn, QStringLiteral("tb_sys_prefix"), QStringLiteral("DELETE"));
    answers.push_back(MsgAnswer::Yes);
    f->cmdDelete->click();
    EXPECT_EQ(once.commits(), 2);  // rolled back at the first commit and run again
    EXPECT_EQ(prefixes(), (QStringList{u8("PA|a"), u8("PC|c"), u8("PF05|นาย")}));
    EXPECT_EQ(f->txtID->text(), QStringLiteral("PA"));
    EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
}

// ---- the keyboard and the window ----------------------------------------------------------------------

TEST_P(RecordFormTest, TheKeyboardOfTheCore) {
    auto* f = openForm();
    ASSERT_EQ(keyTarget(), f->txtID);
    type(f->txtID, QStringLiteral("K1"));
    press(Qt::Key_Return);
    EXPECT_EQ(keyTarget(), f->txtName);
    press(Qt::Key_Up);
    EXPECT_EQ(keyTarget(), f->txtID);
    press(Qt::Key_Down);
    EXPECT_EQ(keyTarget(), f->txtName);
    type(f->txtName, QStringLiteral(" "));  // a blank is a character
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prefixes(), QStringList{QStringLiteral("K1|")});
    EXPECT_EQ(keyTarget(), f->txtID);
    EXPECT_FALSE(f->IsChanged());

    // Ctrl+A gives a blank record; Esc closes the form.
    f->cmdFirst->click();
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f->IsAddNew());
    EXPECT_TRUE(f->txtID->text().isEmpty());
    press(Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();

    // Shown again, it reads the table again.
    f->show();
    EXPECT_TRUE(f->IsLoaded());
    f->cmdLast->click();
    EXPECT_EQ(f->txtID->text(), QStringLiteral("K1"));
}

// Save pressed twice as a double click: a first press that saved makes the second, within the
// platform's double-click interval, land nowhere; a first press refused before writing
// leaves the second a press of its own.
TEST_P(RecordFormTest, ASecondPressOfSaveRightAfterAPressThatSavedLandsNowhere) {
    struct Case {
        const char* name;
        const char* typed;  // the key typed; empty: none, the save refused
        QStringList firstShows, secondShows;
    };
    const Case cases[] = {
        {"saved", "K1", {}, {}},
        {"refused before writing", "", {kEmptyKey}, {kEmptyKey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_prefix"));
        auto* f = openForm();
        if (*c.typed) type(f->txtID, QLatin1String(c.typed));
        type(f->txtName, QStringLiteral("name"));
        QApplication::processEvents();
        const auto press = [&] { ASSERT_TRUE(pressAsTheWindowSystemDoes(f->cmdSave)); };
        shown.clear();
        press();
        const QStringList first = shownTexts();
        shown.clear();
        press();
        EXPECT_EQ(first, c.firstShows);
        EXPECT_EQ(shownTexts(), c.secondShows);
        EXPECT_EQ(prefixes(), *c.typed ? QStringList{QLatin1String(c.typed) + QStringLiteral("|name")} : QStringList{});
        EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(RecordFormTest, ClosingInsideTheMainWindowsArea) {
    QMdiArea area;
    area.show();
    auto* f = new frm_Sys_Prefix;
    QPointer<QMdiSubWindow> sub = area.addSubWindow(f);
    sub->show();
    f->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(f->IsLoaded());
    type(f->txtID, QStringLiteral("K1"));

    // The close box with Cancel keeps it; Esc with No closes the frame too.
    answers = {MsgAnswer::Cancel};
    sub->close();
    QApplication::processEvents();
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isVisible());
    f->txtID->setFocus();
    answers = {MsgAnswer::No};
    press(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!sub || !sub->isVisible());
    EXPECT_TRUE(prefixes().isEmpty());
}

// ---- a form from a descriptor and binds ---------------------------------------------------------

// A master over the customers put together from a descriptor and two binds: its rights
// come from the customers' menu row, and it holds one row whatever the table's size.
TEST_P(RecordFormTest, AFormOverTheCustomersFromADescriptorAndBinds) {
    grant(QStringLiteral("108_S1"), QStringLiteral("MIED"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_person (id, name) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM n WHERE i < 2000) "
                       "SELECT 'C' || CAST(100000 + i AS TEXT), 'name ' || CAST(i AS TEXT) FROM n"));
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Ar_Person");
    d.heading = QStringLiteral("ข้อมูลลูกหนี้");
    d.table = QStringLiteral("tb_ar_person");
    QLineEdit* name = nullptr;
    auto* f = MasterFormTest::openForm<RecordForm>([&] {
        auto* g = new RecordForm(d);
        auto* id = new QLineEdit(g->Body());
        g->AddField(QStringLiteral("รหัสลูกหนี้"), id);
        g->Bind(QStringLiteral("id"), id);
        name = new QLineEdit(g->Body());
        g->AddField(QStringLiteral("ชื่อลูกหนี้"), name);
        g->Bind(QStringLiteral("name"), name);
        return g;
    });
    EXPECT_EQ(f->rightsKey(), QStringLiteral("108_S1"));
    EXPECT_TRUE(f->canEdit());
    f->cmdLast_Click();
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("C102000"));
    f->cmdFirst_Click();
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("C100001"));
    for (int i = 0; i < 100; ++i) f->cmdNext_Click();
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("C100101"));
    EXPECT_EQ(f->records()->RecordCount(), 1);
    EXPECT_TRUE(f->showKey({QStringLiteral("c101500")}));
    EXPECT_EQ(f->LoadedKey(), QStringLiteral("C101500"));
    retype(name, QStringLiteral("renamed"));
    EXPECT_TRUE(f->cmdSave_Click());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = 'C101500'")),
              QStringList{QStringLiteral("renamed")});
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A list of the form fits its longest item however it is filled: before the form is shown,
// after it, and again after the form was hidden and its items made longer, exactly as a list
// that fits its items at every change.
TEST_P(RecordFormTest, AListFitsItsLongestItemHoweverAndWheneverItIsFilled) {
    RecordFormDescriptor d;
    d.formName = QStringLiteral("frm_Ar_Person");
    d.heading = QStringLiteral("ข้อมูลลูกหนี้");
    d.table = QStringLiteral("tb_ar_person");
    QComboBox *before = nullptr, *after = nullptr;
    RecordForm* f = MasterFormTest::openForm<RecordForm>([&] {
        auto* g = new RecordForm(d);
        auto* id = new QLineEdit(g->Body());
        g->AddField(QStringLiteral("รหัสลูกหนี้"), id);
        g->Bind(QStringLiteral("id"), id);
        before = new QComboBox(g->Body());
        before->addItems({QStringLiteral("ก"), QStringLiteral("รายการที่ยาวกว่ารายการอื่น")});
        g->AddField(QStringLiteral("ก่อน"), before);
        after = new QComboBox(g->Body());
        g->AddField(QStringLiteral("หลัง"), after);
        return g;
    });
    // Each list against one of the same items that fits them at every change.
    const auto fitted = [&](QComboBox* list) {
        QComboBox reference(f->Body());
        reference.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (int i = 0; i < list->count(); ++i) reference.addItem(list->itemText(i));
        return reference.sizeHint();
    };
    QApplication::processEvents();
    EXPECT_EQ(before->sizeHint(), fitted(before));
    after->addItems({QStringLiteral("สั้น"), QStringLiteral("รายการที่ยาวมากเพิ่มเข้ามาหลังจากแสดงหน้าจอแล้ว")});
    QApplication::processEvents();
    EXPECT_EQ(after->sizeHint(), fitted(after));
    f->hide();
    before->clear();
    before->addItem(QStringLiteral("รายการใหม่ที่ยาวกว่ารายการเดิมทุกรายการที่เคยมีอยู่ในรายการนี้"));
    f->show();
    QApplication::processEvents();
    EXPECT_EQ(before->sizeHint(), fitted(before));
    after->setItemText(0, QStringLiteral("รายการแรกที่ถูกเปลี่ยนให้ยาวที่สุดในบรรดารายการทั้งหมดของรายการนี้แล้ว"));
    EXPECT_EQ(after->sizeHint(), fitted(after));
}

// ---- single-row mode --------------------------------------------------------------------------

namespace {

// The company row through two bound boxes, on the base's single-row mode.
class CompanyRowForm : public RecordForm {
public:
    CompanyRowForm() : RecordForm(descriptor()) {
        name = new QLineEdit(Body());
        AddField(QStringLiteral("ชื่อกิจการ"), name);
        Bind(QStringLiteral("companyname"), name);
        tax = new QLineEdit(Body());
        AddField(QStringLiteral("เลขประจำตัวผู้เสียภาษี"), tax);
        Bind(QStringLiteral("tax_no"), tax);
    }
    static RecordFormDescriptor descriptor() {
        RecordFormDescriptor d;
        d.formName = QStringLiteral("frm_Test_Company");
        d.table = QStringLiteral("tb_sys_constant");
        d.singleRow = true;
        return d;
    }
    QLineEdit* name;
    QLineEdit* tax;
};

}  // namespace

TEST_P(RecordFormTest, ASingleRowTableIsShownAndWrittenAsItsOneRow) {
    auto companies = [&] { return rowsOf(QStringLiteral("SELECT companyname, tax_no FROM tb_sys_constant")); };
    conn.Execute(QStringLiteral("DELETE FROM tb_sys_constant"));
    auto* f = MasterFormTest::openForm<CompanyRowForm>([] {
        auto* g = new CompanyRowForm;
        g->setRights(UserRights{true, true, true, true});
        return g;
    });
    // An empty table: a new row, which the save adds.
    EXPECT_TRUE(f->IsAddNew());
    for (QToolButton* b : {f->cmdFirst, f->cmdPrev, f->cmdNext, f->cmdLast, f->cmdFind, f->cmdRefresh, f->cmdDelete})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    type(f->name, u8("บริษัท หนึ่ง"));
    EXPECT_TRUE(f->cmdSave_Click());
    EXPECT_EQ(companies(), QStringList{u8("บริษัท หนึ่ง|")});
    // The stored row is shown again, and the next save rewrites it.
    EXPECT_FALSE(f->IsAddNew());
    EXPECT_EQ(f->name->text(), u8("บริษัท หนึ่ง"));
    type(f->tax, QStringLiteral("0105"));
    press(Qt::Key_F12);  // no copy mode on one row
    EXPECT_FALSE(f->lb_IsCopyMode);
    f->cmdNext_Click();  // nothing to move to
    EXPECT_EQ(f->tax->text(), QStringLiteral("0105"));
    EXPECT_TRUE(f->cmdSave_Click());
    EXPECT_EQ(companies(), QStringList{u8("บริษัท หนึ่ง|0105")});
    // A new instance reads it.
    f = MasterFormTest::openForm<CompanyRowForm>();
    EXPECT_EQ(f->name->text(), u8("บริษัท หนึ่ง"));
    EXPECT_EQ(f->tax->text(), QStringLiteral("0105"));
    EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// ---- layout -------------------------------------------------------------------------------------

// Boxes take their widths from the column lengths: the five-character code box is short,
// the 100-character name box long, and only the long one grows with the window.
TEST_P(RecordFormTest, BoxWidthsFollowTheColumnsAndFitTheScreen) {
    auto* f = openForm();
    const int charWidth = f->txtID->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    f->resize(1366, 768);
    QApplication::processEvents();
    const int codeAt1366 = f->txtID->width();
    const int nameAt1366 = f->txtName->width();
    EXPECT_GE(codeAt1366, 5 * charWidth);
    EXPECT_LE(codeAt1366, 12 * charWidth);
    EXPECT_GE(nameAt1366, 3 * codeAt1366);
    // The rows stay together at the top; the height left over stays below them.
    EXPECT_LT(f->txtName->y() - (f->txtID->y() + f->txtID->height()), f->txtID->height());
    // Everything inside the window at 1366 by 768.
    for (QWidget* w : {static_cast<QWidget*>(f->txtID), static_cast<QWidget*>(f->txtName)}) {
        const QRect r(w->mapTo(f, QPoint(0, 0)), w->size());
        EXPECT_TRUE(f->rect().contains(r)) << w->objectName().toStdString();
    }
    f->resize(1920, 1080);
    QApplication::processEvents();
    EXPECT_EQ(f->txtID->width(), codeAt1366);
    EXPECT_GT(f->txtName->width(), nameAt1366);
    EXPECT_LT(f->txtName->width(), 1920 - 100);  // not across the whole window
}

INSTANTIATE_DB_TEST(RecordFormTest);

namespace {

struct BindCase {
    const char* table;
    const char* column;   // bound
    const char* extra;    // extra column of the descriptor
    const char* refused;  // the name the message gives; nullptr: built
};

// A form over an arbitrary table, built from a descriptor and binds alone.
class BoundForm : public RecordForm {
public:
    BoundForm(RecordFormDescriptor d, const char* column) : RecordForm(std::move(d)) {
        auto* box = new QLineEdit(Body());
        AddField(QStringLiteral("x"), box);
        Bind(QString::fromLatin1(column), box);
    }
};

}  // namespace

// The columns of a form must be in the schema registry: a name it does not know is
// refused when the form is built, naming the column, not when a row is first read.
TEST(RecordFormBuild, ColumnsTheSchemaDoesNotKnowAreRefusedAtConstruction) {
    ensureApplication();
    const BindCase cases[] = {
        {"tb_sys_prefix", "prefixname", "", nullptr},
        {"tb_sys_prefix", "PREFIXNAME", "", nullptr},
        {"tb_sys_prefix", "prefix_name", "", "prefix_name"},
        {"tb_sys_prefix", "prefixname", "chequeid", "chequeid"},
        {"tb_sys_prefixes", "prefixname", "", "tb_sys_prefixes"},
        {"tb_ar_person", "name", "", nullptr},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + c.extra);
        RecordFormDescriptor d;
        d.formName = QStringLiteral("frm_Test");
        d.table = QString::fromLatin1(c.table);
        if (*c.extra) d.extraColumns = {QString::fromLatin1(c.extra)};
        try {
            BoundForm f(d, c.column);
            EXPECT_EQ(c.refused, nullptr);
            EXPECT_FALSE(f.descriptor().keyColumns.isEmpty());  // the schema's key
        } catch (const SvError& e) {
            ASSERT_NE(c.refused, nullptr) << e.description().toStdString();
            EXPECT_EQ(e.number(), SvError::InvalidCall);
            EXPECT_TRUE(e.description().contains(QLatin1String(c.refused))) << e.description().toStdString();
        }
    }
}

TEST(MasterWindows, ThePrefixFormOpensFromItsMenuItem) {
    ensureApplication();
    registerMasterWindows();
    const WindowFactory make = windowFactory(QStringLiteral("frm_Sys_Prefix"));
    ASSERT_TRUE(make);
    std::unique_ptr<QWidget> w(make());
    auto* f = qobject_cast<frm_Sys_Prefix*>(w.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), QStringLiteral("frm_Sys_Prefix"));
    bool found = false;
    for (const MenuItem& m : allMenuItems())
        if (m.window.compare(QStringLiteral("frm_Sys_Prefix"), Qt::CaseInsensitive) == 0) {
            found = true;
            EXPECT_EQ(m.menuId, f->rightsKey());
        }
    EXPECT_TRUE(found);
}
