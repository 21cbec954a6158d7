// The look-up catalogue: every entry names what the schema holds, and the look-up box, the
// name and existence look-ups and the in-use check work through it on either engine.
#include "catalog/CompanyViews.h"
#include "catalog/LookupCatalog.h"
#include "control/Inkfield.h"
#include "forms/LookupBox.h"
#include "forms/mLookup.h"
#include "schema/SchemaRegistry.h"
#include "session/MenuRegistry.h"
#include "support/CompanyDbFixture.h"
#include "support/ModalAnswers.h"
#include "widgets/QuerySource.h"
#include "widgets/SearchData.h"
#include "widgets/frmSearch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Checks the look-up catalogue in two stages. The plain tests need no database: they walk
// codeCatalog() and compare each entry with the schema registry, the menu windows and the two
// stored numberings. The parameterised tests then create the schema in a company database, store a
// few rows and drive the same entries through codeName, codeExists, isCodeInUse, LookupBox and the
// search window. They work through the fixture's conn and the shared gobjConnection(), and several
// finish by checking that the fixture's errors list stayed empty.
constexpr int kKindCount = static_cast<int>(CodeKind::ControlAccount) + 1;

std::string name(const CodeLookup& e) { return e.table.toStdString(); }

// Takes the part before the first bar and splits it at the commas, so "Code,Name|..." gives two
// headings.
QStringList captionHeadings(const CodeSearch& s) {
    return s.captions.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(','));
}

TEST(LookupCatalog, OneEntryPerKindInKindOrder) {
    const QVector<CodeLookup>& c = codeCatalog();
    // Fatal on purpose: the loop indexes c up to kKindCount, so a short catalogue must stop here.
    // The count comes from ControlAccount, so a kind added after it, with its own entry, fails
    // here until the constant follows.
    ASSERT_EQ(c.size(), kKindCount);
    for (int i = 0; i < kKindCount; ++i) {
        EXPECT_EQ(static_cast<int>(c.at(i).kind), i);
        // Compares addresses, not contents: codeLookup must hand out the catalogue's own element,
        // and the entry for kind i must sit at position i.
        EXPECT_EQ(&codeLookup(static_cast<CodeKind>(i)), &c.at(i));
    }
}

// Every table, column and view an entry names is in the schema registry.
TEST(LookupCatalog, NamesOnlyWhatTheSchemaHolds) {
    const schema::Registry& reg = schema::Registry::instance();
    for (const CodeLookup& e : codeCatalog()) {
        SCOPED_TRACE(name(e));
        const schema::Table* t = reg.table(e.table);
        // An entry may name a view instead of a table. It then has no prefix and no second key,
        // and its key and name columns are not looked up here.
        if (!t) {
            EXPECT_TRUE(reg.view(e.table)) << "no table or view " << name(e);
            EXPECT_FALSE(e.titled);
            EXPECT_TRUE(e.secondKeyColumn.isEmpty());
        } else {
            EXPECT_TRUE(t->column(e.keyColumn)) << e.keyColumn.toStdString();
            if (!e.nameColumn.isEmpty()) {
                EXPECT_TRUE(t->column(e.nameColumn)) << e.nameColumn.toStdString();
            }
            // A titled entry has a prefix put before its name, so its table needs the prefixid
            // column.
            if (e.titled) {
                EXPECT_TRUE(t->column(QStringLiteral("prefixid")));
            }
            if (!e.secondKeyColumn.isEmpty()) {
                EXPECT_TRUE(t->column(e.secondKeyColumn));
            }
        }
        if (!e.inUseView.isEmpty()) {
            EXPECT_TRUE(reg.view(e.inUseView)) << e.inUseView.toStdString();
        }
        // Reads as an implication: use places may be listed only where an in-use view exists,
        // while a view without listed places is allowed.
        EXPECT_TRUE(e.usePlaces.isEmpty() || !e.inUseView.isEmpty()) << "places named without a lock";
        for (const CodeUsePlace& p : e.usePlaces) {
            const schema::Table* place = reg.table(p.table);
            // Fatal because place is dereferenced next; a missing table ends the whole test, not
            // just this entry.
            ASSERT_TRUE(place) << p.table.toStdString();
            EXPECT_TRUE(place->column(p.column)) << p.table.toStdString() << "." << p.column.toStdString();
            EXPECT_FALSE(p.caption.isEmpty());
        }
        if (e.series) {
            EXPECT_FALSE(seriesId(*e.series).isEmpty());
        }
        EXPECT_FALSE(uf_get_search_caption(e.search.title).isEmpty());
        EXPECT_TRUE(e.search.captions.contains(QLatin1Char('|')));
        EXPECT_FALSE(e.search.field.isEmpty());
        EXPECT_GE(e.search.column, 0);
        // The column counts from 0 over the headings, so with two headings only 0 and 1 pass.
        EXPECT_LT(e.search.column, captionHeadings(e.search).size());
    }
}

// A master window named by the catalogue is one the menus open, or one of the master
// forms that only look-up boxes open.
TEST(LookupCatalog, MasterWindowsAreKnownWindows) {
    QStringList windows;
    for (const MenuItem& m : allMenuItems()) windows << m.window;
    windows << QStringLiteral("frm_Sys_Branch") << QStringLiteral("frm_sys_vendercode");
    for (const CodeLookup& e : codeCatalog())
        if (!e.window.isEmpty()) {
            EXPECT_TRUE(windows.contains(e.window)) << e.window.toStdString();
        }
}

// The stored numbers of the two named look-ups reach kinds that can answer them.
TEST(LookupCatalog, StoredNumbersReachKindsThatAnswer) {
    int names = 0;
    for (int n = -1; n <= 41; ++n) {
        const std::optional<NameNumber> k = nameNumberKind(n);
        // A number that stands for no kind gives an empty optional and is passed over.
        if (!k) continue;
        ++names;
        const CodeLookup& e = codeLookup(k->kind);
        EXPECT_FALSE(e.nameColumn.isEmpty()) << "name number " << n;
        // Checked one way only: a number that asks for the prefix needs a titled entry, but a
        // number that does not may still reach one.
        if (k->titled) {
            EXPECT_TRUE(e.titled) << "name number " << n;
        }
    }
    // Pins how many numbers from -1 to 41 answer, so giving a kind to a further number in that
    // range, or dropping one, must be matched here.
    EXPECT_EQ(names, 26);

    QList<CodeKind> seen;
    for (int n = -1; n <= 41; ++n) {
        const std::optional<CodeKind> k = existsNumberKind(n);
        if (!k) continue;
        // Existence numbers must map one to one to kinds. The loop over name numbers above makes
        // no such demand.
        EXPECT_FALSE(seen.contains(*k)) << "two existence numbers for one kind, " << n;
        seen << *k;
    }
    EXPECT_EQ(seen.size(), 28);
    // Where both numberings know a number for the same table, they name the same kind.
    for (int n : {0, 3, 8, 9, 10, 11, 14, 15, 16, 20, 21, 22, 23, 24, 26, 27, 28, 32})
        EXPECT_EQ(nameNumberKind(n)->kind, *existsNumberKind(n)) << n;
}

// ---- on a company database of either engine -----------------------------------------------

class LookupCatalogDbTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip inside the base SetUp only returns from that call, so it has
        // to be tested here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        schema::createSchema(conn);
        openShared();
    }
    void TearDown() override { CompanyDbTest::TearDown(); }
};

// Each search runs and gives back its field; each name and existence query finds a code
// stored with a quote in it, case-blind, and nothing else.
TEST_P(LookupCatalogDbTest, EveryEntryQueriesItsTable) {
    const schema::Registry& reg = schema::Registry::instance();
    for (const CodeLookup& e : codeCatalog()) {
        SCOPED_TRACE(name(e));
        // The search runs without any condition. Its record describes the result columns even when
        // no row comes back, so empty tables are enough for these checks.
        QSqlQuery q = conn.Query(e.search.sql);
        const QSqlRecord r = q.record();
        // The field can be a list, such as "bookid,docno" for the unposted vouchers, and each part
        // must be a result column.
        for (const QString& f : e.search.field.split(QLatin1Char(',')))
            EXPECT_GE(r.indexOf(f), 0) << "search lacks " << f.toStdString();
        // The query may return more columns than there are headings, but not fewer.
        EXPECT_GE(r.count(), captionHeadings(e.search).size());

        // No row can be stored for an entry backed by a view, so it only has to answer that an
        // unknown code does not exist.
        if (!reg.table(e.table)) {
            EXPECT_FALSE(codeExists(e.kind, QStringLiteral("NONE")));
            continue;
        }
        // The quote would end a string literal if the code were pasted into the SQL text, so
        // finding this row shows that the queries cope with it.
        const QString code = QStringLiteral("K'1");
        const QString given = QStringLiteral("Name of K1");
        // The code, its name, and a filler in every other column that must hold a value.
        QStringList columns{e.keyColumn};
        QVariantList values{code};
        if (!e.nameColumn.isEmpty()) {
            columns << e.nameColumn;
            values << given;
        }
        for (const schema::Column& c : reg.table(e.table)->columns) {
            // Key columns are filled even when not marked as not null. Identity columns, columns
            // with a default and those already listed are left out, so the insert names no column
            // twice.
            const bool needed = c.notNull || reg.table(e.table)->key.contains(c.name, Qt::CaseInsensitive);
            if (!needed || c.identity || !c.defaultValue.isEmpty() || columns.contains(c.name, Qt::CaseInsensitive))
                continue;
            columns << c.name;
            // The filler follows the column type: "X" for text, midnight on 1 January 2024 for a
            // date, 0 for the rest.
            values << (c.isText()                         ? QVariant(QStringLiteral("X"))
                       : c.type == schema::Type::DateTime ? QVariant(QDateTime(QDate(2024, 1, 1), QTime()))
                                                          : QVariant(0));
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        // Kinds may share a table.
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(e.table, e.keyColumn), {code});
        // Only table and column names are put into the text; the values are bound, one mark for
        // each column, so three columns give "?,?,?".
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(e.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
        // A kind without a name column must answer with an empty name even though its code exists.
        const QString expected = e.nameColumn.isEmpty() ? QString() : given;
        EXPECT_EQ(codeName(e.kind, QStringLiteral("k'1")), expected);
        EXPECT_EQ(codeName(e.kind, code, true), expected);  // no prefix: the name alone
        // "K'" is the start of the stored code and "K'1X" runs past it. Neither may match, so the
        // look-ups have to compare the whole code.
        EXPECT_EQ(codeName(e.kind, QStringLiteral("K'")), QString());
        EXPECT_TRUE(codeExists(e.kind, QStringLiteral("k'1")));
        EXPECT_FALSE(codeExists(e.kind, QStringLiteral("K'1X")));
        // Rows stored for earlier kinds are still in the database, so this also demands that none
        // of them counts as a use of the code in this kind's view.
        if (!e.inUseView.isEmpty()) {
            EXPECT_FALSE(isCodeInUse(conn, e.kind, code));
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The places an in-use message names are uses its view counts.
TEST_P(LookupCatalogDbTest, UsePlacesAreUsesOfTheView) {
    const schema::Registry& reg = schema::Registry::instance();
    for (const CodeLookup& e : codeCatalog()) {
        if (e.inUseView.isEmpty()) continue;
        // Works on the view's text for the engine under test, so no rows are needed.
        const QString text = reg.view(e.inUseView)->select(conn.dialect());
        for (const CodeUsePlace& p : e.usePlaces) {
            // For column bankid in tb_sys_bankbook this matches "SELECT bankid AS ID FROM
            // tb_sys_bankbook", in any case and spacing. The closing word boundary keeps
            // tb_ic_stockcard from being satisfied by tb_ic_stockcardavg.
            const QRegularExpression use(
                QStringLiteral("SELECT\\s+%1\\s+AS\\s+ID\\s+FROM\\s+%2\\b").arg(p.column, p.table),
                QRegularExpression::CaseInsensitiveOption);
            EXPECT_TRUE(use.match(text).hasMatch()) << e.inUseView.toStdString() << ": " << p.table.toStdString();
        }
    }
}

// A code set again shows the name it found unread; a code that named nothing, or a name
// asked for afresh, is read from the company.
TEST_P(LookupCatalogDbTest, ALookUpBoxReadsANameAgainOnlyWhenItMayHaveChanged) {
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'Bangkok Bank')"));
    QWidget form;
    auto* lookup = new LookupBox(&form, QStringLiteral("txtbankid"), QStringLiteral("lblBankname"), CodeKind::Bank);
    QStringList sent;
    // Records only the statements sent while the text is being set. The trace is switched off
    // again because it writes into a local list, and statements sent between calls must not be
    // counted.
    const auto setCode = [&](const QString& code) {
        sent.clear();
        gobjConnection().traceStatements(&sent);
        lookup->box()->setText(code);
        gobjConnection().traceStatements(nullptr);
        return lookup->label()->text();
    };
    EXPECT_EQ(setCode(QStringLiteral("BBL")), QStringLiteral("Bangkok Bank"));
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_EQ(setCode(QString()), QString());
    EXPECT_EQ(setCode(QStringLiteral("BBL")), QStringLiteral("Bangkok Bank"));
    // The second BBL sent no statement: the name came from what the box remembered, although the
    // code had been cleared in between.
    EXPECT_TRUE(sent.isEmpty());

    EXPECT_EQ(setCode(QStringLiteral("KTB")), QString());
    EXPECT_EQ(setCode(QString()), QString());
    // The bank is added only after KTB was looked up in vain. Had the box remembered the miss, the
    // next set would still show an empty name.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('KTB', 'Krung Thai')"));
    EXPECT_EQ(setCode(QStringLiteral("KTB")), QStringLiteral("Krung Thai"));

    conn.Execute(QStringLiteral("UPDATE tb_sys_bank SET bankname = 'Krungthai Bank' WHERE bankid = 'KTB'"));
    // The box still holds KTB and has already found "Krung Thai", so showName has to read past the
    // remembered name to show the new one.
    lookup->showName();
    EXPECT_EQ(lookup->label()->text(), QStringLiteral("Krungthai Bank"));
    EXPECT_EQ(lookup->label()->toolTip(), QStringLiteral("Krungthai Bank"));
}

// The look-up box names, checks, searches and opens what the catalogue says.
TEST_P(LookupCatalogDbTest, LookupBoxWorksThroughTheCatalogue) {
    ScopedAnswers answering;
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bank (bankid, bankname) VALUES ('BBL', 'Bangkok Bank'), "
                       "('SCB', 'Siam Commercial')"));
    QWidget form;
    int picks = 0;
    auto* lookup = new LookupBox(&form, QStringLiteral("txtbankid"), QStringLiteral("lblBankname"), CodeKind::Bank,
                                 [&] { ++picks; });
    EXPECT_EQ(lookup->row()->objectName(), QStringLiteral("fratxtbankid"));

    // Typed in lower case while the stored code is BBL; both the name and the existence check must
    // ignore case.
    lookup->box()->setText(QStringLiteral("bbl"));
    EXPECT_EQ(lookup->label()->text(), QStringLiteral("Bangkok Bank"));
    EXPECT_TRUE(lookup->exists());
    lookup->box()->setText(QStringLiteral("XX"));
    EXPECT_TRUE(lookup->label()->text().isEmpty());
    EXPECT_FALSE(lookup->exists());

    QString title;
    QString pick = QStringLiteral("SCB");
    // Registered before us_find, which opens the window. It captures pick by reference, so one
    // handler serves both finds: "SCB" is searched for and accepted, an empty pick cancels.
    answering.searchWindow([&](frmSearch& w) {
        title = w.windowTitle();
        if (pick.isEmpty()) {
            w.cmdCancel->click();
            return;
        }
        // Chooses the first column, the code, before the text is typed, so that SCB is sought
        // among the codes and not the names.
        w.DataGrid_HeadClick(0);
        w.txtFind->setText(pick);
        w.cmdOk->click();
    });
    lookup->us_find();
    EXPECT_EQ(title, uf_get_search_caption(codeLookup(CodeKind::Bank).search.title));
    EXPECT_EQ(lookup->box()->Text(), QStringLiteral("SCB"));
    EXPECT_EQ(lookup->label()->text(), QStringLiteral("Siam Commercial"));
    // Only a pick from the search window runs the callback; the two codes set directly above did
    // not count.
    EXPECT_EQ(picks, 1);
    pick.clear();
    lookup->us_find();  // nothing picked: the code stays
    EXPECT_EQ(lookup->box()->Text(), QStringLiteral("SCB"));
    EXPECT_EQ(picks, 1);

    int opened = 0;
    // A QPointer turns null if the window is destroyed elsewhere, so the later check and delete
    // never meet a dangling pointer.
    QPointer<QWidget> window;
    // Puts a plain widget in place of the bank master window and counts how often one is created.
    registerWindow(codeLookup(CodeKind::Bank).window, [&] {
        ++opened;
        window = new QWidget;
        return window.data();
    });
    lookup->add();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    lookup->add();  // the one instance is shown again
    EXPECT_EQ(opened, 1);
    // The registered function holds references to locals of this test, so it is replaced by an
    // empty one before they go out of scope.
    registerWindow(codeLookup(CodeKind::Bank).window, {});
    delete window.data();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The persons' finds open searching and sorted by the name, the column their caller names
// counting from 0 (the prefix column before it is offered too).
TEST_P(LookupCatalogDbTest, PersonFindsOpenOnTheNameColumn) {
    ScopedAnswers answering;
    // The prefixes are chosen to oppose the names: alpha gets "zz", so sorting by prefix would put
    // it last, while sorting by name puts it first.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_prefix (prefixid, prefixname) VALUES ('A', 'aa'), ('Z', 'zz')"));
    const struct {
        CodeKind kind;
        const char* table;
        const char* heading;
    } cases[] = {{CodeKind::Customer, "tb_ar_person", "ชื่อลูกหนี้"}, {CodeKind::Supplier, "tb_ap_person", "ชื่อเจ้าหนี้"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Neither the code nor the prefix order puts the first name first.
        conn.Execute(QStringLiteral("INSERT INTO %1 (id, prefixid, name) VALUES ('P1', 'A', 'charlie'), "
                                    "('P2', 'Z', 'alpha'), ('P3', 'A', 'bravo')")
                         .arg(QLatin1String(c.table)));
        QString heading, first;
        // Reads the window as it opens, before any heading is clicked, then cancels. It is
        // registered again on each pass because it refers to that pass's locals.
        answering.searchWindow([&](frmSearch& w) {
            heading = w.cbofind->currentText();
            first = w.Adodc1->Value(QStringLiteral("id")).toString();
            w.cmdCancel->click();
        });
        QWidget form;
        auto* lookup = new LookupBox(&form, QStringLiteral("txtPersonid"), QStringLiteral("lblPersonname"), c.kind);
        lookup->us_find();
        EXPECT_EQ(heading, QString::fromUtf8(c.heading));
        // P2 is alpha. Sorted by code the first row would be P1, and sorted by prefix it would be
        // P1 or P3, so only the name order passes.
        EXPECT_EQ(first, QStringLiteral("P2"));
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The in-use check by kind counts the code in the kind's view, and fails closed.
TEST_P(LookupCatalogDbTest, InUseCheckByKind) {
    // One bank book is a use of two codes, BBL as its bank and SAV as its deposit type. Neither
    // needs a row in its own master table to be counted.
    conn.Execute(QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, bankid) VALUES ('B1', 'SAV', 'BBL')"));
    EXPECT_TRUE(isCodeInUse(conn, CodeKind::Bank, QStringLiteral("bbl")));
    EXPECT_TRUE(isCodeInUse(conn, CodeKind::DepositType, QStringLiteral("SAV")));
    EXPECT_FALSE(isCodeInUse(conn, CodeKind::BankBook, QStringLiteral("B1")));  // a book alone is no use
    EXPECT_FALSE(isCodeInUse(conn, CodeKind::Bank, QStringLiteral("SCB")));
    // A code of blanks only is no code, so it is not in use.
    EXPECT_FALSE(isCodeInUse(conn, CodeKind::Bank, QStringLiteral("  ")));
    EXPECT_FALSE(isCodeInUse(conn, CodeKind::Branch, QStringLiteral("BBL")));  // no view: never locked
    // Checked before the connection is closed, so that the single error expected at the end can
    // only come from the failed check.
    EXPECT_TRUE(errors.isEmpty());

    gobjConnection().Close();
    // SCB was free a moment ago. With the connection closed the uses cannot be counted, and the
    // answer must then be "in use", so that a failed check never frees a code for deletion.
    EXPECT_TRUE(isCodeInUse(gobjConnection(), CodeKind::Bank, QStringLiteral("SCB")));
    EXPECT_EQ(errors, QStringList{QStringLiteral("uf_is_used")});
}

// GoogleTest joins tests and instantiations when the program starts, so the tests of this fixture
// defined further down run on the same engines.
INSTANTIATE_DB_TEST(LookupCatalogDbTest);

}  // namespace

// A product that only a stock card or a cost layer names is in use: those rows would be
// left pointing at nothing.
TEST_P(LookupCatalogDbTest, StockCardsAndCostLayersKeepAProductInUse) {
    const char* rows[] = {
        "INSERT INTO tb_ic_stockcard (ITEMNO, DOCNO, PROID, UNITID, STOREID) VALUES (1, 'D1', 'P9', 'PCS', 'S1')",
        "INSERT INTO tb_ic_stockcardavg (DOCNO, PROID, UNITID, STOREID) VALUES ('D1', 'P9', 'PCS', 'S1')",
        "INSERT INTO tb_ic_calstock (PROID, ITEMNO) VALUES ('P9', 1)",
    };
    // All three tables are emptied on each pass, so the row just inserted is the only possible
    // use. Without that, the stock card from the first pass would hide a view that ignores cost
    // layers.
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_stockcard"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_stockcardavg"));
        conn.Execute(QStringLiteral("DELETE FROM tb_ic_calstock"));
        // Shows the product is free before the row goes in; the check after the insert asks for
        // "p9" to cover case as well.
        EXPECT_FALSE(isCodeInUse(conn, CodeKind::Product, QStringLiteral("P9")));
        conn.Execute(QString::fromLatin1(row));
        EXPECT_TRUE(isCodeInUse(conn, CodeKind::Product, QStringLiteral("p9")));
    }
}

// The searches narrowed from an entry's keep what their condition names, and only that.
TEST_P(LookupCatalogDbTest, NarrowedSearchesKeepWhatTheirConditionNames) {
    // The three vouchers cover each state of postgl: 0, 1 and NULL. V3 also sits in another book,
    // for the search by book below.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans (bookid, docno, postgl) VALUES ('JV', 'V1', 0), "
                       "('JV', 'V2', 1), ('GV', 'V3', NULL)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans2plm (docno, app_rec, doctype, docno_ref, bookid) VALUES "
                       "('S1', 'SAL', 'SC', 'A', 'JV'), ('S2', 'PUR', 'PC', 'B', 'JV')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES "
                       "('3100', 'Capital', '3', 0), ('1100', 'Cash', '1', 0)"));
    // Runs a search with an optional condition and returns one column. WHERE is simply appended,
    // so a search used with a condition must not end in a clause that cannot be followed by one.
    const auto keys = [&](const QString& sql, const SqlCondition& where, const QString& column) {
        QSqlQuery q =
            conn.Query(where.text.isEmpty() ? sql : sql + QStringLiteral(" WHERE ") + where.text, where.values);
        QStringList out;
        while (q.next()) out << q.value(column).toString();
        // Sorted so that the comparison does not depend on the order in which an engine returns
        // rows.
        out.sort();
        return out;
    };
    const CodeSearch unposted = unpostedJournalVoucherSearch();
    EXPECT_EQ(unposted.field, QStringLiteral("bookid,docno"));
    // The unposted search carries its condition in its own SQL, hence the empty one passed here. A
    // NULL postgl counts as unposted, so V3 is kept with V1 and only V2 drops out.
    EXPECT_EQ(keys(unposted.sql, {}, QStringLiteral("docno")), (QStringList{"V1", "V3"}));
    const CodeSearch& journal = codeLookup(CodeKind::JournalVoucher).search;
    EXPECT_EQ(keys(journal.sql, journalVouchersOfBook(QStringLiteral("JV")), QStringLiteral("docno")),
              (QStringList{"V1", "V2"}));
    // An empty book code narrows nothing: all three vouchers come back, GV's included.
    EXPECT_EQ(keys(journal.sql, journalVouchersOfBook(QString()), QStringLiteral("docno")).size(), 3);
    // The module is matched against app_rec: PUR keeps S2 and drops S1, though both belong to book
    // JV.
    EXPECT_EQ(keys(codeLookup(CodeKind::StagedVoucher).search.sql, stagedVouchersOfModule(QStringLiteral("PUR")),
                   QStringLiteral("docno")),
              (QStringList{"S2"}));
    // Type 3 keeps 3100 and drops 1100, whose type is 1.
    EXPECT_EQ(keys(everyAccountSearch().sql, accountsOfType(QStringLiteral("3")), QStringLiteral("accno")),
              (QStringList{"3100"}));
}
