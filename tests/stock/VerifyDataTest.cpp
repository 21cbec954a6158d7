// The inventory data verification window on both engines: movement lines whose product,
// unit or store code the masters lack are listed on their tabs (an empty code counts, a
// missing one does not), within the typed dates.
#include "core/cKeelwork.h"
#include "stock/frm_Ic_VerifyData.h"
#include "support/CompanyDbFixture.h"
#include "widgets/DateBox.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Seeds one known product, unit and store, then five one-line documents that each break the
// masters differently, and reads the window's three result lists back by document number. The
// fixture opens the company and inserts the rows before each test; the test then clicks start
// twice, first with the dates as the window sets them, then with a typed range.
class VerifyDataTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or skip in the base set-up only returns from that function, so without
        // this the inserts would run on a company that was never prepared.
        if (HasFatalFailure() || IsSkipped()) return;
        ensureApplication();
        openCompany();
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname) VALUES ('P', 'p')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U', 'u')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S', 's')"));
        line("D1", QDate(2024, 3, 1), "P", "U", "S");      // all known
        line("D2", QDate(2024, 3, 2), "X", "U", "S");      // product missing
        line("D3", QDate(2024, 3, 3), "P", "", "T");       // empty unit, store missing
        line("D4", QDate(2024, 4, 1), "Y", "V", "S");      // outside March
        line("D5", QDate(2024, 3, 5), "P", nullptr, "S");  // no unit at all: not listed
    }
    void line(const char* docno, const QDate& date, const char* p, const char* unit, const char* store) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm (docno, docdate) VALUES (?, ?)"),
                     {QLatin1String(docno), date});
        // The date goes on the header alone; the line is tied to it by docno. A null unit is bound
        // as an empty QVariant and "" as a zero-length string, which is what sets D5 apart from
        // D3.
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_beginterm_sub (docno, productid, unitid, storeid, qty, rowitem) "
                                    "VALUES (?, ?, ?, ?, 1, 1)"),
                     {QLatin1String(docno), QLatin1String(p), unit ? QVariant(QLatin1String(unit)) : QVariant(),
                      QLatin1String(store)});
    }
    // Takes column 1 of the top-level rows in list order, so the expected numbers depend on the
    // order too.
    static QStringList numbers(const ListExportPage* page) {
        QStringList out;
        for (int i = 0; i < page->list->topLevelItemCount(); ++i) out << page->list->topLevelItem(i)->text(1);
        return out;
    }
};

TEST_P(VerifyDataTest, EachCheckListsTheLinesItsMasterLacksWithinTheDates) {
    frm_Ic_VerifyData w;
    w.cmdStart->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("สิ้นสุดการตรวจสอบรายการรายวัน..")});
    EXPECT_EQ(numbers(w.page[0]), (QStringList{"D2", "D4"}));
    // D3 has the empty unit and D4 the unknown V; D5, with no unit, stays out.
    EXPECT_EQ(numbers(w.page[1]), (QStringList{"D3", "D4"}));
    EXPECT_EQ(numbers(w.page[2]), QStringList{"D3"});
    EXPECT_EQ(w.lblDisplay[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(w.page[0]->list->topLevelItem(0)->text(0), gobjKeelwork().Date2Str(QDate(2024, 3, 2)));

    // From 2 to 31 March D2 and D3 remain, while D4 of 1 April drops out of the product and unit
    // lists.
    w.txtDocdate[0]->setDate(QDate(2024, 3, 2));
    w.txtDocdate[1]->setDate(QDate(2024, 3, 31));
    w.cmdStart->click();
    EXPECT_EQ(numbers(w.page[0]), QStringList{"D2"});
    EXPECT_EQ(numbers(w.page[1]), QStringList{"D3"});
    EXPECT_EQ(w.lblDisplay[1]->text(), QStringLiteral("1"));
}

INSTANTIATE_DB_TEST(VerifyDataTest);

}  // namespace
