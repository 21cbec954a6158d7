// Values the tables cannot hold (a code longer than its column, an amount whose total is past
// decimal(18,4), a date past the last one the shown era can hold, month 13) are refused by the
// stores with a Thai message naming the field, before the engine sees them: nothing written.
#include "core/cKeelwork.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/ledger/LedgerLines.h"
#include "documents/tax/VatRegister.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "support/CompanyDbFixture.h"

#include <functional>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }
using J = JournalVoucher;

const QDate kFar(9999, 12, 31);
const char* const kFarText = "วันที่เอกสาร [31/12/10542] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2943";
const char* const kMax = "99999999999999.9999";

class UnstorableValueTest : public CompanyDbTest {
protected:
    void SetUp() override {
        CompanyDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        buildCompany();
        m_era = gi_yearlang;
        gi_yearlang = kLangThai;
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_period (glyear, glmonth, glday) VALUES (2024, 1, 1)"));
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_periodsub (glyear, glperiod, bdate, ndate, gllock) "
                           "VALUES (2024, 1, '2024-01-01', '2024-12-31', 0)"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES ('P1', 'P1')"));
    }
    void TearDown() override {
        gi_yearlang = m_era;
        CompanyDbTest::TearDown();
    }

    static TradingDocument sale() {
        TradingDocument d;
        d.kind = TradingKind::CashSale;
        d.docno = QStringLiteral("S-1");
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("P1");
        return d;
    }
    static DocumentLine saleLine(const TradingDocument& d, const char* amount) {
        DocumentLine l = blankLine(TradingDocument::lineDescriptor(d.kind));
        l.setText(salesline::ProductCode, QStringLiteral("A"));
        l.setText(salesline::Name, QStringLiteral("a"));
        l.setAmount(salesline::Quantity, Decimal(1));
        l.setAmount(salesline::Price, dec(amount));
        l.setAmount(salesline::Amount, dec(amount));
        return l;
    }
    static Settlement receipt() {
        Settlement s;
        s.side = Side::Sales;
        s.docno = QStringLiteral("R-1");
        s.docdate = QDate(2024, 3, 15);
        s.personid = QStringLiteral("P1");
        return s;
    }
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
        try {
            Transaction tx(conn);
            save();
            tx.commit();
        } catch (const DocumentFault& f) {
            return f.message;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    int m_era = 0;
};

TEST_P(UnstorableValueTest, EachStoreRefusesWhatItsTablesCannotHold) {
    const QString tooLong(60, QLatin1Char('X'));
    struct Case {
        const char* what;
        std::function<void(Connection&)> save;
        QString wanted;  // the message starts with it
        const char* table;
    };
    const auto trading = [](std::function<void(TradingDocument&)> change) {
        return [change](Connection& c) {
            TradingDocument d = sale();
            change(d);
            TradingDocumentStore(c).save(d, {});
        };
    };
    const auto settlement = [](std::function<void(Settlement&)> change) {
        return [change](Connection& c) {
            Settlement s = receipt();
            change(s);
            SettlementStore(c, s.side).save(s, {}, {}, std::nullopt);
        };
    };
    const auto journal = [](std::function<void(J&)> change) {
        return [change](Connection& c) {
            J v = voucher();
            change(v);
            JournalVoucherStore(c).save(v, {});
        };
    };
    const Case cases[] = {
        {"sale: person code", trading([&](TradingDocument& d) { d.personid = tooLong; }),
         u8("รหัสบุคคล ยาว 60 ตัวอักษร เกินกว่าที่เก็บได้"), "tb_sal_salecash"},
        {"sale: date", trading([](TradingDocument& d) { d.docdate = kFar; }), u8(kFarText), "tb_sal_salecash"},
        {"sale: total", trading([](TradingDocument& d) {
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
             DebtDocument d = DebtDocument::blank(DebtKind::ReceivableCreation);
             d.docno = QStringLiteral("D-1");
             d.docdate = QDate(2024, 3, 15);
             d.personid = QStringLiteral("P1");
             d.sendno = tooLong;
             DebtDocumentStore(c).save(d, {});
         },
         u8("เลขที่ใบส่งของ ยาว 60 ตัวอักษร เกินกว่าที่เก็บได้"), "tb_ar_createar"},
        {"voucher: debit total", journal([](J& v) {
             v.lines(J::Ledger) = {ledgerLine(kMax, "0"), ledgerLine(kMax, "0"), ledgerLine("0", "1")};
         }),
         decimalOutOfRangeMessage(), "tb_gl_trans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = refusal([&] { c.save(conn); });
        EXPECT_TRUE(message.startsWith(c.wanted)) << message.toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))), QStringList{"0"});
    }
}

// The filing month is checked as a month, in the register and in the period change.
TEST_P(UnstorableValueTest, MonthThirteenIsNamedAsTheMonth) {
    VatInvoice v;
    v.side = Side::Purchase;
    v.taxno = QStringLiteral("T-1");
    v.taxdate = QDate(2024, 3, 15);
    v.personid = QStringLiteral("S1");
    v.taxMonth = 13;
    v.taxYear = 2024;
    conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES ('S1', 'S1')"));
    const std::optional<DocumentFault> f = firstVatFault(conn, v, {std::nullopt, kVatSource, QString()});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, u8("เดือนภาษี [13] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"));
    EXPECT_EQ(f->field, QStringLiteral("taxmonth"));
    v.taxdate = kFar;
    EXPECT_EQ(firstVatFault(conn, v, {std::nullopt, kVatSource, QString()})->message,
              u8("วันที่ใบกำกับ [31/12/10542] เกินวันที่สุดท้ายที่บันทึกได้ 31/12/2943 โปรดระบุใหม่"));
    try {
        Transaction tx(conn);
        changeFilingPeriod(conn, QVector<VatKey>{}, VatPeriod{13, 2024});
        ADD_FAILURE() << "moved";
    } catch (const DocumentFault& e) {
        EXPECT_EQ(e.message, u8("เดือนภาษี [13] ไม่ถูกต้อง ต้องเป็นเดือนที่ 1 ถึง 12 โปรดระบุใหม่"));
    }
}

}  // namespace

// Each line cell at the edge of what its column holds: a text of its length, a code whose
// blanks are not stored, an amount below the whole digits of its numeric, a whole number
// of an integer column, a date of the first and the last day a document may hold.
TEST(UnstorableLineCells, EachCellIsRefusedJustPastItsColumn) {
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
    const Case cases[] = {
        {0, twenty, false},
        {0, twenty + QLatin1Char('X'), true},
        {1, QStringLiteral("  ") + twenty + QStringLiteral(" "), false},
        {1, twenty + QStringLiteral("X "), true},
        {2, amount("9999999999999.9999"), false},
        {2, amount("-9999999999999.9999"), false},
        {2, amount("10000000000000"), true},
        {2, amount("-10000000000000"), true},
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
        l.values[c.column] = c.value;
        // The refused cell is the second line's.
        const std::optional<DocumentFault> f =
            unstorableValue(QString(), {}, QStringLiteral("tb_ic_stockcard"), d, {blankLine(d), l}, u8("รายการ"));
        EXPECT_EQ(f.has_value(), c.refused) << (f ? f->message.toStdString() : std::string());
        if (!f) continue;
        EXPECT_EQ(f->row, 2);
        EXPECT_EQ(f->column, c.column);
        EXPECT_TRUE(f->message.startsWith(u8("รายการ ลำดับที่ 2 ") + d.columns[c.column].caption))
            << f->message.toStdString();
    }
}

INSTANTIATE_DB_TEST(UnstorableValueTest);
