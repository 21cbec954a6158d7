// The debt document listings and the person lists through their dialogs, opened from
// their menu items, on both engines: every row of a kind's table whatever its module, the
// group's key column printed once (also across a page break), zero amounts blank but the
// net amount and the totals always printed, the sums to the satang, and the files.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/DebtListings.h"
#include "session/MenuRegistry.h"
#include "support/ModalAnswers.h"
#include "support/PdfText.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QDir>
#include <QRadioButton>

using namespace rpt;
using namespace reports;

namespace {

// Fills a small company with receivable and payable documents, opens each listing by its menu
// position, previews or exports it, and compares the printed texts with expected lists. The
// fixture inserts the same rows before each test, so the expected numbers follow from its SetUp; a
// test that needs more rows adds them itself. Selecting an order and previewing leaves the result
// in shared state, and the texts read afterwards belong to that latest preview. The last test goes
// through the export button instead and reads the written files back.
QString dateOf(const QDate& d) { return gobjKeelwork().Date2Str(d); }
const QDate kMar5(2024, 3, 5), kMar6(2024, 3, 6);

class DebtDocListingsTest : public ReportDialogTest {
protected:
    // The rows are chosen so that the columns which tell them apart disagree: one number in two
    // modules, one name on two persons, and amounts that are NULL, zero and negative. Changing a
    // row changes the expected lists and sums in several tests.
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or skip in the base SetUp returns from that function alone, so it has to
        // be asked for here before conn is used.
        if (HasFatalFailure() || IsSkipped()) return;
        // C2 is the one customer with a credit term, 30; the person list test relies on the zeros
        // of C1 and C3 printing nothing.
        for (auto [id, name] : {std::pair{"C1", "Alpha"}, {"C2", "Same"}, {"C3", "Same"}})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name, credit_term) VALUES (?, ?, ?)"),
                         {QLatin1String(id), QLatin1String(name), QLatin1String(id) == QLatin1String("C2") ? 30 : 0});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('V1', 'Vendor')"));
        // A credit sale and a creation of one number; a zero document; one whose person is gone.
        creation("ar", "SAL", "X1", "C1", kMar5, "1000", "0", "70");
        // The VAT is NULL here, not zero. The 500 is already after the discount of 10, so the net
        // amount stays 500.00 and the discount is not taken off again.
        creation("ar", "AR", "X1", "C2", kMar5, "500", "10", nullptr);
        creation("ar", "AR", "A2", "C1", kMar6, "0", "0", "0");
        // GONE has no row in tb_ar_person. The listing must still print the document, with an
        // empty name, and count its -250 in the totals.
        creation("ar", "AR", "A3", "GONE", kMar6, "-250", "0", "0");
        // A return and a decrease of one number, and decreases of two persons of one name.
        adjustment("ar", "SAL", "SR", "N1", "C1", "-", kMar5, "200");
        // Same number, person and date as the return above, so the two differ by module, kind and
        // amount; a listing that merged them by number would lose one of 200 and 100.
        adjustment("ar", "AR", "DD", "N1", "C1", "-", kMar5, "100");
        adjustment("ar", "AR", "DD", "D2", "C2", "-", kMar6, "50");
        adjustment("ar", "AR", "DD", "D3", "C3", "-", kMar6, "60");
        // The "+" puts this row in the increase listing and keeps its 300 out of the decrease
        // listing, though both read the same table.
        adjustment("ar", "AR", "DI", "I1", "C3", "+", kMar6, "300");
        creation("ap", "AP", "P1", "V1", kMar5, "800", "0", "56");
        adjustment("ap", "PUR", "PR", "Q1", "V1", "-", kMar5, "40");
        adjustment("ap", "AP", "DI", "Q2", "V1", "+", kMar6, "30");
    }

    // The side fills both halves of the table name, so "ar" gives tb_ar_createar. A table name
    // cannot be a bound value; the row's own values are bound.
    void creation(const char* side, const char* module, const char* docno, const char* person, const QDate& date,
                  const char* amount, const char* discount, const char* vat) {
        conn.Execute(
            QStringLiteral("INSERT INTO tb_%1_create%1 (apprecord, docno, docdate, personid, taxno, "
                           "afterdiscount, discount, amountvat, doc_effact) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '+')")
                .arg(QLatin1String(side)),
            {QLatin1String(module), QLatin1String(docno), date, QLatin1String(person),
             QStringLiteral("T-") + QLatin1String(docno), money(amount), money(discount), money(vat)});
    }
    // The effect decides whether the row is an increase or a decrease, independently of its kind.
    // VAT is fixed at 0, so the net amount equals the amount given.
    void adjustment(const char* side, const char* module, const char* kind, const char* docno, const char* person,
                    const char* effect, const QDate& date, const char* amount) {
        conn.Execute(QStringLiteral("INSERT INTO tb_%1_adjust%1 (apprecord, doctype, docno, docdate, personid, taxno, "
                                    "afterdiscount, amountvat, doc_effact) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)")
                         .arg(QLatin1String(side)),
                     {QLatin1String(module), QLatin1String(kind), QLatin1String(docno), date, QLatin1String(person),
                      QLatin1String(docno), money(amount), QLatin1String(effect)});
    }
    // A null pointer becomes SQL NULL, which lets a test store a missing amount as distinct from
    // "0".
    static QVariant money(const char* s) {
        return s ? QVariant::fromValue(*Decimal::parse(QString::fromLatin1(s))) : QVariant();
    }

    void openFromMenu(const char* array, int index) {
        // The assertion stands before item->window is read, so a menu position without an item
        // fails with its array and index instead of dereferencing null.
        const MenuItem* item = menuItem(QLatin1String(array), index);
        ASSERT_TRUE(item) << array << index;
        open(item->window);
    }
    // Order 0 sorts by document date and 1 by person. The choice must be set before the preview,
    // and later calls of texts() read other items of this same run.
    QStringList run(int order, const char* item) {
        dialog->choice(QStringLiteral("optShow"), order)->setChecked(true);
        preview();
        return texts(QLatin1String(item));
    }
    // What the table holds of a kind, as the listing prints its total.
    QString tableTotal(const char* table, const char* effect) {
        // Without an effect the whole table is summed. With "-", tb_ar_adjustar gives 200 + 100 +
        // 50 + 60 = 410, leaving out the increase of 300.
        const QString where =
            effect ? QStringLiteral(" WHERE doc_effact = '%1'").arg(QLatin1String(effect)) : QString();
        // COALESCE is needed because 500 plus a NULL VAT would be NULL, and SUM would then skip
        // the whole document. The format has to match the listing's, since the totals are compared
        // as text.
        return formatNumber(
            decimalFromDb(
                conn.Scalar(QStringLiteral("SELECT SUM(COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0)) FROM %1")
                                .arg(QLatin1String(table)) +
                            where)),
            QStringLiteral("#,##0.00;(#,##0.00)"));
    }
    // The texts of an item on one page.
    QStringList pageTexts(int page, const char* item) const {
        QStringList out;
        for (const DrawOp& op : shown.page(page)->ops)
            if (op.itemName == QLatin1String(item)) out << op.text;
        return out;
    }
};

TEST_P(DebtDocListingsTest, ByDateEveryRowOfTheTableOnceWithTheDateOnItsGroupsFirstRow) {
    openFromMenu("mS6_rep", 2);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Rep_Ar_CreateAr"));
    EXPECT_EQ(run(0, "txtDocNo"), (QStringList{"X1", "X1", "A2", "A3"}));
    EXPECT_EQ(caption, u8("รายงาน - ตั้งลูกหนี้"));
    EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8("รายงาน ตั้งลูกหนี้ (เรียงตามวันที่เอกสาร)")});
    // A repeated date comes back as an empty entry, so this list keeps four places, whereas a
    // blank zero amount gives no entry and shortens its list.
    EXPECT_EQ(texts(QStringLiteral("txtDocdate")), (QStringList{dateOf(kMar5), "", dateOf(kMar6), ""}));
    EXPECT_EQ(texts(QStringLiteral("txtPersonName")), (QStringList{"Same", "Alpha", "Alpha", ""}));
    // Zero amounts blank, the net amount always; negatives bracketed.
    EXPECT_EQ(texts(QStringLiteral("txtAmount")), (QStringList{"500.00", "1,000.00", "(250.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtDiscount")), QStringList{"10.00"});
    // Neither the NULL VAT of C2's document nor the stored zeros print here.
    EXPECT_EQ(texts(QStringLiteral("txtAmountVat")), QStringList{"70.00"});
    EXPECT_EQ(texts(QStringLiteral("txtNetAmount")), (QStringList{"500.00", "1,070.00", "0.00", "(250.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"2", "2"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumDiscount")), (QStringList{"10.00", "0.00"}));
    // The first group is 500 + 1,070 = 1,570 and the second 0 - 250, which makes the grand total
    // 1,320.
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"1,570.00", "(250.00)"}));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), QStringList{"4"});
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), QStringList{tableTotal("tb_ar_createar", nullptr)});
    EXPECT_EQ(texts(QStringLiteral("Label5")), (QStringList{u8("*** รวม"), u8("*** รวม")}));
    EXPECT_EQ(texts(QStringLiteral("Label6")).value(0), u8("รายการ ***"));
    EXPECT_EQ(overlapping(), QStringList());
}

TEST_P(DebtDocListingsTest, ByPersonTheNameOncePerPersonAndEachKindItsOwnRows) {
    openFromMenu("mS6_rep", 4);
    EXPECT_EQ(run(1, "txtDocNo"), (QStringList{"N1", "N1", "D2", "D3"}));
    EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8("รายงาน ลดลูกหนี้ (เรียงตามลูกหนี้)")});
    // Two persons of one name next to each other: each group prints it.
    EXPECT_EQ(texts(QStringLiteral("txtPersonName")), (QStringList{"Alpha", "", "Same", "Same"}));
    // Sorted by person, the date is no longer the key column and is printed on each row, even
    // where it repeats.
    EXPECT_EQ(texts(QStringLiteral("txtDocdate")),
              (QStringList{dateOf(kMar5), dateOf(kMar5), dateOf(kMar6), dateOf(kMar6)}));
    // C2 and C3 share a name but stay groups of one row each, so grouping goes by person and not
    // by the printed name.
    EXPECT_EQ(texts(QStringLiteral("txtCount_Sub")), (QStringList{"2", "1", "1"}));
    EXPECT_EQ(texts(QStringLiteral("txtSumNetAmount")), (QStringList{"300.00", "50.00", "60.00"}));
    EXPECT_EQ(texts(QStringLiteral("txtGrandNetAmount")), QStringList{tableTotal("tb_ar_adjustar", "-")});

    // The increase listing's person range reads "รหัสลูกหนี้", as its twins do.
    openFromMenu("mS6_rep", 3);
    setRange(QStringLiteral("txtPersonid"), QStringLiteral("C1"), QStringLiteral("C3"));
    EXPECT_EQ(run(1, "txtDocNo"), QStringList{"I1"});
    // value(0) yields an empty string when the item was not printed, so the check below fails
    // instead of indexing past the end.
    const QString range = texts(QStringLiteral("labBetCode")).value(0);
    EXPECT_TRUE(range.contains(u8("รหัสลูกหนี้ C1"))) << range.toStdString();
    EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8("รายงาน เพิ่มลูกหนี้ (เรียงตามลูกหนี้)")});

    // The payable twins: the supplier's words, their own rows.
    for (const auto& [index, docs, title] :
         {std::tuple{2, "P1", "รายงาน ตั้งเจ้าหนี้ (เรียงตามเจ้าหนี้)"}, std::tuple{3, "Q2", "รายงาน เพิ่มเจ้าหนี้ (เรียงตามเจ้าหนี้)"},
          std::tuple{4, "Q1", "รายงาน ลดเจ้าหนี้ (เรียงตามเจ้าหนี้)"}}) {
        SCOPED_TRACE(docs);
        openFromMenu("mS5_rep", index);
        EXPECT_EQ(run(1, "txtDocNo"), QStringList{QLatin1String(docs)});
        EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8(title)});
        EXPECT_EQ(texts(QStringLiteral("lbltxtPersonName")), QStringList{u8("ชื่อเจ้าหนี้")});
    }
}

TEST_P(DebtDocListingsTest, TheKeyColumnIsNotRepeatedAfterAPageBreak) {
    // Sixty rows of one date and one person form a single group longer than a page in either
    // order. The temporary behind constData() lives until creation() returns.
    for (int i = 0; i < 60; ++i)
        creation("ar", "AR", QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(), "C1",
                 QDate(2024, 4, 1), "1", "0", "0");
    openFromMenu("mS6_rep", 2);
    // The lower bound shuts out the March documents; otherwise C1's earlier rows would join the
    // Alpha group and the count would not be 60.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setDate(QDate(2024, 4, 1));
    for (const auto& [order, item, first] : {std::tuple{0, "txtDocdate", dateOf(QDate(2024, 4, 1))},
                                             std::tuple{1, "txtPersonName", QStringLiteral("Alpha")}}) {
        SCOPED_TRACE(item);
        run(order, item);
        // Page 1 is read below, so the test must stop here if everything fitted on one page.
        ASSERT_GT(shown.pageCount(), 1);
        EXPECT_EQ(pageTexts(0, item).value(0), first);
        // Joining the remaining texts accepts both absent items and items drawn with empty text.
        EXPECT_EQ(pageTexts(0, item).mid(1).join(QString()), QString());
        EXPECT_EQ(pageTexts(1, item).join(QString()), QString());
        EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), QStringList{"60"});
    }
}

TEST_P(DebtDocListingsTest, ImpossibleDatesAreRefusedAndTypedBoundsStayValues) {
    openFromMenu("mS6_rep", 2);
    // 31 February exists in no year, so the refusal does not depend on the calendar era of the
    // year typed.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("31/02/2567"));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_TRUE(prompts.join(QString()).contains(u8("วันที่ไม่ถูกต้อง"))) << prompts.join(u'\n').toStdString();
    // A partly typed date is refused too; an empty box leaves its side open.
    prompts.clear();
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(QStringLiteral("05/__/____"));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_FALSE(prompts.isEmpty());
    // The partial date must be cleared first, or it would refuse this run as well. With the lower
    // side open and 5 March as upper bound, both X1 documents remain and the 6 March ones drop
    // out.
    dialog->dateBox(QStringLiteral("txtDate"), 0)->setText(DateBox::EmptyText());
    dialog->dateBox(QStringLiteral("txtDate"), 1)->setDate(kMar5);
    EXPECT_EQ(run(0, "txtDocNo"), (QStringList{"X1", "X1"}));
    // A quote in a bound is a value, never SQL.
    creation("ar", "AR", "X'1", "C1", kMar5, "5", "0", "0");
    setRange(QStringLiteral("txtDocno"), QStringLiteral("X'1"), QStringLiteral("X'1"));
    EXPECT_EQ(run(0, "txtDocNo"), QStringList{"X'1"});
    prompts.clear();
    // Taken as a value, this upper bound sorts below X'1 in character order, because a space
    // precedes the digit 1, so the range is empty. Pasted into the SQL, its OR would be true for
    // every row and data would be found.
    setRange(QStringLiteral("txtDocno"), QStringLiteral("X'1"), QStringLiteral("X' OR '1'='1"));
    dialog->cmdP2Screen->click();
    EXPECT_FALSE(dialog->lastRunDone());
    EXPECT_TRUE(prompts.join(QString()).contains(u8("ไม่พบข้อมูล"))) << prompts.join(u'\n').toStdString();
}

TEST_P(DebtDocListingsTest, PersonListsShowAZeroCreditTermBlankAndCentred) {
    openFromMenu("mS1_Rep", 10);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Rep_Ar_Person"));
    preview();
    EXPECT_EQ(caption, u8("รายงาน - ข้อมูลลูกหนี้"));
    EXPECT_EQ(texts(QStringLiteral("Text12")), QStringList{u8("รายงาน ข้อมูลลูกหนี้")});
    EXPECT_EQ(texts(QStringLiteral("txtpersonid")), (QStringList{"C1", "C2", "C3"}));
    const QVector<DrawOp> credit = shown.opsOf(QStringLiteral("txtcredit"));
    // Three persons are listed but one credit term is drawn. The assertion also protects the reads
    // of credit[0].
    ASSERT_EQ(credit.size(), 1);
    EXPECT_EQ(credit[0].text, QStringLiteral("30"));
    EXPECT_EQ(int(credit[0].align), int(Align::Center));
    EXPECT_EQ(texts(QStringLiteral("txtCount_Grand")), QStringList{"3"});
    openFromMenu("mS1_Rep", 9);
    preview();
    EXPECT_EQ(texts(QStringLiteral("txtPersonName")), QStringList{"Vendor"});
    EXPECT_EQ(texts(QStringLiteral("lbltxtPersonName")), QStringList{u8("ชื่อเจ้าหนี้")});
}

TEST_P(DebtDocListingsTest, EveryListingExportsAndReadsBackFromItsFiles) {
    ScopedAnswers answering;
    const std::pair<const char*, int> menus[] = {{"mS6_rep", 2}, {"mS6_rep", 3}, {"mS6_rep", 4}, {"mS5_rep", 2},
                                                 {"mS5_rep", 3}, {"mS5_rep", 4}, {"mS1_Rep", 9}, {"mS1_Rep", 10}};
    for (const auto& [array, index] : menus) {
        openFromMenu(array, index);
        const QString form = dialog->objectName();
        SCOPED_TRACE(form.toStdString());
        const QString base = QDir(tempPath()).filePath(form);
        for (int kind : {0, 2}) {
            // The answer names a .x file with filter 1 or 3, while the checks below read .PDF and
            // .XLSX: the export is expected to replace the extension by the chosen filter.
            answering.saveFile([&](const SaveFileRequest&) {
                return SaveFileAnswer{true, base + QStringLiteral(".x"), kind + 1};
            });
            dialog->cmdExportFile->click();
            // Stops before the checks below try to read a file that was not written.
            ASSERT_TRUE(dialog->lastRunDone()) << kind << errorTexts.join(u'\n').toStdString();
        }
        const QStringList touching = pdfTouchingWords(base + QStringLiteral(".PDF"));
        EXPECT_TRUE(touching.isEmpty()) << touching.join(u'\n').toStdString();
        const QStringList narrow = xlsxNarrowCells(base + QStringLiteral(".XLSX"));
        EXPECT_TRUE(narrow.isEmpty()) << narrow.join(u'\n').toStdString();
    }
    // These files come from the loop above, where no order was chosen, so the title expected below
    // also fixes sorting by date as the default.
    const QString created = QDir(tempPath()).filePath(QStringLiteral("Rep_Ar_CreateAr"));
    const QString pdf = pdfText(created + QStringLiteral(".PDF"));
    for (const QString& want : {bare(u8("รายงาน ตั้งลูกหนี้ (เรียงตามวันที่เอกสาร)")), u8("***รวม2รายการ***"),
                                QStringLiteral("1,570.00"), QStringLiteral("(250.00)"), u8("รวมทั้งหมด4รายการ")})
        EXPECT_TRUE(pdf.contains(want)) << want.toStdString() << "\n" << pdf.toStdString();
    const QStringList cells = xlsxValues(created + QStringLiteral(".XLSX"));
    // The workbook holds plain numbers without separators or brackets; 1320 is the grand total,
    // 1570 - 250.
    for (const char* want : {"1570", "-250", "1320"})
        EXPECT_TRUE(cells.contains(QLatin1String(want))) << want << "\n" << cells.join(u' ').toStdString();
}

}  // namespace

// Parameterised tests do not run until they are instantiated for their parameters.
INSTANTIATE_DB_TEST(DebtDocListingsTest);
