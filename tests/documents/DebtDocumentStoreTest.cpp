// The debt documents as values on both engines, no widget created: every kind saved with
// its tax row and voucher, read back, changed and deleted by its source; failures leave
// nothing; frozen documents are refused on their locked row; numbers and the module are
// the store's; the one amount function on the examples.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/DebtVoucherSource.h"
#include "postings/PatternProposer.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"
#include "support/SentStatements.h"

#include <QSqlQuery>

#include <memory>
#include <utility>
#include <vector>

namespace {

using K = DebtKind;

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

postings::VoucherLine vl(const QString& accno, Decimal debit, Decimal credit) {
    postings::VoucherLine l;
    l.accno = accno;
    l.debit = debit;
    l.credit = credit;
    return l;
}

class DebtDocumentStoreTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        for (const char* t : {"tb_ar_person", "tb_ap_person"})
            for (const char* p : {"P01", "P02"})
                conn.Execute(QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(QLatin1String(t)),
                             {QLatin1String(p), u8("บุคคล ") + QLatin1String(p)});
        for (const char* book : {"JV", "SV", "B0", "B1", "B2"})
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES (?, 'book')"),
                         {QLatin1String(book)});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('00', 'head')"));
        openPeriods(conn,
                    {{1, QDate(2024, 1, 1), QDate(2024, 6, 30)}, {2, QDate(2024, 7, 1), QDate(2024, 12, 31), true}});
        // Typed numbers: no series numbers automatically.
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
    }

    // Goods of 1,000 with 7% VAT on top, a 3-line voucher in book JV.
    static DebtDocument document(K kind, const QString& docno) {
        DebtDocument d = DebtDocument::blank(kind);
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.sendno = docno;
        d.taxno = QStringLiteral("T-") + docno;
        d.taxdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P01");
        d.description = u8("หนี้ ") + docno;
        d.total = Decimal(1000);
        d.calvat = Decimal(1000);
        d.vatRate = Decimal(7);
        d.taxTypePercent = Decimal(3);
        d.applyAmounts(debtAmounts(d.amountTerms()));
        d.ledger.post = true;
        d.emprec = QStringLiteral("E1");
        return d;
    }
    static postings::StagedVoucher voucher() {
        postings::StagedVoucher v;
        v.book = QStringLiteral("JV");
        v.branchid = QStringLiteral("00");
        v.lines = {vl(QStringLiteral("1130"), Decimal(1070), Decimal()),
                   vl(QStringLiteral("4100"), Decimal(), Decimal(1000)),
                   vl(QStringLiteral("2150"), Decimal(), Decimal(70))};
        return v;
    }

    // The document with a voucher typed on its ledger page; none: the pattern's proposal.
    static DebtDocument typedIn(DebtDocument d, const std::optional<postings::StagedVoucher>& v = voucher()) {
        if (v) {
            d.ledger.setStored(v);
            d.ledger.edited = true;
        }
        return d;
    }
    TakenNumber save(const DebtDocument& d, const DebtDocumentKey& stored = {},
                     const std::optional<postings::StagedVoucher>& v = voucher()) {
        Transaction tx(conn);
        const TakenNumber n = DebtDocumentStore(conn).save(typedIn(d, v), stored, QString());
        tx.commit();
        return n;
    }
    // The value with the version of the stored header, as a window holds it once it read the document.
    DebtDocument asShown(DebtDocument d, const DebtDocumentKey& stored) {
        if (const std::optional<DebtDocument> s = DebtDocumentStore(conn).load(d.kind, stored)) d.version = s->version;
        return d;
    }
    // Deleted as a window showing it now deletes it, or as one showed it at `shown`.
    void remove(K kind, const DebtDocumentKey& key) {
        const std::optional<DebtDocument> stored = DebtDocumentStore(conn).load(kind, key);
        removeShown(kind, key, stored ? stored->version : std::nullopt);
    }
    void removeShown(K kind, const DebtDocumentKey& key, std::optional<qint64> shown) {
        Transaction tx(conn);
        DebtDocumentStore(conn).remove(kind, key, shown);
        tx.commit();
    }
    // The refusal of a save or delete; empty when it went through.
    QString refusalOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const DocumentFault& r) {
            return r.message;
        } catch (const NumberRefused& r) {
            return r.message;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    qint64 count(const QString& sql, const QVariantList& values = {}) { return toInteger(conn.Scalar(sql, values)); }
    qint64 taxRows(const DebtDocument& d) {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE apprecord = ? AND doctype = ? AND docno_ref = ?"),
            {d.row().module, d.row().kindCode, d.docno});
    }
    qint64 voucherLines(const DebtDocument& d) {
        return count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm s JOIN tb_gl_trans2plm h ON h.bookid = "
                                    "s.bookid AND h.docno_ref = s.docno_ref WHERE h.app_rec = ? AND h.doctype = ? AND "
                                    "h.docno_ref = ?"),
                     {d.row().module, d.row().kindCode, d.docno});
    }
};

// Two workstations change one document: the second save is refused naming who saved first,
// the first one's change stays, and read again the document saves.
TEST_P(DebtDocumentStoreTest, TheSecondOfTwoWorkstationsChangingOneDocumentIsRefusedNamingTheFirst) {
    Connection other;
    ASSERT_TRUE(other.Open(connectionText())) << other.lastError().toStdString();
    for (const DebtKindRow& k : debtKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        const DebtDocument d = document(k.kind, QStringLiteral("V-1"));
        ASSERT_EQ(refusalOf([&] { save(d); }), QString());
        DebtDocument mine = *DebtDocumentStore(conn).load(k.kind, d.key());
        DebtDocument theirs = *DebtDocumentStore(other).load(k.kind, d.key());
        theirs.description = QStringLiteral("theirs");
        theirs.emprec = QStringLiteral("E2");
        {
            Transaction tx(other);
            DebtDocumentStore(other).save(typedIn(theirs), theirs.key(), QString());
            tx.commit();
        }
        mine.description = QStringLiteral("mine");
        EXPECT_EQ(refusalOf([&] { save(mine, mine.key()); }),
                  QString::fromUtf8("เอกสารเลขที่ V-1 ถูกแก้ไขโดย E2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                    "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข.."));
        DebtDocument stored = *DebtDocumentStore(conn).load(k.kind, d.key());
        EXPECT_EQ(stored.description, QStringLiteral("theirs"));
        stored.description = QStringLiteral("mine");
        EXPECT_EQ(refusalOf([&] { save(stored, stored.key()); }), QString());
        remove(k.kind, stored.key());
    }
}

// Two accounts of one computer both logged in as one user: the refusal names the workstation
// and account of the one in now as that user, as its session is named ("vm (bob ADMIN)");
// two of them in are both named; none in, the user alone. The document keeps the saver's
// employee record, which a user's sessions do not name: CLERK's is E001.
TEST_P(DebtDocumentStoreTest, TheRefusalOfAStaleEditNamesTheWorkstationAndAccountOfTheSaver) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_user (groupid, userid, username, description, password, Revoke, "
                       "AllowSetPermission, empid) VALUES ('ADMIN', 'CLERK', 'clerk', '-', 'x', 'N', 'N', "
                       "'E001')"));
    ASSERT_TRUE(conn.markInUse(QStringLiteral("vm (alice ADMIN)"))) << conn.lastError().toStdString();
    const DebtKindRow& k = debtKinds().front();
    const struct {
        const char* name;
        QStringList others;  // the other workstations in, the first of them saving
        QString emprec;      // the saver's employee record
        QString named;
    } cases[] = {
        {"one other in",
         {QStringLiteral("vm (bob ADMIN)"), QStringLiteral("pc2 (carol E9)")},
         QStringLiteral("ADMIN"),
         QStringLiteral("vm (bob ADMIN)")},
        {"two in as the user",
         {QStringLiteral("vm (bob ADMIN)"), QStringLiteral("pc2 (carol admin)")},
         QStringLiteral("ADMIN"),
         QStringLiteral("pc2 (carol admin) หรือ vm (bob ADMIN)")},
        {"none in as the user", {QStringLiteral("pc2 (carol E9)")}, QStringLiteral("ADMIN"), QStringLiteral("ADMIN")},
        {"an employee code that is not the user id",
         {QStringLiteral("pc2 (carol CLERK)"), QStringLiteral("vm (bob E001)")},
         QStringLiteral("E001"),
         QStringLiteral("pc2 (carol CLERK)")},
        {"none in as the employee's user",
         {QStringLiteral("vm (bob E001)")},
         QStringLiteral("E001"),
         QStringLiteral("CLERK")},
        {"an employee no user has", {QStringLiteral("vm (bob E002)")}, QStringLiteral("E002"), QStringLiteral("E002")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString docno = QStringLiteral("S-%1").arg(++n);
        std::vector<std::unique_ptr<Connection>> in;
        for (const QString& label : c.others) {
            in.push_back(std::make_unique<Connection>());
            ASSERT_TRUE(in.back()->Open(connectionText())) << in.back()->lastError().toStdString();
            ASSERT_TRUE(in.back()->markInUse(label)) << in.back()->lastError().toStdString();
        }
        const DebtDocument d = document(k.kind, docno);
        ASSERT_EQ(refusalOf([&] { save(d); }), QString());
        DebtDocument mine = *DebtDocumentStore(conn).load(k.kind, d.key());
        Connection& other = *in.front();
        DebtDocument theirs = *DebtDocumentStore(other).load(k.kind, d.key());
        theirs.emprec = c.emprec;
        {
            Transaction tx(other);
            DebtDocumentStore(other).save(typedIn(theirs), theirs.key(), QString());
            tx.commit();
        }
        mine.description = QStringLiteral("mine");
        EXPECT_EQ(refusalOf([&] { save(mine, mine.key()); }),
                  QStringLiteral("เอกสารเลขที่ %1 ถูกแก้ไขโดย %2 หลังจากที่เปิดขึ้นมาแล้ว\r\n"
                                 "โปรดเปิดเอกสารนี้ใหม่อีกครั้ง ก่อนบันทึกการแก้ไข..")
                      .arg(docno, c.named));
    }
}

TEST_P(DebtDocumentStoreTest, EveryKindSavesShowsChangesAndDeletesByItsSource) {
    for (const DebtKindRow& k : debtKinds()) {
        SCOPED_TRACE(k.windowName.toStdString());
        DebtDocument d = document(k.kind, QStringLiteral("D-1"));
        ASSERT_EQ(save(d).number, QStringLiteral("D-1"));
        std::optional<DebtDocument> read = DebtDocumentStore(conn).load(k.kind, d.key());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->apprecord, k.module);
        EXPECT_EQ(read->doctype, k.isCreation() ? QString() : k.kindCode);
        EXPECT_EQ(read->afterDiscount, Decimal(1000));
        EXPECT_EQ(read->amountVat, Decimal(70));
        EXPECT_EQ(read->taxTypeValue, Decimal(30));
        EXPECT_EQ(read->taxno, QStringLiteral("T-D-1"));
        EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT doc_effact FROM %1").arg(k.table))), k.sign);
        EXPECT_EQ(taxRows(d), 1);
        EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT effact_tax FROM tb_vat_doctax"))), k.sign);
        EXPECT_EQ(voucherLines(d), 3);

        // Renumbered and made a service: the rows move with it, the tax row goes.
        DebtDocument changed = *read;
        changed.docno = QStringLiteral("D-2");
        changed.productType = 1;
        save(changed, read->key());
        EXPECT_FALSE(DebtDocumentStore(conn).load(k.kind, d.key()));
        EXPECT_EQ(taxRows(d), 0);
        EXPECT_EQ(taxRows(changed), 0);
        EXPECT_EQ(voucherLines(d), 0);
        EXPECT_EQ(voucherLines(changed), 3);

        remove(k.kind, changed.key());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.table)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm")), 0);
    }
}

// A credit sale, a receivable creation and a credit purchase share a number: each keeps
// its rows, saved or deleted; a sales return and a decrease too, but an increase cannot
// take a decrease's number.
TEST_P(DebtDocumentStoreTest, DocumentsOfOtherModulesAndKindsKeepTheirRows) {
    const QString n = QStringLiteral("N-1");
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, personid, afterdiscount) VALUES ('SAL', ?, "
                       "'P01', 5)"),
        {n});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_adjustar (apprecord, doctype, docno, personid) VALUES ('SAL', 'SR', ?, "
                       "'P01')"),
        {n});
    conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, personid, statustax) "
                                "VALUES ('SAL', 'SD', ?, 'SAL-T', 'P01', 'S')"),
                 {n});
    conn.Execute(
        QStringLiteral("INSERT INTO tb_gl_trans2plm (bookid, docno, docno_ref, app_rec, doctype) VALUES ('SV', ?, "
                       "?, 'SAL', 'SD')"),
        {n, n});
    int book = 0;
    for (K kind : {K::ReceivableCreation, K::PayableCreation, K::ReceivableDecrease}) {
        DebtDocument d = document(kind, n);
        d.taxno += debtKind(kind).kindCode;
        postings::StagedVoucher v = voucher();
        v.book = QStringLiteral("B%1").arg(book++);
        ASSERT_EQ(refusalOf([&] { save(d, {}, v); }), QString());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_adjustar")), 2);
    // The decrease holds the number of the module's adjustments.
    EXPECT_FALSE(refusalOf([&] { save(document(K::ReceivableIncrease, n)); }).isEmpty());

    remove(K::ReceivableCreation, document(K::ReceivableCreation, n).key());
    remove(K::ReceivableDecrease, document(K::ReceivableDecrease, n).key());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar WHERE apprecord = 'SAL'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_adjustar WHERE apprecord = 'SAL'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE apprecord = 'SAL'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm WHERE app_rec = 'SAL'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ap_createap")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax WHERE apprecord = 'AP'")), 1);
}

// A credit sale's row is shown but never stored or deleted here; its copy is a new document.
TEST_P(DebtDocumentStoreTest, AnotherModulesRowIsRefusedAndItsCopyIsNew) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, sendno) VALUES ('SAL', "
                       "'S-1', '2024-03-01', 'P01', 'S-1')"));
    std::optional<DebtDocument> sal =
        DebtDocumentStore(conn).load(K::ReceivableCreation, {QStringLiteral("SAL"), QString(), QStringLiteral("S-1")});
    ASSERT_TRUE(sal);
    DebtDocument typed = *sal;
    typed.apprecord = QStringLiteral("AR");  // typed over: the stored row's module counts
    typed.taxno = QStringLiteral("T-9");
    EXPECT_TRUE(refusalOf([&] { save(typed, sal->key(), std::nullopt); }).contains(QStringLiteral("SAL")));
    EXPECT_TRUE(refusalOf([&] { remove(K::ReceivableCreation, sal->key()); }).contains(QStringLiteral("SAL")));
    DebtDocument copy = *sal;
    copy.taxno = QStringLiteral("T-9");
    copy.ledger.post = false;
    ASSERT_EQ(save(copy, {}, std::nullopt).number, QStringLiteral("S-1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar WHERE apprecord = 'AR' AND docno = 'S-1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar WHERE apprecord = 'SAL'")), 1);
}

// A failure in the header, the voucher, the tax row or the numbering stores nothing.
TEST_P(DebtDocumentStoreTest, AFailureAnywhereStoresNothing) {
    const struct {
        const char* name;
        std::function<void(DebtDocument&, postings::StagedVoucher&)> spoil;
    } cases[] = {
        {"header", [](DebtDocument& d, postings::StagedVoucher&) { d.description = QString(201, QLatin1Char('x')); }},
        {"voucher",
         [](DebtDocument&, postings::StagedVoucher& v) { v.lines[0].accno = QString(40, QLatin1Char('9')); }},
        {"tax row", [](DebtDocument& d, postings::StagedVoucher&) { d.taxno = QString(40, QLatin1Char('9')); }},
        {"number", [](DebtDocument& d, postings::StagedVoucher&) { d.docno = QString(40, QLatin1Char('9')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebtDocument d = document(K::ReceivableCreation, QStringLiteral("F-1"));
        postings::StagedVoucher v = voucher();
        c.spoil(d, v);
        const qint64 next = count(QStringLiteral("SELECT COUNT(*) FROM tb_sys_docruning WHERE lastdocno IS NOT NULL"));
        bool failed = false;
        try {
            save(d, {}, v);
        } catch (const std::exception&) {
            failed = true;
        } catch (const DocumentFault&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_vat_doctax")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_trans2plm")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_gl_transsub2plm")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_sys_docruning WHERE lastdocno IS NOT NULL")), next);
    }
}

// Amounts whose totals pass the column are refused with the range's message, as a refusal
// of the document, and nothing is stored.
TEST_P(DebtDocumentStoreTest, TotalsPastTheRangeAreRefused) {
    const Decimal max = Decimal::fromRaw(Decimal::kMaxRaw);
    const struct {
        const char* name;
        std::function<void(DebtDocument&)> spoil;
    } cases[] = {
        {"VAT on top of the largest amount", [max](DebtDocument& d) { d.total = d.calvat = max; }},
        {"a VAT rate past it", [](DebtDocument& d) { d.vatRate = dec("99999999999999"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebtDocument d = document(K::ReceivableCreation, QStringLiteral("R-1"));
        c.spoil(d);
        try {
            save(d);
            ADD_FAILURE() << "saved";
        } catch (const DocumentFault& f) {
            EXPECT_EQ(f.message, decimalOutOfRangeMessage());
        }
        EXPECT_EQ(conn.TransactionLevel(), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar WHERE docno = 'R-1'")), 0);
    }
}

// Settled (a line another connection wrote), posted and locked-period documents are
// refused, on save and on delete.
TEST_P(DebtDocumentStoreTest, FrozenDocumentsAreRefused) {
    for (K kind : {K::ReceivableCreation, K::PayableDecrease}) {
        const DebtKindRow& k = debtKind(kind);
        SCOPED_TRACE(k.windowName.toStdString());
        for (const char* t : {"tb_gl_trans2plm", "tb_gl_transsub2plm"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        DebtDocument settled = document(kind, QStringLiteral("Z-1"));
        ASSERT_EQ(refusalOf([&] { save(settled); }), QString());
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        other.Execute(QStringLiteral("INSERT INTO %1 (docno, docno_ref, rowitem) VALUES ('R-1', 'Z-1', 1)")
                          .arg(k.settlementTables.last()));
        other.Close();
        settled = asShown(settled, settled.key());
        EXPECT_EQ(refusalOf([&] { save(settled, settled.key()); }), debtDocumentUsedMessage(QStringLiteral("Z-1")));
        EXPECT_EQ(refusalOf([&] { remove(kind, settled.key()); }), debtDocumentUsedMessage(QStringLiteral("Z-1")));
        // A new document under its number is refused too: the number is taken first, so as
        // the number held.
        EXPECT_EQ(refusalOf([&] { save(document(kind, QStringLiteral("Z-1"))); }),
                  numberTakenMessage(QStringLiteral("Z-1")));

        DebtDocument posted = document(kind, QStringLiteral("P-1"));
        ASSERT_EQ(refusalOf([&] { save(posted); }), QString());
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, postgl) VALUES (?, 'JV', 'P-1', 1)"),
            {k.module});
        posted = asShown(posted, posted.key());
        EXPECT_FALSE(refusalOf([&] { save(posted, posted.key()); }).isEmpty());
        EXPECT_FALSE(refusalOf([&] { remove(kind, posted.key()); }).isEmpty());
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans"));

        DebtDocument locked = document(kind, QStringLiteral("L-1"));
        locked.docdate = QDate(2024, 8, 1);
        EXPECT_FALSE(refusalOf([&] { save(locked); }).isEmpty());  // a new one dated there
        conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 0"));
        ASSERT_EQ(refusalOf([&] { save(locked); }), QString());
        conn.Execute(QStringLiteral("UPDATE tb_gl_periodsub SET gllock = 1 WHERE glperiod = 2"));
        DebtDocument moved = asShown(locked, locked.key());
        moved.docdate = QDate(2024, 3, 1);  // moved out of the locked period: still refused
        EXPECT_FALSE(refusalOf([&] { save(moved, locked.key()); }).isEmpty());
        EXPECT_FALSE(refusalOf([&] { remove(kind, locked.key()); }).isEmpty());
        EXPECT_TRUE(DebtDocumentStore(conn).load(kind, locked.key()));
    }
}

// The rules in their order, each on its field; blank tax numbers are no duplicate.
TEST_P(DebtDocumentStoreTest, ChecksTellTheFirstFaultWhereItLies) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, personid, statustax) "
                       "VALUES ('SAL', 'SD', 'X', 'T-HELD', 'P09', 'S'), ('SAL', 'SD', 'Y', '', 'P09', 'S')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, personid, sendno) VALUES ('AR', 'C-1', "
                       "'P01', 'REF-1'), ('AR', 'C-2', 'P02', 'REF-2')"));
    const struct {
        const char* name;
        std::function<void(DebtDocument&)> spoil;
        const char* field;
        K kind = K::ReceivableCreation;
    } cases[] = {
        {"no date", [](DebtDocument& d) { d.docdate = QDate(); }, "docdate"},
        {"outside the periods", [](DebtDocument& d) { d.docdate = QDate(2025, 1, 1); }, "docdate"},
        {"no number", [](DebtDocument& d) { d.docno.clear(); }, "docno"},
        {"goods with VAT and no tax number", [](DebtDocument& d) { d.taxno = QStringLiteral("  "); }, "taxno"},
        {"no person", [](DebtDocument& d) { d.personid.clear(); }, "personid"},
        {"unknown person", [](DebtDocument& d) { d.personid = QStringLiteral("P99"); }, "personid"},
        {"held tax number", [](DebtDocument& d) { d.taxno = QStringLiteral("t-held"); }, "taxno"},
        {"a negative amount", [](DebtDocument& d) { d.total = d.calvat = dec("-1000"); }, "total"},
        {"a receivable decrease of 0", [](DebtDocument& d) { d.total = d.calvat = Decimal(); }, "total",
         K::ReceivableDecrease},
        {"a payable decrease of 0", [](DebtDocument& d) { d.total = d.calvat = Decimal(); }, "total",
         K::PayableDecrease},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebtDocument d = document(c.kind, QStringLiteral("K-1"));
        c.spoil(d);
        const std::optional<DocumentFault> f = checkDebtDocument(conn, d, {});
        ASSERT_TRUE(f);
        EXPECT_EQ(f->field, QLatin1String(c.field));
    }
    // The messages name what is wrong: the date typed, or its mask when there is none.
    DebtDocument undated = document(K::ReceivableCreation, QStringLiteral("K-1"));
    undated.docdate = QDate();
    EXPECT_EQ(checkDebtDocument(conn, undated, {}).value_or(DocumentFault()).message,
              u8("วันที่เอกสาร  [__/__/____] \r\nไม่อยู่ในรอบบัญชีปัจจุบัน โปรดตรวจสอบอีกครั้ง ..."));
    DebtDocument negative = document(K::ReceivableCreation, QStringLiteral("K-1"));
    negative.total = negative.calvat = dec("-1000");
    EXPECT_EQ(refusalOf([&] { save(negative); }), u8("ยอดเงิน ต้องไม่ติดลบ"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tb_ar_createar WHERE docno = 'K-1'")), 0);

    DebtDocument service = document(K::ReceivableCreation, QStringLiteral("K-1"));
    service.productType = 1;
    service.taxno.clear();
    EXPECT_FALSE(checkDebtDocument(conn, service, {}));  // a blank number held elsewhere is none
    DebtDocument noSend = service;
    noSend.sendno.clear();
    EXPECT_EQ(checkDebtDocument(conn, noSend, {}).value_or(DocumentFault()).field, QStringLiteral("sendno"));

    // The reference is a debt of this very person, found again when the person changes.
    DebtDocument inc = document(K::ReceivableIncrease, QStringLiteral("I-1"));
    inc.sendnoRef = QStringLiteral("REF-1");
    EXPECT_FALSE(checkDebtDocument(conn, inc, {}));
    inc.sendnoRef = QStringLiteral("REF-2");  // another person's number
    EXPECT_EQ(checkDebtDocument(conn, inc, {}).value_or(DocumentFault()).field, QStringLiteral("sendno_ref"));
    inc.personid = QStringLiteral("P02");
    EXPECT_FALSE(checkDebtDocument(conn, inc, {}));
    EXPECT_EQ(debtReferences(conn, K::ReceivableIncrease, QStringLiteral("P02"), QStringLiteral("REF-2")).size(), 1);
}

// A number whose letter case changed is the document's own; an empty filing year is the
// tax date's in the header and the tax row alike; a reference two debts hold names the
// creation document first.
TEST_P(DebtDocumentStoreTest, OwnNumberFilingYearAndReferenceOrder) {
    DebtDocument d = document(K::ReceivableCreation, QStringLiteral("c-1"));
    d.taxdate = QDate(2023, 12, 28);
    ASSERT_EQ(refusalOf([&] { save(d); }), QString());
    DebtDocument upper = asShown(d, d.key());
    upper.docno = QStringLiteral("C-1");
    EXPECT_EQ(refusalOf([&] { save(upper, d.key()); }), QString());
    EXPECT_EQ(textFromDb(conn.Scalar(QStringLiteral("SELECT docno FROM tb_ar_createar"))), QStringLiteral("C-1"));
    EXPECT_EQ(count(QStringLiteral("SELECT taxyear FROM tb_ar_createar")), 2023);
    EXPECT_EQ(count(QStringLiteral("SELECT taxyear FROM tb_vat_doctax")), 2023);
    EXPECT_EQ(count(QStringLiteral("SELECT taxmonth FROM tb_vat_doctax")), 12);

    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_beginterm (docno, personid, sendno, taxno, amount) VALUES ('OB-1', "
                       "'P01', 'TWO', 'TX-OPEN', 10)"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, personid, sendno, taxno) VALUES ('SAL', "
                       "'SD-1', 'P01', 'TWO', 'TX-SALE')"));
    const QVector<DebtReference> refs =
        debtReferences(conn, K::ReceivableDecrease, QStringLiteral("P01"), QStringLiteral("TWO"));
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(refs[0].taxno, QStringLiteral("TX-SALE"));
    EXPECT_EQ(refs[1].taxno, QStringLiteral("TX-OPEN"));
    EXPECT_TRUE(debtReferences(conn, K::ReceivableDecrease, QStringLiteral("P02"), QStringLiteral("TWO")).isEmpty());
}

// Each kind offers the patterns of its sign; a decrease's proposal credits the customer
// and a creation's debits it, and a document that posts without a typed voucher stages
// the proposal.
TEST_P(DebtDocumentStoreTest, TheProposalFollowsTheSign) {
    auto ids = [&](K kind) {
        QStringList out;
        for (const DebtPattern& p : debtPatterns(conn, kind)) out << p.id;
        return out;
    };
    EXPECT_EQ(ids(K::ReceivableCreation), (QStringList{"$AR01", "$AR02"}));
    EXPECT_EQ(ids(K::ReceivableDecrease), (QStringList{"$AR03", "$AR04"}));
    EXPECT_EQ(ids(K::PayableDecrease).size(), 8);
    EXPECT_EQ(ids(K::PayableDecrease).first(), QStringLiteral("$AP09"));

    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET acc_no = '1130'"));
    conn.Execute(QStringLiteral("UPDATE tb_gl_pattern_voucher SET bookid = 'JV', branchid = '00'"));
    // The creation's pattern: the customer, the amount, the VAT; the decrease's: the amount,
    // the VAT, the customer (whose account comes from the customer).
    const struct {
        const char* id;
        int row;
        const char* accno;
    } rows[] = {{"$AR01", 1, ""},     {"$AR01", 2, "4100"}, {"$AR01", 3, "2150"},
                {"$AR03", 1, "4100"}, {"$AR03", 2, "2150"}, {"$AR03", 3, ""}};
    for (const auto& r : rows)
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_pattern_voucher_sub (patternid, rowitem, accno) VALUES (?, ?, ?)"),
            {QLatin1String(r.id), r.row, QLatin1String(r.accno)});
    const struct {
        K kind;
        const char* pattern;
        bool customerDebited;
    } cases[] = {{K::ReceivableCreation, "$AR01", true}, {K::ReceivableDecrease, "$AR03", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        DebtDocument d = document(c.kind, QStringLiteral("V-1"));
        d.sysVou = QLatin1String(c.pattern);
        postings::PatternProposer proposer(conn);
        const std::optional<postings::ProposedVoucher> p = proposedVoucher(proposer, d);
        ASSERT_TRUE(p);
        Decimal customerDebit, customerCredit;
        for (const postings::VoucherLine& l : p->lines)
            if (l.accno == QLatin1String("1130")) {
                customerDebit += l.debit;
                customerCredit += l.credit;
            }
        EXPECT_EQ(c.customerDebited ? customerDebit : customerCredit, Decimal(1070));
        EXPECT_TRUE((c.customerDebited ? customerCredit : customerDebit).isZero());
        ASSERT_EQ(refusalOf([&] { save(d, {}, std::nullopt); }), QString());
        EXPECT_EQ(voucherLines(d), 3);
        remove(c.kind, d.key());
    }
}

// Two-sided, negative and unbalanced voucher lines are refused, balanced exactly.
TEST_P(DebtDocumentStoreTest, TheVoucherBalancesExactlyWithOneSidedLines) {
    using postings::VoucherLine;
    const struct {
        const char* name;
        postings::VoucherLines lines;
        bool refused;
    } cases[] = {
        {"debit 100 with credit 40 on one line",
         {vl(QStringLiteral("1"), Decimal(100), Decimal(40)), vl(QStringLiteral("2"), Decimal(), Decimal(60))},
         true},
        {"negative",
         {vl(QStringLiteral("1"), Decimal(-10), Decimal()), vl(QStringLiteral("2"), Decimal(), Decimal(-10))},
         true},
        {"off by a satang",
         {vl(QStringLiteral("1"), dec("0.1"), Decimal()), vl(QStringLiteral("2"), Decimal(), dec("0.11"))},
         true},
        {"amount without account",
         {vl(QString(), Decimal(5), Decimal()), vl(QStringLiteral("2"), Decimal(), Decimal(5))},
         true},
        {"balanced",
         {vl(QStringLiteral("1"), dec("0.1"), Decimal()), vl(QStringLiteral("2"), dec("0.2"), Decimal()),
          vl(QStringLiteral("3"), Decimal(), dec("0.3")), vl(QString(), Decimal(), Decimal())},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DocumentFault> r = ledgerEntryFault(c.lines, debtKind(DebtKind::ReceivableCreation).ledger);
        const bool refused = bool(r);
        if (r)
            EXPECT_EQ(r->page, DocumentPage::Ledger);
        else
            EXPECT_EQ(stagedRows(c.lines).size(), 3);
        EXPECT_EQ(refused, c.refused);
    }
}

// Series numbers: two connections saving the same proposal take distinct numbers, the
// tax-invoice number following the number taken.
TEST_P(DebtDocumentStoreTest, TheSeriesNumbersAndTheTaxNumberFollows) {
    conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 1"));
    DebtDocumentStore store(conn);
    DocumentNumbering numbering(conn);
    const QString proposed = numbering.proposal(store.numberSource(K::ReceivableCreation));
    ASSERT_FALSE(proposed.isEmpty());
    // Another workstation took the proposal meanwhile, on a connection of its own.
    {
        Connection other;
        ASSERT_TRUE(other.Open(connectionText()));
        Transaction tx(other);
        DebtDocument first = document(K::ReceivableCreation, proposed);
        first.taxno = QStringLiteral("T-OTHER");
        DebtDocumentStore(other).save(typedIn(first), {}, proposed);
        tx.commit();
    }
    DebtDocument d = document(K::ReceivableCreation, proposed);
    d.taxno = proposed;
    d.sendno = proposed;
    gobjKeelwork().setdocsametax(true);
    Transaction tx(conn);
    const TakenNumber taken = store.save(typedIn(d), {}, proposed);
    tx.commit();
    EXPECT_NE(taken.number, proposed);
    const std::optional<DebtDocument> read =
        store.load(K::ReceivableCreation, {QStringLiteral("AR"), QString(), taken.number});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->taxno, taken.number);
    EXPECT_EQ(read->sendno, taken.number);
}

// What a save, a show and a delete send: a creation and an increase naming a stored
// creation, each with its tax row and 3-line voucher, new and changed. More statements
// than these are a slower save on a server (a round trip each).
TEST_P(DebtDocumentStoreTest, ASaveShowAndDeleteSendFewStatements) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, personid, sendno, taxno) VALUES ('AR', "
                       "'REF-1', 'P01', 'S-REF', 'T-REF')"));
    // Statements run, begin and commit included; SQLite has no statement of several changes
    // and reads a voucher and its lines apart. A new document on a server claims its sales
    // tax invoice and voucher number first, in one statement of their own.
    struct Sent {
        int save, change, show, remove;
    };
    // The number is taken before the checks, whether the typed one is held asked on its own;
    // a change on a server claims its tax invoice and its own name with the rows of its staged
    // voucher in one statement, and a delete the document's name and those rows so. SQLite takes
    // a save's version stamp in a statement of its own.
    const Sent server{8, 10, 2, 6};
    const Sent embedded{9, 15, 3, 10};
    const Sent& c = conn.engine() == DbEngine::PostgreSQL ? server : embedded;
    for (const K kind : {K::ReceivableCreation, K::ReceivableIncrease}) {
        SCOPED_TRACE(debtKind(kind).windowName.toStdString());
        DebtDocument d = document(kind, QStringLiteral("Q-1"));
        if (!d.row().isCreation()) d.sendnoRef = QStringLiteral("S-REF");
        SentStatements sent(conn);
        auto counted = [&](const std::function<void()>& run) { return sent.count(run); };
        auto told = [&] { return sent.told(); };
        EXPECT_LE(counted([&] { save(d); }), c.save) << told();
        d = asShown(d, d.key());
        d.description = QStringLiteral("changed");
        EXPECT_LE(counted([&] { save(d, d.key()); }), c.change) << told();
        EXPECT_LE(counted([&] {
                      DebtDocumentStore store(conn);
                      const std::optional<DebtDocument> shown = store.load(kind, d.key());
                      ASSERT_TRUE(shown);
                      EXPECT_TRUE(store.stagedVoucher(*shown));
                  }),
                  c.show)
            << told();
        const std::optional<qint64> shown = asShown(d, d.key()).version;
        EXPECT_LE(counted([&] { removeShown(kind, d.key(), shown); }), c.remove) << told();
        EXPECT_FALSE(DebtDocumentStore(conn).load(kind, d.key()));
    }
}

// The one amount function, to the satang: the examples' new values.
TEST(DebtAmountsTest, RoundsToTheSatangKeepsTypedAmountsAndBasesTheVatOnWhatItIsChargedOn) {
    const struct {
        const char* name;
        const char* total;
        const char* calvat;
        VatMode vat;
        std::optional<DocumentDiscount> discount;
        const char* afterDiscount;
        const char* baseVat;
        const char* vatAmount;
        const char* withholding;  // at 3%
    } cases[] = {
        {"on top", "1000", "1000", VatMode::Exclusive, std::nullopt, "1000", "1000", "70", "30"},
        {"part bears VAT", "1000", "400", VatMode::Exclusive, std::nullopt, "1000", "400", "28", "30"},
        {"included", "1070", "1070", VatMode::Inclusive, std::nullopt, "1000", "1000", "70", "30"},
        {"percent discount rounded", "333.33", "333.33", VatMode::Exclusive, DocumentDiscount::percent(Decimal(10)),
         "300", "300", "21", "9"},
        {"typed discount kept", "1000", "1000", VatMode::Exclusive, DocumentDiscount::amount(dec("12.5")), "987.5",
         "987.5", "69.13", "29.63"},
        {"negative total", "-500", "-500", VatMode::Exclusive, std::nullopt, "-500", "-500", "-35", "-15"},
        {"zero total", "0", "0", VatMode::Exclusive, std::nullopt, "0", "0", "0", "0"},
        {"no VAT", "1000", "1000", VatMode::None, std::nullopt, "1000", "0", "0", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebtAmountTerms t;
        t.total = dec(c.total);
        t.calvat = dec(c.calvat);
        t.vat = c.vat;
        t.vatRate = Decimal(7);
        if (c.discount) t.discount = *c.discount;
        t.withholdingRate = Decimal(3);
        const DebtAmounts a = debtAmounts(t);
        EXPECT_EQ(a.afterDiscount, dec(c.afterDiscount));
        EXPECT_EQ(a.baseVat, dec(c.baseVat));
        EXPECT_EQ(a.vat, dec(c.vatAmount));
        EXPECT_EQ(a.grandTotal, a.afterDiscount + a.vat);
        EXPECT_EQ(a.withholding, dec(c.withholding));
    }
    // A typed withholding stays until its rate or base is edited (the caller drops it then).
    DebtAmountTerms t;
    t.total = Decimal(1000);
    t.calvat = Decimal(1000);
    t.withholdingRate = Decimal(3);
    t.typedWithholding = dec("31.5");
    EXPECT_EQ(debtAmounts(t).withholding, dec("31.5"));
}

// The store writes the amounts the document's terms give, not the boxes the value holds:
// a VAT or withholding typed over the computed one is kept, read back as typed and kept
// by a save that changes nothing else; the tax row takes the VAT stored.
TEST_P(DebtDocumentStoreTest, TheStoreWritesTheAmountsItComputesKeepingATypedVatOrWithholding) {
    const struct {
        const char* name;
        std::optional<Decimal> typedVat;
        std::optional<Decimal> typedWithholding;
        const char* vat;
        const char* withholding;
    } cases[] = {
        {"computed", std::nullopt, std::nullopt, "63", "27"},
        {"VAT typed", dec("65"), std::nullopt, "65", "27"},
        {"withholding typed", std::nullopt, dec("31.5"), "63", "31.5"},
    };
    for (K kind : {K::ReceivableCreation, K::PayableDecrease}) {
        SCOPED_TRACE(debtKind(kind).windowName.toStdString());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // 1,000 with 10% off, 7% VAT on top and 3% withheld; the boxes left as a form
            // that never computed them would hand them over.
            DebtDocument d = document(kind, QStringLiteral("A-1"));
            d.discountPercent = Decimal(10);
            d.discount = Decimal();
            d.afterDiscount = Decimal(5);
            d.baseVat = Decimal(1);
            d.amountVat = Decimal(999);
            d.taxTypeValue = Decimal();
            d.typedVat = c.typedVat;
            d.typedWithholding = c.typedWithholding;
            d.ledger.post = false;
            ASSERT_EQ(refusalOf([&] { save(d, {}, std::nullopt); }), QString());
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round == 0 ? "saved" : "saved again");
                const DebtDocument back = *DebtDocumentStore(conn).load(kind, d.key());
                EXPECT_EQ(back.discount, Decimal(100));
                EXPECT_EQ(back.afterDiscount, Decimal(900));
                EXPECT_EQ(back.baseVat, Decimal(900));
                EXPECT_EQ(back.amountVat, dec(c.vat));
                EXPECT_EQ(back.taxTypeValue, dec(c.withholding));
                EXPECT_EQ(back.typedVat, c.typedVat);
                EXPECT_EQ(back.typedWithholding, c.typedWithholding);
                EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT vat FROM tb_vat_doctax"))), dec(c.vat));
                if (round == 0) {
                    DebtDocument again = back;
                    again.description = QStringLiteral("again");
                    ASSERT_EQ(refusalOf([&] { save(again, back.key(), std::nullopt); }), QString());
                }
            }
            remove(kind, d.key());
        }
    }
}

// Whether a document is in use is asked by its identity: a settlement line naming another
// person's or another kind's debt of the same number neither refuses a new document nor
// keeps an unsettled one from its delete; a line naming it does.
TEST_P(DebtDocumentStoreTest, InUseIsAskedByTheDebtsIdentity) {
    for (K kind : {K::ReceivableCreation, K::PayableDecrease}) {
        const DebtKindRow& k = debtKind(kind);
        SCOPED_TRACE(k.windowName.toStdString());
        QString header = k.settlementTables.last();
        header.chop(4);
        const QString cls = k.isCreation() ? QStringLiteral("B") : QStringLiteral("C");
        const QString kindRef = k.isCreation() ? QStringLiteral("") : k.kindCode;
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (docno, personid) VALUES ('R-2', 'P02'), ('R-3', 'P01')").arg(header));
        // Another person's debt of the number, and the person's debt of another module.
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, rowitem, doctype_ref, apprecord_ref, kind_ref, docno_ref) "
                                    "VALUES ('R-2', 1, ?, ?, ?, 'Y-1'), ('R-3', 1, ?, 'OTHER', ?, 'Y-1')")
                         .arg(k.settlementTables.last()),
                     {cls, k.module, kindRef, cls, kindRef});
        DebtDocument d = document(kind, QStringLiteral("Y-1"));
        ASSERT_EQ(refusalOf([&] { save(d); }), QString());
        EXPECT_FALSE(debtDocumentUsed(conn, kind, QStringLiteral("Y-1")));
        EXPECT_EQ(refusalOf([&] { remove(kind, d.key()); }), QString());
        // A line naming its own debt keeps it.
        ASSERT_EQ(refusalOf([&] { save(d); }), QString());
        conn.Execute(QStringLiteral("UPDATE %1 SET personid = 'P01' WHERE docno = 'R-2'").arg(header));
        EXPECT_TRUE(debtDocumentUsed(conn, kind, QStringLiteral("Y-1")));
        EXPECT_EQ(refusalOf([&] { remove(kind, d.key()); }), debtDocumentUsedMessage(QStringLiteral("Y-1")));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(k.settlementTables.last()));
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(header));
        remove(kind, d.key());
        for (const char* t : {"tb_gl_trans2plm", "tb_gl_transsub2plm"})
            conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
}

// Deleting a document that is not stored says so instead of answering success.
TEST_P(DebtDocumentStoreTest, DeletingADocumentNotStoredIsRefused) {
    for (K kind : {K::ReceivableCreation, K::PayableDecrease}) {
        SCOPED_TRACE(debtKind(kind).windowName.toStdString());
        const DebtDocument d = document(kind, QStringLiteral("NONE-1"));
        EXPECT_EQ(refusalOf([&] { remove(kind, d.key()); }), QStringLiteral("ไม่พบเอกสารเลขที่ NONE-1"));
    }
}

// A decrease lowers the debt it names by no more than that debt's amount (its amount after
// discount and its VAT, added exactly), in the check and in the save alike.
TEST_P(DebtDocumentStoreTest, ADecreaseAboveTheDebtItNamesIsRefused) {
    struct Case {
        const char* total;
        bool refused;
    };
    const Case cases[] = {{"500000", true}, {"184315.46", true}, {"184315.45", false}, {"100", false}};
    for (const K kind : {K::ReceivableDecrease, K::PayableDecrease}) {
        const DebtKindRow& k = debtKind(kind);
        SCOPED_TRACE(k.windowName.toStdString());
        const K creation = k.side == Side::Sales ? K::ReceivableCreation : K::PayableCreation;
        ASSERT_EQ(refusalOf([&] { save(document(creation, QStringLiteral("C-1"))); }), QString());
        conn.Execute(QStringLiteral("UPDATE %1 SET afterdiscount = 172257.43, amountvat = 12058.02")
                         .arg(debtKind(creation).table));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.total);
            DebtDocument d = document(kind, QStringLiteral("D-1"));
            d.sendnoRef = QStringLiteral("C-1");
            d.vatType = int(VatMode::None);
            d.total = d.calvat = dec(c.total);
            d.applyAmounts(debtAmounts(d.amountTerms()));
            d.ledger.post = false;
            const QString expected =
                c.refused ? u8("ยอดเงิน เกินยอดของเอกสารอ้างอิง [C-1] จำนวน 184,315.45 โปรดตรวจสอบอีกครั้ง..") : QString();
            EXPECT_EQ(checkDebtDocument(conn, d, {}).value_or(DocumentFault()).message, expected);
            EXPECT_EQ(refusalOf([&] { save(d, {}, std::nullopt); }), expected);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE doctype = ?").arg(k.table), {k.kindCode}),
                      c.refused ? 0 : 1);
            if (!c.refused) remove(kind, d.key());
        }
        remove(creation, document(creation, QStringLiteral("C-1")).key());
    }
    // A debt that is a credit is named signed, as the reference list shows it: an opening
    // credit, and a creation entered as a decrease (1,000 with its VAT).
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_beginterm (docno, personid, sendno, amount) VALUES ('OB-1', 'P01', "
                       "'OB-1', -500)"));
    DebtDocument credit = document(K::ReceivableCreation, QStringLiteral("C-2"));
    credit.effect = QStringLiteral("-");
    ASSERT_EQ(refusalOf([&] { save(credit); }), QString());
    for (const auto& [named, amount] : {std::pair{"OB-1", "-500.00"}, std::pair{"C-2", "-1,070.00"}}) {
        SCOPED_TRACE(named);
        DebtDocument d = document(K::ReceivableDecrease, QStringLiteral("D-2"));
        d.sendnoRef = QLatin1String(named);
        d.vatType = int(VatMode::None);
        d.total = d.calvat = dec("100");
        d.applyAmounts(debtAmounts(d.amountTerms()));
        EXPECT_EQ(checkDebtDocument(conn, d, {}).value_or(DocumentFault()).message,
                  u8("ยอดเงิน เกินยอดของเอกสารอ้างอิง [%1] จำนวน %2 โปรดตรวจสอบอีกครั้ง..").arg(named, amount));
    }
}

INSTANTIATE_DB_TEST(DebtDocumentStoreTest);

}  // namespace
