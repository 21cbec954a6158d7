// The two tax-register repairs through their windows on both engines: each kind's own tax
// rows by source (an older row without its kind by its number), another source's row of
// the same number untouched, counts per kind, and a failure that changes nothing.
#include "support/InjectedFailure.h"
#include "tools/TaxRepairWindow.h"
#include "tools/ToolsFixture.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The helpers insert through rowWith, which fills the key and required columns a caller leaves
// out. The tests then compare whole snapshots from taxRows and results, so a row changed or lost
// by mistake shows as well as one missed.
class TaxRepairTest : public ToolsTest {
protected:
    // A tax row of a source.
    void taxRow(const QString& module, const QString& kind, const QString& docno, const QString& side, int month,
                int year) {
        // bookid is named with an empty text so that rowWith takes it as given; an unnamed key or
        // required text column would get a fresh number instead.
        rowWith(QStringLiteral("tb_vat_doctax"), {{QStringLiteral("apprecord"), module},
                                                  {QStringLiteral("doctype"), kind},
                                                  {QStringLiteral("docno_ref"), docno},
                                                  {QStringLiteral("statustax"), side},
                                                  {QStringLiteral("bookid"), QString(QStringLiteral(""))},
                                                  {QStringLiteral("taxmonth"), month},
                                                  {QStringLiteral("taxyear"), year}});
    }
    // A document of a kind with its filing period and VAT type.
    void document(const TaxRowKind& k, const QString& docno, const QVariant& month, int year, int vattype = 0) {
        QHash<QString, QVariant> r{{QStringLiteral("docno"), docno},
                                   {QStringLiteral("taxmonth"), month},
                                   {QStringLiteral("taxyear"), year},
                                   {QStringLiteral("vattype"), vattype}};
        // Only a kind marked ownModule has its source written on the document itself.
        if (k.ownModule) r.insert(QStringLiteral("apprecord"), k.module);
        // A kind without a fixed doctype gets DI, the same value the month test gives its tax row,
        // so the two belong together.
        if (k.kind.isEmpty()) r.insert(QStringLiteral("doctype"), QStringLiteral("DI"));
        const schema::Table* t = schema::Registry::instance().table(k.table);
        // The month column stands for both period columns: a table without it is given neither
        // value. The table must be in the registry, as t is used here before rowWith checks it.
        if (!t->column(QStringLiteral("taxmonth"))) {
            r.remove(QStringLiteral("taxmonth"));
            r.remove(QStringLiteral("taxyear"));
        }
        rowWith(k.table, r);
    }
    // One line a row, such as "SAL|SR|D'0|S|5|2025". The ORDER BY fixes the sequence, so that
    // lists can be compared whole, and a NULL reads as empty text.
    QStringList taxRows() {
        QStringList out;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT apprecord, doctype, docno_ref, statustax, taxmonth, taxyear "
                                      "FROM tb_vat_doctax ORDER BY apprecord, docno_ref, doctype, statustax"));
        while (q.next()) {
            QStringList f;
            // The bound must match the six columns selected above.
            for (int i = 0; i < 6; ++i) f << q.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList results(const TaxRepairWindow& w) {
        QStringList out;
        for (QLabel* l : w.lblResult) out << l->text();
        return out;
    }
};

TEST_P(TaxRepairTest, TheMonthAndYearFollowTheDocumentByItsSource) {
    const QVector<TaxRowKind>& kinds = monthRepairKinds();
    // The expectations below go by position, so a kind added or removed has to stop the test here.
    ASSERT_EQ(kinds.size(), 6);
    for (int i = 0; i < kinds.size(); ++i) {
        const TaxRowKind& k = kinds[i];
        // The quote in the number would break any SQL that pasted it in as text.
        const QString docno = QStringLiteral("D'%1").arg(i);
        document(k, docno, 5, 2025);
        // Every row starts at 12/2024 against a document of 5/2025, so each kind has exactly one
        // row to change at this point.
        taxRow(k.module, k.kind.isEmpty() ? QStringLiteral("DI") : k.kind, docno, k.side, 12, 2024);
    }
    const TaxRowKind& ret = kinds[0];
    // An older row of the return without its kind follows; a row of the same number that
    // another source wrote (a cash purchase, a sale increase) stays; so does an equal one.
    taxRow(ret.module, QString(QStringLiteral("")), QStringLiteral("D'0"), QStringLiteral("S"), 1, 2024);
    taxRow(QStringLiteral("PUR"), QStringLiteral("PC"), QStringLiteral("D'0"), QStringLiteral("P"), 1, 2024);
    taxRow(ret.module, QStringLiteral("SI"), QStringLiteral("D'0"), QStringLiteral("S"), 1, 2024);
    // A document without its month changes nothing.
    document(kinds[1], QStringLiteral("NOMONTH"), QVariant(), 2025);
    // The document's month went in as NULL, since rowWith keeps a given null, so this row must
    // stay at 7/2024.
    taxRow(kinds[1].module, kinds[1].kind, QStringLiteral("NOMONTH"), QStringLiteral("S"), 7, 2024);

    TaxRepairWindow w(monthRepairDescriptor());
    w.cmdStart->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("สิ้นสุดการดำเนินการ...")});
    // The first kind counts 2, its own row and the one without a kind; the second counts 1, as
    // NOMONTH is left out.
    EXPECT_EQ(results(w), (QStringList{"2", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(taxRows(), (QStringList{
                             "AP|CR|D'2|P|5|2025",
                             "AP|DI|D'3|P|5|2025",
                             "AR|CR|D'4|S|5|2025",
                             "AR|DI|D'5|S|5|2025",
                             "PUR|PC|D'0|P|1|2024",
                             "SAL||D'0|S|5|2025",
                             "SAL|SI|D'0|S|1|2024",
                             "SAL|SR|D'0|S|5|2025",
                             "SAL|SI|D'1|S|5|2025",
                             "SAL|SI|NOMONTH|S|7|2024",
                         }));
    // Nothing left to change.
    prompts.clear();
    w.cmdStart->click();
    // Zeros show that a run counts only the rows it changes and does not add to the earlier
    // figures.
    EXPECT_EQ(results(w), (QStringList{"0", "0", "0", "0", "0", "0"}));
}

TEST_P(TaxRepairTest, ThoseOfDocumentsWithoutVatGoAndNothingElse) {
    const QVector<TaxRowKind>& kinds = noVatKinds();
    ASSERT_EQ(kinds.size(), 6);
    for (int i = 0; i < kinds.size(); ++i) {
        const TaxRowKind& k = kinds[i];
        // The N' documents carry VAT type 2 and lose their tax rows; the V documents carry 1 and
        // keep them.
        document(k, QStringLiteral("N'%1").arg(i), 5, 2025, 2);
        taxRow(k.module, k.kind, QStringLiteral("N'%1").arg(i), k.side, 5, 2025);
        document(k, QStringLiteral("V%1").arg(i), 5, 2025, 1);
        taxRow(k.module, k.kind, QStringLiteral("V%1").arg(i), k.side, 5, 2025);
    }
    // A cash sale's row without its kind goes with it; a receivable's row of that number stays.
    taxRow(QStringLiteral("SAL"), QString(QStringLiteral("")), QStringLiteral("N'2"), QStringLiteral("S"), 5, 2025);
    taxRow(QStringLiteral("AR"), QStringLiteral("CR"), QStringLiteral("N'2"), QStringLiteral("S"), 5, 2025);
    // Fourteen rows: two for each of the six kinds and the two extra ones.
    const QStringList before = taxRows();

    TaxRepairWindow w(noVatDescriptor());
    msgAnswer = MsgAnswer::No;
    w.cmdStart->click();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("คุณต้องการ ลบข้อมูลภาษีที่ไม่มีการคิดภาษีใช่หรือไม่?")});
    EXPECT_EQ(taxRows(), before);

    msgAnswer = MsgAnswer::Yes;
    {
        // The block limits the failure's life to this one click, so the last run below can
        // succeed.
        InjectedFailure failure(conn, isPg(), QStringLiteral("tb_vat_doctax"));
        prompts.clear();
        w.cmdStart->click();
    }
    EXPECT_EQ(errors, QStringList{QStringLiteral("cmdStart_Click")});
    EXPECT_EQ(prompts.size(), 1);  // the question only
    EXPECT_EQ(taxRows(), before);
    // No kind may show a count for rows that the failed run left in place.
    EXPECT_EQ(results(w), (QStringList{"0", "0", "0", "0", "0", "0"}));

    errors.clear();
    prompts.clear();
    w.cmdStart->click();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
    // The question is prompt 0 and the closing message prompt 1; value() gives an empty text if
    // the message never came.
    EXPECT_EQ(prompts.value(1), QStringLiteral("สิ้นสุดการลบข้อมูล..."));
    // The third kind, the cash sale, counts 2 because of its row without a kind. Seven of the
    // fourteen rows go and seven stay.
    EXPECT_EQ(results(w), (QStringList{"1", "1", "2", "1", "1", "1"}));
    QStringList left;
    // Fields 0 to 2 are the source, kind and number: "AP|CR|V4|P|5|2025" becomes "AP|CR|V4".
    for (const QString& r : taxRows()) left << r.section(QLatin1Char('|'), 0, 2);
    EXPECT_EQ(left,
              (QStringList{"AP|CR|V4", "AR|CR|N'2", "AR|CR|V5", "PUR|PC|V0", "PUR|PD|V1", "SAL|SC|V2", "SAL|SD|V3"}));
}

}  // namespace

// TEST_P only defines the tests; they run once instantiated with their parameters.
INSTANTIATE_DB_TEST(TaxRepairTest);
