#pragma once
// Master forms on the record-form base driven through their real widgets on both engines,
// the user's rights granted per menu id by the test, and the flows every master form
// shares, run on one form with its own data.
#include "forms/RecordForm.h"
#include "support/LockWaits.h"
#include "support/MasterFormFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/RecordToolbar.h"

#include <QLabel>
#include <QToolButton>

#include <chrono>
#include <memory>
#include <thread>

class SysMasterTest : public MasterFormTest {
protected:
    // Types into the control as the user does, one character at a time, to whichever
    // control then holds the focus.
    void type(QWidget* w, const QString& text) override {
        w->setFocus();
        QApplication::processEvents();
        sendText(QApplication::focusWidget() ? QApplication::focusWidget() : w, text);
    }

    // The search window picks the row whose first column reads `pick`; empty: cancelled.
    void answerSearch(const QString* pick, QString* title = nullptr) {
        m_answers.searchWindow([pick, title](frmSearch& w) {
            if (title) *title = w.windowTitle();
            if (pick->isEmpty()) {
                w.cmdCancel->click();
                return;
            }
            w.DataGrid_HeadClick(0);
            w.txtFind->setText(*pick);
            w.cmdOk->click();
        });
    }

    QStringList shownTexts() const {
        QStringList t;
        for (const Shown& s : shown) t << s.text;
        return t;
    }

    // ---- the flows every master form shares ---------------------------------------------------
    struct CommonCase {
        std::function<RecordForm*()> open;  // a new instance, shown
        std::function<QLineEdit*(RecordForm*)> keyBox;
        std::function<QLineEdit*(RecordForm*)> nameBox;
        QString rowsSql;    // "SELECT key, name FROM t ORDER BY key"
        QString insertSql;  // "INSERT INTO t (key, name) VALUES (?, ?)"
        int keyLength;      // what the key box takes
        int nameLength;     // what the name box takes
        QString emptyKeyMessage;
        std::function<QString(const QString&)> duplicateMessage;  // of the typed key
        QString rightsKey;
        // Names the key in a table where it counts as used; empty: no in-use lock.
        QString useSql;
        QString inUseMessage;  // of key "A1", without the places
        QString usePlace;      // named in the in-use message
    };

    void checkCommonFlows(const CommonCase& c) {
        grant(c.rightsKey, QStringLiteral("MIED"));
        auto rows = [&] { return rowsOf(c.rowsSql); };

        // A blank new record on an empty table; the boxes take what the columns hold.
        RecordForm* f = c.open();
        QLineEdit* key = c.keyBox(f);
        QLineEdit* name = c.nameBox(f);
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_EQ(key->maxLength(), c.keyLength);
        EXPECT_EQ(name->maxLength(), c.nameLength);
        EXPECT_EQ(f->focusWidget(), key);
        EXPECT_TRUE(f->cmdDelete->isEnabled());

        // Add and save; blanks around the values are not stored.
        type(key, QStringLiteral(" A1 "));
        type(name, u8("  ชื่อหนึ่ง "));
        f->cmdSave->click();
        EXPECT_EQ(rows(), QStringList{u8("A1|ชื่อหนึ่ง")});
        EXPECT_TRUE(f->IsAddNew());
        EXPECT_TRUE(key->text().isEmpty());

        // The key is required, and must be free (letter case does not make a new code).
        type(name, QStringLiteral("x"));
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{c.emptyKeyMessage});
        EXPECT_EQ(f->focusWidget(), key);
        shown.clear();
        type(key, QStringLiteral("a1"));
        f->cmdSave->click();
        EXPECT_EQ(shownTexts(), QStringList{c.duplicateMessage(QStringLiteral("a1"))});
        EXPECT_EQ(shown.front().buttons, MsgStyle::Information);
        EXPECT_EQ(f->focusWidget(), key);
        EXPECT_EQ(rows(), QStringList{u8("A1|ชื่อหนึ่ง")});
        EXPECT_EQ(key->text(), QStringLiteral("a1"));  // the typed record stays
        shown.clear();

        // Another workstation stores the same new key while this one saves it: the save
        // waits for it and is refused as the key check refuses, not in the engine's words.
        retype(key, QStringLiteral("D1"));
        {
            Connection other;
            ASSERT_TRUE(other.Open(connectionText()));
            auto held = std::make_unique<Transaction>(other);
            other.Execute(c.insertSql, {QStringLiteral("D1"), QStringLiteral("other")});
            std::atomic<bool> clicked{false}, waited{false};
            // Committed once the save waits for it.
            std::thread commit([&] {
                waited = anotherWaitsFor(other, &clicked);
                held->commit();
            });
            f->cmdSave->click();
            clicked = true;
            commit.join();
            EXPECT_TRUE(waited) << "the save did not wait for the other's key";
        }
        EXPECT_EQ(shownTexts(), QStringList{c.duplicateMessage(QStringLiteral("D1"))});
        EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
        EXPECT_EQ(key->text(), QStringLiteral("D1"));
        EXPECT_EQ(rows(), (QStringList{u8("A1|ชื่อหนึ่ง"), QStringLiteral("D1|other")}));
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 'D1'")
                         .arg(c.rowsSql.section(QStringLiteral(" FROM "), 1).section(u' ', 0, 0),
                              c.rowsSql.section(u' ', 1, 1).chopped(1)));
        shown.clear();
        retype(key, QStringLiteral("C1"));
        f->cmdSave->click();
        conn.Execute(c.insertSql, {QStringLiteral("B1"), QStringLiteral("b")});

        // A new instance reads what is stored; moves stop at both ends.
        f = c.open();
        key = c.keyBox(f);
        name = c.nameBox(f);
        struct Step {
            QToolButton* button;
            const char* expect;
        };
        const Step steps[] = {{f->cmdFirst, "A1"}, {f->cmdPrev, "A1"}, {f->cmdNext, "B1"},
                              {f->cmdLast, "C1"},  {f->cmdNext, "C1"}, {f->cmdPrev, "B1"}};
        for (const Step& s : steps) {
            s.button->click();
            EXPECT_EQ(key->text(), QLatin1String(s.expect));
            EXPECT_FALSE(f->IsAddNew());
        }
        f->cmdLast->click();
        EXPECT_EQ(name->text(), QStringLiteral("x"));

        // Edit, then delete with the confirmation: the previous row is shown.
        retype(name, u8("ชื่อสาม"));
        f->cmdSave->click();
        EXPECT_EQ(rows(), (QStringList{u8("A1|ชื่อหนึ่ง"), QStringLiteral("B1|b"), u8("C1|ชื่อสาม")}));
        f->cmdFirst->click();
        f->cmdNext->click();
        ASSERT_EQ(key->text(), QStringLiteral("B1"));
        answers = {MsgAnswer::Yes};
        f->cmdDelete->click();
        EXPECT_EQ(shownTexts(), QStringList{u8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?")});
        EXPECT_EQ(rows(), (QStringList{u8("A1|ชื่อหนึ่ง"), u8("C1|ชื่อสาม")}));
        EXPECT_EQ(key->text(), QStringLiteral("A1"));
        shown.clear();

        // A code in use elsewhere: locked, and its delete says where it is used.
        if (!c.useSql.isEmpty()) conn.Execute(c.useSql, {QStringLiteral("A1")});
        f->cmdRefresh->click();
        ASSERT_EQ(key->text(), QStringLiteral("A1"));
        if (!c.useSql.isEmpty()) {
            ASSERT_NE(f->lblUse_yn, nullptr);
            EXPECT_EQ(f->lblUse_yn->text(), QStringLiteral("Ref."));
            EXPECT_FALSE(key->isEnabled());
            f->cmdDelete->click();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].text.startsWith(c.inUseMessage)) << shown[0].text.toStdString();
            EXPECT_TRUE(shown[0].text.contains(c.usePlace)) << shown[0].text.toStdString();
            EXPECT_EQ(shown[0].buttons, MsgStyle::Exclamation);
            EXPECT_EQ(rows().size(), 2);
            // Its other fields may still change.
            retype(name, QStringLiteral("used"));
            f->cmdSave->click();
            EXPECT_EQ(rows().value(0), QStringLiteral("A1|used"));
        } else {
            EXPECT_EQ(f->lblUse_yn, nullptr);
            EXPECT_TRUE(key->isEnabled());
            answers = {MsgAnswer::Yes};
            f->cmdDelete->click();
            EXPECT_EQ(shownTexts(), QStringList{u8("คุณต้องการลบรายการนี้แน่ใจหรือไม่?")});
            EXPECT_EQ(rows(), QStringList{u8("C1|ชื่อสาม")});
        }
        shown.clear();

        // Without the delete right nothing is deleted, by button, key or name.
        grant(c.rightsKey, QStringLiteral("MIE"));
        f = c.open();
        EXPECT_FALSE(f->cmdDelete->isEnabled());
        EXPECT_TRUE(f->cmdSave->isEnabled());
        f->cmdLast->click();
        const QStringList before = rows();
        press(Qt::Key_D, Qt::ControlModifier);
        f->cmdDelete_Click();
        EXPECT_TRUE(shown.empty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rows(), before);
        EXPECT_TRUE(errors.isEmpty()) << errorList().toStdString();
    }

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};
