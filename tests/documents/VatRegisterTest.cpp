// The VAT registers' value, rules and store, and the filing-period change, on both engines:
// the arithmetic, the checks redone on the locked row, two workstations saving one sales
// number, and the period change counting and moving exactly the rows it should.
#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/tax/VatRegister.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <QThread>

namespace {

// The result is dereferenced without a check, so a literal that does not parse is undefined
// behaviour rather than a failed expectation.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Figures are kept as text so that 0.05 or 934.58 reach Decimal exactly. The rate is a percentage;
// mode 0 adds the VAT to the typed figure and mode 1 takes it out of it.
struct ArithmeticCase {
    const char* typed;
    const char* rate;
    int mode;
    const char* amount;
    const char* vat;
    const char* total;
};

// 1,000 at 7% included rounds to the satang; mode 2 and an unknown mode bear no VAT.
const ArithmeticCase kArithmetic[] = {
    {"100", "7", 0, "100", "7", "107"},          {"107", "7", 1, "100", "7", "107"},
    {"1000", "7", 1, "934.58", "65.42", "1000"}, {"1000", "7", 2, "1000", "0", "1000"},
    {"1000", "7", 9, "1000", "0", "1000"},       {"0.05", "7", 0, "0.05", "0", "0.05"},
    {"99.99", "10", 0, "99.99", "10", "109.99"}, {"100", "0", 1, "100", "0", "100"},
};

// The rows include the rounding edges. 7% of 0.05 is 0.0035 and rounds to no VAT at all; 10% of
// 99.99 is 9.999 and rounds up to 10, giving 109.99; 1000 with 7% included holds 1000 × 7 / 107 =
// 65.42.
TEST(VatArithmetic, OneTableOfCases) {
    for (const ArithmeticCase& c : kArithmetic) {
        SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode));
        const VatAmounts a = vatAmounts(dec(c.typed), dec(c.rate), c.mode);
        EXPECT_EQ(a, (VatAmounts{dec(c.amount), dec(c.vat), dec(c.total)}));
    }
}

// A second run in mode 1 starts from the amount as typed (a stored row: its total), so
// the VAT comes out once; a negative rate (-100 divides by zero) is refused.
TEST(VatArithmetic, ASecondIncludedRunAndANegativeRate) {
    // The first run splits 1000 into 934.58 and 65.42. Feeding 934.58 back in would take VAT out
    // again and leave about 873.44, so typedAmountOf() has to return the total, 1000, for an
    // invoice of this mode.
    const VatAmounts first = vatAmounts(dec("1000"), dec("7"), 1);
    VatInvoice stored;
    stored.vatType = 1;
    stored.amount = first.amount;
    stored.vat = first.vat;
    stored.total = first.total;
    EXPECT_EQ(vatAmounts(typedAmountOf(stored), dec("7"), 1), first);
    // With VAT included the divisor is 100 plus the rate, which is 0 here. The next line refuses
    // -1 in mode 0, where no such division threatens, so the rule is about the sign and not the
    // divisor.
    EXPECT_THROW(vatAmounts(dec("1000"), dec("-100"), 1), SvError);
    EXPECT_THROW(vatAmounts(dec("1000"), dec("-1"), 0), SvError);
}

// Two suppliers and two customers are set up because the duplicate rules differ: they need the
// same invoice number under a second person on each side.
class VatRegisterTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // The base SetUp can fail or skip without stopping this function, so the statements that
        // use conn must not run in that case.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        for (const char* id : {"S1", "S2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, 'supplier')"),
                         {QString::fromLatin1(id)});
        for (const char* id : {"C1", "C2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, 'customer')"),
                         {QString::fromLatin1(id)});
        openPeriods(conn);
    }

    // An invoice that passes the rules as it stands: 100 + 7 = 107, dated and filed in March 2024.
    // The person must match the side, S1 or S2 for purchases and C1 or C2 for sales, since the two
    // are kept in different tables.
    static VatInvoice invoice(Side side, const QString& taxno, const QString& person) {
        VatInvoice v;
        v.side = side;
        v.taxno = taxno;
        v.personid = person;
        v.taxdate = QDate(2024, 3, 15);
        v.taxMonth = 3;
        v.taxYear = 2024;
        v.vatRate = Decimal(7);
        v.amount = Decimal(100);
        v.vat = Decimal(7);
        v.total = Decimal(107);
        return v;
    }

    // Each call is a transaction of its own, committed only if the store did not throw. Without a
    // stored invoice the row is new; with one, it is the row as it was read before the change. The
    // connection is a parameter so that a second workstation can save as well.
    VatKey save(Connection& c, const VatInvoice& v, const std::optional<VatInvoice>& stored = std::nullopt) {
        Transaction tx(c);
        const VatKey key = VatRegisterStore(c).save(v, stored);
        tx.commit();
        return key;
    }

    // The message of a refused save, or empty when it went through.
    QString refusal(const VatInvoice& v, const std::optional<VatInvoice>& stored = std::nullopt) {
        // Only DocumentFault counts as a refusal. Any other exception goes on to the test
        // framework and fails the test instead of being compared as text.
        try {
            save(conn, v, stored);
        } catch (const DocumentFault& r) {
            return r.message;
        }
        return QString();
    }

    // Runs the rules alone, without the store. The result is an optional so that "no fault"
    // differs from a fault whose message is empty.
    std::optional<QString> rule(const VatInvoice& v, const QString& shownSource = kVatSource,
                                const std::optional<VatKey>& stored = std::nullopt) {
        VatCheckContext c;
        c.stored = stored;
        c.shownSource = shownSource;
        // The date text is fixed, whatever date the invoice has. The date cases therefore expect
        // 15/03/2567, which is 2024 + 543, even where the date is in 2023 or empty.
        c.dateText = QStringLiteral("15/03/2567");
        const std::optional<DocumentFault> f = firstVatFault(conn, v, c);
        if (!f) return std::nullopt;
        return f->message;
    }

    // Inserts directly, past the store, which is how a test gets rows of other sources such as PUR
    // and rows in any filing month.
    void row(const QString& app, const QString& taxno, const QString& person, const QString& status, int month,
             int year, const QString& docno = QStringLiteral("D1"),
             const QString& date = QStringLiteral("2024-03-15")) {
        conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, taxno, taxdate, docno_ref, personid, "
                                    "statustax, taxmonth, taxyear, effact_tax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '+')"),
                     {app, taxno, date, docno, person, status, month, year});
    }

    // Lists the whole register as "number/person/status month-year" in a fixed order. Comparing it
    // with a complete list shows at once which rows moved, which stayed and that none was added.
    QStringList periods() {
        QStringList out;
        QSqlQuery q =
            conn.Query(QStringLiteral("SELECT taxno, personid, statustax, taxmonth, taxyear FROM tb_vat_doctax ORDER "
                                      "BY taxno, personid, statustax"));
        while (q.next())
            out << QStringLiteral("%1/%2/%3 %4-%5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString());
        return out;
    }
};

// The rules in their order, each case breaking one of them.
TEST_P(VatRegisterTest, TheRulesInTheirOrder) {
    // One stored invoice per side, for the duplicate cases at the end of the table to run into.
    // The other cases use the number NEW-1, which is not taken.
    save(conn, invoice(Side::Purchase, QStringLiteral("IV-1"), QStringLiteral("S1")));
    save(conn, invoice(Side::Sales, QStringLiteral("TX-1"), QStringLiteral("C1")));
    // The change is applied to a valid invoice of the given side. A message of std::nullopt means
    // that the changed invoice must pass.
    struct Case {
        const char* name;
        std::function<void(VatInvoice&)> change;
        Side side;
        QString shownSource;
        std::optional<QString> message;
    };
    const QVector<Case> cases{
        {"owner", [](VatInvoice&) {}, Side::Purchase, QStringLiteral("PUR"),
         u8("ไม่อนุญาติให้แก้ไขเอกสารที่ปลายทาง \r\nถ้าต้องการแก้ไขให้แก้ไขที่ PUR")},
        {"sales date outside", [](VatInvoice& v) { v.taxdate = QDate(2023, 12, 31); }, Side::Sales, kVatSource,
         u8("วันที่เอกสาร  [15/03/2567] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")},
        {"sales empty date", [](VatInvoice& v) { v.taxdate = QDate(); }, Side::Sales, kVatSource,
         u8("วันที่เอกสาร  [15/03/2567] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ...")},
        {"purchase empty date", [](VatInvoice& v) { v.taxdate = QDate(); }, Side::Purchase, kVatSource, std::nullopt},
        {"no number", [](VatInvoice& v) { v.taxno = QStringLiteral("  "); }, Side::Purchase, kVatSource,
         u8("ไม่มีการบันทึก เลขที่ใบกำกับ")},
        {"no supplier", [](VatInvoice& v) { v.personid.clear(); }, Side::Purchase, kVatSource,
         u8("ไม่มีการบันทึก รหัสเจ้าหนี้")},
        {"unknown customer", [](VatInvoice& v) { v.personid = QStringLiteral("NONE"); }, Side::Sales, kVatSource,
         u8("ไม่พบ รหัสลูกค้า [NONE]")},
        {"no year", [](VatInvoice& v) { v.taxYear = 0; }, Side::Purchase, kVatSource, u8("ไม่มีการบันทึก ปีภาษี..")},
        {"negative rate", [](VatInvoice& v) { v.vatRate = Decimal(-100); }, Side::Purchase, kVatSource,
         u8("อัตราภาษีต้องไม่ติดลบ โปรดระบุใหม่..")},
        {"a negative amount",
         [](VatInvoice& v) {
             // All three figures turn negative together, so -100 + -7 = -107 still adds up. The
             // refusal can then only come from the sign.
             v.amount = Decimal(-100);
             v.vat = Decimal(-7);
             v.total = Decimal(-107);
         },
         Side::Purchase, kVatSource, u8("จำนวนเงิน ต้องไม่ติดลบ โปรดระบุใหม่..")},
        {"a total that is not the amount and its VAT", [](VatInvoice& v) { v.total = Decimal(200); }, Side::Purchase,
         kVatSource, u8("ยอดรวมทั้งสิ้น ไม่เท่ากับ ยอดเงิน รวม ภาษีมูลค่าเพิ่ม โปรดตรวจสอบอีกครั้ง..")},
        {"an included VAT adding up",
         [](VatInvoice& v) {
             // 934.58 + 65.42 is exactly 1000, the split that a VAT-inclusive 1000 gives at 7%, so
             // the sum rule must accept it.
             v.amount = *Decimal::parse(QStringLiteral("934.58"));
             v.vat = *Decimal::parse(QStringLiteral("65.42"));
             v.total = Decimal(1000);
         },
         Side::Sales, kVatSource, std::nullopt},
        // Trimmed and case-blind: the number as the user typed it again.
        {"purchase duplicate", [](VatInvoice& v) { v.taxno = QStringLiteral(" iv-1 "); }, Side::Purchase, kVatSource,
         u8("เลขที่ใบกำกับ  iv-1  ซ้ำกับเลขที่ใบกำกับที่มีอยู่แล้ว โปรดระบุใหม่..")},
        {"purchase other supplier",
         [](VatInvoice& v) {
             // A purchase number belongs to its supplier, so S2 may use the IV-1 that S1 has
             // already used.
             v.taxno = QStringLiteral("IV-1");
             v.personid = QStringLiteral("S2");
         },
         Side::Purchase, kVatSource, std::nullopt},
        {"sales other customer",
         [](VatInvoice& v) {
             // A sales number is unique across customers, so TX-1 is refused for C2 although it
             // was stored for C1.
             v.taxno = QStringLiteral("TX-1");
             v.personid = QStringLiteral("C2");
         },
         Side::Sales, kVatSource, u8("เลขที่ใบกำกับ TX-1 ซ้ำกับเลขที่ใบกำกับที่มีอยู่แล้ว โปรดระบุใหม่..")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The person follows the side, so that a case meant to break another rule does not fail on
        // an unknown supplier or customer.
        VatInvoice v = invoice(c.side, QStringLiteral("NEW-1"), c.side == Side::Sales ? u8("C1") : u8("S1"));
        c.change(v);
        EXPECT_EQ(rule(v, c.shownSource), c.message);
    }
    // The row itself, by its stored key, is no duplicate of itself.
    const VatInvoice self = invoice(Side::Sales, QStringLiteral("TX-1"), QStringLiteral("C1"));
    // The duplicate search has to leave out the row with the stored key; otherwise an invoice
    // could not be saved again under its own number.
    EXPECT_EQ(rule(self, kVatSource, self.key()), std::nullopt);
}

// Stored trimmed with the source "VAT", an empty date as 1 January 1900 (read back as none),
// the Christian year as given; an update by key; a delete by key.
TEST_P(VatRegisterTest, InsertUpdateAndDeleteByKey) {
    // The number has blanks around it and a comma inside. The key that comes back must have lost
    // the blanks and kept the comma.
    VatInvoice v = invoice(Side::Purchase, QStringLiteral(" A,1 "), QStringLiteral("S1"));
    v.taxdate = QDate();
    // A source set by the caller must not reach the table: the row read back below has the
    // register's own source in place of XXX.
    v.apprecord = QStringLiteral("XXX");
    const VatKey key = save(conn, v);
    EXPECT_EQ(key, (VatKey{QStringLiteral("A,1"), QStringLiteral("S1"), QStringLiteral("P")}));
    EXPECT_EQ(dateFromDb(conn.Scalar(QStringLiteral("SELECT taxdate FROM tb_vat_doctax"))), QDate(1900, 1, 1));
    std::optional<VatInvoice> stored = VatRegisterStore(conn).read(key);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->taxdate.isValid());
    EXPECT_EQ(stored->apprecord, kVatSource);

    // The copy is changed and the row as read is passed along with it. The number changes too, so
    // the store can find the old row only through the stored invoice.
    VatInvoice changed = *stored;
    changed.taxno = QStringLiteral("A,2");
    changed.amount = dec("200.5");
    // The total follows the amount, 200.5 + 7 = 207.5, because a total that disagrees is refused.
    // The VAT stays 7, which is not 7% of 200.5, so it is the sum that matters here and not the
    // rate.
    changed.total = changed.amount + changed.vat;
    const VatKey newKey = save(conn, changed, stored);
    // A single row under the new number shows that the old one was updated and not joined by a
    // second.
    EXPECT_EQ(periods(), QStringList{QStringLiteral("A,2/S1/P 3-2024")});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_vat_doctax"))), dec("200.5"));

    // Read again under the new key, because remove() takes the invoice as it is now stored.
    stored = VatRegisterStore(conn).read(newKey);
    ASSERT_TRUE(stored);
    Transaction tx(conn);
    VatRegisterStore(conn).remove(*stored);
    tx.commit();
    EXPECT_EQ(periods(), QStringList{});
}

// Another module's row is refused on save and delete, named by the locked row; a row
// changed or deleted meanwhile is refused; nothing is written.
TEST_P(VatRegisterTest, TheLockedRowRefuses) {
    // Inserted directly because the store writes its own source. Only a row that belongs to PUR
    // can bring out the refusal about another module.
    row(QStringLiteral("PUR"), QStringLiteral("P-1"), QStringLiteral("S1"), QStringLiteral("P"), 3, 2024);
    std::optional<VatInvoice> pur = VatRegisterStore(conn).read({u8("P-1"), u8("S1"), u8("P")});
    ASSERT_TRUE(pur);
    VatInvoice edit = *pur;
    edit.description = QStringLiteral("x");
    EXPECT_EQ(refusal(edit, pur), vatOwnerEditMessage(QStringLiteral("PUR")));
    try {
        Transaction tx(conn);
        VatRegisterStore(conn).remove(*pur);
        ADD_FAILURE() << "deleted";
    } catch (const DocumentFault& r) {
        EXPECT_EQ(r.message, vatOwnerDeleteMessage(QStringLiteral("PUR")));
    }

    save(conn, invoice(Side::Purchase, QStringLiteral("V-1"), QStringLiteral("S1")));
    const std::optional<VatInvoice> shown = VatRegisterStore(conn).read({u8("V-1"), u8("S1"), u8("P")});
    ASSERT_TRUE(shown);
    // The row changes behind the copy held in shown. The user's own edit touches only the
    // description, but the save must still be refused, or the amount of 999 would be lost without
    // notice.
    conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET amount = 999 WHERE taxno = 'V-1'"));
    VatInvoice mine = *shown;
    mine.description = QStringLiteral("mine");
    EXPECT_EQ(refusal(mine, shown), vatChangedMessage());
    conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax WHERE taxno = 'V-1'"));
    // A row that has vanished gives the same message as one that was changed.
    EXPECT_EQ(refusal(mine, shown), vatChangedMessage());
    EXPECT_EQ(periods(), QStringList{QStringLiteral("P-1/S1/P 3-2024")});
}

// Two workstations save one sales number for two customers: the second waits for the
// first's lock (here: gives up at its lock time-out), then finds the number taken.
TEST_P(VatRegisterTest, TwoWorkstationsSavingOneSalesNumber) {
    if (!isPg()) GTEST_SKIP() << "SQLite takes the write lock at BEGIN; the serialisation is the engine's";
    // A second connection plays the other workstation; two transactions on one connection would
    // not compete for a lock.
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    // This transaction stays open across the block below, so the first invoice is written but not
    // yet committed while the second one is tried.
    Transaction first(conn);
    VatRegisterStore(conn).save(invoice(Side::Sales, QStringLiteral("TX-9"), QStringLiteral("C1")), std::nullopt);
    {
        // The block ends this transaction before the same connection is used again for the second
        // attempt.
        Transaction second(other);
        // SET LOCAL lasts for this transaction only. It turns an endless wait for the first
        // transaction, which this very thread has yet to commit, into an error after 300 ms.
        other.Execute(QStringLiteral("SET LOCAL lock_timeout = '300ms'"));
        EXPECT_ANY_THROW(VatRegisterStore(other).save(
            invoice(Side::Sales, QStringLiteral("TX-9"), QStringLiteral("C2")), std::nullopt));
    }
    first.commit();
    try {
        // After the commit there is no lock to wait for, and the check sees the first invoice. The
        // refusal is now the ordinary duplicate message, though the customer is another one.
        save(other, invoice(Side::Sales, QStringLiteral("TX-9"), QStringLiteral("C2")));
        ADD_FAILURE() << "both saved";
    } catch (const DocumentFault& r) {
        EXPECT_EQ(r.message, vatDuplicateMessage(QStringLiteral("TX-9")));
    }
    EXPECT_EQ(periods(), QStringList{QStringLiteral("TX-9/C1/S 3-2024")});
}

TEST_P(VatRegisterTest, TheViewsOfTheRegisters) {
    conn.Execute(QStringLiteral("UPDATE tb_ap_person SET name = 'Acme' WHERE id = 'S1'"));
    row(QStringLiteral("VAT"), QStringLiteral("P-1"), QStringLiteral("S1"), QStringLiteral("P"), 3, 2024);
    // The supplier GONE does not exist in tb_ap_person. The purchase view must list the invoice
    // all the same, which is why two rows are expected below.
    row(QStringLiteral("VAT"), QStringLiteral("P-2"), QStringLiteral("GONE"), QStringLiteral("P"), 3, 2024);
    row(QStringLiteral("SAL"), QStringLiteral("S-1"), QStringLiteral("C1"), QStringLiteral("S"), 3, 2024);
    conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET amount = 100, vat = 7, totalamount = 107"));
    // With the sign reversed, P-2 counts as -107 against the 107 of P-1, so the purchase total
    // taken from the list view comes to 0.
    conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET effact_tax = '-' WHERE taxno = 'P-2'"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno, personname, total FROM v_vat_sdoctax_pur ORDER BY taxno")).size(),
              2);
    EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT personname FROM v_vat_sdoctax_pur WHERE taxno = 'P-1'"))),
              QStringLiteral("Acme"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM v_vat_sdoctax_sal")), QStringList{QStringLiteral("S-1")});
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT SUM(totalamount) FROM v_vat_listtax WHERE statustax = 'P'"))),
        Decimal(0));
}

// ---- filing period ----

TEST_P(VatRegisterTest, CriteriaCountOnlyTheRowsThatMove) {
    row(QStringLiteral("PUR"), QStringLiteral("A1"), QStringLiteral("S1"), QStringLiteral("P"), 3, 2024, u8("D1"),
        u8("2024-03-01"));
    row(QStringLiteral("VAT"), QStringLiteral("A2"), QStringLiteral("S1"), QStringLiteral("P"), 4, 2024, u8("D2"),
        u8("2024-03-20"));
    row(QStringLiteral("AP"), QStringLiteral("A3"), QStringLiteral("S2"), QStringLiteral("P"), 5, 2024, u8("D3"),
        u8("2024-04-02"));
    // A sales row whose number lies inside the range A1 to A3. It must be neither counted nor
    // moved, since the change concerns purchases only.
    row(QStringLiteral("SAL"), QStringLiteral("A2"), QStringLiteral("C1"), QStringLiteral("S"), 3, 2024);
    VatPeriodCriteria c;
    c.taxnoFrom = QStringLiteral("A1");
    c.taxnoTo = QStringLiteral("A3");
    const VatPeriod may{5, 2024};
    // The range takes in all three purchase rows, both ends included. A1 leaves March and A2
    // leaves April, one row each in the map of months being left.
    const VatPeriodChange preview = previewPeriodChange(conn, c, may);
    EXPECT_EQ(preview.changed, 2);  // A3 is in May already
    EXPECT_EQ(preview.leaving, (QMap<VatPeriod, int>{{VatPeriod{3, 2024}, 1}, {VatPeriod{4, 2024}, 1}}));
    EXPECT_EQ(periods(), (QStringList{u8("A1/S1/P 3-2024"), u8("A2/C1/S 3-2024"), u8("A2/S1/P 4-2024"),
                                      u8("A3/S2/P 5-2024")}));  // a preview writes nothing
    // With dates: only the March-dated rows.
    c.dateFrom = QDate(2024, 3, 1);
    // The dates are those of the invoices and not their filing months: A2 is dated 20 March but
    // filed in April and still qualifies, while A3, dated 2 April, drops out.
    c.dateTo = QDate(2024, 3, 31);
    Transaction tx(conn);
    EXPECT_EQ(changeFilingPeriod(conn, c, VatPeriod{6, 2024}).changed, 2);
    // Run again inside the same transaction, where both rows are already in June, so there is
    // nothing left to change.
    EXPECT_EQ(changeFilingPeriod(conn, c, VatPeriod{6, 2024}).changed, 0);  // a second start
    tx.commit();
    EXPECT_EQ(periods(), (QStringList{u8("A1/S1/P 6-2024"), u8("A2/C1/S 3-2024"), u8("A2/S1/P 6-2024"),
                                      u8("A3/S2/P 5-2024")}));  // the sales row never moves
}

// The ticked keys alone: another supplier's equal number stays, a number with a quote is
// moved, a key ticked twice (once in other letter case) counts once, a key gone meanwhile
// is reported once and not counted.
TEST_P(VatRegisterTest, TheTickedKeysAlone) {
    row(QStringLiteral("PUR"), QStringLiteral("N-1"), QStringLiteral("S1"), QStringLiteral("P"), 3, 2024);
    row(QStringLiteral("PUR"), QStringLiteral("N-1"), QStringLiteral("S2"), QStringLiteral("P"), 3, 2024);
    row(QStringLiteral("VAT"), QStringLiteral("O'1"), QStringLiteral("S1"), QStringLiteral("P"), 3, 2024);
    // Six keys, but only two rows to move. N-1 of S1 appears three times, once in small letters,
    // and O'1 once; GONE appears twice and matches no row.
    const QVector<VatKey> keys{{u8("N-1"), u8("S1"), u8("P")},  {u8("O'1"), u8("S1"), u8("P")},
                               {u8("GONE"), u8("S1"), u8("P")}, {u8("n-1"), u8("s1"), u8("P")},
                               {u8("N-1"), u8("S1"), u8("P")},  {u8("GONE"), u8("S1"), u8("P")}};
    const VatPeriodChange preview = previewPeriodChange(conn, keys, VatPeriod{4, 2024});
    EXPECT_EQ(preview.changed, 2);
    EXPECT_EQ(preview.leaving, (QMap<VatPeriod, int>{{VatPeriod{3, 2024}, 2}}));
    Transaction tx(conn);
    const VatPeriodChange done = changeFilingPeriod(conn, keys, VatPeriod{4, 2024});
    tx.commit();
    EXPECT_EQ(done.changed, 2);
    // The change must report the same months as the preview did, so what the user was shown is
    // what happened.
    EXPECT_EQ(done.leaving, preview.leaving);
    EXPECT_EQ(done.gone, (QVector<VatKey>{{u8("GONE"), u8("S1"), u8("P")}}));
    // Asked after the commit, in the session that made the change. The two settings are joined
    // into one text, so "onon" means both are on.
    if (conn.engine() == DbEngine::PostgreSQL) {  // the planner's settings are the session's own again
        EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT current_setting('enable_hashjoin') || "
                                                        "current_setting('enable_mergejoin')"))),
                  QStringLiteral("onon"));
    }
    // N-1 of S2 stays in March: the key is number, supplier and status together, and the number
    // alone must not be enough to move a row.
    EXPECT_EQ(periods(), (QStringList{u8("N-1/S1/P 4-2024"), u8("N-1/S2/P 3-2024"), u8("O'1/S1/P 4-2024")}));
    const QVector<VatListedRow> listed = listPurchaseRows(conn, VatPeriodCriteria{});
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].key.personid, QStringLiteral("S1"));
}

}  // namespace

// The store refuses a total that disagrees with the amount and its VAT, whatever the form
// checked; nothing is stored.
TEST_P(VatRegisterTest, TheStoreRefusesATotalThatDisagrees) {
    VatInvoice v = invoice(Side::Purchase, QStringLiteral("IV-9"), QStringLiteral("S1"));
    v.total = Decimal(1007);
    // refusal() goes through the store's save and not through rule(), so this holds even for a
    // caller that skipped the check.
    EXPECT_EQ(refusal(v), u8("ยอดรวมทั้งสิ้น ไม่เท่ากับ ยอดเงิน รวม ภาษีมูลค่าเพิ่ม โปรดตรวจสอบอีกครั้ง.."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM tb_vat_doctax WHERE taxno = 'IV-9'")), QStringList());
    v.amount = Decimal(-100);
    v.vat = Decimal(-7);
    v.total = Decimal(-107);
    EXPECT_EQ(refusal(v), u8("จำนวนเงิน ต้องไม่ติดลบ โปรดระบุใหม่.."));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT taxno FROM tb_vat_doctax WHERE taxno = 'IV-9'")), QStringList());
    // The same number is saved at last. It succeeds only because the two refused attempts left no
    // row that would make IV-9 a duplicate.
    v.amount = Decimal(100);
    v.vat = Decimal(7);
    v.total = Decimal(107);
    EXPECT_EQ(refusal(v), QString());
}

// The change of filing month moves no row into or out of a month of a locked period, and
// to no month outside 1 to 12 or year before the company's first accounting year or after
// the year after its open one; by criteria and by keys alike, each refusal moves nothing.
TEST_P(VatRegisterTest, TheChangeRefusesLockedAndAbsurdMonths) {
    // The periods opened by SetUp are replaced by two: January to March, which is locked, and
    // April to December, which is open.
    conn.Execute(QStringLiteral("DELETE FROM tb_gl_periodsub"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) VALUES "
                       "(2024, 1, '2024-01-01', '2024-03-31', 1), (2024, 2, '2024-04-01', '2024-12-31', 0)"));
    // L1 is filed in February, inside the locked period, and F1 in May, inside the open one.
    // Together they allow a lock to be met on leaving a month and on entering one.
    row(QStringLiteral("PUR"), QStringLiteral("L1"), QStringLiteral("S1"), QStringLiteral("P"), 2, 2024);
    row(QStringLiteral("PUR"), QStringLiteral("F1"), QStringLiteral("S1"), QStringLiteral("P"), 5, 2024);
    // Years in the messages go through the program's own conversion, so the expected texts are
    // built the same way instead of being fixed to one era.
    const auto year = [](int y) { return QString::number(gobjKeelwork().Year2Default(y)); };
    const QString locked = u8(" อยู่ในงวดที่ LOCK แล้ว \r\nถ้าต้องการเปลี่ยนให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");
    const QString outside = u8(" อยู่นอกปีบัญชีของกิจการ (") + year(2024) + u8(" ถึง ") + year(2025) + u8(") โปรดระบุใหม่..");
    struct Case {
        const char* taxno;
        VatPeriod to;
        QString message;  // empty: moved
        const char* field;
    };
    // March is refused as a target and February as an origin. The years 2023 and 2030 fall outside
    // 2024 to 2025, while January 2025 is still allowed. The last case takes F1 back to May, so
    // the second round starts from the same rows as the first; the order of these two matters.
    const Case cases[] = {
        {"F1", {3, 2024}, u8("เดือนนำส่ง 03/") + year(2024) + locked, "taxmonth"},
        {"L1", {6, 2024}, u8("ใบกำกับภาษี 1 ใบ ของเดือนนำส่ง 02/") + year(2024) + locked, "taxmonth"},
        {"F1", {12, 2023}, u8("ปีภาษี ") + year(2023) + outside, "taxyear"},
        {"F1", {1, 2030}, u8("ปีภาษี ") + year(2030) + outside, "taxyear"},
        {"F1", {13, 2024}, u8("เดือนภาษี [13] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"), "taxmonth"},
        {"F1", {0, 2024}, u8("เดือนภาษี [0] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"), "taxmonth"},
        {"F1", {1, 2025}, QString(), ""},
        {"F1", {5, 2024}, QString(), ""},
    };
    for (const bool byKeys : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.taxno) + " to " + std::to_string(c.to.month) + "/" + std::to_string(c.to.year) +
                         (byKeys ? " by keys" : " by criteria"));
            const QStringList before = periods();
            VatPeriodCriteria criteria;
            // Both ends of the range are the same number, so the criteria select the same single
            // row as the key does.
            criteria.taxnoFrom = criteria.taxnoTo = QLatin1String(c.taxno);
            const QVector<VatKey> keys{{QLatin1String(c.taxno), u8("S1"), u8("P")}};
            // The preview comes first and then the real change. Both must give the same answer, so
            // a user learns of a refusal before anything is started.
            for (const bool write : {false, true}) {
                // A fresh fault has an empty message and an empty field. If nothing is thrown it
                // is compared as it is, which matches the cases that expect the row to move.
                DocumentFault f;
                try {
                    Transaction tx(conn);
                    if (write)
                        byKeys ? changeFilingPeriod(conn, keys, c.to) : changeFilingPeriod(conn, criteria, c.to);
                    else
                        byKeys ? previewPeriodChange(conn, keys, c.to) : previewPeriodChange(conn, criteria, c.to);
                    tx.commit();
                } catch (const DocumentFault& r) {
                    f = r;
                }
                EXPECT_EQ(f.message, c.message);
                EXPECT_EQ(f.field, QLatin1String(c.field));
            }
            // Only a refusal must leave the register as it was; the two cases without a message
            // may change it.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(periods(), before);
            }
        }
    }
    // After both rounds the rows are back where they began: L1 was refused each time, and F1 went
    // to January 2025 and returned.
    EXPECT_EQ(periods(), (QStringList{u8("F1/S1/P 5-2024"), u8("L1/S1/P 2-2024")}));
}

INSTANTIATE_DB_TEST(VatRegisterTest);
