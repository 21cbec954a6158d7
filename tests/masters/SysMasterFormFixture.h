#pragma once
// Master record forms driven through their real widgets on both engines: a company
// database, a logged-in user holding all rights on the menu ids the test names, message
// boxes answered from a queue and recorded, error windows recorded.
#include "CompanyDbFixture.h"

#include "Recordset.h"
#include "cUser.h"
#include "frmSearch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <memory>

inline QString u8(const char* s) { return QString::fromUtf8(s); }

inline const QString kDeleteQuestion = QStringLiteral("คุณต้องการลบรายการนี้แน่ใจหรือไม่?");
inline const QString kSaveFirst = QStringLiteral("ข้อมูลมีการเปลี่ยนแปลง คุณต้องการบันทึกก่อนหรือไม่?");
inline const QString kNoEditRight = QStringLiteral("คุณไม่มีสิทธิ์ในการแก้ไขข้อมูล ..");
inline const QString kNoInsertRight = QStringLiteral("คุณไม่มีสิทธิ์ในการเพิ่มข้อมูล..");
inline const QString kNoDataToFind = QStringLiteral("ไม่มีข้อมูลให้ค้นหา..");

class SysMasterFormTest : public CompanyDbTest {
protected:
    struct Shown {
        QString text;
        int buttons;
    };

    // The menu id whose rights the user holds ("MIED" until setRights).
    explicit SysMasterFormTest(QString menuId) : m_menuId(std::move(menuId)) {}

    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openShared();
        if (HasFatalFailure()) return;
        gfnMsgBoxHook = [this](const QString& prompt, int buttons, const QString& title) {
            EXPECT_EQ(title, kAppTitle);
            shown.push_back({prompt, buttons});
            if ((buttons & 15) == vbOKOnly) return vbOK;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << prompt.toStdString();
                return vbCancel;
            }
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_groupuser (groupid, groupname, description) VALUES (?, ?, ?)"),
                     {QStringLiteral("TEST"), u8("ทดสอบ"), QStringLiteral("-")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, "
                                    "Revoke, AllowSetPermission, empid) VALUES (?, ?, ?, ?, ?, 'N', 'N', ?)"),
                     {QStringLiteral("TEST"), QStringLiteral("TESTER"), u8("ผู้ทดสอบ"), QStringLiteral("-"),
                      QStringLiteral("x"), QStringLiteral("TESTER")});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_userpermission (groupid, userid, menuid, permission) "
                                    "VALUES ('TEST', 'TESTER', ?, 'MIED')"),
                     {m_menuId});
        gobjUser = std::make_unique<cUser>();
        gobjUser->setGroupID(QStringLiteral("TEST"));
        gobjUser->setUserID(QStringLiteral("TESTER"));
    }

    void TearDown() override {
        m_form.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QApplication::processEvents();
        gobjUser.reset();
        gfnSearchWindowHook = nullptr;
        CompanyDbTest::TearDown();
    }

    void setRights(const QString& rights) {
        conn.Execute(QStringLiteral("UPDATE tb_sys_userpermission SET permission = ? WHERE menuid = ?"), {rights, m_menuId});
    }

    // A fresh instance of the form, shown (which loads it).
    template <class F>
    F* openForm() {
        m_form.reset();
        auto* f = new F;
        m_form.reset(f);
        f->show();
        f->activateWindow();
        QApplication::processEvents();
        return f;
    }

    QWidget* keyTarget() {
        if (QWidget* w = QApplication::focusWidget()) return w;
        if (m_form && m_form->focusWidget()) return m_form->focusWidget();
        return m_form.get();
    }

    // Types into the control as the user does, one character at a time.
    void type(QWidget* w, const QString& text) {
        w->setFocus();
        QApplication::processEvents();
        QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        for (const QChar c : text) {
            const int key = (c.unicode() < 128 && c.isLetterOrNumber()) ? int(c.toUpper().unicode()) : 0;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }

    void retype(QLineEdit* w, const QString& text) {
        w->clear();
        type(w, text);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, QString());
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
        gfnSearchWindowHook = [this, column, text](frmSearch& w) {
            searchTitles << w.windowTitle();
            if (text.isEmpty()) {
                w.cmdCancel->click();
                return;
            }
            w.DataGrid_HeadClick(column);
            w.txtFind->setText(text);
            w.cmdOk->click();
        };
    }

    std::string noErrors() const { return errorTexts.join(QLatin1Char('\n')).toStdString(); }
    std::string shownList() const { return shownTexts().join(QLatin1Char('\n')).toStdString(); }

    QString m_menuId;
    std::unique_ptr<QWidget> m_form;
    std::vector<Shown> shown;
    std::deque<int> answers;
    QStringList searchTitles;
};
