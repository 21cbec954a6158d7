// Values the tables cannot hold (a code longer than its column, an amount whose total is past
// decimal(18,4), a date past the last one the shown era can hold, month 13) are refused by the
// stores with a Thai message naming the field, before the engine sees them: nothing written.
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/DbValue.h"
#include "documents/bank/BankDocument.h"
#include "documents/cheques/ChequeDeposit.h"
#include "documents/cheques/ChequeRegister.h"
#include "documents/cheques/ChequeResult.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/orders/OrderDocument.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockDocument.h"
#include "documents/tax/VatRegister.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "opendebts/OpenDebts.h"
#include "support/CompanyDbFixture.h"
#include "support/OpenPeriods.h"

#include <functional>

namespace {

// The parse result is dereferenced unchecked, so the literal must be a valid number; the text form
// keeps all eighteen digits of kMax exact, which a double could not.
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
using J = JournalVoucher;

// A valid QDate far past what a document may hold. In the Thai era its year is shown as 9999 + 543
// = 10542, the figure kFarText expects; the limit 2943 quoted there is the year 2400.
const QDate kFar(9999, 12, 31);
// The beginning of the date refusal only. The cases using it compare with startsWith, so whatever
// the store adds after the limit is left free.
const char* const kFarText = "วันที่เอกสาร [31/12/10542] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2943";
// Fourteen digits before the point and four after fill decimal(18,4) completely. One such amount
// can be stored, but the sum of two, 199999999999999.9998, needs a fifteenth whole digit.
const char* const kMax = "99999999999999.9999";

// Each test starts with a customer P1, a journal book JV and the Thai era set. The static builders
// return documents that refer to those rows, so a case changes one field and expects the refusal
// to be about that field.
class UnstorableValueTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before conn is used.
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        // The era is a global that outlives this fixture, so its value is put aside before being
        // overwritten. The Thai era is needed because the expected messages spell their dates with
        // Buddhist years.
        m_era = gi_yearlang;
        gi_yearlang = kLangThai;
        openPeriods(conn);
        // Book JV and customer P1 are the codes voucher(), sale() and receipt() carry. With both
        // present, a refusal for an unknown code cannot take the place of the one a case waits
        // for.
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P1', 'P1')"));
    }
    void TearDown() override {
        gi_yearlang = m_era;
        CompanyDbTest::TearDown();
    }

    // A header without lines, enough for the cases that spoil a header field; a case about totals
    // or line texts adds its own lines through saleLine().
    static TradingDocument sale() {
        TradingDocument d;
        d.kind = TradingKind::CashSale;
        d.docno = QStringLiteral("S-1");
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P1");
        return d;
    }
    // The document is used only for its kind, which selects the line descriptor. The quantity is
    // 1, so price and amount can both be the given figure and the line agrees with itself even at
    // kMax.
    static DocumentLine saleLine(const TradingDocument& d, const char* amount) {
        DocumentLine l = blankLine(TradingDocument::lineDescriptor(d.kind));
        l.setText(salesline::ProductCode, QStringLiteral("A"));
        l.setText(salesline::Name, QStringLiteral("a"));
        l.setAmount(salesline::Quantity, Decimal(1));
        l.setAmount(salesline::Price, dec(amount));
        l.setAmount(salesline::Amount, dec(amount));
        return l;
    }
    // The side set here is also what the callers hand to SettlementStore, so document and store
    // work on the same side, whose table is tb_ar_receipt.
    static Settlement receipt() {
        Settlement s;
        s.side = Side::Sales;
        s.docno = QStringLiteral("R-1");
        s.docdate = QDate(2024, 3, 15);
        s.personid = QStringLiteral("P1");
        return s;
    }
    // Both sides are given as text, and a one-sided line passes "0" for the other:
    // ledgerLine("100", "0") is a debit of 100.
    static DocumentLine ledgerLine(const char* dr, const char* cr) {
        DocumentLine l = blankLine(J::descriptor(J::Ledger));
        l.setText(ledgerline::accno, QStringLiteral("1100"));
        l.setAmount(ledgerline::amountdr, dec(dr));
        l.setAmount(ledgerline::amountcr, dec(cr));
        return l;
    }
    static J voucher() {
        J v;
        v.book = QStringLiteral("JV");
        v.docno = QStringLiteral("J-1");
        v.docdate = QDate(2024, 3, 15);
        return v;
    }

    // The message of the refusal the store gave (empty: it saved).
    QString refusal(const std::function<void()>& save) {
        // The save runs in its own transaction and a throw leaves the block before the commit. The
        // callers count rows afterwards, on the same connection, to see that nothing stayed
        // behind.
        try {
            Transaction tx(conn);
            save();
            tx.commit();
        } catch (const DocumentFault& f) {
            // The Thai text is taken from the fault's own message member. The two specific
            // handlers stand before the general one, which would read what() instead.
            return f.message;
        } catch (const NumberRefused& f) {
            return f.message;  // a number the table cannot hold, refused as the number is taken
        } catch (const std::exception& e) {
            // Any other exception, such as an error from the engine, is returned as text too. It
            // then fails the comparison with the wanted Thai message and is printed, instead of
            // passing for a refusal by the store.
            return QString::fromUtf8(e.what());
        }
        // Reached only after the commit, so an empty string means that the document was saved.
        return QString();
    }

    int m_era = 0;
};

// One table of cases covers several stores. Each case spoils a single document, and the loop at
// the end checks the message and then the emptiness of the table that document would have gone to.
TEST_P(UnstorableValueTest, EachStoreRefusesWhatItsTablesCannotHold) {
    // The length appears in the wanted messages ("ยาว 60 ตัวอักษร"), so changing it here means
    // changing them too.
    const QString tooLong(60, QLatin1Char('X'));
    // The save function receives the connection as a parameter, which lets the helpers below build
    // it without capturing the fixture. The table is the one that must still be empty after the
    // refusal.
    struct Case {
        const char* what;
        std::function<void(Connection&)> save;
        QString wanted;  // the message starts with it
        const char* table;
    };
    // Turns a change to a document into a complete save: a fresh sale(), the change, then the
    // store. The change is captured by value because the returned function outlives this call, and
    // a fresh document per run keeps cases from affecting each other.
    const auto trading = [](std::function<void(TradingDocument&)> change) {
        return [change](Connection& c) {
            TradingDocument d = sale();
            change(d);
            TradingDocumentStore(c).save(d, {});
        };
    };
    // The same pattern for a receipt. The change is applied before the store is built, because the
    // store takes its side from the changed document.
    const auto settlement = [](std::function<void(Settlement&)> change) {
        return [change](Connection& c) {
            Settlement s = receipt();
            change(s);
            SettlementStore(c, s.side).save(s, {}, {});
        };
    };
    const auto journal = [](std::function<void(J&)> change) {
        return [change](Connection& c) {
            J v = voucher();
            change(v);
            JournalVoucherStore(c).save(v, {});
        };
    };
    // The cases that use tooLong hold it by reference; it is declared before this array and so
    // outlives it.
    const Case cases[] = {
        {"sale: person code", trading([&](TradingDocument& d) { d.personid = tooLong; }),
         u8("รหัสบุคคล ยาว 60 ตัวอักษร เกินกว่าที่เก็บได้"), "tb_sal_salecash"},
        {"sale: date", trading([](TradingDocument& d) { d.docdate = kFar; }), u8(kFarText), "tb_sal_salecash"},
        {"sale: total", trading([](TradingDocument& d) {
             // Each line alone fits its column. Only their total, 199999999999999.9998, is too
             // large, so the refusal must come from checking the sum and not the single amounts.
             d.lines = {saleLine(d, kMax), saleLine(d, kMax)};
         }),
         decimalOutOfRangeMessage(), "tb_sal_salecash"},
        {"receipt: person code", settlement([&](Settlement& s) { s.personid = tooLong; }),
         u8("รหัสบุคคล ยาว 60 ตัวอักษร เกินกว่าที่เก็บได้"), "tb_ar_receipt"},
        {"receipt: date", settlement([](Settlement& s) { s.docdate = kFar; }), u8(kFarText), "tb_ar_receipt"},
        {"voucher: number", journal([&](J& v) { v.docno = tooLong; }), u8("เลขที่เอกสาร ยาว 60 ตัวอักษร เกินกว่าที่เก็บได้"),
         "tb_gl_trans"},
        {"voucher: date", journal([](J& v) { v.docdate = kFar; }), u8(kFarText), "tb_gl_trans"},
        {"debt: delivery number",
         [&](Connection& c) {
             // The blank document comes from the kind, then gets a number, a date and a customer
             // that are all in order, leaving the delivery number as the only field past its
             // column.
             DebtDocument d = DebtDocument::blank(DebtKind::ReceivableCreation);
             d.docno = QStringLiteral("D-1");
             d.docdate = QDate(2024, 3, 15);
             d.personid = QStringLiteral("P1");
             d.sendno = tooLong;
             DebtDocumentStore(c).save(d, {});
         },
         u8("เลขที่ใบส่งของ ยาว 60 ตัวอักษร เกินกว่าที่เก็บได้"), "tb_ar_createar"},
        {"voucher: debit total", journal([](J& v) {
             // Two debits of kMax add up to 199999999999999.9998 against a credit of 1. The
             // voucher is out of balance as well, so this case also fixes that the range refusal
             // is the one reported.
             v.lines(J::Ledger) = {ledgerLine(kMax, "0"), ledgerLine(kMax, "0"), ledgerLine("0", "1")};
         }),
         decimalOutOfRangeMessage(), "tb_gl_trans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = refusal([&] { c.save(conn); });
        // Only the start is compared, because the wanted texts for lengths and dates stop before
        // the rest of the sentence.
        EXPECT_TRUE(message.startsWith(c.wanted)) << message.toStdString();
        // The count is that of the whole table, not of one number. It stays right from case to
        // case only while each save is refused, so one document wrongly stored also fails later
        // cases on the same table.
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))), QStringList{"0"});
    }
}

// A NUL or half of a UTF-16 pair in a text is refused by the stores with a Thai message
// naming the field, alike on both engines, before either sees it: nothing written.
TEST_P(UnstorableValueTest, ATextWithANulOrHalfAPairIsRefusedNamingTheField) {
    // QString carries its length, so the NUL sits inside a three-character text rather than ending
    // it. 0xD83D is the first half of a pair followed by "1" instead of a second half; 0xDE00 is a
    // second half with "1" before it.
    const struct {
        const char* what;
        QString text;
        QString wanted;
    } texts[] = {
        {"NUL", QStringLiteral("P") + QChar(0) + QStringLiteral("1"), u8("มีอักขระ NUL (รหัส 0) ซึ่งบันทึกไม่ได้")},
        {"lone high half", QStringLiteral("P") + QChar(0xD83D) + QStringLiteral("1"),
         u8("มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้")},
        {"lone low half at the end", QStringLiteral("P1") + QChar(0xDE00),
         u8("มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้")},
    };
    // The bad text is a parameter here, so each store can be tried with each text. The field is
    // the first part of the expected message and ends in a blank, ready to be joined to the text's
    // own part.
    const struct {
        const char* what;
        std::function<void(Connection&, const QString&)> save;
        QString field;
        const char* table;
    } stores[] = {
        {"sale: person code",
         [](Connection& c, const QString& t) {
             TradingDocument d = sale();
             d.personid = t;
             TradingDocumentStore(c).save(d, {});
         },
         u8("รหัสบุคคล "), "tb_sal_salecash"},
        {"voucher: number",
         [](Connection& c, const QString& t) {
             J v = voucher();
             v.docno = t;
             JournalVoucherStore(c).save(v, {});
         },
         u8("เลขที่เอกสาร "), "tb_gl_trans"},
        {"debt: delivery number",
         [](Connection& c, const QString& t) {
             DebtDocument d = DebtDocument::blank(DebtKind::ReceivableCreation);
             d.docno = QStringLiteral("D-1");
             d.docdate = QDate(2024, 3, 15);
             d.personid = QStringLiteral("P1");
             d.sendno = t;
             DebtDocumentStore(c).save(d, {});
         },
         u8("เลขที่ใบส่งของ "), "tb_ar_createar"},
    };
    // Three stores by three texts give nine saves. The trace names both halves of the pair, since
    // neither alone tells which save failed.
    for (const auto& s : stores)
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(s.what) + ", " + t.what);
            const QString message = refusal([&] { s.save(conn, t.text); });
            // The expected message is put together from the field's name and the complaint about
            // the text, so the same wording is demanded whichever store refuses.
            EXPECT_TRUE(message.startsWith(s.field + t.wanted)) << message.toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(s.table))), QStringList{"0"});
        }
}

// The same texts in a line's text of every store that checks its lines, naming the line
// and its column, before either engine sees them: nothing written.
TEST_P(UnstorableValueTest, ALineTextWithANulOrHalfAPairIsRefusedNamingTheLine) {
    // The bill case needs this open debt: it builds its lines from the open debts of P1 and then
    // writes to the first one, which would not exist without this row.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                       "afterdiscount, amountvat) VALUES ('M', 'D1', '2024-02-01', 'P1', 'T-D1', 1000, 0)"));
    // The column numbers are parameters because order, stock and count lines each have their own
    // set of column constants. The text under test goes into the name, while the code stays an
    // ordinary G1.
    const auto goodsLine = [](const LineDescriptor& d, int code, int name, const QString& text) {
        DocumentLine l = blankLine(d);
        l.setText(code, QStringLiteral("G1"));
        l.setText(name, text);
        return l;
    };
    // The line member holds the list's caption, the line number and the column's caption, ending
    // in a blank. The table is a QString here because several of them are looked up from the
    // document kind.
    const struct {
        const char* what;
        std::function<void(Connection&, const QString&)> save;
        QString line;  // the refused line and column as named
        QString table;
    } stores[] = {
        {"journal voucher: description 1",
         [](Connection& c, const QString& t) {
             J v = voucher();
             v.lines(J::Ledger) = {ledgerLine("100", "0"), ledgerLine("0", "100")};
             v.lines(J::Ledger)[0].setText(ledgerline::desc_1, t);
             JournalVoucherStore(c).save(v, {});
         },
         u8("รายการบัญชี ลำดับที่ 1 อธิบายรายการ บรรทัดที่ 1 "), u8("tb_gl_trans")},
        {"purchase order: product name",
         [&](Connection& c, const QString& t) {
             OrderDocument d;
             d.kind = OrderKind::PurchaseOrder;
             d.docno = QStringLiteral("PO-1");
             d.docdate = QDate(2024, 3, 15);
             d.personid = QStringLiteral("P1");
             DocumentLine l =
                 goodsLine(OrderDocument::lineDescriptor(d.kind), salesline::ProductCode, salesline::Name, t);
             l.setAmount(salesline::Quantity, Decimal(1));
             d.lines << l;
             OrderDocumentStore(c).save(d, {});
         },
         u8("รายการสินค้า ลำดับที่ 1 รายการ "), orderKind(OrderKind::PurchaseOrder).table},
        {"sale: product name",
         [](Connection& c, const QString& t) {
             TradingDocument d = sale();
             // saleLine() fills in a good name first, and the next statement overwrites just that
             // cell, leaving quantity, price and amount in order.
             d.lines = {saleLine(d, "10")};
             d.lines[0].setText(salesline::Name, t);
             TradingDocumentStore(c).save(d, {});
         },
         u8("รายการสินค้า ลำดับที่ 1 รายการ "), u8("tb_sal_salecash")},
        {"goods issue: product name",
         [&](Connection& c, const QString& t) {
             StockDocument d;
             d.kind = StockKind::GoodsIssue;
             d.docno = QStringLiteral("GI-1");
             d.docdate = QDate(2024, 3, 15);
             DocumentLine l =
                 goodsLine(StockDocument::lineDescriptor(d.kind), stockline::ProductCode, stockline::Name, t);
             l.setAmount(stockline::Quantity, Decimal(1));
             d.lines << l;
             StockDocumentStore(c).save(d, {});
         },
         u8("รายการสินค้า ลำดับที่ 1 รายการ "), stockKind(StockKind::GoodsIssue).table},
        {"count sheet: product name",
         [&](Connection& c, const QString& t) {
             CountDocument d;
             d.kind = CountKind::Sheet;
             d.docno = QStringLiteral("CS-1");
             d.docdate = QDate(2024, 3, 15);
             d.lines << goodsLine(CountDocument::lineDescriptor(d.kind), countline::ProductCode, countline::Name, t);
             CountDocumentStore(c).save(d, {});
         },
         u8("รายการสินค้า ลำดับที่ 1 รายการ "), countKind(CountKind::Sheet).table},
        {"bill: description",
         [](Connection& c, const QString& t) {
             BillDocument b;
             b.side = Side::Sales;
             b.docno = QStringLiteral("B-1");
             b.docdate = QDate(2024, 3, 1);
             b.duedate = QDate(2024, 3, 31);
             b.personid = QStringLiteral("P1");
             // The lines are made from what the database lists as open for P1, as lineOf() expects
             // an OpenDebt. Index 0 below relies on the debt inserted at the top of the test; the
             // refused saves leave it open for the next text.
             for (const OpenDebt& d : OpenDebts(c, Side::Sales).list({QStringLiteral("P1"), {}, {}, {}}))
                 b.lines << BillDocument::lineOf(Side::Sales, d);
             b.lines[0].setText(billline::DescriptionRef, t);
             BillStore(c, Side::Sales).save(b, {});
         },
         u8("รายการเอกสาร ลำดับที่ 1 รายการ "), billKind(Side::Sales).table},
        {"receipt: cheque number",
         [](Connection& c, const QString& t) {
             // This receipt has no debt lines, only a cheque, and the wanted message names the
             // cheque list, so the cheques are checked as a list of their own with their own
             // numbering.
             Settlement s = receipt();
             DocumentLine q = blankLine(Settlement::chequeDescriptor(s.side));
             q.setText(PaymentLines::ciBank, QStringLiteral("BBL"));
             q.setText(PaymentLines::ciChqno, t);
             q.setAmount(PaymentLines::ciAmount, Decimal(100));
             s.cheques << q;
             SettlementStore(c, s.side).save(s, {}, {});
         },
         u8("เช็ครับ ลำดับที่ 1 เลขที่เช็ค "), u8("tb_ar_receipt")},
        {"cheque clearing: cheque number",
         [](Connection& c, const QString& t) {
             // Lines of this document are plain structs with named members, not cells under a
             // LineDescriptor. The refusal must nevertheless name line and column in the same form
             // as the other stores do.
             ChequeResultDocument d;
             d.kind = ChequeResultDocKind::ReceivedCleared;
             d.docno = QStringLiteral("CC-1");
             d.docdate = QDate(2024, 3, 15);
             d.bookId = QStringLiteral("B1");
             ChequeResultLine l;
             l.chqno = t;
             l.bankid = QStringLiteral("BBL");
             d.lines << l;
             ChequeResultStore(c).save(d, {});
         },
         u8("รายการเช็ครับ ลำดับที่ 1 เลขที่เช็ค "), u8("tb_chq_chequeresult")},
        {"cheque deposit: cheque number",
         [](Connection& c, const QString& t) {
             ChequeDeposit d;
             d.docno = QStringLiteral("CD-1");
             d.docdate = QDate(2024, 3, 15);
             d.bookId = QStringLiteral("B1");
             ChequeDepositLine l;
             l.chqno = t;
             l.bankid = QStringLiteral("BBL");
             d.lines << l;
             ChequeDepositStore(c).save(d, {});
         },
         u8("รายการเช็ครับ ลำดับที่ 1 เลขที่เช็ค "), u8("tb_chq_depositchq")},
    };
    // 0xD800 is the lowest first half of a pair and is followed by an ordinary letter; 0xDE00 is a
    // second half whose predecessor is an ordinary letter. Neither can be combined into a
    // character.
    const struct {
        const char* what;
        QString text;
        QString wanted;
    } texts[] = {
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), u8("มีอักขระ NUL (รหัส 0) ซึ่งบันทึกไม่ได้")},
        {"lone high half", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"),
         u8("มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้")},
        {"lone low half at the end", QStringLiteral("x") + QChar(0xDE00),
         u8("มีอักขระที่ไม่สมบูรณ์ (ครึ่งหนึ่งของอักขระคู่) ซึ่งบันทึกไม่ได้")},
    };
    // Nine stores by three texts make 27 saves. As no save may succeed, each table can be expected
    // empty however often it was tried before.
    for (const auto& s : stores)
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(s.what) + ", " + t.what);
            const QString message = refusal([&] { s.save(conn, t.text); });
            EXPECT_TRUE(message.startsWith(s.line + t.wanted)) << message.toStdString();
            EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(s.table)), QStringList{"0"});
        }
}

// Codes past their columns in the cheque and VAT registers and on a settlement's cheques,
// and a transfer whose amount and fee together pass the largest amount: named in Thai on
// both engines, nothing written.
TEST_P(UnstorableValueTest, RegistersSettlementsAndTransfersNameWhatTheirRowsCannotHold) {
    // The two bank books are the two ends of the transfers below. The last transfer has to be
    // saved, so both accounts must exist.
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES ('B1', 'SAV', 'one')"));
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES ('B2', 'CUR', 'two')"));
    // Each text is longer than its column: 30 characters for 10, 25 for 20 and 7 for 5. Both
    // figures are quoted in the wanted messages, so lengths and messages change together.
    const QString user(30, QLatin1Char('U'));
    const QString chqno(25, QLatin1Char('1'));
    const QString bank(7, QLatin1Char('B'));
    // The trailing underscore is there because register is a reserved word in C++. The entry is
    // complete and its codes are short until the change is applied, so a case spoils exactly one
    // of them.
    const auto register_ = [](std::function<void(ChequeRegisterEntry&)> change) {
        return [change](Connection& c) {
            ChequeRegisterEntry e;
            e.docno = QStringLiteral("CQ-1");
            e.docdate = QDate(2024, 3, 15);
            e.personid = QStringLiteral("P1");
            e.bankid = QStringLiteral("BBL");
            e.chqno = QStringLiteral("C-1");
            e.chqdate = QDate(2024, 3, 20);
            e.amount = Decimal(100);
            e.emprec = QStringLiteral("E1");
            change(e);
            ChequeRegisterStore(c, e.direction).save(e, {});
        };
    };
    // Like the helper above, but the change is made to a cheque line of a receipt rather than to
    // the document's header.
    const auto receiptCheque = [](std::function<void(DocumentLine&)> change) {
        return [change](Connection& c) {
            Settlement s = receipt();
            s.emprec = QStringLiteral("E1");
            DocumentLine q = blankLine(Settlement::chequeDescriptor(s.side));
            q.setText(PaymentLines::ciBank, QStringLiteral("BBL"));
            q.setText(PaymentLines::ciChqno, QStringLiteral("C-1"));
            q.setAmount(PaymentLines::ciAmount, Decimal(100));
            q.setAmount(PaymentLines::ciPaid, Decimal(100));
            change(q);
            s.cheques << blankLine(Settlement::chequeDescriptor(s.side)) << q;
            SettlementStore(c, s.side).save(s, {}, {});
        };
    };
    const auto settlement = [](std::function<void(Settlement&)> change) {
        return [change](Connection& c) {
            Settlement s = receipt();
            change(s);
            SettlementStore(c, s.side).save(s, {}, {});
        };
    };
    struct Case {
        const char* what;
        std::function<void(Connection&)> save;
        QString wanted;
        const char* table;
    };
    const Case cases[] = {
        {"cheque register: user", register_([&](ChequeRegisterEntry& e) { e.emprec = user; }),
         u8("รหัสผู้บันทึก ยาว 30 ตัวอักษร เกินกว่าที่เก็บได้ 10 ตัวอักษร โปรดระบุใหม่ "), "tb_chq_chequetrans"},
        {"cheque register: cheque number", register_([&](ChequeRegisterEntry& e) { e.chqno = chqno; }),
         u8("เลขที่เช็ค ยาว 25 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ "), "tb_chq_chequetrans"},
        {"cheque register: bank", register_([&](ChequeRegisterEntry& e) { e.bankid = bank; }),
         u8("รหัสธนาคาร ยาว 7 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร โปรดระบุใหม่ "), "tb_chq_chequetrans"},
        {"VAT register: user",
         [&](Connection& c) {
             // Amount and total are both 100 and no VAT is set, so the invoice adds up and only
             // the user code is too long. Passing std::nullopt to save() means there is no stored
             // row being changed.
             VatInvoice v;
             v.taxno = QStringLiteral("T-1");
             v.taxdate = QDate(2024, 3, 15);
             v.personid = QStringLiteral("P1");
             v.taxMonth = 3;
             v.taxYear = 2024;
             v.amount = Decimal(100);
             v.total = Decimal(100);
             v.vatType = 2;
             v.emprec = user;
             VatRegisterStore(c).save(v, std::nullopt);
         },
         u8("รหัสผู้บันทึก ยาว 30 ตัวอักษร เกินกว่าที่เก็บได้ 10 ตัวอักษร โปรดระบุใหม่ "), "tb_vat_doctax"},
        {"receipt: user", settlement([&](Settlement& s) { s.emprec = user; }),
         u8("รหัสผู้บันทึก ยาว 30 ตัวอักษร เกินกว่าที่เก็บได้ 10 ตัวอักษร โปรดระบุใหม่ "), "tb_ar_receipt"},
        {"receipt: cheque number", receiptCheque([&](DocumentLine& q) { q.setText(PaymentLines::ciChqno, chqno); }),
         u8("เช็ครับ ลำดับที่ 2 เลขที่เช็ค ยาว 25 ตัวอักษร เกินกว่าที่เก็บได้ 20 ตัวอักษร โปรดระบุใหม่ "), "tb_ar_receipt"},
        {"receipt: bank", receiptCheque([&](DocumentLine& q) { q.setText(PaymentLines::ciBank, bank); }),
         u8("เช็ครับ ลำดับที่ 2 รหัสธนาคาร ยาว 7 ตัวอักษร เกินกว่าที่เก็บได้ 5 ตัวอักษร โปรดระบุใหม่ "), "tb_ar_receipt"},
        {"bank transfer: the largest amount and a fee",
         [&](Connection& c) {
             // The amount fits by itself and so does the fee, but together they make
             // 100000000000000.9999, one digit too many. The message therefore speaks of the
             // amount including the fee.
             BankDocument d;
             d.kind = BankKind::Transfer;
             d.docno = QStringLiteral("BT-1");
             d.docdate = QDate(2024, 3, 15);
             d.bookId = QStringLiteral("B1");
             d.otherBookId = QStringLiteral("B2");
             d.amount = dec(kMax);
             d.accountFee = Decimal(1);
             d.ledger.post = false;
             BankDocumentStore(c).save(d, {}, {});
         },
         u8("จำนวนเงินรวมค่าธรรมเนียม เกินกว่าที่บันทึกได้ (ไม่เกิน 99,999,999,999,999.9999) โปรดระบุใหม่ "), "tb_chq_transfer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = refusal([&] { c.save(conn); });
        // Unlike the earlier tests this one compares the complete message, down to the blank at
        // its end, so the quoted column widths are checked as well.
        EXPECT_EQ(message, c.wanted);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))), QStringList{"0"});
    }
    // The largest amount alone is a transfer like any other.
    BankDocument d;
    // The counterpart of the refused transfer: the same amount without a fee. It shows that the
    // limit itself is allowed and that only what goes past it is turned away.
    d.kind = BankKind::Transfer;
    d.docno = QStringLiteral("BT-2");
    d.docdate = QDate(2024, 3, 15);
    d.bookId = QStringLiteral("B1");
    d.otherBookId = QStringLiteral("B2");
    d.amount = dec(kMax);
    d.ledger.post = false;
    EXPECT_EQ(refusal([&] { BankDocumentStore(conn).save(d, {}, {}); }), QString());
    // The query needs no condition because the refused BT-1 left no row. Reading the amount back
    // proves that all eighteen digits survived the trip through the engine.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT amount FROM tb_chq_transfer"))), dec(kMax));
}

// The largest amount is an amount like any other: a debt of it is paid whole, in cash or by
// transfer.
TEST_P(UnstorableValueTest, ADebtOfTheLargestAmountIsPaidWhole) {
    conn.Execute(
        QStringLiteral("INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name) VALUES ('B1', 'SAV', 'one')"));
    // The debt is all base and no VAT: afterdiscount and basevat are both kMax and amountvat is 0.
    // The amounts are bound as Decimal values rather than written into the SQL.
    conn.Execute(QStringLiteral("INSERT INTO tb_ar_createar (apprecord, docno, docdate, personid, taxno, "
                                "afterdiscount, basevat, amountvat) VALUES ('AR', 'D1', '2024-02-01', 'P1', 'T-D1', "
                                "?, ?, 0)"),
                 {QVariant::fromValue(dec(kMax)), QVariant::fromValue(dec(kMax))});
    const QVector<OpenDebt> debts = OpenDebts(conn, Side::Sales).list({QStringLiteral("P1"), {}, {}, {}});
    // An assertion and not an expectation, because the next lines index the first element and
    // would read past an empty list.
    ASSERT_EQ(debts.size(), 1);
    EXPECT_EQ(debts[0].open, dec(kMax));
    Settlement s = receipt();
    // The line is made from the listed debt and the cash equals it exactly, so the receipt settles
    // the debt to the last decimal.
    s.lines << Settlement::lineOf(debts[0]);
    s.payCash = dec(kMax);
    s.ledger.post = false;
    EXPECT_EQ(refusal([&] { SettlementStore(conn, s.side).save(s, {}, {}); }), QString());
    // The list of open debts is asked again after the save. An empty answer means that nothing
    // remained open, not even a remainder from rounding.
    EXPECT_TRUE(OpenDebts(conn, Side::Sales).list({QStringLiteral("P1"), {}, {}, {}}).isEmpty());
}

// The filing month is checked as a month, in the register and in the period change.
TEST_P(UnstorableValueTest, MonthThirteenIsNamedAsTheMonth) {
    VatInvoice v;
    // A purchase invoice needs a supplier, so S1 is inserted into tb_ap_person below before the
    // rules are run; otherwise the unknown person could be reported in place of the month.
    v.side = Side::Purchase;
    v.taxno = QStringLiteral("T-1");
    v.taxdate = QDate(2024, 3, 15);
    v.personid = QStringLiteral("S1");
    v.taxMonth = 13;
    v.taxYear = 2024;
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'S1')"));
    // The rules are called directly here, without a store or a transaction. The context says that
    // there is no stored row, that the source shown is the register's own, and that there is no
    // date text.
    const std::optional<DocumentFault> f = firstVatFault(conn, v, {std::nullopt, kVatSource, QString()});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, u8("เดือนภาษี [13] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"));
    // The fault also carries the name of the field it is about, which has to be the month and not
    // the year.
    EXPECT_EQ(f->field, QStringLiteral("taxmonth"));
    // The month is still 13 at this point, so the invoice now has two faults. Expecting the date's
    // message fixes the order: the date is checked before the month.
    v.taxdate = kFar;
    EXPECT_EQ(firstVatFault(conn, v, {std::nullopt, kVatSource, QString()})->message,
              u8("วันที่ใบกำกับ [31/12/10542] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2943 โปรดระบุใหม่"));
    try {
        Transaction tx(conn);
        // The list of keys is empty, so there is nothing to move, yet the month must still be
        // refused. The target is therefore checked independently of the rows found.
        changeFilingPeriod(conn, QVector<VatKey>{}, VatPeriod{13, 2024});
        ADD_FAILURE() << "moved";
    } catch (const DocumentFault& e) {
        EXPECT_EQ(e.message, u8("เดือนภาษี [13] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"));
    }
}

}  // namespace

// Each line cell at the edge of what its column holds: a text of its length, a code whose
// blanks are not stored, an amount of a kept sum, a whole number
// of an integer column, a date of the first and the last day a document may hold.
TEST(UnstorableLineCells, EachCellIsRefusedJustPastItsColumn) {
    // IN_QTY, ROWITEM and ITEMNO are all Amount columns, yet only ROWITEM is held to whole-number
    // limits in the cases. The limit thus follows the table and the column's name, not the kind.
    LineDescriptor d;
    d.columns = {
        lineColumn("DOCNO", "เลขที่", 0, LineKind::Text),      lineColumn("PROID", "สินค้า", 0, LineKind::Code),
        lineColumn("IN_QTY", "จำนวน", 0, LineKind::Amount),  lineColumn("ROWITEM", "ลำดับ", 0, LineKind::Amount),
        lineColumn("ITEMNO", "รายการ", 0, LineKind::Amount), lineColumn("DOCDATE", "วันที่", 0, LineKind::Date)};
    const QString twenty(20, QLatin1Char('X'));
    struct Case {
        int column;
        QVariant value;
        bool refused;
    };
    const auto amount = [](const char* text) { return QVariant::fromValue(dec(text)); };
    // Values come in pairs around a limit. Twenty characters with three blanks around them pass as
    // a Code, while 21 and a blank do not. For ROWITEM the range is symmetrical: -2147483647
    // passes and -2147483648 is refused, although a 32-bit integer could hold it.
    const Case cases[] = {
        {0, twenty, false},
        {0, twenty + QLatin1Char('X'), true},
        {1, QStringLiteral("  ") + twenty + QStringLiteral(" "), false},
        {1, twenty + QStringLiteral("X "), true},
        // A card's quantity is a kept sum: it holds the most any line's amount holds.
        {2, amount(kMax), false},
        {2, amount("-99999999999999.9999"), false},
        {3, amount("2147483647"), false},
        {3, amount("-2147483647"), false},
        {3, amount("2147483648"), true},
        {3, amount("-2147483648"), true},
        {4, amount(kMax), false},
        {5, cKeelwork::LastDate(), false},
        {5, cKeelwork::LastDate().addDays(1), true},
        {5, cKeelwork::FirstDate(), false},
        {5, cKeelwork::FirstDate().addDays(-1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("column %1, %2").arg(c.column).arg(c.value.toString()).toStdString());
        DocumentLine l = blankLine(d);
        // The value is put straight into the cell, not through setText or setAmount, so blanks and
        // types reach the check just as the case gives them.
        l.values[c.column] = c.value;
        // The refused cell is the second line's.
        const std::optional<DocumentFault> f =
            unstorableValue(QString(), {}, QStringLiteral("tb_ic_stockcard"), d, {blankLine(d), l}, u8("รายการ"));
        EXPECT_EQ(f.has_value(), c.refused) << (f ? f->message.toStdString() : std::string());
        // An accepted value yields no fault, so there is no row, column or message left to look
        // at.
        if (!f) continue;
        // The row counts from 1, as in the message, while the column is the index into d.columns
        // and counts from 0. The blank first line must pass without a fault for row 2 to be
        // reported.
        EXPECT_EQ(f->row, 2);
        EXPECT_EQ(f->column, c.column);
        EXPECT_TRUE(f->message.startsWith(u8("รายการ ลำดับที่ 2 ") + d.columns[c.column].caption))
            << f->message.toStdString();
    }
}

// Runs the TEST_P cases of this fixture for the database engines. UnstorableLineCells is a plain
// TEST and does not depend on this line.
INSTANTIATE_DB_TEST(UnstorableValueTest);
