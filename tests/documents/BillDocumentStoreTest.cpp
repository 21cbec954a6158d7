// The billing note and the received bill as values on both engines: saved, read back,
// changed and deleted in one transaction each, with the line figures the store reads
// itself; a bill asking for more than is open, the other sign or another person's debt
// refused; a held bill refused on its locked row; a failed write storing nothing.
#include "core/Utf8.h"
#include "documents/DocumentSave.h"
#include "documents/debts/BillDocument.h"
#include "numbering/DocumentNumbering.h"
#include "schema/Series.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

namespace {

// Dereferences the parse result at once, so the literal must be a valid decimal in plain Latin-1
// text.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// Seeds the same debts for person P1 on the sales and the purchase side, so one test body can loop
// over both. The helpers work on the fixture's own connection, and save and remove each open and
// commit their own transaction; a test that needs a second workstation opens another Connection
// itself.
class BillDocumentStoreTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so without
        // this check the seeding would go on without a usable database.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        openPeriods(conn);
        for (const Side side : {Side::Sales, Side::Purchase}) {
            const QString p = debtTablePrefix(side);
            // P2 is there for the case where a bill names one person and its lines are the debts
            // of another.
            for (const char* who : {"P1", "P2"})
                conn.Execute(QStringLiteral("INSERT INTO %1person (id, name) VALUES (?, ?)").arg(p),
                             {QLatin1String(who), QLatin1String(who)});
            // P1 owes 1000 on D1 and 300 on D2. P2's debt is numbered D1 as well but sits under
            // module M2, so a document number alone does not identify a debt.
            debt(side, "M", "P1", "D1", "1000");
            debt(side, "M", "P1", "D2", "300");
            debt(side, "M2", "P2", "D1", "50");
            // An adjustment of 40 with the effect '-' is listed as an open amount of -40. It
            // becomes P1's third line and gives the tests a negative debt to bill.
            conn.Execute(
                QStringLiteral("INSERT INTO %1 (apprecord, doctype, docno, docdate, personid, taxno, "
                               "afterdiscount, amountvat, doc_effact) VALUES ('X', 'R', 'N1', '2024-02-03', "
                               "'P1', 'N1', 40, 0, '-')")
                    .arg(side == Side::Sales ? QStringLiteral("tb_ar_adjustar") : QStringLiteral("tb_ap_adjustap")));
        }
    }
    // Stores one debt with no VAT. The tax number is derived from the document number, so D2 gets
    // T-D2, which the tests later look for in the saved lines.
    void debt(Side side, const char* module, const char* person, const char* docno, const char* amount) {
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                           "amountvat) VALUES (?, ?, '2024-02-01', ?, ?, ?, 0)")
                .arg(side == Side::Sales ? QStringLiteral("tb_ar_createar") : QStringLiteral("tb_ap_createap")),
            {QLatin1String(module), QLatin1String(docno), QLatin1String(person),
             QStringLiteral("T-") + QLatin1String(docno), QVariant::fromValue(dec(amount))});
    }

    // Builds a valid bill in memory for P1 and stores nothing. Its lines are the debts open at the
    // moment of the call, each billed in full: D1 with 1000, D2 with 300 and N1 with -40, in the
    // order the tests index them. It carries no stored version, which suits a new bill but not a
    // change to a stored one.
    BillDocument bill(Side side, const QString& docno) {
        BillDocument b;
        b.side = side;
        b.docno = docno;
        b.docdate = QDate(2024, 3, 1);
        b.duedate = QDate(2024, 3, 31);
        b.personid = QStringLiteral("P1");
        b.description = u8("วางบิล ") + docno;
        b.emprec = QStringLiteral("E1");
        for (const OpenDebt& d : OpenDebts(conn, side).list({QStringLiteral("P1"), {}, {}, {}}))
            b.lines << BillDocument::lineOf(side, d);
        return b;
    }
    // An empty stored number saves a new bill; otherwise the bill held under that number is
    // changed, even when b.docno differs from it. If the store throws, the commit is not reached
    // and the exception leaves the transaction unfinished.
    TakenNumber save(const BillDocument& b, const QString& stored = {}, const QString& proposed = {}) {
        Transaction tx(conn);
        const TakenNumber n = BillStore(conn, b.side).save(b, stored, proposed);
        tx.commit();
        return n;
    }
    // The value with the version of the stored header, as a window holds it once it read the bill.
    BillDocument asShown(BillDocument b, const QString& stored) {
        // Only the version is taken over; the other fields of b keep what the test set. If no bill
        // is stored under that number, b comes back as it was.
        if (const std::optional<BillDocument> s = BillStore(conn, b.side).load(stored)) b.version = s->version;
        return b;
    }
    // Reads the version inside the same transaction that deletes, so a deletion here is not
    // refused for an outdated version. A missing bill is passed on without one.
    void remove(Side side, const QString& docno) {
        Transaction tx(conn);
        const std::optional<BillDocument> shown = BillStore(conn, side).load(docno);
        BillStore(conn, side).remove(docno, shown ? shown->version : std::nullopt);
        tx.commit();
    }
    // Turns a refused save into its message. An empty result means the bill was saved and is now
    // in the table, so a caller may have to remove it. Exceptions of other types, such as a
    // database error, pass through and fail the test.
    QString refusal(const BillDocument& b, const QString& stored = {}) {
        try {
            save(b, stored);
        } catch (const DocumentFault& r) {
            return r.message;
        } catch (const NumberRefused& r) {
            return r.message;
        }
        return QString();
    }
    qint64 count(const QString& sql) { return toInteger(conn.Scalar(sql)); }
};

TEST_P(BillDocumentStoreTest, EachSideSavesReadsChangesAndDeletesItsBills) {
    // The sales series must be running for a proposal to exist. The received bill gets none, so
    // its number is typed by hand below.
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'BL-0001', pattern = NULL, running_yn = 1 "
                       "WHERE id = 'AR007'"));
    for (const Side side : {Side::Sales, Side::Purchase}) {
        const BillKind& k = billKind(side);
        SCOPED_TRACE(k.windowName.toStdString());
        BillStore store(conn, side);
        const QString proposal = DocumentNumbering(conn).proposal(store.numberSource());
        EXPECT_EQ(proposal.isEmpty(), side == Side::Purchase);
        BillDocument b = bill(side, side == Side::Sales ? proposal : QStringLiteral("SUP-7"));
        ASSERT_EQ(b.lines.size(), 3);
        // The form's figures are not trusted: the store reads the open amounts itself.
        b.lines[0].setAmount(billline::RemainPay, dec("1"));
        // 600 is above the 1 the form claims is open but within the real 1000, so the save
        // succeeds only if the store reads the open amount itself.
        b.lines[0].setAmount(billline::Holdbill, dec("600"));
        // With the empty row at index 1 the bill has four rows. Three come back, and D2 is again
        // at index 1, so the blank left no gap.
        b.lines.insert(1, blankLine(BillDocument::lineDescriptor(side)));  // an empty row is no line
        const TakenNumber n = save(b, {}, proposal);
        EXPECT_EQ(n.number, side == Side::Sales ? proposal : QStringLiteral("SUP-7"));

        std::optional<BillDocument> got = store.load(n.number);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->lines.size(), 3);
        EXPECT_EQ(got->lines[0].amount(billline::RemainPay), dec("1000"));
        EXPECT_EQ(got->lines[0].amount(billline::Holdbill), dec("600"));
        EXPECT_EQ(got->lines[2].amount(billline::Amount), dec("-40"));
        EXPECT_EQ(got->lines[2].text(billline::DebtModule), QStringLiteral("X"));
        EXPECT_EQ(got->lines[2].text(billline::DebtKind), QStringLiteral("R"));
        EXPECT_EQ(got->lines[1].text(billline::TaxnoRef), QStringLiteral("T-D2"));
        EXPECT_EQ(got->emprec, QStringLiteral("E1"));
        EXPECT_EQ(got->duedate, QDate(2024, 3, 31));
        // 600 for D1, 300 for D2 and -40 for N1 make 860. The query has no WHERE because this is
        // the only bill in the table.
        EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM %1").arg(k.table))), dec("860"));

        // Changed under a new number: the lines move with it; an empty due date stays empty.
        got->lines.removeLast();
        got->duedate = QDate();
        save(*got, n.number);
        const QString renamed = n.number + QStringLiteral("X");
        got->docno = renamed;
        // The save just before changed the stored version, so the value in hand is out of date.
        // The fresh one is looked up under the old number, since the header still stands there
        // until this save renames it.
        save(asShown(*got, n.number), n.number);
        EXPECT_FALSE(store.load(n.number));
        got = store.load(renamed);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->lines.size(), 2);
        EXPECT_FALSE(got->duedate.isValid());
        // Counts the whole line table: two rows mean that the dropped line is gone and that none
        // stayed behind under the old number.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable)), 2);

        remove(side, renamed);
        EXPECT_FALSE(store.load(renamed));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.lineTable)), 0);
    }
    // Deleting the bill does not bring the series back to its starting number.
    EXPECT_NE(DocumentNumbering(conn).proposal(BillStore(conn, Side::Sales).numberSource()), QStringLiteral("BL-0001"));
}

TEST_P(BillDocumentStoreTest, WhatIsNotOpenOrNotTheBillsOwnIsRefused) {
    // Each change spoils a fresh, valid bill in one way, so the refusal can be traced to it.
    // receivedToo is false for a rule that binds only the sales side.
    struct Case {
        const char* name;
        std::function<void(BillDocument&)> change;
        const char* message;  // the start of the refusal
        bool receivedToo = true;
    };
    // The limits come from the seeded debts. 1000.01 is one hundredth above D1's 1000; 10 is
    // smaller than 40 but has the wrong sign against -40. The repeated line is reported at its
    // second place, row 4. For person P2 the first line fails although P2 has a D1 too, because
    // that one belongs to module M2.
    const Case cases[] = {
        {"more than is open", [](BillDocument& b) { b.lines[0].setAmount(billline::Holdbill, dec("1000.01")); },
         "รายการเอกสาร ลำดับที่ 1 ยอด"},
        {"the other sign", [](BillDocument& b) { b.lines[2].setAmount(billline::Holdbill, dec("10")); },
         "รายการเอกสาร ลำดับที่ 3 ยอด"},
        {"a repeated line", [](BillDocument& b) { b.lines << b.lines[1]; }, "รายการเอกสาร ลำดับที่ 4 ซ้ำ"},
        {"another person's debt", [](BillDocument& b) { b.personid = QStringLiteral("P2"); }, "ไม่พบเอกสารค้างชำระ [D1]"},
        {"a line naming no debt",
         [](BillDocument& b) { b.lines[1].setText(billline::DebtModule, QStringLiteral("Q")); },
         "ไม่พบเอกสารค้างชำระ [D2]"},
        {"no date", [](BillDocument& b) { b.docdate = QDate(); }, "ไม่มีการบันทึก วันที่"},
        {"no person", [](BillDocument& b) { b.personid.clear(); }, "ไม่มีการบันทึก รหัส"},
        {"a person not on file", [](BillDocument& b) { b.personid = QStringLiteral("NOBODY"); }, "ไม่พบ รหัส"},
        {"outside the periods", [](BillDocument& b) { b.docdate = QDate(2025, 1, 2); }, "วันที่เอกสาร  [", false},
    };
    for (const Side side : {Side::Sales, Side::Purchase}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (side == Side::Sales ? " (note)" : " (received)"));
            BillDocument b = bill(side, QStringLiteral("B-1"));
            c.change(b);
            const QString refused = refusal(b);
            // A received bill dated outside the open periods is saved. It is removed again so that
            // each case starts with an empty bill table and B-1 free.
            if (side == Side::Purchase && !c.receivedToo) {
                EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
                remove(side, QStringLiteral("B-1"));
                continue;
            }
            EXPECT_TRUE(refused.startsWith(u8(c.message))) << refused.toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(billKind(side).table)), 0);
        }
    }
    // A settlement stored after the bill was filled is counted again at the save.
    BillDocument b = bill(Side::Sales, QStringLiteral("B-2"));
    // Must come after the bill is filled. The line still asks for 1000, but this receipt pays 1 of
    // D1 and leaves 999 open, so the first line is refused.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_receipt (docno, personid) VALUES ('R1', 'P1')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_receipt_sub (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, "
                       "docno_ref, taxno_ref, payment) VALUES ('R1', 1, 'B', 'M', '', 'D1', 'T-D1', 1)"));
    EXPECT_TRUE(refusal(b).startsWith(u8("รายการเอกสาร ลำดับที่ 1 ยอด")));
}

// A NUL or half a UTF-16 pair in a line's hidden reference to its debt is refused naming the
// line, as any text the lines cannot hold, before the debt is looked for by it.
TEST_P(BillDocumentStoreTest, AnOddCharacterInALinesHiddenReferenceIsRefusedNamingTheLine) {
    // text goes into the reference; wanted is the part of the message that names the kind of
    // character. The two surrogate halves are tested apart, a high one after the letter and a low
    // one before it.
    const struct {
        const char* what;
        QString text;
        QString wanted;
    } texts[] = {
        {"NUL", QStringLiteral("M") + QChar(0), u8("มีอักขระ NUL (รหัส 0) ซึ่งบันทึกไม่ได้")},
        {"lone high half", QStringLiteral("M") + QChar(0xD800), u8("มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้")},
        {"lone low half", QChar(0xDE00) + QStringLiteral("M"), u8("มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้")},
    };
    for (const Side side : {Side::Sales, Side::Purchase})
        for (const int column :
             {int(billline::DebtClass), int(billline::DebtModule), int(billline::DebtKind), int(billline::TaxnoRef)})
            for (const auto& t : texts) {
                SCOPED_TRACE(std::string(t.what) + " in column " + std::to_string(column) +
                             (side == Side::Sales ? " (note)" : " (received)"));
                BillDocument b = bill(side, QStringLiteral("B-1"));
                // Spoils the second line only, so the refusal must name row 2. The space after the
                // 2 in the expected start keeps a row such as 20 from matching.
                b.lines[1].setText(column, t.text);
                const QString refused = refusal(b);
                EXPECT_TRUE(refused.startsWith(u8("รายการเอกสาร ลำดับที่ 2 "))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(t.wanted)) << refused.toStdString();
                EXPECT_FALSE(refused.contains(t.text)) << "the character echoed";
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(billKind(side).table)), 0);
            }
}

// A bill with no lines, or only blank ones, is refused on its first line and takes no
// number from the series.
TEST_P(BillDocumentStoreTest, ABillWithNoLinesIsRefusedAndTakesNoNumber) {
    for (const Side side : {Side::Sales, Side::Purchase}) {
        SCOPED_TRACE(side == Side::Sales ? "note" : "received");
        const BillKind& k = billKind(side);
        // Only a side with a series can show that no number was taken. The other side uses a typed
        // number and skips that check.
        if (k.series)
            conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1 WHERE id = ?"),
                         {seriesId(*k.series)});
        const NumberSource source = BillStore(conn, side).numberSource();
        const QString proposed = k.series ? DocumentNumbering(conn).proposal(source) : QStringLiteral("B-1");
        // The first pass leaves the list empty, the second holds one blank row; both must be
        // refused alike.
        for (const bool blank : {false, true}) {
            BillDocument b = bill(side, proposed);
            b.lines.clear();
            if (blank) b.lines << blankLine(BillDocument::lineDescriptor(side));
            // Caught here and not through refusal(), because the row of the fault is checked as
            // well as its message. Rows count from 1, even when the bill has none.
            try {
                save(b, {}, proposed);
                ADD_FAILURE() << "saved";
            } catch (const DocumentFault& f) {
                EXPECT_EQ(f.message, u8("ไม่มีการบันทึก รายการเอกสาร"));
                EXPECT_EQ(f.row, 1);
            }
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
            if (k.series) {
                // The same proposal again shows that the refused save did not use up the number.
                EXPECT_EQ(DocumentNumbering(conn).proposal(source), proposed);
            }
        }
    }
}

TEST_P(BillDocumentStoreTest, AHeldBillIsNeitherSavedNorDeletedAndAFailedWriteStoresNothing) {
    BillDocument b = bill(Side::Sales, QStringLiteral("B-1"));
    save(b);
    // A receipt saved on another workstation names the bill while it is on screen.
    {
        // The scope ends the second connection and its committed transaction before the first
        // connection writes again. At the time of the holders call no receipt exists yet, so the
        // count is 0.
        Connection other;
        ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
        Transaction tx(other);
        EXPECT_EQ(BillStore(other, Side::Sales).holders(QStringLiteral("B-1"), true), 0);
        other.Execute(
            QStringLiteral("INSERT INTO tb_ar_receipt (docno, personid, holdbill) VALUES ('R1', 'P1', 'B-1')"));
        tx.commit();
    }
    // Takes the current version, so that the refusal below is about the receipt and not about an
    // outdated value.
    b = asShown(b, QStringLiteral("B-1"));
    b.description = u8("เปลี่ยน");
    EXPECT_EQ(refusal(b, QStringLiteral("B-1")), billHeldMessage(QStringLiteral("B-1")));
    EXPECT_THROW(remove(Side::Sales, QStringLiteral("B-1")), DocumentFault);
    // A new bill typed under a held number is refused too.
    conn.Execute(QStringLiteral("UPDATE tb_ar_receipt SET holdbill = 'B-9'"));
    EXPECT_EQ(refusal(bill(Side::Sales, QStringLiteral("B-9"))), billHeldMessage(QStringLiteral("B-9")));
    conn.Execute(QStringLiteral("DELETE FROM tb_ar_receipt"));
    // Once no receipt holds it, the save writes the flag from the count.
    conn.Execute(QStringLiteral("UPDATE tb_ar_bill SET use_yn = 'Y'"));
    save(b, QStringLiteral("B-1"));
    EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT use_yn FROM tb_ar_bill WHERE docno = 'B-1'"))),
              QStringLiteral("N"));

    // The line write fails: neither the header nor the series moves.
    conn.Execute(
        QStringLiteral("UPDATE tb_sys_docruning SET lastdocno = 'BL-0001', pattern = NULL, running_yn = 1 "
                       "WHERE id = 'AR007'"));
    BillStore store(conn, Side::Sales);
    const QString proposal = DocumentNumbering(conn).proposal(store.numberSource());
    // Read before the line table is renamed, while the bill can still be loaded. It needs the
    // version left by the last save, or the change could be refused as outdated and would never
    // reach the line write.
    BillDocument changed = asShown(b, QStringLiteral("B-1"));
    // In SQLite this setting makes a table rename leave references in views and trigger bodies as
    // they are, so moving the table away and back does not rewrite them.
    if (!isPg()) conn.Execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    // With the table gone under its usual name, writing the lines fails with a database error.
    // That is why any exception is accepted below, not just a DocumentFault.
    conn.Execute(QStringLiteral("ALTER TABLE tb_ar_bill_sub RENAME TO tb_ar_bill_sub_away"));
    EXPECT_ANY_THROW(save(bill(Side::Sales, proposal), {}, proposal));
    changed.description = u8("ไม่ควรเห็น");
    EXPECT_ANY_THROW(save(changed, QStringLiteral("B-1")));
    // The table has to be back before the checks, since load reads the lines too.
    conn.Execute(QStringLiteral("ALTER TABLE tb_ar_bill_sub_away RENAME TO tb_ar_bill_sub"));
    EXPECT_EQ(DocumentNumbering(conn).proposal(store.numberSource()), proposal);
    EXPECT_FALSE(store.load(proposal));
    // The description is still the one from the last successful save, so the header change was
    // undone together with the failed lines.
    EXPECT_EQ(store.load(QStringLiteral("B-1"))->description, b.description);
}

}  // namespace

// Two workstations changing one bill: the later save of what it read before the other's
// save is refused on the locked row, naming who saved first; nothing is lost.
TEST_P(BillDocumentStoreTest, TheSecondOfTwoWorkstationsChangingOneBillIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const Side side : {Side::Sales, Side::Purchase}) {
        SCOPED_TRACE(billKind(side).windowName.toStdString());
        save(bill(side, QStringLiteral("V-1")));
        // Both values must be read before either is saved, so that they carry the same version.
        // The first save then makes the other one outdated.
        BillDocument mine = *BillStore(conn, side).load(QStringLiteral("V-1"));
        BillDocument theirs = *BillStore(other, side).load(QStringLiteral("V-1"));
        theirs.description = QStringLiteral("theirs");
        // The refusal names the employee stored by the save that won, so E2 must appear in it and
        // not the E1 held by the refused value.
        theirs.emprec = QStringLiteral("E2");
        {
            Transaction tx(other);
            BillStore(other, side).save(theirs, QStringLiteral("V-1"));
            tx.commit();
        }
        mine.description = QStringLiteral("mine");
        EXPECT_EQ(refusal(mine, QStringLiteral("V-1")),
                  u8("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\nโปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        // Reading the bill again brings the new version, and the same change then goes through: an
        // empty refusal means it was saved.
        BillDocument stored = *BillStore(conn, side).load(QStringLiteral("V-1"));
        EXPECT_EQ(stored.description, QStringLiteral("theirs"));
        stored.description = QStringLiteral("mine");
        EXPECT_EQ(refusal(stored, QStringLiteral("V-1")), QString());
        remove(side, QStringLiteral("V-1"));
    }
}

// A value read for another purpose, or built without reading the header, is not saved
// over it: one read carries the header's version and is refused once another workstation
// saved the bill; one that carries none is refused as well. The bill stays as it was saved.
TEST_P(BillDocumentStoreTest, AValueThatDoesNotCarryTheStoredVersionIsNotSavedOverTheBill) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const Side side : {Side::Sales, Side::Purchase}) {
        SCOPED_TRACE(billKind(side).windowName.toStdString());
        save(bill(side, QStringLiteral("V-1")));
        // Read before the save below, so it carries a version that is outdated by the time it is
        // used.
        const BillDocument read = *BillStore(other, side).load(QStringLiteral("V-1"));
        BillDocument mine = *BillStore(conn, side).load(QStringLiteral("V-1"));
        mine.description = QStringLiteral("mine");
        mine.emprec = QStringLiteral("E3");
        save(mine, QStringLiteral("V-1"));
        // The first value has an outdated version, the second, built by bill(), has none. Both get
        // the same message naming E3, who saved last. The loop takes copies because each is edited
        // before its save.
        for (BillDocument theirs : {read, bill(side, QStringLiteral("V-1"))}) {
            theirs.description = QStringLiteral("theirs");
            theirs.emprec = QStringLiteral("E2");
            // refusal() would save through the fixture's own connection; this save has to come
            // from the other one.
            try {
                Transaction tx(other);
                BillStore(other, side).save(theirs, QStringLiteral("V-1"));
                tx.commit();
                ADD_FAILURE() << "the save was not refused";
            } catch (const DocumentFault& r) {
                EXPECT_EQ(r.message, u8("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E3 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                        "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
            }
            // The exception left the transaction's scope, which must have ended it. A level above
            // 0 would carry an open transaction into the next save on this connection.
            EXPECT_EQ(other.TransactionLevel(), 0);
            EXPECT_EQ(BillStore(conn, side).load(QStringLiteral("V-1"))->description, QStringLiteral("mine"));
        }
        remove(side, QStringLiteral("V-1"));
    }
}

// A bill another workstation deleted meanwhile is told gone.
TEST_P(BillDocumentStoreTest, ABillDeletedMeanwhileIsToldGone) {
    for (const Side side : {Side::Sales, Side::Purchase}) {
        SCOPED_TRACE(billKind(side).windowName.toStdString());
        const QString n = save(bill(side, QStringLiteral("G-1"))).number;
        // The version is taken while the bill still exists, so the value looks like one on screen
        // before the deletion.
        const BillDocument shown = asShown(bill(side, n), n);
        // Deletes the header directly, without the store. The later change must report a missing
        // document, not one changed by somebody else.
        conn.Execute(QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(billKind(side).table), {n});
        EXPECT_EQ(refusal(shown, n), storedDocumentMissing(n).message);
    }
}

// A TEST_P body runs only for the parameters it is instantiated with; this line supplies them for
// the whole suite.
INSTANTIATE_DB_TEST(BillDocumentStoreTest);
