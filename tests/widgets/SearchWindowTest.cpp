// The search window, its call SearchData, the window titles, and the data grid with
// its data control, on both engines.
#include "core/Decimal.h"
#include "core/Maincode.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/frmErrDes.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "support/CutRead.h"
#include "support/GridEndKeys.h"
#include "support/ModalAnswers.h"
#include "support/TestDb.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace {

const QString kPersonSql = QStringLiteral("SELECT id, name, credit, birth, grade FROM tb_ar_person");
const QString kCaptions = QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า,วงเงิน,วันเกิด,ระดับ|id,name,credit,birth,grade");
const QString kDefault = QStringLiteral("DEF");
const QString kNone = QStringLiteral("<none>");

struct Person {
    const char* id;
    const char* name;
    const char* credit;  // nullptr: NULL
    QDate birth;         // invalid: NULL
    int grade;           // 0: NULL
};

// Names chosen so that a typed quote, % or _ taken as a pattern would match other rows.
const Person kPeople[] = {
    {"C001", "Somchai Jaidee", "1250.5", QDate(2024, 1, 5), 1},
    {"C002", "O'Neil Trading", "300", QDate(2024, 1, 6), 2},
    {"C003", "50% Off Shop", "0", QDate(2023, 12, 31), 3},
    {"C004", "A_B Co", "1000", QDate(), 4},
    {"c005", "abc", nullptr, QDate(2024, 1, 5), 0},
    {"C006", "A1B Co", "20", QDate(2022, 6, 1), 6},
    {"C007", "XABC", "15.25", QDate(2021, 3, 3), 7},
    {"C008", "10 Baht", "10", QDate(2020, 2, 29), 8},
    {"C009", "บริษัท ไทยพาณิชย์", "99999.9999", QDate(2019, 1, 1), 9},
};

struct Message {
    QString prompt;
    MsgStyle buttons;
    QString title;
};

QString currentId(frmSearch& w) {
    return w.Adodc1->CurrentRow() < 0 ? kNone : textFromDb(w.Adodc1->Value(QStringLiteral("id")));
}

void sendKey(QObject* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

// Every id of the data control's rows, in order.
QStringList allIds(QuerySource& a) {
    a.FetchAll();
    QStringList ids;
    for (int r = 0; r < a.FetchedCount(); ++r) ids << textFromDb(a.ValueAt(r, 0));
    return ids;
}

}  // namespace

class SearchWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Per-user settings and the error log go to this test's scratch folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempPath() + QStringLiteral("/settings"));
        gs_apppath = tempPath();
        m_yearLang = gobjKeelwork().YearLang();
        m_answers.msgBox([this](const QString& prompt, MsgStyle buttons, const QString& title) {
            messages.push_back({prompt, buttons, title});
            return MsgAnswer::Ok;
        });
        m_answers.errorWindow([this](frmErrDes& w) {
            errors << w.errModule() + QStringLiteral(": ") + w.errDescription();
            return ErrWindowDismiss;
        });
        ASSERT_TRUE(gobjConnection().Open(connectionText())) << gobjConnection().lastError().toStdString();
        createPeople(conn);
    }

    void TearDown() override {
        gobjKeelwork().setYearLang(m_yearLang);
        gobjConnection().Close();
        DbTest::TearDown();
    }

    // The customer table with the schema's column types.
    void createPersonTable(Connection& c) {
        const QString text = isPg() ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE");
        if (isPg()) c.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        c.Execute(QStringLiteral("CREATE TABLE tb_ar_person (id %1 NOT NULL CHECK (%3(id) <= 10), "
                                 "name %1 CHECK (%3(name) <= 150), credit NUMERIC(18,4), birth %2, "
                                 "grade INTEGER, PRIMARY KEY (id))")
                      .arg(text, isPg() ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("TEXT"),
                           isPg() ? QStringLiteral("char_length") : QStringLiteral("length")));
    }

    void createPeople(Connection& c) {
        createPersonTable(c);
        for (const Person& p : kPeople) {
            c.Execute(
                QStringLiteral("INSERT INTO tb_ar_person (id, name, credit, birth, grade) VALUES (?, ?, ?, ?, ?)"),
                {QString::fromUtf8(p.id), QString::fromUtf8(p.name),
                 p.credit ? QVariant::fromValue(*Decimal::parse(QString::fromUtf8(p.credit))) : QVariant(),
                 p.birth.isValid() ? QVariant(p.birth) : QVariant(), p.grade ? QVariant(p.grade) : QVariant()});
        }
    }

    // Runs SearchData with the answer standing in for the user.
    QString search(const std::function<void(frmSearch&)>& user, const QString& key = QStringLiteral("id"),
                   int kind = 10, const QVariant& defaultColumn = QVariant(), const QString& sql = kPersonSql,
                   const QString& captions = kCaptions) {
        hookCalls = 0;
        m_answers.searchWindow([this, user](frmSearch& w) {
            ++hookCalls;
            user(w);
        });
        return SearchData(sql, key, kDefault, captions, kind, defaultColumn);
    }

    // The ids in the order the database gives for an ORDER BY.
    QStringList idsOrderedBy(const QString& orderBy) {
        QStringList ids;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id FROM tb_ar_person ORDER BY ") + orderBy);
        while (q.next()) ids << q.value(0).toString();
        return ids;
    }

    std::vector<Message> messages;
    QStringList errors;
    int hookCalls = 0;

private:
    int m_yearLang = 0;

protected:
    // The answers set here, in force while the fixture lives.
    ScopedAnswers m_answers;
};

// ---- choosing and finding ----------------------------------------------------------------

struct FindCase {
    int col;
    bool anywhere;
    const char* text;
    const char* expect;  // nullptr: no row meets the text
};

TEST_P(SearchWindowTest, TypingFindsTheFirstMatchingRowLiterallyAndCaseBlind) {
    const FindCase cases[] = {
        {0, false, "C002", "C002"},   {0, false, "c00", "C001"},
        {0, false, "zzz", nullptr},   {1, false, "o'neil", "C002"},    // a quote is a plain character
        {1, false, "BC", nullptr},                                     // from the start only
        {1, true, "BC", "c005"},                                       // anywhere
        {1, true, "0%", "C003"},                                       // % is a plain character...
        {1, true, "1%", nullptr},                                      // ...never a wildcard ("10 Baht")
        {1, false, "A_B", "C004"},                                     // _ is a plain character...
        {1, false, "A_C", nullptr},                                    // ...never a wildcard ("abc")
        {1, true, "ไทย", "C009"},     {2, false, "1,250.50", "C001"},  // exact number, commas dropped
        {2, false, "1250.5", "C001"}, {2, false, "0", "C003"},
        {2, false, "7", nullptr},     {4, false, "7", "C007"},  // whole number
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(std::string("column ") + std::to_string(c.col) + " text " + c.text);
        QString found;
        bool nextEnabled = false;
        errors.clear();
        messages.clear();
        const QString result = search([&](frmSearch& w) {
            w.DataGrid_HeadClick(c.col);
            w.chkSection->setChecked(c.anywhere);
            w.txtFind->setText(QString::fromUtf8(c.text));
            found = currentId(w);
            nextEnabled = w.cmdNext->isEnabled();
            w.cmdOk->click();
            if (!w.blnIsSelect) w.cmdCancel->click();
        });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        if (c.expect) {
            EXPECT_EQ(found, QString::fromUtf8(c.expect));
            EXPECT_TRUE(nextEnabled);
            EXPECT_EQ(result, QString::fromUtf8(c.expect));
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(found, kNone);
            EXPECT_FALSE(nextEnabled);
            // OK without a row says so and keeps the window open; Cancel gives the default.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].prompt, QStringLiteral("ไม่พบข้อมูล ที่ต้องการ"));
            EXPECT_EQ(messages[0].buttons, MsgStyle::Information);
            EXPECT_EQ(messages[0].title, kAppTitle);
            EXPECT_EQ(result, kDefault);
        }
    }
}

TEST_P(SearchWindowTest, DateColumnsShowInTheErasAndFindOnlyAWholeDate) {
    gobjKeelwork().setYearLang(kLangThai);
    QString before, afterShort, shown, dateColumns;
    QDate foundDate;
    search([&](frmSearch& w) {
        dateColumns = w.DateColumns();
        w.DataGrid_HeadClick(3);
        w.cmdNext->click();
        before = currentId(w);
        w.txtFind->setText(QStringLiteral("5/1/2567"));  // 8 characters: no move
        afterShort = currentId(w);
        w.txtFind->setText(QStringLiteral("05/01/2567"));
        foundDate = dateFromDb(w.Adodc1->Value(QStringLiteral("birth")));
        shown = w.DataGrid->CellText(3);
        w.cmdCancel->click();
    });
    EXPECT_EQ(dateColumns, QStringLiteral("3"));
    EXPECT_EQ(afterShort, before);
    EXPECT_EQ(foundDate, QDate(2024, 1, 5));
    EXPECT_EQ(shown, QStringLiteral("05/01/2567"));
}

TEST_P(SearchWindowTest, AmountsShowWithThousandsCommasAndEveryPlaceTheyHave) {
    const struct {
        const char* id;
        const char* credit;  // as the grid shows it
        const char* grade;
    } cases[] = {{"C001", "1,250.50", "1"}, {"C002", "300.00", "2"}, {"C009", "99,999.9999", "9"}, {"c005", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QString credit, grade;
        search([&](frmSearch& w) {
            w.txtFind->setText(QString::fromLatin1(c.id));
            credit = w.DataGrid->CellText(2);
            grade = w.DataGrid->CellText(4);
            w.cmdCancel->click();
        });
        EXPECT_EQ(credit, QString::fromLatin1(c.credit));
        EXPECT_EQ(grade, QString::fromLatin1(c.grade));
    }
}

// On SQLite a whole amount of an expression reads back as an integer; a field the tables
// declare as money still shows as an amount, whatever its first value.
TEST_P(SearchWindowTest, AMoneyFieldShowsAsAnAmountWhenItsFirstValueIsWhole) {
    const QString sql = QStringLiteral(
        "SELECT id, COALESCE(credit, 0) + 0 AS total, grade FROM tb_ar_person "
        "WHERE id IN ('C002', 'C003')");
    const QString captions = QStringLiteral("รหัส,จำนวนเงิน,ระดับ|id,total,grade");
    QStringList shown;
    search(
        [&](frmSearch& w) {
            for (const char* id : {"C002", "C003"}) {
                w.txtFind->setText(QString::fromLatin1(id));
                shown << w.DataGrid->CellText(1) + QLatin1Char('|') + w.DataGrid->CellText(2);
            }
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, 0, sql, captions);
    EXPECT_EQ(shown, QStringList({"300.00|2", "0.00|3"}));
}

// Thai sorts in dictionary order: a leading vowel under the consonant it leads, a tone mark
// after the plain letters, so "เงิน" comes before "ห้าง".
TEST_P(SearchWindowTest, ThaiSortsInDictionaryOrderAndIsFoundInIt) {
    const char* const names[][2] = {{"T1", "เงิน"}, {"T2", "ห้าง"}, {"T3", "กา"}, {"T4", "ขวด"}, {"T5", "ข้าว"}};
    for (const auto& n : names)
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                     {QString::fromUtf8(n[0]), QString::fromUtf8(n[1])});
    QStringList ascending, descending, found;
    search(
        [&](frmSearch& w) {
            w.DataGrid_HeadClick(1);
            ascending = allIds(*w.Adodc1);
            for (const char* text : {"เง", "ข", "ข้", "เ", "ห้", "ง"}) {
                w.txtFind->setText(QString::fromUtf8(text));
                found << currentId(w);
            }
            w.cmdSort[1]->click();
            descending = allIds(*w.Adodc1);
            w.txtFind->setText(QStringLiteral("ข"));
            found << currentId(w);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person WHERE id LIKE 'T%'"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const QStringList order{QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T1"),
                            QStringLiteral("T2")};
    EXPECT_EQ(ascending, order);
    QStringList reversed(order.rbegin(), order.rend());
    EXPECT_EQ(descending, reversed);
    EXPECT_EQ(found, (QStringList{QStringLiteral("T1"), QStringLiteral("T4"), QStringLiteral("T5"),
                                  QStringLiteral("T1"), QStringLiteral("T2"), kNone, QStringLiteral("T5")}));
}

TEST_P(SearchWindowTest, TextThatANumberColumnCannotTakeIsReportedAndTheWindowActivatesAgain) {
    int columnAfter = -1;
    QString foundAfter;
    search([&](frmSearch& w) {
        w.DataGrid_HeadClick(2);
        w.txtFind->setText(QStringLiteral("abc"));
        columnAfter = w.cbofind->currentIndex();
        w.txtFind->setText(QStringLiteral("C00"));
        foundAfter = currentId(w);
        w.cmdCancel->click();
    });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("mSearch: "))) << errors[0].toStdString();
    // Activation again chose column 0, so the next text searches the codes.
    EXPECT_EQ(columnAfter, 0);
    EXPECT_EQ(foundAfter, QStringLiteral("C001"));
}

TEST_P(SearchWindowTest, NextStepsOneRowAndWrapsToTheFirst) {
    QStringList seen;
    bool enabledAfterEmpty = true;
    search([&](frmSearch& w) {
        w.DataGrid_HeadClick(1);  // by name
        seen << currentId(w);
        sendKey(w.txtFind, Qt::Key_F3);
        seen << currentId(w);
        w.Adodc1->MoveLast();
        w.cmdNext->click();
        seen << currentId(w);  // past the last: the first again
        w.txtFind->setText(QStringLiteral("zzz"));
        seen << currentId(w);
        sendKey(w.txtFind, Qt::Key_F3);  // F3 works while the button is disabled
        seen << currentId(w);
        w.txtFind->setText(QStringLiteral("O"));
        w.txtFind->setText(QStringLiteral("zz"));
        w.txtFind->clear();  // empty text: the first row, the button as it was
        seen << currentId(w);
        enabledAfterEmpty = w.cmdNext->isEnabled();
        w.cmdCancel->click();
    });
    const QStringList byName = idsOrderedBy(QStringLiteral("name"));
    EXPECT_EQ(seen, (QStringList{byName[0], byName[1], byName[0], kNone, byName[0], byName[0]}));
    EXPECT_FALSE(enabledAfterEmpty);
}

TEST_P(SearchWindowTest, KeysChooseCloseAndStarOrPercentAreNotTyped) {
    // Enter in the search box chooses the current row.
    QString typed;
    EXPECT_EQ(search([&](frmSearch& w) {
                  w.txtFind->setText(QStringLiteral("C00"));
                  sendKey(w.txtFind, Qt::Key_Percent, QStringLiteral("%"));
                  sendKey(w.txtFind, Qt::Key_Asterisk, QStringLiteral("*"));
                  sendKey(w.txtFind, Qt::Key_4, QStringLiteral("4"));
                  typed = w.txtFind->text();
                  sendKey(w.txtFind, Qt::Key_Return);
              }),
              QStringLiteral("C004"));
    EXPECT_EQ(typed, QStringLiteral("C004"));

    // Esc, Cancel and the close box give back exactly the default value.
    const std::function<void(frmSearch&)> closers[] = {
        [](frmSearch& w) { sendKey(w.DataGrid->view(), Qt::Key_Escape); },
        [](frmSearch& w) { w.cmdCancel->click(); },
        [](frmSearch& w) { w.close(); },
    };
    for (const auto& close : closers) {
        bool unloaded = false;
        EXPECT_EQ(search([&](frmSearch& w) {
                      w.txtFind->setText(QStringLiteral("C002"));
                      close(w);
                      unloaded = w.IsUnloaded();
                      EXPECT_FALSE(w.blnIsSelect);
                  }),
                  kDefault);
        EXPECT_TRUE(unloaded);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(SearchWindowTest, DoubleClickOnARowChoosesIt) {
    EXPECT_EQ(search([](frmSearch& w) {
                  w.Adodc1->setCurrentRow(2);
                  emit w.DataGrid->view()->doubleClicked(w.Adodc1->index(2, 1));
              }),
              idsOrderedBy(QStringLiteral("id"))[2]);
}

TEST_P(SearchWindowTest, TheModalWindowActivatesWhenShownAndReturnsTheChosenRow) {
    ScopedAnswers answering;
    int headings = -1;
    QString title;
    // The user, once the shown window is up: the steps it posted as it showed (its activation)
    // have run, nothing after them.
    answering.searchWindow([&](frmSearch& w) {
        headings = w.cbofind->count();
        title = w.windowTitle();
        w.txtFind->setText(QStringLiteral("C003"));
        w.cmdOk->click();
    });
    EXPECT_EQ(SearchData(kPersonSql, QStringLiteral("id"), kDefault, kCaptions, 85), QStringLiteral("C003"));
    EXPECT_EQ(headings, 5);
    EXPECT_EQ(title, QStringLiteral("ค้นหา พนักงาน.."));
}

// ---- the answer --------------------------------------------------------------------------

// Each search has a window of its own, never loaded before: the next one is made in idle time
// after a search and shows as new, whatever the last one was left with.
TEST_P(SearchWindowTest, EachSearchHasANewWindowMadeAheadInIdleTime) {
    const auto unshownWindows = [] {
        QList<frmSearch*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<frmSearch*>(w); s && !s->isVisible()) out << s;
        return out;
    };
    QPointer<frmSearch> first;
    search([&](frmSearch& w) {
        first = &w;
        w.resize(900, 700);
        w.txtFind->setText(QStringLiteral("C00"));
        w.cmdCancel->click();
    });
    EXPECT_TRUE(first.isNull());  // gone with its search
    QApplication::processEvents();
    const QList<frmSearch*> ahead = unshownWindows();
    ASSERT_EQ(ahead.size(), 1);
    frmSearch* second = nullptr;
    QString found, shownText;
    QSize size;
    search([&](frmSearch& w) {
        second = &w;
        shownText = w.txtFind->text();
        size = w.size();
        w.cmdCancel->click();
    });
    EXPECT_EQ(second, ahead.first());
    EXPECT_EQ(shownText, QString());
    EXPECT_EQ(size, QSize(680, 460));
    QApplication::processEvents();
    EXPECT_EQ(unshownWindows().size(), 1);  // one made ahead again, never more
    EXPECT_TRUE(errors.isEmpty());
}

TEST_P(SearchWindowTest, KeyFieldsComeBackAsTextJoinedByCommas) {
    const struct {
        const char* key;
        const char* row;
        const char* expect;
    } cases[] = {
        {"id,name", "C002", "C002,O'Neil Trading"},
        {"name,birth", "C004", "A_B Co,"},        // a null last value keeps its comma
        {"birth,id", "C004", ",C004"},            // a null first value is an empty element
        {"birth,id", "C001", "2024-01-05,C001"},  // the same text on both engines
        {"ID", "C002", "C002"},                   // names are case-blind
        {"credit", "C001", "1250.5"},
        {"credit", "c005", ""},
        {"grade", "C002", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of " + c.row);
        EXPECT_EQ(search(
                      [&](frmSearch& w) {
                          w.txtFind->setText(QString::fromUtf8(c.row));
                          w.cmdOk->click();
                      },
                      QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expect));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SearchWindowTest, AKeyFieldTheResultLacksIsReportedAndGivesEmptyText) {
    for (const char* key : {"id, name", "nosuch"}) {
        SCOPED_TRACE(key);
        errors.clear();
        EXPECT_EQ(search([](frmSearch& w) { w.cmdOk->click(); }, QString::fromUtf8(key)), QString());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("SearchData: ")));
    }
    // The window stayed loaded; the next search takes it up again and works.
    EXPECT_EQ(search([](frmSearch& w) {
                  w.txtFind->setText(QStringLiteral("C003"));
                  w.cmdOk->click();
              }),
              QStringLiteral("C003"));
}

TEST_P(SearchWindowTest, NoRowsOrAFailingQueryNeverShowTheWindow) {
    EXPECT_EQ(
        search([](frmSearch&) {}, QStringLiteral("id"), 10, QVariant(), kPersonSql + QStringLiteral(" WHERE 1 = 0")),
        kDefault);
    EXPECT_EQ(hookCalls, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, QStringLiteral("ไม่มีข้อมูลให้ค้นหา.."));
    EXPECT_EQ(messages[0].buttons, MsgStyle::Information);
    EXPECT_EQ(messages[0].title, kAppTitle);
    EXPECT_TRUE(errors.isEmpty());

    // A failing query is reported and gives empty text, not the default.
    EXPECT_EQ(search([](frmSearch&) {}, QStringLiteral("id"), 10, QVariant(),
                     QStringLiteral("SELECT nosuch FROM tb_ar_person")),
              QString());
    EXPECT_EQ(hookCalls, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("SearchData: ")));
}

// ---- sorting and headings ------------------------------------------------------------------

TEST_P(SearchWindowTest, SortingRunsTheQueryAgainByTheSearchColumn) {
    QStringList opened, ascending, descending, byChoice;
    search(
        [&](frmSearch& w) {
            opened = allIds(*w.Adodc1);
            w.DataGrid_HeadClick(1);
            ascending = allIds(*w.Adodc1);
            w.cmdSort[1]->click();
            descending = allIds(*w.Adodc1);
            w.cbofind->setCurrentIndex(2);
            emit w.cbofind->activated(2);
            byChoice = allIds(*w.Adodc1);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(),
        // Its own ORDER BY (any letter case) is replaced; the one in the literal stays.
        QStringLiteral("select id, name, credit from tb_ar_person where name <> 'x order by y' order by id desc"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened, idsOrderedBy(QStringLiteral("id ASC")));  // activation sorts by column 0
    const QString byName = conn.dialect().textSortKey(QStringLiteral("name"));
    EXPECT_EQ(ascending, idsOrderedBy(byName + QStringLiteral(" ASC")));
    EXPECT_EQ(descending, idsOrderedBy(byName + QStringLiteral(" DESC")));
    EXPECT_EQ(byChoice, idsOrderedBy(QStringLiteral("credit ASC")));
}

TEST_P(SearchWindowTest, ColumnsWithoutAHeadingKeepTheirNameAndCannotBeChosen) {
    int items = 0, indexAfter = -1;
    QString caption, firstHeading, afterClick, count;
    search(
        [&](frmSearch& w) {
            items = w.cbofind->count();
            firstHeading = w.DataGrid->ColumnCaption(0);
            caption = w.DataGrid->ColumnCaption(3);
            count = w.lblRecordCount->text();
            w.DataGrid_HeadClick(1);
            w.cmdNext->click();
            w.DataGrid_HeadClick(3);  // no heading: only the move to the first row
            indexAfter = w.cbofind->currentIndex();
            afterClick = currentId(w);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(), kPersonSql, QStringLiteral("รหัส,ชื่อ|id,name,credit,birth"));
    EXPECT_EQ(items, 2);
    EXPECT_EQ(firstHeading, QStringLiteral("รหัส"));
    EXPECT_EQ(caption, QStringLiteral("birth"));
    EXPECT_EQ(indexAfter, 1);
    EXPECT_EQ(afterClick, idsOrderedBy(QStringLiteral("name"))[0]);
    EXPECT_EQ(count, QStringLiteral("ALL DATA : 9"));
}

// ---- remembered settings ---------------------------------------------------------------------

// Without widths of the user's own, every column is as wide as its caption and its rows.
TEST_P(SearchWindowTest, ColumnsFitTheirCaptionsAndContents) {
    const QString longCaption = QStringLiteral("รหัสลูกค้าสำหรับการค้นหาที่ยาวกว่าค่าในคอลัมน์มาก");
    const QString longName = QStringLiteral("บริษัท ไทยพาณิชย์ ค้าส่งและค้าปลีกเครื่องใช้ไฟฟ้า จำกัด");
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET name = ? WHERE id = 'C009'"), {longName});
    QList<int> widths, captionWidths;
    int nameWidth = 0;
    search(
        [&](frmSearch& w) {
            QTableView* view = w.DataGrid->view();
            for (int i = 0; i < w.DataGrid->Cols(); ++i) {
                widths << view->columnWidth(i);
                captionWidths << view->horizontalHeader()->fontMetrics().horizontalAdvance(
                    view->model()->headerData(i, Qt::Horizontal).toString());
            }
            nameWidth = view->fontMetrics().horizontalAdvance(longName);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(), kPersonSql,
        longCaption + QStringLiteral(",ชื่อลูกค้า,วงเงิน,วันเกิด,ระดับ|id,name,credit,birth,grade"));
    ASSERT_EQ(widths.size(), 5);
    for (int i = 0; i < widths.size(); ++i) EXPECT_GE(widths[i], captionWidths[i]) << "column " << i;
    EXPECT_GE(widths[1], nameWidth);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The widths the user left last time win over widths fitted to the rows: with one stored for
// every column no row is measured; a column without one has its columns fitted first.
TEST_P(SearchWindowTest, RowsAreMeasuredForWidthsOnlyWhenAColumnHasNoneStored) {
    struct Measured : QStyledItemDelegate {
        mutable int hints = 0;
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
            ++hints;
            return QStyledItemDelegate::sizeHint(option, index);
        }
    };
    const struct {
        bool everyColumn;
        bool measured;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.everyColumn);
        QString title;
        QList<int> left;
        // A window closed with its columns' widths changed stores them all.
        search([&](frmSearch& w) {
            title = w.SettingsSection();
            for (int i = 0; i < w.DataGrid->Cols(); ++i) {
                w.DataGrid->view()->setColumnWidth(i, 40 + 10 * i);
                left << w.DataGrid->ColumnWidth(i);
            }
            w.cmdCancel->click();
        });
        if (!c.everyColumn) DeleteSetting(kAppTitle, title, QStringLiteral("Width1"));
        int hints = -1;
        QList<int> widths;
        search([&](frmSearch& w) {
            QTableView* view = w.DataGrid->view();
            QAbstractItemDelegate* was = view->itemDelegate();
            Measured measured;
            view->setItemDelegate(&measured);
            w.Form_Activate();
            hints = measured.hints;
            view->setItemDelegate(was);
            for (int i = 0; i < w.DataGrid->Cols(); ++i) widths << w.DataGrid->ColumnWidth(i);
            w.cmdCancel->click();
        });
        EXPECT_EQ(hints > 0, c.measured);
        ASSERT_EQ(widths.size(), left.size());
        for (int i = 0; i < widths.size(); ++i) {
            if (c.everyColumn || i != 1) {
                EXPECT_EQ(widths[i], left[i]) << "column " << i;
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SearchWindowTest, TitlesShareWidthsSearchColumnAndText) {
    // Kind 66 and 68 share a title.
    EXPECT_EQ(search(
                  [](frmSearch& w) {
                      w.cbofind->setCurrentIndex(1);
                      emit w.cbofind->activated(1);
                      w.chkRemember->setChecked(true);
                      w.txtFind->setText(QStringLiteral("O'N"));
                      w.DataGrid->setColumnWidth(0, 2400);
                      w.cmdOk->click();
                  },
                  QStringLiteral("id"), 66),
              QStringLiteral("C002"));
    int column = -1, width = 0;
    QString text, row;
    search(
        [&](frmSearch& w) {
            column = w.cbofind->currentIndex();
            text = w.txtFind->text();
            row = currentId(w);
            width = w.DataGrid->ColumnWidth(0);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 68);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(text, QStringLiteral("O'N"));
    EXPECT_EQ(row, QStringLiteral("C002"));
    EXPECT_EQ(width, 2400);
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("ค้นหา ใบสั่งซื้อ.."), QStringLiteral("DefCol")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Remember")), QStringLiteral("1"));
    EXPECT_EQ(GetSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Section")), QStringLiteral("0"));

    // Kinds 31 and 32 differ by a dot and keep their own settings.
    search(
        [](frmSearch& w) {
            w.DataGrid_HeadClick(2);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 31);
    search(
        [&](frmSearch& w) {
            column = w.cbofind->currentIndex();
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 32);
    EXPECT_EQ(column, 0);
    // Kinds without a subject share "ค้นหา..".
    search(
        [](frmSearch& w) {
            w.DataGrid_HeadClick(4);
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 35);
    search(
        [&](frmSearch& w) {
            column = w.cbofind->currentIndex();
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 77);
    EXPECT_EQ(column, 4);
}

TEST_P(SearchWindowTest, TheStoredSearchColumnWinsOverTheCallersDefault) {
    const QString title = uf_get_search_caption(47);
    const struct {
        const char* stored;  // nullptr: nothing stored
        QVariant argument;
        int expect;
    } cases[] = {
        {nullptr, QVariant(), 0}, {nullptr, 0, 0}, {nullptr, 2, 2}, {"1", 2, 1}, {"-1", 2, 0}, {"0", 3, 0},
        {"9", QVariant(), 0},  // beyond the headings
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing");
        DeleteSetting(kAppTitle, title);
        if (c.stored) SaveSetting(kAppTitle, title, QStringLiteral("DefCol"), QString::fromUtf8(c.stored));
        int column = -1;
        QString row;
        search(
            [&](frmSearch& w) {
                column = w.cbofind->currentIndex();
                row = currentId(w);
                w.cmdCancel->click();
            },
            QStringLiteral("id"), 47, c.argument);
        EXPECT_EQ(column, c.expect);
        const char* columns[] = {"id", "name", "credit", "birth", "grade"};
        EXPECT_EQ(row, idsOrderedBy(QString::fromUtf8(columns[c.expect]))[0]);
    }
}

TEST_P(SearchWindowTest, TheSearchTextIsStoredAtEveryCloseAndBroughtBackWhenRemembered) {
    const QString title = uf_get_search_caption(50);
    search(
        [](frmSearch& w) {
            w.chkRemember->setChecked(false);
            w.txtFind->setText(QStringLiteral("XAB"));
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 50);
    EXPECT_EQ(GetSetting(kAppTitle, title, QStringLiteral("DefValue")), QStringLiteral("XAB"));
    QString text = QStringLiteral("?");
    search(
        [&](frmSearch& w) {
            text = w.txtFind->text();
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 50);
    EXPECT_EQ(text, QString());

    SaveSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Remember"), QStringLiteral("1"));
    SaveSetting(kAppTitle, title, QStringLiteral("DefValue"), QStringLiteral("XAB"));
    bool ticked = false;
    EXPECT_EQ(search(
                  [&](frmSearch& w) {
                      ticked = w.chkRemember->isChecked();
                      text = w.txtFind->text();
                      w.cmdOk->click();  // column 0 holds no "XAB": nothing chosen
                      w.txtFind->setText(QStringLiteral("C007"));
                      w.cmdOk->click();
                  },
                  QStringLiteral("id"), 50),
              QStringLiteral("C007"));
    EXPECT_TRUE(ticked);
    EXPECT_EQ(text, QStringLiteral("XAB"));
}

// A window opened reads its settings in a few looks at the file however many columns it
// has: its check boxes, the title's search column, and its widths with its search text.
TEST_P(SearchWindowTest, TheWindowReadsItsSettingsInAFewLooksAtTheFile) {
    search([](frmSearch& w) {
        w.chkRemember->setChecked(true);
        w.txtFind->setText(QStringLiteral("C00"));
        w.cmdCancel->click();
    });
    const int before = settingReads();
    int reads = -1;
    QString remembered;
    search([&](frmSearch& w) {
        reads = settingReads() - before;
        remembered = w.txtFind->text();
        w.cmdCancel->click();
    });
    EXPECT_LE(reads, 3);
    EXPECT_EQ(remembered, QStringLiteral("C00"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SearchWindowTest, AStoredCheckValueThatIsNoNumberIsReportedBySearchData) {
    SaveSetting(kAppTitle, QStringLiteral("Search"), QStringLiteral("Section"), QStringLiteral("x"));
    EXPECT_EQ(search([](frmSearch&) {}), QString());
    EXPECT_EQ(hookCalls, 0);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("SearchData: ")));
}

TEST_P(SearchWindowTest, AWindowNeverShownStoresNothing) {
    search([](frmSearch&) {}, QStringLiteral("id"), 10, QVariant(), kPersonSql + QStringLiteral(" WHERE 1 = 0"));
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sumvera"), kAppTitle);
    EXPECT_TRUE(s.allKeys().isEmpty()) << s.allKeys().join(QLatin1Char(' ')).toStdString();
}

// ---- titles ------------------------------------------------------------------------------------

TEST(SearchCaption, EveryKindHasItsTitle) {
    const struct {
        int kind;
        const char* title;
    } cases[] = {
        {0, "ค้นหา เจ้าหนี้ยกมา.."},
        {10, "ค้นหา ลูกหนี้.."},
        {31, "ค้นหา ผังบัญชี.."},
        {32, "ค้นหา ผังบัญชี..."},
        {34, "ค้นหา รูปแบบการบันทึกบันชี.."},
        {36, "ค้นหา รายการรายวัน..."},
        {37, "ค้นหา รายการรายวัน.."},
        {64, "ค้นหา ข้อมูลการส่งคืน,ลดหนี้(ซื้อ).."},
        {66, "ค้นหา ใบสั่งซื้อ.."},
        {68, "ค้นหา ใบสั่งซื้อ.."},
        {85, "ค้นหา พนักงาน.."},
        {97, "ค้นหา VENDER CODE.."},
        {98, "ค้นหา พนักงาน.."},
        {102, "ค้นหา ตั้งหนี้ลูกหนี้(อ้างอิง).."},
        {35, "ค้นหา.."},
        {46, "ค้นหา.."},
        {77, "ค้นหา.."},
        {87, "ค้นหา.."},
        {103, "ค้นหา.."},
        {-1, "ค้นหา.."},
    };
    for (const auto& c : cases) EXPECT_EQ(uf_get_search_caption(c.kind), QString::fromUtf8(c.title)) << c.kind;
}

// ---- the data grid and its data control ----------------------------------------------------

TEST(QuerySourceText, OrderByIsCutOnlyAtTheTopLevel) {
    const struct {
        const char* sql;
        const char* expect;
    } cases[] = {
        {"SELECT a FROM t", "SELECT a FROM t"},
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t"},
        {"select a from t\norder\tby a desc;  ", "select a from t"},
        {"SELECT a FROM t WHERE b = 'x ORDER BY y' Order By a", "SELECT a FROM t WHERE b = 'x ORDER BY y'"},
        {"SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) s ORDER BY a",
         "SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) s"},
        {"SELECT a AS \"order by\" FROM t", "SELECT a AS \"order by\" FROM t"},
        {"SELECT reorder_by FROM t", "SELECT reorder_by FROM t"},
        {"SELECT a FROM t -- order by a\n", "SELECT a FROM t -- order by a"},
        {"SELECT a FROM t WHERE b = 'it''s order by' ORDER BY 1", "SELECT a FROM t WHERE b = 'it''s order by'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuerySource::cutOrderBy(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expect)) << c.sql;
}

// ---- a long list, read by pages ------------------------------------------------------------

class PagedSearchTest : public SearchWindowTest {
protected:
    static constexpr int kRows = 3000;
    // Names that start alike in many ways: Thai (one with a leading vowel), letter case,
    // characters a LIKE pattern would take as wildcards, a letter with a case beyond ASCII.
    void SetUp() override {
        SearchWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const char* const stems[] = {"บริษัท ไทยพาณิชย์", "เจริญ", "ABC",    "abc",  "aBc Co", "50% Off",
                                     "A_B",           "A1B",  "O'Neil", "Über", "über",   "x"};
        Transaction t(conn);
        for (int i = 0; i < kRows; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                          QString::fromUtf8(stems[i % std::size(stems)]) + QStringLiteral(" %1").arg(i * 7 % kRows)});
        t.commit();
        total = kRows + int(std::size(kPeople));
    }
    // The ids in the order of the case-blind sort key of a column, the id breaking ties.
    QStringList idsBySortKey(const QString& column, bool ascending) {
        const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        return rowsOf(QStringLiteral("SELECT id FROM tb_ar_person ORDER BY %1%2, id%2")
                          .arg(conn.dialect().textSortKey(column), dir));
    }
    QStringList rowsOf(const QString& sql) {
        QStringList out;
        QSqlQuery q = conn.Query(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    // The window shown, sorted by name and the name typed: painted as found, its idle work held
    // till then.
    static void showFoundHeld(frmSearch& w, const QString& name) {
        w.show();
        w.DataGrid_HeadClick(1);
        w.txtFind->setText(name);
        w.Adodc1->setFetchInBackground(false);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // The rows of a query told apart by a key field, read in the foreground.
    void openKeyed(QuerySource& a, const QString& key, const QString& sql) {
        a.setConnection(&conn);
        a.setFetchInBackground(false);
        a.setKeyFields({key});
        a.setRecordSource(sql);
        a.Refresh();
    }
    // Every person of the table once, in whatever order the source shows them.
    void expectEveryPersonOnce(QuerySource& a) {
        QStringList ids;
        for (int r = 0; r < total; ++r) ids << textFromDb(a.ValueAt(r, 0));
        ids.sort();
        QStringList all = rowsOf(QStringLiteral("SELECT id FROM tb_ar_person"));
        all.sort();
        EXPECT_EQ(ids, all);
    }
    int total = 0;
};

TEST_P(PagedSearchTest, AFindNearTheEndSelectsTheRowScrollsToItAndReadsOnlyItsPage) {
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    ASSERT_EQ(byName.size(), total);
    const int target = total - 20;
    const QString targetId = byName[target];
    const QString targetName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {targetId}).toString();
    struct Seen {
        bool paged = false;
        int count = 0, row = -1, selected = -1, scroll = 0;
        bool visible = false, neighboursRead = false, middleRead = true;
        QStringList neighbours;
        QString countText;
    } seen;
    const QString result = search(
        [&](frmSearch& w) {
            w.show();
            QApplication::processEvents();
            w.DataGrid_HeadClick(1);
            w.txtFind->setText(targetName.toUpper());
            QuerySource& a = *w.Adodc1;
            // The find needs no idle-time work; the count follows from it.
            QElapsedTimer limit;
            limit.start();
            while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
            QApplication::processEvents();
            QTableView* view = w.DataGrid->view();
            seen.paged = a.IsPaged();
            seen.count = a.rowCount();
            seen.countText = w.lblRecordCount->text();
            seen.row = a.CurrentRow();
            seen.selected = view->selectionModel()->isRowSelected(seen.row, QModelIndex())
                                ? view->selectionModel()->currentIndex().row()
                                : -1;
            seen.scroll = view->verticalScrollBar()->value();
            seen.visible = view->viewport()->rect().intersects(view->visualRect(a.index(seen.row, 1)));
            seen.neighboursRead = a.IsRowRead(seen.row - 1) && a.IsRowRead(seen.row + 1);
            seen.middleRead = a.IsRowRead(total / 2);
            for (int r = seen.row - 1; r <= seen.row + 1; ++r) seen.neighbours << textFromDb(a.ValueAt(r, 0));
            w.cmdOk->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.paged);
    EXPECT_EQ(seen.count, total);
    EXPECT_EQ(seen.countText, QStringLiteral("ALL DATA : ") + Decimal(total).format(0));
    EXPECT_EQ(seen.row, target);
    EXPECT_EQ(seen.selected, target);
    EXPECT_GT(seen.scroll, 0);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.neighboursRead);
    EXPECT_FALSE(seen.middleRead);
    EXPECT_EQ(seen.neighbours, byName.mid(target - 1, 3));
    EXPECT_EQ(result, targetId);
}

// A row found far down floats before the idle work places it: the rows before it are read
// backwards from it as they are shown, a first read at most, not a whole page, and those further
// up as they are reached, in the order of the names.
TEST_P(PagedSearchTest, TheRowsBeforeAFloatingFoundRowAreReadAScreenfulAtATime) {
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    const int target = total - 20;
    const QString targetName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {byName[target]}).toString();
    // Screenfuls above the row found, within the rows a find counts right after opening (the
    // row floats past them, the first rows read further up).
    constexpr int kUp = 100;
    struct {
        int row = -1, first = 0;
        bool complete = true, nextRead = false, aboveRead = true;
        QStringList ids;
    } seen;
    search(
        [&](frmSearch& w) {
            QuerySource& a = *w.Adodc1;
            w.DataGrid_HeadClick(1);
            w.txtFind->setText(targetName);
            seen.complete = a.IsComplete();
            seen.row = a.CurrentRow();
            seen.first = std::min(a.FirstRows(), a.BatchSize());
            // The rows the find read with it, then the row above them as the grid shows it.
            int top = seen.row;
            while (top > 0 && a.IsRowRead(top - 1)) --top;
            a.ValueAt(top - 1, 0);
            seen.nextRead = a.IsRowRead(top - 1);
            seen.aboveRead = a.IsRowRead(top - seen.first - 1);
            for (int r = seen.row; r > seen.row - kUp; --r) seen.ids.prepend(textFromDb(a.ValueAt(r, 0)));
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(seen.complete);  // still to be placed
    EXPECT_LT(seen.row, target);  // at the least place it can have
    ASSERT_GE(seen.row, kUp);
    EXPECT_GT(seen.first, 0);
    EXPECT_TRUE(seen.nextRead);
    EXPECT_FALSE(seen.aboveRead);
    EXPECT_EQ(seen.ids, byName.mid(target - kUp + 1, kUp));
}

// Moved to the last row, the list reads what the grid shows there and a screenful more, as
// at the top, not a whole page; the rows above are read by key from them as they are reached,
// in the order of the names.
TEST_P(PagedSearchTest, MovedToTheLastRowItReadsTheRowsShownThereAndTheRestAsReached) {
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    constexpr int kUp = 450;  // more than two pages above the last row
    struct {
        int rows = 0, current = -1, first = 0;
        bool shownRead = false, aboveRead = true, visible = false;
        QStringList ids;
    } seen;
    search(
        [&](frmSearch& w) {
            w.show();
            QApplication::processEvents();
            w.DataGrid_HeadClick(1);
            QuerySource& a = *w.Adodc1;
            QElapsedTimer limit;
            limit.start();
            while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
            a.MoveLast();
            QApplication::processEvents();
            QTableView* view = w.DataGrid->view();
            seen.rows = a.rowCount();
            seen.current = a.CurrentRow();
            seen.first = std::min(a.FirstRows(), a.BatchSize());
            seen.visible = view->viewport()->rect().intersects(view->visualRect(a.index(seen.current, 1)));
            seen.shownRead = a.IsRowRead(seen.rows - seen.first) && a.IsRowRead(seen.rows - 1);
            seen.aboveRead = a.IsRowRead(seen.rows - seen.first - 1);
            for (int r = seen.rows - 1; r >= seen.rows - kUp; --r) seen.ids.prepend(textFromDb(a.ValueAt(r, 0)));
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(seen.rows, total);
    EXPECT_EQ(seen.current, total - 1);
    EXPECT_TRUE(seen.visible);
    EXPECT_GT(seen.first, 0);
    EXPECT_TRUE(seen.shownRead);
    EXPECT_FALSE(seen.aboveRead);
    EXPECT_EQ(seen.ids, byName.mid(total - kUp));
}

TEST_P(PagedSearchTest, MovingAndSortingTheOtherWayReadTheRowsTheyReach) {
    const QStringList byIdDown = idsBySortKey(QStringLiteral("id"), false);
    QStringList firstAndLast, found;
    QString afterLast;
    search(
        [&](frmSearch& w) {
            QuerySource& a = *w.Adodc1;
            w.DataGrid_HeadClick(0);
            w.cmdSort[1]->click();
            firstAndLast << textFromDb(a.Value(QStringLiteral("id")));
            a.MoveLast();
            firstAndLast << textFromDb(a.Value(QStringLiteral("id")));
            a.MovePrevious();
            firstAndLast << textFromDb(a.Value(QStringLiteral("id")));
            w.cmdNext->click();
            w.cmdNext->click();  // past the last row: back to the first
            afterLast = textFromDb(a.Value(QStringLiteral("id")));
            // A row far down is found before the idle work places it, at its place once idle.
            for (const char* text : {"p0", "P02999", "c00", "zz"}) {
                w.txtFind->setText(QString::fromLatin1(text));
                found << (a.CurrentRow() < 0 ? kNone : textFromDb(a.Value(QStringLiteral("id"))));
            }
            w.txtFind->setText(QStringLiteral("c00"));
            a.FetchAll();
            found << QString::number(a.CurrentRow());
            w.cmdCancel->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(firstAndLast, (QStringList{byIdDown.first(), byIdDown.last(), byIdDown[total - 2]}));
    EXPECT_EQ(afterLast, byIdDown.first());
    // Descending, the first row that starts with the text is its last one going up.
    EXPECT_EQ(found, (QStringList{QStringLiteral("P02999"), QStringLiteral("P02999"), QStringLiteral("C009"), kNone,
                                  QString::number(byIdDown.indexOf(QStringLiteral("C009")))}));
}

// Sorted again the same way after rows were added and removed on another connection, the
// list is counted and its marks laid afresh: the count, the rows far down and a find give the
// rows as they are now.
TEST_P(PagedSearchTest, ASortAgainAfterAnotherConnectionsChangeShowsTheRowsAsTheyAreNow) {
    QuerySource a;
    openKeyed(a, QStringLiteral("ID"), QStringLiteral("SELECT id, name FROM tb_ar_person"));
    a.Sort(1, true);
    ASSERT_TRUE(a.IsPaged());
    EXPECT_EQ(a.RecordCount(), total);
    ASSERT_TRUE(a.EnsureRow(2500));
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    const QString insert = QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)");
    other.Execute(insert, {QStringLiteral("N00001"), QStringLiteral("aaa new")});
    other.Execute(insert, {QStringLiteral("N00002"), QStringLiteral("x 9999 new")});
    other.Execute(QStringLiteral("DELETE FROM tb_ar_person WHERE id = ?"), {QStringLiteral("P01000")});
    a.Sort(1, true);
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    EXPECT_EQ(a.RecordCount(), total + 1);
    for (int r : {0, 1500, 2500, total}) EXPECT_EQ(textFromDb(a.ValueAt(r, 0)), byName[r]) << r;
    // Found far down: at its place once counted, if not at once.
    const int at = a.FindText(1, QStringLiteral("X 9999"), false);
    ASSERT_GE(at, 0);
    EXPECT_EQ(textFromDb(a.ValueAt(at, 0)), QStringLiteral("N00002"));
    EXPECT_EQ(textFromDb(a.ValueAt(at + 1, 0)), byName[byName.indexOf(QStringLiteral("N00002")) + 1]);
    EXPECT_EQ(a.RecordCount(), total + 1);
    EXPECT_EQ(textFromDb(a.ValueAt(int(byName.indexOf(QStringLiteral("N00002"))), 0)), QStringLiteral("N00002"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Sorted again after its rows were counted, the list takes their count over. Rows added or
// removed on another connection since are counted again when the end is reached, by the last
// row, by scrolling to the bottom or by reading the last row shown, and the end shows the rows
// as they are now.
TEST_P(PagedSearchTest, ASortAgainAfterTheCountReachesTheEndAsTheRowsAreNow) {
    enum Change { None, Added, Removed };
    enum Reach { Last, Scroll, Read };
    const struct {
        Change change;
        Reach reach;
    } cases[] = {{None, Last},      {Added, Last}, {Removed, Last}, {None, Scroll}, {Added, Scroll},
                 {Removed, Scroll}, {None, Read},  {Added, Read},   {Removed, Read}};
    Connection other;
    ASSERT_TRUE(other.Open(connectionText()));
    const QString insert = QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)");
    const QString remove = QStringLiteral("DELETE FROM tb_ar_person WHERE id IN (?, ?)");
    const QVariantList added{QStringLiteral("N00001"), QStringLiteral("N00002")};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("change %1, reach %2").arg(c.change).arg(c.reach).toStdString());
        struct {
            int rows = 0, current = -1;
            QString countText, currentId;
            bool lastRead = false;
            QStringList end;
        } seen;
        QStringList byName;
        search(
            [&](frmSearch& w) {
                w.show();
                QuerySource& a = *w.Adodc1;
                auto idle = [&] {
                    QElapsedTimer limit;
                    limit.start();
                    while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
                };
                idle();
                if (c.change == Added) {
                    other.Execute(insert, {added[0], QStringLiteral("aaa new")});
                    other.Execute(insert, {added[1], QStringLiteral("zzzz new")});
                } else if (c.change == Removed) {
                    other.Execute(remove, {QStringLiteral("P00010"), QStringLiteral("P02000")});
                }
                byName = idsBySortKey(QStringLiteral("name"), true);
                w.DataGrid_HeadClick(1);
                idle();
                if (c.reach == Scroll) {
                    w.DataGrid->view()->scrollToBottom();
                    QApplication::processEvents();
                    seen.lastRead = a.IsRowRead(a.rowCount() - 1);
                } else if (c.reach == Read) {
                    a.ValueAt(a.rowCount() - 1, 0);
                } else {
                    a.MoveLast();
                    seen.current = a.CurrentRow();
                    seen.currentId = currentId(w);
                }
                seen.rows = a.rowCount();
                seen.countText = w.lblRecordCount->text();
                for (int r = seen.rows - 3; r < seen.rows; ++r) seen.end << textFromDb(a.ValueAt(r, 0));
                w.cmdCancel->click();
            },
            QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
            QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        const int now = int(byName.size());
        EXPECT_EQ(seen.rows, now);
        EXPECT_EQ(seen.countText, QStringLiteral("ALL DATA : ") + Decimal(now).format(0));
        EXPECT_EQ(seen.end, byName.mid(now - 3));
        if (c.reach == Scroll) {
            EXPECT_TRUE(seen.lastRead);
        } else if (c.reach == Last) {
            EXPECT_EQ(seen.current, now - 1);
            EXPECT_EQ(seen.currentId, byName.last());
        }
        // As it was for the next case.
        other.Execute(remove, added);
        if (c.change == Removed) {
            other.Execute(insert, {QStringLiteral("P00010"), QStringLiteral("x restored")});
            other.Execute(insert, {QStringLiteral("P02000"), QStringLiteral("x restored")});
        }
    }
}

TEST_P(PagedSearchTest, AFindByTheDatabaseGivesTheRowThatReadingEveryRowGives) {
    const char* const texts[] = {"บริษัท ไทย", "ไทย", "เจริญ 1", "abc", "ABC 1", "aBc co", "50%",    "0% o", "%",
                                 "A_B",      "A_",  "_",      "a1b", "o'n",   "über",   "ÜBER 2", "x 29", "zzz"};
    QStringList all;
    for (const char* t : texts) all << QString::fromUtf8(t);
    // A text no stored one holds (the server takes none with a NUL).
    all << QStringView(u"ไทย\0x", 5).toString();
    QuerySource a;
    openKeyed(a, QStringLiteral("ID"), QStringLiteral("SELECT id, name FROM tb_ar_person"));
    for (bool ascending : {true, false}) {
        a.Sort(1, ascending);
        ASSERT_TRUE(a.IsPaged());
        for (const QString& text : all) {
            for (bool anywhere : {false, true}) {
                SCOPED_TRACE((text + (anywhere ? QStringLiteral(" anywhere") : QString()) +
                              (ascending ? QString() : QStringLiteral(" descending")))
                                 .toStdString());
                const int read = a.FindRow(1, [&](const QVariant& v) {
                    const QString s = textFromDb(v);
                    return anywhere ? s.contains(text, Qt::CaseInsensitive) : s.startsWith(text, Qt::CaseInsensitive);
                });
                EXPECT_EQ(a.FindText(1, text, anywhere), read);
            }
        }
    }
}

TEST_P(PagedSearchTest, KeyFieldsThatHoldNullsStillGiveEveryRowInOrder) {
    QuerySource a;
    // The key field is NULL in most rows.
    openKeyed(a, QStringLiteral("credit"), QStringLiteral("SELECT id, name, credit FROM tb_ar_person"));
    a.Sort(1, true);
    ASSERT_TRUE(a.IsPaged());
    a.setCurrentRow(total - 1);
    a.MovePrevious();
    a.setCurrentRow(total / 2);
    QStringList ids;
    for (int r = 0; r < total; ++r) ids << textFromDb(a.ValueAt(r, 0));
    EXPECT_EQ(ids, idsBySortKey(QStringLiteral("name"), true));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PagedSearchTest, KeyFieldsThatRepeatLoseNoRowAndRepeatNone) {
    QuerySource a;
    openKeyed(a, QStringLiteral("code"), QStringLiteral("SELECT id, 'same' AS label, 'K' AS code FROM tb_ar_person"));
    a.Sort(1, true);
    ASSERT_TRUE(a.IsPaged());
    a.setCurrentRow(total / 2);  // read by position, then its neighbours by key
    expectEveryPersonOnce(a);
    EXPECT_EQ(a.FindText(1, QStringLiteral("SA"), false), 0);
}

TEST_P(PagedSearchTest, TheRowsAreCountedInIdleTimeAndEachKeepsItsPlace) {
    QuerySource a;
    a.setConnection(&conn);
    a.setKeyFields({QStringLiteral("ID")});
    a.setRecordSource(QStringLiteral("SELECT id, name FROM tb_ar_person"));
    QVector<int> announced;
    QObject::connect(&a, &QuerySource::RecordCountKnown, [&](int n) { announced << n; });
    a.RefreshFirstRows();
    EXPECT_FALSE(a.IsCountKnown());
    a.Sort(1, false);
    ASSERT_TRUE(a.IsPaged());
    EXPECT_FALSE(a.IsCountKnown());
    EXPECT_LT(a.rowCount(), total);
    QElapsedTimer limit;
    limit.start();
    while (!a.IsComplete() && limit.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_TRUE(a.IsCountKnown());
    EXPECT_EQ(announced, QVector<int>{total});
    EXPECT_EQ(a.rowCount(), total);
    // Rows far from each other and on both sides of the marks, the last one first.
    const QStringList expected = idsBySortKey(QStringLiteral("name"), false);
    for (int r : {total - 1, 1000, 999, 2001, 0, total / 2, 1001, total - 2})
        EXPECT_EQ(textFromDb(a.ValueAt(r, 0)), expected[r]) << r;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PagedSearchTest, KeysThatRepeatOnlyPastTheFirstRowsLoseNoRowAndRepeatNone) {
    QuerySource a;
    // The keys tell the first 1,500 rows apart and repeat after them.
    openKeyed(a, QStringLiteral("code"),
              QStringLiteral("SELECT id, 'same' AS label, CASE WHEN id < 'P01500' THEN id ELSE 'Z' END "
                             "AS code FROM tb_ar_person"));
    a.Sort(1, true);
    ASSERT_TRUE(a.IsPaged());
    EXPECT_EQ(a.RecordCount(), total);
    expectEveryPersonOnce(a);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Typed at once, before any idle-time work: a text no row has finds nothing, and a row far
// down is found without the rows before it being walked, shown no further down than its
// place, and at its place once they are.
TEST_P(PagedSearchTest, TypingBeforeTheIdleWorkFindsTheRowOrNothing) {
    const struct {
        int col;
        const char* text;
        const char* expect;  // nullptr: not found
    } cases[] = {
        {0, "P00001x", nullptr}, {0, "ZZZ", nullptr},        {0, "P02990", "P02990"},
        {1, "zzz", nullptr},     {1, "เจริญ 1999", "P02857"}, {0, "c009", "C009"},
    };
    const QStringList byId = idsBySortKey(QStringLiteral("id"), true);
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        struct {
            QString id;
            int row = -1, rowAfterWalk = -1;
            bool countKnown = true, nextEnabled = true, stillOpen = false;
            QString idAfterWalk;
        } seen;
        const QString result = search(
            [&](frmSearch& w) {
                w.DataGrid_HeadClick(c.col);
                w.txtFind->setText(QString::fromUtf8(c.text));
                QuerySource& a = *w.Adodc1;
                seen.countKnown = a.IsCountKnown();
                seen.row = a.CurrentRow();
                seen.id = currentId(w);
                seen.nextEnabled = w.cmdNext->isEnabled();
                if (seen.row >= 0) {
                    a.FetchAll();
                    seen.rowAfterWalk = a.CurrentRow();
                    seen.idAfterWalk = currentId(w);
                }
                sendKey(w.txtFind, Qt::Key_Return);
                seen.stillOpen = !w.blnIsSelect;
            },
            QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
            QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(seen.countKnown);
        if (!c.expect) {
            EXPECT_EQ(seen.id, kNone);
            EXPECT_FALSE(seen.nextEnabled);
            EXPECT_TRUE(seen.stillOpen);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].prompt, QStringLiteral("ไม่พบข้อมูล ที่ต้องการ"));
            EXPECT_EQ(result, kDefault);
        } else {
            const QString id = QString::fromUtf8(c.expect);
            const int place = int((c.col == 0 ? byId : byName).indexOf(id));
            EXPECT_EQ(seen.id, id);
            EXPECT_GE(seen.row, 0);
            EXPECT_LE(seen.row, place);
            EXPECT_EQ(seen.rowAfterWalk, place);
            EXPECT_EQ(seen.idAfterWalk, id);
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(result, id);
        }
    }
}

// Before the idle work, and with part of the rows walked, a find gives the first row in the
// order, either way, whose name starts with the text, rows on both sides of the marks laid
// so far included: at its place when it lies among the rows walked or a bounded count past
// them, else no further down than its place; once the walk is done, at its place.
TEST_P(PagedSearchTest, AFindBeforeOrDuringTheWalkPlacesTheRowWhereTheWalkDoes) {
    for (bool ascending : {true, false}) {
        QStringList ids, names;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id, name FROM tb_ar_person ORDER BY %1%2, id%2")
                                     .arg(conn.dialect().textSortKey(QStringLiteral("name")),
                                          ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
        while (q.next()) {
            ids << q.value(0).toString();
            names << q.value(1).toString();
        }
        q.finish();
        ASSERT_EQ(ids.size(), total);
        const auto firstStartingWith = [&](const QString& text) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].startsWith(text, Qt::CaseInsensitive)) return i;
            return -1;
        };
        for (int walked : {0, 1500}) {
            QuerySource a;
            openKeyed(a, QStringLiteral("ID"), QStringLiteral("SELECT id, name FROM tb_ar_person"));
            a.Sort(1, ascending);
            ASSERT_TRUE(a.IsPaged());
            if (walked > 0) {
                ASSERT_TRUE(a.EnsureRow(walked));
            }
            QStringList texts;
            bool endRead = false;
            for (int target : {1, 999, 1000, 1001, 1499, 1502, total / 2, total - 2, total - 1}) {
                // Texts with a letter whose case lies beyond ASCII are looked for row by row.
                while (names[target].contains(QStringLiteral("ber"))) ++target;
                const QString text = names[target].toUpper();
                SCOPED_TRACE((text + QStringLiteral(" walked %1%2")
                                         .arg(walked)
                                         .arg(ascending ? QString() : QStringLiteral(" descending")))
                                 .toStdString());
                const int expected = firstStartingWith(text);
                const int at = a.FindText(1, text, false);
                EXPECT_GE(at, 0);
                EXPECT_LE(at, expected);
                // Among the rows walked or the first rows read, exactly.
                if (expected <= std::max(walked, 199)) {
                    EXPECT_EQ(at, expected);
                }
                // No count waited for (one comes once rows read with a row reach the end).
                endRead = endRead || expected >= total - a.BatchSize();
                if (!endRead) {
                    EXPECT_FALSE(a.IsCountKnown());
                }
                if (at >= 0) {
                    EXPECT_EQ(textFromDb(a.ValueAt(at, 0)), ids[expected]);
                }
                texts << text;
            }
            a.FetchAll();
            ASSERT_EQ(a.rowCount(), total);
            for (const QString& text : texts)
                EXPECT_EQ(a.FindText(1, text, false), firstStartingWith(text)) << text.toStdString();
            EXPECT_EQ(a.FindText(1, names[total - 1] + QStringLiteral("~"), false), -1);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// Typed right after the window opens, a find far down shows the row selected with the rows
// around it before any idle-time work; the arrow keys read the rows next to it, and once the
// idle work is done the row stands at its place, still shown, with the rows around it.
TEST_P(PagedSearchTest, AFarFindRightAfterOpeningShowsItsNeighboursAndTakesItsPlaceInIdleTime) {
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    ASSERT_EQ(byName.size(), total);
    const int target = total - 40;
    const QString targetName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {byName[target]}).toString();
    struct Seen {
        bool countKnown = true;
        QStringList around, moved;
        int rowAfterIdle = -1, selectedAfterIdle = -1;
        bool visibleAfterIdle = false;
        QStringList aroundAfterIdle;
        QString countText;
    } seen;
    const QString result = search(
        [&](frmSearch& w) {
            w.show();
            w.DataGrid_HeadClick(1);
            w.txtFind->setText(targetName);
            QuerySource& a = *w.Adodc1;
            QTableView* view = w.DataGrid->view();
            seen.countKnown = a.IsCountKnown();
            const int row = a.CurrentRow();
            for (int r = row - 2; r <= row + 2; ++r) seen.around << textFromDb(a.ValueAt(r, 0));
            // Down twice, up four times: each step reads the row next to the last one.
            for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}) {
                sendKey(view, key);
                seen.moved << currentId(w);
            }
            QElapsedTimer limit;
            limit.start();
            while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
            QApplication::processEvents();
            seen.countText = w.lblRecordCount->text();
            seen.rowAfterIdle = a.CurrentRow();
            seen.selectedAfterIdle = view->selectionModel()->currentIndex().row();
            seen.visibleAfterIdle =
                view->viewport()->rect().intersects(view->visualRect(a.index(seen.rowAfterIdle, 1)));
            for (int r = seen.rowAfterIdle - 1; r <= seen.rowAfterIdle + 1; ++r)
                seen.aroundAfterIdle << textFromDb(a.ValueAt(r, 0));
            w.cmdOk->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(seen.countKnown);
    EXPECT_EQ(seen.around, byName.mid(target - 2, 5));
    EXPECT_EQ(seen.moved, (QStringList{byName[target + 1], byName[target + 2], byName[target + 1], byName[target],
                                       byName[target - 1], byName[target - 2]}));
    EXPECT_EQ(seen.countText, QStringLiteral("ALL DATA : ") + Decimal(total).format(0));
    EXPECT_EQ(seen.rowAfterIdle, target - 2);
    EXPECT_EQ(seen.selectedAfterIdle, target - 2);
    EXPECT_TRUE(seen.visibleAfterIdle);
    EXPECT_EQ(seen.aroundAfterIdle, byName.mid(target - 3, 3));
    EXPECT_EQ(result, byName[target - 2]);
}

// The rows the idle work puts in above a floating row found move the rows in sight down: the
// grid follows them, the same rows in the same places, and does not paint them again.
TEST_P(PagedSearchTest, AFloatingRowPlacedInIdleTimeKeepsItsSightUnpainted) {
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    const int target = total - 40;
    const QString targetName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {byName[target]}).toString();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    struct {
        bool floating = false;
        int moved = 0, paints = -1, topBefore = -1, topAfter = -2;
        QStringList before, after;
    } seen;
    search(
        [&](frmSearch& w) {
            showFoundHeld(w, targetName);
            QuerySource& a = *w.Adodc1;
            QTableView* view = w.DataGrid->view();
            // The ids in sight, row by row from the top.
            const auto sight = [&] {
                QStringList ids;
                for (int y = 0; y < view->viewport()->height(); y += view->rowHeight(0))
                    if (const int r = view->rowAt(y); r >= 0) ids << textFromDb(a.ValueAt(r, 0));
                return ids;
            };
            seen.floating = !a.IsComplete();
            const int row = a.CurrentRow();
            seen.before = sight();
            seen.topBefore = view->visualRect(a.index(row, 1)).top();
            PaintCount counted;
            view->viewport()->installEventFilter(&counted);
            a.setFetchInBackground(true);
            QElapsedTimer limit;
            limit.start();
            while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();  // a layout put off, its paints
            view->viewport()->removeEventFilter(&counted);
            seen.paints = counted.paints;
            seen.moved = a.CurrentRow() - row;
            seen.after = sight();
            seen.topAfter = view->visualRect(a.index(a.CurrentRow(), 1)).top();
            w.cmdOk->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.floating);
    EXPECT_GT(seen.moved, 0);
    EXPECT_FALSE(seen.before.isEmpty());
    EXPECT_EQ(seen.after, seen.before);
    EXPECT_EQ(seen.topAfter, seen.topBefore);
    EXPECT_EQ(seen.paints, 0);
}

// The rows the idle work puts in above a floating row found come a few thousand a turn: the
// scroll range follows each part at once, and the scroll bar is painted at once, then at most
// every tenth of a second while more come, and once more as it stands at the end.
TEST_P(PagedSearchTest, AFloatingRowPlacedInIdleTimePaintsTheScrollBarAtMostEveryTenthOfASecond) {
    constexpr int kMore = 24000;  // placed in several parts of idle work
    conn.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO tb_ar_person (id, name) SELECT 'Q' || CAST(i AS TEXT), "
                                "'Many ' || CAST(i AS TEXT) FROM n")
                     .arg(kMore));
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    const int target = int(byName.size()) - 40;
    const QString targetName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {byName[target]}).toString();
    // When the scroll bar is painted, in milliseconds from the start of the idle work.
    struct PaintTimes : QObject {
        QElapsedTimer clock;
        QVector<qint64> at;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) at << clock.elapsed();
            return false;
        }
    };
    struct {
        bool floating = false;
        int parts = 0, row = -1;
        qint64 ms = 0;
        QVector<qint64> paints;
    } seen;
    search(
        [&](frmSearch& w) {
            showFoundHeld(w, targetName);
            QuerySource& a = *w.Adodc1;
            QScrollBar* bar = w.DataGrid->view()->verticalScrollBar();
            seen.floating = !a.IsComplete();
            PaintTimes painted;
            bar->installEventFilter(&painted);
            painted.clock.start();
            a.setFetchInBackground(true);
            for (int at = a.CurrentRow(); !a.IsComplete() && painted.clock.elapsed() < 30000;) {
                QApplication::processEvents();
                if (a.CurrentRow() != at) ++seen.parts;
                at = a.CurrentRow();
            }
            seen.ms = painted.clock.elapsed();
            // Its last paint comes within a tenth of a second.
            while (painted.clock.elapsed() < seen.ms + 250) QApplication::processEvents();
            bar->removeEventFilter(&painted);
            seen.paints = painted.at;
            seen.row = a.CurrentRow();
            w.cmdOk->click();
        },
        QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
        QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.floating);
    EXPECT_EQ(seen.row, target);
    ASSERT_GE(seen.parts, 4);
    ASSERT_FALSE(seen.paints.isEmpty());
    EXPECT_GE(seen.paints.last(), seen.ms - 100);  // as it stands at the end
    for (qsizetype i = 1; i < seen.paints.size(); ++i)
        EXPECT_GE(seen.paints[i] - seen.paints[i - 1], 80)
            << seen.parts << " parts in " << seen.ms << " ms, painted at " << seen.paints.size() << " times";
}

// A sort column whose value many rows share: a find of that value far down gives the first
// of them in the order, before the idle work and at its place after it.
TEST_P(PagedSearchTest, AFindOfAValueManyRowsShareLandsOnTheFirstOfThem) {
    const QString sql =
        QStringLiteral("SELECT id, CASE WHEN id < 'P01800' THEN 'A' || id ELSE 'Mid' END AS label FROM tb_ar_person");
    const QStringList order = rowsOf(QStringLiteral("SELECT id FROM (%1) t ORDER BY %2, id")
                                         .arg(sql, conn.dialect().textSortKey(QStringLiteral("label"))));
    const int first = int(order.size()) - (kRows - 1800);
    ASSERT_GT(first, 1000);
    for (bool idle : {false, true}) {
        SCOPED_TRACE(idle ? "after the idle work" : "before the idle work");
        QuerySource a;
        openKeyed(a, QStringLiteral("id"), sql);
        a.Sort(1, true);
        ASSERT_TRUE(a.IsPaged());
        if (idle) a.FetchAll();
        const int at = a.FindText(1, QStringLiteral("mi"), false);
        EXPECT_EQ(textFromDb(a.ValueAt(at, 0)), order[first]);
        EXPECT_EQ(textFromDb(a.ValueAt(at + 1, 0)), order[first + 1]);
        EXPECT_EQ(textFromDb(a.ValueAt(at - 1, 0)), order[first - 1]);
        a.setCurrentRow(at);
        // Row by row from the top, also past rows not yet placed before the shared value.
        const QString lastBefore = QStringLiteral("A") + order[first - 1];
        EXPECT_EQ(a.FindRow(1, [&](const QVariant& v) { return textFromDb(v) == lastBefore; }), first - 1);
        a.FetchAll();
        EXPECT_EQ(a.CurrentRow(), first);
        EXPECT_EQ(textFromDb(a.Value(0)), order[first]);
        EXPECT_EQ(a.FindText(1, QStringLiteral("MID"), false), first);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// A condition with bound values narrows every statement of a long list: its pages, its count,
// the walk and the finds.
TEST_P(PagedSearchTest, ABoundConditionNarrowsTheRowsItsPagesAndItsFinds) {
    ScopedAnswers answering;
    const SqlCondition where{QStringLiteral("id >= ? AND name <> ?"),
                             {QStringLiteral("P01500"), QStringLiteral("O'Neil Trading")}};
    const QStringList narrowed =
        rowsOf(QStringLiteral("SELECT id FROM tb_ar_person WHERE id >= 'P01500' ORDER BY %1, id")
                   .arg(conn.dialect().textSortKey(QStringLiteral("name"))));
    ASSERT_EQ(narrowed.size(), 1500);
    const QString lastName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {narrowed[1490]}).toString();
    // A name of a row outside that no row inside starts with.
    const QString outsideName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person o WHERE id < 'P01500' AND NOT EXISTS (SELECT 1 FROM "
                                   "tb_ar_person i WHERE i.id >= 'P01500' AND LOWER(i.name) LIKE LOWER(o.name) || '%') "
                                   "ORDER BY id DESC LIMIT 1"))
            .toString();
    ASSERT_FALSE(outsideName.isEmpty());
    QStringList found, ids;
    answering.searchWindow([&](frmSearch& w) {
        w.DataGrid_HeadClick(1);
        w.txtFind->setText(lastName);
        found << currentId(w);
        w.txtFind->setText(outsideName);
        found << currentId(w);
        QuerySource& a = *w.Adodc1;
        a.FetchAll();
        for (int r = 0; r < a.rowCount(); ++r) ids << textFromDb(a.ValueAt(r, 0));
        w.cmdCancel->click();
    });
    SearchData(QStringLiteral("SELECT id, name FROM tb_ar_person"), where, QStringLiteral("id"), kDefault,
               QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"), 10);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(found, (QStringList{narrowed[1490], kNone}));
    EXPECT_EQ(ids, narrowed);
}

// A quote in a bound value is only a character.
// The window reads a screenful or two when it sorts and the rest as the grid is scrolled: a long
// list, and one shorter than a page.
TEST_P(PagedSearchTest, ScrollingPastTheFirstReadAfterAFindShowsEveryRowOnceInOrder) {
    struct Case {
        const char* name;
        QString where;
    };
    const Case cases[] = {{"a long list", QString()},
                          {"a list shorter than a page", QStringLiteral(" WHERE id < 'P00110'")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList byName = rowsOf(QStringLiteral("SELECT id FROM tb_ar_person%1 ORDER BY %2, id")
                                              .arg(c.where, conn.dialect().textSortKey(QStringLiteral("name"))));
        const int target = byName.size() * 3 / 4;
        const QString targetName =
            conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {byName[target]}).toString();
        struct Seen {
            bool firstReadShort = false;
            int row = -1, selected = -1, count = 0;
            QStringList shown;
        } seen;
        search(
            [&](frmSearch& w) {
                w.show();
                QApplication::processEvents();
                QuerySource& a = *w.Adodc1;
                QTableView* view = w.DataGrid->view();
                w.DataGrid_HeadClick(1);
                seen.firstReadShort = a.FirstRows() > 0 && a.FirstRows() < a.BatchSize() && a.IsRowRead(0) &&
                                      !a.IsRowRead(a.FirstRows() + 1);
                w.txtFind->setText(targetName);
                // A row found far down takes its exact place as the rows are counted in idle time.
                QElapsedTimer limit;
                limit.start();
                while (!a.IsComplete() && limit.elapsed() < 30000) QApplication::processEvents();
                QApplication::processEvents();
                seen.row = a.CurrentRow();
                seen.selected = view->selectionModel()->currentIndex().row();
                // Down from the top a screenful at a time, as the user pages through the rows shown.
                QScrollBar* bar = view->verticalScrollBar();
                bar->setValue(0);
                QApplication::processEvents();
                limit.restart();
                for (int last = -1; limit.elapsed() < 60000;) {
                    const int top = view->rowAt(0);
                    const int bottom = view->rowAt(view->viewport()->height() - 1);
                    for (int r = std::max(top, last + 1); r >= 0 && r <= (bottom < 0 ? a.rowCount() - 1 : bottom);
                         ++r) {
                        seen.shown << a.data(a.index(r, 0)).toString();
                        last = r;
                    }
                    if (bar->value() == bar->maximum() && last == a.rowCount() - 1) break;
                    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                    QApplication::processEvents();
                }
                seen.count = a.rowCount();
                w.cmdCancel->click();
            },
            QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person") + c.where,
            QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(seen.firstReadShort);
        EXPECT_EQ(seen.row, target);
        EXPECT_EQ(seen.selected, target);
        EXPECT_EQ(seen.count, byName.size());
        EXPECT_EQ(seen.shown, byName);
    }
}

// Keys typed while the idle work is pending are answered in the next turn of the event loop,
// before that work ends: each turn of it is a bounded slice, whatever the list's length.
// Once it ends, the rows are counted and the row found stands at its place.
TEST_P(PagedSearchTest, KeysTypedWhileTheIdleWorkIsPendingAreAnsweredBeforeItEnds) {
    // Enough rows for the marks to take several slices.
    {
        Transaction t(conn);
        for (int i = 0; i < 9000; ++i)
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, ?)"),
                         {QStringLiteral("Q%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("zz %1").arg(i)});
        t.commit();
        total += 9000;
    }
    const struct {
        int col;
        const char* typed;
    } cases[] = {{0, "P0002"}, {0, "Q0850"}, {1, "a1b"}, {1, "ZZ 4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        QStringList ids, keys;
        QSqlQuery q = conn.Query(
            QStringLiteral("SELECT id, %1 FROM tb_ar_person ORDER BY %2, id")
                .arg(c.col == 0 ? QStringLiteral("id") : QStringLiteral("name"),
                     conn.dialect().textSortKey(c.col == 0 ? QStringLiteral("id") : QStringLiteral("name"))));
        while (q.next()) {
            ids << q.value(0).toString();
            keys << q.value(1).toString();
        }
        q.finish();
        int place = -1;
        for (int i = 0; place < 0 && i < keys.size(); ++i)
            if (keys[i].startsWith(typed, Qt::CaseInsensitive)) place = i;
        ASSERT_GT(place, 0);
        struct {
            bool pendingBefore = false, pendingAfterKeys = false, countKnownAfterKeys = true;
            QString text, id, idAfterWork;
            int row = -1, viewRow = -1, rowAfterWork = -1, viewRowAfterWork = -1, count = -1;
        } seen;
        search(
            [&](frmSearch& w) {
                w.chkSection->setChecked(false);
                w.DataGrid_HeadClick(c.col);
                QuerySource& a = *w.Adodc1;
                // A slice of the idle work, then the keys typed.
                QCoreApplication::processEvents();
                seen.pendingBefore = !a.IsComplete();
                for (const QChar ch : typed)
                    QCoreApplication::postEvent(w.txtFind, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, ch));
                QCoreApplication::processEvents();
                seen.text = w.txtFind->text();
                seen.pendingAfterKeys = !a.IsComplete();
                seen.countKnownAfterKeys = a.IsCountKnown();
                seen.row = a.CurrentRow();
                seen.viewRow = w.DataGrid->view()->currentIndex().row();
                seen.id = currentId(w);
                QElapsedTimer limit;
                limit.start();
                while (!a.IsComplete() && limit.elapsed() < 60000) QCoreApplication::processEvents();
                seen.count = a.IsCountKnown() ? a.rowCount() : -1;
                seen.rowAfterWork = a.CurrentRow();
                seen.viewRowAfterWork = w.DataGrid->view()->currentIndex().row();
                seen.idAfterWork = currentId(w);
                w.cmdCancel->click();
            },
            QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
            QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
        EXPECT_TRUE(seen.pendingBefore);
        EXPECT_EQ(seen.text, typed);
        EXPECT_TRUE(seen.pendingAfterKeys);
        EXPECT_FALSE(seen.countKnownAfterKeys);
        EXPECT_EQ(seen.id, ids[place]);
        EXPECT_GT(seen.row, 0);
        EXPECT_LE(seen.row, place);
        EXPECT_EQ(seen.viewRow, seen.row);
        EXPECT_EQ(seen.count, total);
        EXPECT_EQ(seen.rowAfterWork, place);
        EXPECT_EQ(seen.viewRowAfterWork, place);
        EXPECT_EQ(seen.idAfterWork, ids[place]);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages.empty());
    }
}

TEST_P(SearchWindowTest, ABoundValueIsNeverPartOfTheText) {
    ScopedAnswers answering;
    QStringList ids;
    answering.searchWindow([&](frmSearch& w) {
        ids = allIds(*w.Adodc1);
        w.cmdCancel->click();
    });
    SearchData(
        kPersonSql,
        {QStringLiteral("name = ? OR name = ?"), {QStringLiteral("O'Neil Trading"), QStringLiteral("x' OR '1'='1")}},
        QStringLiteral("id"), kDefault, kCaptions, 10);
    EXPECT_EQ(ids, QStringList{QStringLiteral("C002")});
}

// Ctrl+End pressed on the grid, right after the window opens or after a find far down, shows
// the last row selected before the rows are counted; Page Up reads the rows above it, and once
// the idle work is done they stand at their places, counted; Ctrl+Home and Ctrl+End land right.
TEST_P(PagedSearchTest, CtrlEndShowsTheLastRowBeforeTheCountAndTheKeysAfterItLandRight) {
    const QStringList byName = idsBySortKey(QStringLiteral("name"), true);
    ASSERT_EQ(byName.size(), total);
    const QString farName =
        conn.Scalar(QStringLiteral("SELECT name FROM tb_ar_person WHERE id = ?"), {byName[total * 3 / 4]}).toString();
    for (const bool findFirst : {false, true}) {
        SCOPED_TRACE(findFirst ? "after a find far down" : "right after opening");
        grid_end::Seen seen;
        search(
            [&](frmSearch& w) {
                w.show();
                w.DataGrid_HeadClick(1);
                if (findFirst) w.txtFind->setText(farName);
                seen = grid_end::pressEnd(w, 0);
                w.cmdCancel->click();
            },
            QStringLiteral("id"), 10, QVariant(), QStringLiteral("SELECT id, name FROM tb_ar_person"),
            QStringLiteral("รหัสลูกค้า,ชื่อลูกค้า|id,name"));
        grid_end::expectEnd(seen, byName);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_DB_TEST(PagedSearchTest);

class DataGridTest : public SearchWindowTest {
protected:
    // 1000 rows N0000..N0999 with names in the reverse order.
    void createBig() {
        conn.Execute(QStringLiteral("CREATE TABLE big (id VARCHAR(10), name VARCHAR(20))"));
        Transaction t(conn);
        for (int i = 0; i < 1000; ++i)
            conn.Execute(QStringLiteral("INSERT INTO big (id, name) VALUES (?, ?)"),
                         {QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("M%1").arg(999 - i, 4, 10, QLatin1Char('0'))});
        t.commit();
    }
    static QStringList expectedIds() {
        QStringList ids;
        for (int i = 0; i < 1000; ++i) ids << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
        return ids;
    }
};

TEST_P(DataGridTest, RowsAreReadInBatchesAsTheyAreNeeded) {
    createBig();
    QuerySource a;
    a.setFetchInBackground(false);
    a.setBatchSize(50);
    a.setConnection(&conn);
    a.setRecordSource(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
    a.Refresh();
    EXPECT_EQ(a.FetchedCount(), 50);
    EXPECT_EQ(a.rowCount(), 50);
    EXPECT_EQ(a.RecordCount(), 1000);
    EXPECT_TRUE(a.canFetchMore(QModelIndex()));
    EXPECT_EQ(a.CurrentRow(), 0);

    a.fetchMore(QModelIndex());
    EXPECT_EQ(a.rowCount(), 100);
    const int found = a.FindRow(0, [](const QVariant& v) { return v.toString() == QLatin1String("N0777"); });
    EXPECT_EQ(found, 777);
    EXPECT_GE(a.FetchedCount(), 778);
    EXPECT_EQ(a.FindRow(0, [](const QVariant& v) { return v.toString() == QLatin1String("none"); }), -1);
    EXPECT_TRUE(a.IsComplete());
    EXPECT_FALSE(a.canFetchMore(QModelIndex()));

    a.MoveLast();
    EXPECT_EQ(a.Value(QStringLiteral("ID")).toString(), QStringLiteral("N0999"));
    a.MoveNext();
    EXPECT_TRUE(a.IsEOF());
    EXPECT_THROW(a.Value(0), SvError);
    EXPECT_THROW(a.MoveNext(), SvError);
    a.MoveFirst();
    EXPECT_THROW(a.Value(QStringLiteral("nosuch")), SvError);

    a.Sort(1, true);  // by name: the ids come back reversed
    EXPECT_EQ(a.FetchedCount(), 50);
    EXPECT_EQ(a.RecordCount(), 1000);
    EXPECT_EQ(a.Value(0).toString(), QStringLiteral("N0999"));
    EXPECT_EQ(a.RecordSource(), QStringLiteral("SELECT * FROM (\nSELECT id, name FROM big\n) sv_sort ORDER BY ") +
                                    conn.dialect().textSortKey(QStringLiteral("sv_sort.\"name\"")) +
                                    QStringLiteral(" ASC "));
    a.Sort(0, false);  // a second sort orders the same text, not the last sort's
    EXPECT_EQ(a.Value(0).toString(), QStringLiteral("N0999"));
    EXPECT_EQ(a.RecordSource(), QStringLiteral("SELECT * FROM (\nSELECT id, name FROM big\n) sv_sort ORDER BY ") +
                                    conn.dialect().textSortKey(QStringLiteral("sv_sort.\"id\"")) +
                                    QStringLiteral(" DESC "));
    EXPECT_EQ(a.RecordCount(), 1000);
}

TEST_P(DataGridTest, OnlyTheFirstRowsAreAskedForAQueryAboutToBeSortedAgain) {
    createBig();
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "data changed meanwhile" : "same data");
        QuerySource a;
        a.setFetchInBackground(false);
        a.setBatchSize(50);
        a.setConnection(&conn);
        a.setRecordSource(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
        a.RefreshFirstRows();
        EXPECT_EQ(a.FetchedCount(), 50);
        EXPECT_FALSE(a.IsComplete());
        EXPECT_TRUE(a.canFetchMore(QModelIndex()));
        a.setCurrentRow(10);
        QStringList expected = expectedIds();
        if (changed) {
            // A row that now sorts first: the full query's rows replace the ones held.
            conn.Execute(QStringLiteral("INSERT INTO big (id, name) VALUES ('N', 'x')"));
            expected.prepend(QStringLiteral("N"));
        }
        EXPECT_EQ(allIds(a), expected);
        EXPECT_EQ(a.RecordCount(), expected.size());
        EXPECT_EQ(a.CurrentRow(), 10);
        EXPECT_TRUE(a.IsComplete());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DataGridTest, AQueryEndingInACommentIsCountedAndSorted) {
    createBig();
    QuerySource a;
    a.setFetchInBackground(false);
    a.setBatchSize(10);
    a.setConnection(&conn);
    a.setRecordSource(QStringLiteral("SELECT id, name FROM big ORDER BY id -- by code"));
    a.RefreshFirstRows();
    EXPECT_EQ(a.RecordCount(), 1000);
    EXPECT_EQ(a.FetchedCount(), 10);
    a.Sort(0, false);
    EXPECT_EQ(a.Value(0).toString(), QStringLiteral("N0999"));
    a.Sort(1, false);
    EXPECT_EQ(a.Value(0).toString(), QStringLiteral("N0000"));
    EXPECT_EQ(a.RecordCount(), 1000);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DataGridTest, TextSortsCaseBlindAlsoForComputedColumns) {
    QuerySource a;
    a.setConnection(&conn);
    // Computed text, a name given twice (sorted by position) and a numeric column.
    a.setRecordSource(
        QStringLiteral("SELECT id, name || '' AS shown, id AS ID, credit FROM tb_ar_person WHERE id <> 'C009'"));
    a.Refresh();
    a.Sort(1, true);
    const QStringList byShown = allIds(a);
    EXPECT_LT(byShown.indexOf(QStringLiteral("c005")), byShown.indexOf(QStringLiteral("C002")));  // abc, O'Neil
    EXPECT_LT(byShown.indexOf(QStringLiteral("C002")), byShown.indexOf(QStringLiteral("C007")));  // O'Neil, XABC
    a.Sort(2, false);
    EXPECT_EQ(allIds(a).first(), QStringLiteral("C008"));
    a.Sort(3, false);  // numbers by value; where a null goes is the engine's own rule
    QStringList byCredit = allIds(a);
    byCredit.removeOne(QStringLiteral("c005"));
    EXPECT_EQ(byCredit, (QStringList{QStringLiteral("C001"), QStringLiteral("C004"), QStringLiteral("C002"),
                                     QStringLiteral("C006"), QStringLiteral("C007"), QStringLiteral("C008"),
                                     QStringLiteral("C003")}));
}

TEST_P(DataGridTest, AHeldQueryCutOffByAnotherStatementIsReadAgainWithoutLosingRows) {
    createBig();
    QuerySource a;
    a.setFetchInBackground(false);
    a.setBatchSize(10);
    a.setConnection(&conn);
    a.setRecordSource(QStringLiteral("SELECT id FROM big ORDER BY id"));
    a.Refresh();
    // Another statement on the same connection while rows remain unread.
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM big")).toInt(), 1000);
    a.fetchMore(QModelIndex());
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM big")).toInt(), 1000);
    EXPECT_EQ(allIds(a), expectedIds());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// A list whose session the server ends while its rows arrive tells the lost session plainly
// and shows no row of the read cut short as read.
TEST_P(DataGridTest, AListWhoseSessionEndsWhileItsRowsArriveTellsIt) {
    if (!isPg()) GTEST_SKIP() << "only a server's session can be ended under a read";
    conn.Execute(QStringLiteral("CREATE TABLE big (id VARCHAR(10), name VARCHAR(20))"));
    conn.Execute(
        QStringLiteral("INSERT INTO big (id, name) SELECT 'N' || lpad(g::text, 5, '0'), 'M' || g FROM "
                       "generate_series(1, 20000) g"));
    QuerySource a;
    a.setFetchInBackground(false);
    a.setBatchSize(50);
    a.setConnection(&conn);
    a.setRecordSource(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
    a.Refresh();
    QStringList failed;
    QObject::connect(&a, &QuerySource::FetchFailed, [&](const QString& e) { failed << e; });
    {
        CutRead cut(conn, connectionText(), QStringLiteral("big"), QStringLiteral("name"), 10000, QStringLiteral("id"));
        a.FetchAll();
        EXPECT_TRUE(cut.cut());
    }
    EXPECT_EQ(failed, QStringList{DbConnectionLost::readText()});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().prompt, DbConnectionLost::readText());
    EXPECT_LT(a.rowCount(), 10000);
    // Read again, the list is whole.
    a.Refresh();
    a.FetchAll();
    EXPECT_EQ(a.rowCount(), 20000);
}

TEST_P(DataGridTest, RowsAreReadInIdleTime) {
    createBig();
    QuerySource a;
    a.setBatchSize(20);
    a.setConnection(&conn);
    a.setRecordSource(QStringLiteral("SELECT id FROM big"));
    a.Refresh();
    EXPECT_EQ(a.FetchedCount(), 20);
    QElapsedTimer t;
    t.start();
    while (!a.IsComplete() && t.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_TRUE(a.IsComplete());
    EXPECT_EQ(a.rowCount(), 1000);
}

// Rows read after the last row in sight grow the scroll range without painting the rows in
// sight again; rows read into sight are painted.
TEST_P(DataGridTest, RowsReadPastTheSightGrowTheScrollRangeAndOnlyRowsInSightArePainted) {
    createBig();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    };
    // The rows' height follows the programs' face: the taller grid is given room for more
    // rows than a first showing reads (two batches), whatever the face.
    const int row = RecordGrid().view()->verticalHeader()->defaultSectionSize();
    const struct {
        int height;  // of the grid: 20 rows fill it, or not
        bool intoSight;
    } cases[] = {{200, false}, {45 * row, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        QuerySource a;
        a.setFetchInBackground(false);
        a.setBatchSize(20);
        a.setConnection(&conn);
        a.setRecordSource(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
        a.Refresh();
        RecordGrid g;
        g.setDataSource(&a);
        g.resize(300, c.height);
        g.show();
        QApplication::processEvents();
        QTableView* view = g.view();
        ASSERT_EQ(view->rowAt(view->viewport()->height() - 1) < 0, c.intoSight);
        const int rangeBefore = view->verticalScrollBar()->maximum();
        PaintCount counted;
        view->viewport()->installEventFilter(&counted);
        ASSERT_TRUE(a.EnsureRow(59));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();  // a layout put off, its paints
        view->viewport()->removeEventFilter(&counted);
        EXPECT_EQ(counted.paints > 0, c.intoSight);
        EXPECT_GT(view->verticalScrollBar()->maximum(), rangeBefore);
        // The range reaches the rows read.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(a.index(59, 0))));
    }
}

// Rows read into sight are answered as the table view itself answers a new count of rows:
// laid out once, after the events in hand, not at once on every count.
TEST_P(DataGridTest, RowsReadIntoSightAreLaidOutOnceTheEventsInHandAreHandled) {
    createBig();
    QuerySource a;
    a.setFetchInBackground(false);
    a.setBatchSize(8);
    a.setConnection(&conn);
    a.setRecordSource(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
    a.Refresh();
    RecordGrid g;
    g.resize(300, 300);
    g.setDataSource(&a);
    g.show();
    QTableView* view = g.view();
    ASSERT_LT(view->rowAt(view->viewport()->height() - 1), 0);  // eight rows leave room under them
    const int rangeBefore = view->verticalScrollBar()->maximum();
    ASSERT_TRUE(a.EnsureRow(15));
    ASSERT_GE(view->rowAt(view->viewport()->height() - 1), 0);  // sixteen go past the sight
    EXPECT_EQ(view->verticalScrollBar()->maximum(), rangeBefore);
    QApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->maximum(), rangeBefore);
}

TEST_P(DataGridTest, TheGridShowsTheCurrentRowCaptionsWidthsAndFormats) {
    QuerySource a;
    a.setConnection(&conn);
    a.setRecordSource(
        QStringLiteral("SELECT id, credit, birth, COALESCE(credit, 0) * 2 AS twice FROM tb_ar_person ORDER BY id"));
    a.Refresh();
    RecordGrid g;
    g.setDataSource(&a);
    ASSERT_EQ(g.Cols(), 4);
    EXPECT_EQ(g.ColumnCaption(1), QStringLiteral("credit"));
    g.setColumnCaption(1, QStringLiteral("วงเงิน"));
    EXPECT_EQ(a.headerData(1, Qt::Horizontal).toString(), QStringLiteral("วงเงิน"));
    EXPECT_EQ(g.ColumnIndex(QStringLiteral("BIRTH")), 2);
    EXPECT_EQ(g.ColumnFieldType(0), QuerySource::adVarChar);
    EXPECT_EQ(g.ColumnFieldType(1), QuerySource::adNumeric);
    EXPECT_EQ(g.ColumnFieldType(2), QuerySource::adDBTimeStamp);
    EXPECT_EQ(g.ColumnFieldType(3), QuerySource::adNumeric);

    // The current row follows the data control and the user's choice in the view.
    EXPECT_EQ(g.view()->currentIndex().row(), 0);
    a.setCurrentRow(3);
    EXPECT_EQ(g.view()->currentIndex().row(), 3);
    g.view()->setCurrentIndex(a.index(5, 0));
    EXPECT_EQ(a.CurrentRow(), 5);
    EXPECT_EQ(g.Row(), 5);
    EXPECT_EQ(g.ColumnValue(QStringLiteral("id")).toString(), a.ValueAt(5, 0).toString());

    // Numbers show the same on both engines; the number format adds commas and places.
    a.setCurrentRow(0);  // C001
    EXPECT_EQ(g.CellText(1), QStringLiteral("1250.5"));
    EXPECT_EQ(g.CellText(3), QStringLiteral("2501"));
    g.setColumnNumberFormat(1, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g.CellText(1), QStringLiteral("1,250.50"));
    gobjKeelwork().setYearLang(kLangEnglish);
    EXPECT_EQ(g.CellText(2), QStringLiteral("2024-01-05"));
    g.setColumnDateText(2, true);
    EXPECT_EQ(g.CellText(2), QStringLiteral("05/01/2024"));

    // Widths are in twips, and a sort that keeps the fields keeps widths and captions.
    g.setColumnWidth(0, 2880);
    EXPECT_EQ(g.ColumnWidth(0), 2880);
    int clicked = -1;
    QObject::connect(&g, &RecordGrid::HeadClick, [&](int col) { clicked = col; });
    g.setSortOnHeadClick(true);
    emit g.view()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(allIds(a), idsOrderedBy(QStringLiteral("credit ASC")));
    EXPECT_TRUE(a.RecordSource().endsWith(QStringLiteral("\nORDER BY 2 ASC "))) << a.RecordSource().toStdString();
    EXPECT_EQ(g.ColumnWidth(0), 2880);
    EXPECT_EQ(g.ColumnCaption(1), QStringLiteral("วงเงิน"));
    EXPECT_EQ(g.ColumnNumberFormat(1), QStringLiteral("#,##0.00"));
}

INSTANTIATE_DB_TEST(SearchWindowTest);
INSTANTIATE_DB_TEST(DataGridTest);
