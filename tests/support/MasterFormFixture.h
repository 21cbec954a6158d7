#pragma once
// Master forms driven through their real widgets on both engines: a company database, a
// logged-in user (TEST/TESTER) with rights per menu id, message boxes answered from a queue
// and recorded, the search window answered as set, error windows recorded, and typing and
// key strokes as the user gives them.
#include "core/Utf8.h"
#include "db/Recordset.h"
#include "session/MenuRegistry.h"
#include "session/cUser.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <functional>
#include <memory>

class MasterFormTest : public CompanyDbTest {
protected:
    struct Shown {
        QString text;
        MsgStyle buttons;
    };

    // The user holds "MIED" on each of the menu ids from the start; with closeWindows the
    // windows a test leaves open are closed after it.
    explicit MasterFormTest(QStringList menuIds = {}, bool closeWindows = false)
        : m_grantedMenus(std::move(menuIds)), m_closeWindows(closeWindows) {}

    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        openCompany();
        if (HasFatalFailure()) return;
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString& title) {
            EXPECT_EQ(title, kAppTitle);
            shown.push_back({prompt, buttons});
            if (buttonsOf(buttons) == MsgStyle::OkOnly) return MsgAnswer::Ok;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << prompt.toStdString();
                return MsgAnswer::Cancel;
            }
            const MsgAnswer a = answers.front();
            answers.pop_front();
            return a;
        });
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_groupuser (groupid, groupname, description) VALUES (?, ?, ?)"),
                     {QStringLiteral("TEST"), u8("ทดสอบ"), QStringLiteral("-")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                    "Revoke, AllowSetPermission, empid) VALUES (?, ?, ?, ?, ?, 'N', 'N', ?)"),
                     {QStringLiteral("TEST"), QStringLiteral("TESTER"), u8("ผู้ทดสอบ"), QStringLiteral("-"),
                      QStringLiteral("x"), QStringLiteral("TESTER")});
        for (const QString& menu : m_grantedMenus)
            conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                        "VALUES ('TEST', 'TESTER', ?, 'MIED')"),
                         {menu});
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(QStringLiteral("TEST"));
        gobjUser->setUserID(QStringLiteral("TESTER"));
    }

    void TearDown() override {
        m_form.reset();
        if (m_closeWindows) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
            QApplication::processEvents();
        }
        gobjUser.reset();
        CompanyDbTest::TearDown();
    }

    // The user's rights on one menu id ("MIED": open, insert, edit, delete), as a new row.
    // The open right ("M") alone on the menu id governing a window, which whatever opens
    // the window needs.
    void grantOpen(const QString& window) {
        const QString key = windowRightsKey(window);
        ASSERT_FALSE(key.isEmpty()) << window.toStdString();
        grant(key, QStringLiteral("M"));
    }

    void grant(const QString& menuId, const QString& rights) {
        conn.Execute(QStringLiteral("DELETE FROM tb_sys_userpermission WHERE userid = 'TESTER' AND menuid = ?"),
                     {menuId});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES ('TEST', 'TESTER', ?, ?)"),
                     {menuId, rights});
    }

    // Changes the rights held on a menu id.
    void setRights(const QString& menuId, const QString& rights) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_userpermission SET permission = ? WHERE menuid = ?"),
                     {rights, menuId});
    }

    // A fresh instance of a form, shown (which loads it); the previous one goes.
    template <class F>
    F* openForm(std::function<QWidget*()> make = [] { return new F; }) {
        m_form.reset();
        auto* f = static_cast<F*>(make());
        m_form.reset(f);
        f->show();
        f->activateWindow();
        QApplication::processEvents();
        return f;
    }

    // The control that a key stroke goes to.
    QWidget* keyTarget() {
        if (QWidget* w = QApplication::focusWidget()) return w;
        if (m_form && m_form->focusWidget()) return m_form->focusWidget();
        return m_form.get();
    }

    // The characters as key presses on the control, one at a time.
    static void sendText(QWidget* target, const QString& text) {
        for (const QChar c : text) {
            const int key = (c.unicode() < 128 && c.isLetterOrNumber()) ? int(c.toUpper().unicode()) : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }

    // Types into the control as the user does; a look-up box types into its text box.
    virtual void type(QWidget* w, const QString& text) {
        w->setFocus();
        QApplication::processEvents();
        sendText(w->focusProxy() ? w->focusProxy() : w, text);
    }

    // Replaces the control's text by typing.
    void retype(QLineEdit* w, const QString& text) {
        w->clear();
        type(w, text);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(keyTarget(), &down);
        QApplication::processEvents();
    }

    QStringList shownTexts() const {
        QStringList t;
        for (const Shown& s : shown) t << s.text;
        return t;
    }

    // The search window picks the first row whose column starts with the text; an empty
    // text cancels it. Each window's title is kept.
    void pickInSearch(int column, const QString& text) {
        m_answers.searchWindow([this, column, text](frmSearch& w) {
            searchTitles << w.windowTitle();
            if (text.isEmpty()) {
                w.cmdCancel->click();
                return;
            }
            w.DataGrid_HeadClick(column);
            w.txtFind->setText(text);
            w.cmdOk->click();
        });
    }

    QString errorList() const { return errorTexts.join(QLatin1Char('\n')); }
    std::string noErrors() const { return errorList().toStdString(); }
    std::string shownList() const { return shownTexts().join(QLatin1Char('\n')).toStdString(); }

    std::unique_ptr<QWidget> m_form;
    std::vector<Shown> shown;
    std::deque<MsgAnswer> answers;
    QStringList searchTitles;

private:
    QStringList m_grantedMenus;
    bool m_closeWindows;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};
