// Every kind table of the document families agrees with the places a kind is found by:
// its window and rights are a menu row, its series has its initial row, its system
// voucher patterns a fill layout and their rows in a new company (the rows given there
// within the layout), a listing of the reports
// names it where the family has listing rows, and a bank kind's flag is one the bank views
// declare. One case per kind table.
#include "documents/KindHead.h"
#include "documents/bank/BankKinds.h"
#include "documents/cheques/ChequeResultKinds.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtKinds.h"
#include "documents/debts/OpeningBalance.h"
#include "documents/debts/Settlement.h"
#include "documents/orders/OrderKinds.h"
#include "documents/otherincome/OtherIncomeExpenseKinds.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockKinds.h"
#include "documents/tax/VatRegister.h"
#include "documents/trading/TradingKinds.h"
#include "postings/VoucherPattern.h"
#include "reports/bank/BankLayouts.h"
#include "reports/bank/ChequeLayouts.h"
#include "reports/debts/BillListings.h"
#include "reports/debts/DebtListings.h"
#include "reports/debts/DebtStatements.h"
#include "reports/debts/ReceiptListings.h"
#include "reports/ledger/LedgerReportDialogs.h"
#include "reports/stock/InventoryReportDialogs.h"
#include "reports/tax/VatReportDialogs.h"
#include "reports/trading/PurchaseReportDialogs.h"
#include "reports/trading/SalesReportDialogs.h"
#include "schema/ViewsBank.h"
#include "session/MenuRegistry.h"
#include "support/CompanyDbFixture.h"

#include <cctype>
#include <functional>
#include <optional>

namespace {

// One kind as its family's table reports it, with what the tests should expect of it. The
// optionals keep "does not apply" apart from "false": an empty one skips its check, while listed =
// false fails it. So `if (f.listed)` asks whether the family has listings, and only `*f.listed`
// gives the answer.
struct KindFacts {
    // The defaults let a family leave out trailing facts. The head's address is kept, not copied,
    // so the row must outlive the list of facts; a pointer to a local row would dangle once the
    // gathering lambda returns.
    KindFacts(const KindHead* h, QStringList p = {}, std::optional<bool> l = {}, std::optional<QString> fl = {},
              std::optional<bool> i = {})
        : head(h), patterns(std::move(p)), listed(l), flag(std::move(fl)), in(i) {}
    // Both tests dereference this without a check, so a table must set it for every kind.
    const KindHead* head = nullptr;
    QStringList patterns;         // the system voucher patterns it proposes from
    std::optional<bool> listed;   // a listing row names it; none: the family has no listing rows
    std::optional<QString> flag;  // a bank kind's flag in its table, a clearing's document type
    std::optional<bool> in;       // ... and the way it moves the book, where the row says
};

// One family and how to gather its kinds. The gathering is a function so that it runs inside a
// test: an expectation in it, such as the one on cheque returns, is then reported against that
// test, not raised while the parameters are being made.
struct KindTable {
    const char* name;
    std::function<QVector<KindFacts>()> kinds;
};

// A trading kind is listed when a listing's document range offers its window.
bool tradingListed(const QString& window) {
    // The caller does not say which side the window belongs to, so both sets are searched and one
    // range in either is enough.
    for (const auto* listings : {&reports::salesListings(), &reports::purchaseListings()})
        for (const reports::ListingDecl& d : *listings)
            for (const reports::ListingRange& r : d.ranges)
                if (r.pair.addWindow.compare(window, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Drops empty and repeated ids and keeps the first-seen order: {"A", "", "A"} gives {"A"}. A kind
// that uses one pattern twice is then checked once, and a pattern it does not have is not looked
// up.
QStringList nonEmpty(const QStringList& ids) {
    QStringList out;
    for (const QString& id : ids)
        if (!id.isEmpty() && !out.contains(id)) out << id;
    return out;
}

// Built on the first call and shared by reference afterwards, by the parameter generator and by
// the company test. A family added here is covered by both tests with no other change.
const QVector<KindTable>& kindTables() {
    static const QVector<KindTable> tables = {
        {"bank",
         [] {
             QVector<KindFacts> out;
             for (BankKind kind : bankKinds()) {
                 const BankKindRow& k = bankKind(kind);
                 bool listed = false;
                 for (const reports::BankListingDecl& d : reports::bankListings()) listed = listed || d.kind == kind;
                 // The pattern id goes in unfiltered, unlike in the families that use nonEmpty, so
                 // a bank kind without a pattern would be looked up under an empty id. The
                 // direction is left out, so only the presence of the flag is checked.
                 out.append({&k, {k.patternId}, listed, k.hasFlag() ? std::optional(k.flag) : std::nullopt});
             }
             return out;
         }},
        {"cheque results",
         [] {
             QVector<KindFacts> out;
             for (ChequeResultDocKind kind : chequeResultKinds()) {
                 const ChequeResultKindRow& k = chequeResultKind(kind);
                 // A clearing moves the book, in for a received cheque; a return moves none.
                 const bool clears = k.state == QLatin1String("P");
                 bool listed = false;
                 for (const reports::ChequeResultListingDecl& d : reports::chequeResultListings())
                     listed = listed || d.kind == kind;
                 // For a clearing on the sales side this gives the document type as flag and in =
                 // true; on the other side in = false. A return leaves both empty.
                 out.append({&k,
                             {k.patternId},
                             listed,
                             clears ? std::optional(k.doctype) : std::nullopt,
                             clears ? std::optional(k.side == Side::Sales) : std::nullopt});
                 // An empty flag only skips the flag check in the test, so it cannot show that a
                 // flag is absent. That is checked here, against the flags declared for the kind's
                 // own table.
                 if (!clears) {
                     for (const schema::BankFlag& b : schema::bankFlags(k.table)) {
                         EXPECT_NE(b.flag, k.doctype) << "a return is no bank-book movement";
                     }
                 }
             }
             return out;
         }},
        {"debts",
         [] {
             QVector<KindFacts> out;
             for (const DebtKindRow& k : debtKinds()) {
                 bool listed = false;
                 for (const reports::DebtListingDecl& d : reports::debtListings()) listed = listed || d.kind == k.kind;
                 // The first and last patterns may be the same or empty, which nonEmpty reduces to
                 // the ids that need checking.
                 out.append({&k, nonEmpty({k.firstPattern, k.lastPattern}), listed, std::nullopt});
             }
             return out;
         }},
        {"settlements",
         [] {
             QVector<KindFacts> out;
             for (Side side : {Side::Sales, Side::Purchase}) {
                 const SettlementKind& k = settlementKind(side);
                 bool listed = false;
                 for (const reports::SettlementListingDecl& d : reports::settlementListings())
                     listed = listed || d.side == side;
                 out.append({&k, nonEmpty({k.firstPattern, k.lastPattern}), listed, std::nullopt});
             }
             return out;
         }},
        {"bills",
         [] {
             QVector<KindFacts> out;
             for (Side side : {Side::Sales, Side::Purchase}) {
                 bool listed = false;
                 for (const reports::BillListingDecl& d : reports::billListings()) listed = listed || d.side == side;
                 // With no patterns given, the pattern loops of both tests run zero times for
                 // these kinds.
                 out.append({&billKind(side), {}, listed, std::nullopt});
             }
             return out;
         }},
        {"opening balances",
         [] {
             QVector<KindFacts> out;
             for (Side side : {Side::Sales, Side::Purchase}) {
                 bool listed = false;
                 for (const reports::OpeningBalanceListingDecl& d : reports::openingBalanceListings())
                     listed = listed || d.side == side;
                 out.append({&openingBalanceKind(side), {}, listed, std::nullopt});
             }
             return out;
         }},
        {"other income and expense",
         [] {
             QVector<KindFacts> out;
             for (const OtherKindRow& k : otherKinds()) {
                 bool listed = false;
                 for (const reports::OtherIncomeListingDecl& d : reports::otherIncomeListings())
                     listed = listed || d.kind == k.kind;
                 out.append({&k, {}, listed, std::nullopt});
             }
             return out;
         }},
        {"trading",
         [] {
             QVector<KindFacts> out;
             for (const TradingKindRow& k : tradingKinds())
                 out.append({&k, nonEmpty({k.patternGoods, k.patternService, k.debtPattern}),
                             tradingListed(k.windowName), std::nullopt});
             return out;
         }},
        {"orders",
         [] {
             QVector<KindFacts> out;
             // Orders have no listing table of their own here: their windows are looked for in the
             // ranges of the sales and purchase listings, as the trading kinds' are.
             for (const OrderKindRow& k : orderKinds()) out.append({&k, {}, tradingListed(k.windowName), std::nullopt});
             return out;
         }},
        {"stock",
         [] {
             QVector<KindFacts> out;
             for (const StockKindRow& k : stockKinds())
                 out.append({&k, {}, reports::listedStockKinds().contains(k.kind), std::nullopt});
             return out;
         }},
        {"stock counts",
         [] {
             QVector<KindFacts> out;
             // The kinds are named by hand, so a new CountKind is not tested until it is added to
             // this list.
             for (CountKind kind : {CountKind::Sheet, CountKind::Result}) {
                 bool listed = false;
                 for (const reports::CountListingDecl& d : reports::countListings()) listed = listed || d.kind == kind;
                 out.append({&countKind(kind), {}, listed, std::nullopt});
             }
             return out;
         }},
        {"VAT registers",
         [] {
             QVector<KindFacts> out;
             for (Side side : {Side::Purchase, Side::Sales}) {
                 bool listed = false;
                 for (const reports::VatListingDecl& d : reports::vatListings()) listed = listed || d.side == side;
                 out.append({&vatRegisterKind(side), {}, listed, std::nullopt});
             }
             return out;
         }},
    };
    return tables;
}

// Runs once per kind table and needs no database, so a failure names the family in the test's own
// name.
class KindTablesTest : public ::testing::TestWithParam<KindTable> {};

// The facts that need no company: the menu row, the listing, the pattern's fill layout,
// the bank flag.
TEST_P(KindTablesTest, EveryKindIsFoundWhereItIsLookedFor) {
    const QVector<KindFacts> kinds = GetParam().kinds();
    // An empty table would otherwise pass, since the loop below would check nothing.
    ASSERT_FALSE(kinds.isEmpty());
    for (const KindFacts& f : kinds) {
        const KindHead& h = *f.head;
        SCOPED_TRACE(h.windowName.toStdString());
        EXPECT_FALSE(h.title.isEmpty());
        EXPECT_FALSE(h.table.isEmpty());
        EXPECT_FALSE(h.search.sql.isEmpty());
        // Rows without a menu id are passed over. The search does not stop at a match, so if
        // several rows open the window the last one is compared with the rights key.
        const MenuItem* menu = nullptr;
        for (const MenuItem& m : allMenuItems())
            if (m.window.compare(h.windowName, Qt::CaseInsensitive) == 0 && !m.menuId.isEmpty()) menu = &m;
        // Fatal because the row is dereferenced next; the kinds after this one in the table are
        // then not checked in that run.
        ASSERT_NE(menu, nullptr) << "no menu row opens the window";
        // A kind without a rights key needs only the menu row. The ids are compared exactly,
        // although the window names above are matched without regard to case.
        if (!h.rightsKey.isEmpty()) {
            EXPECT_EQ(menu->menuId, h.rightsKey);
        }
        for (const QString& p : f.patterns) EXPECT_NE(postings::patternLayout(p), nullptr) << p.toStdString();
        if (f.listed) {
            EXPECT_TRUE(*f.listed) << "no listing row names the kind";
        }
        if (f.flag) {
            // Only the flags declared for the kind's own table count, so the same flag on another
            // table does not satisfy this.
            const schema::BankFlag* declared = nullptr;
            for (const schema::BankFlag& b : schema::bankFlags(h.table))
                if (b.flag == *f.flag) declared = &b;
            ASSERT_NE(declared, nullptr) << "the bank views do not declare the flag " << f.flag->toStdString();
            // Checked only where the table stated a direction, which the clearings do and the bank
            // kinds do not.
            if (f.in) {
                EXPECT_EQ(declared->in, *f.in);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, KindTablesTest, ::testing::ValuesIn(kindTables()),
                         [](const ::testing::TestParamInfo<KindTable>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so the rest is dropped: "VAT registers" becomes
                             // "VATregisters". Table names must still differ after this, since
                             // duplicate test names are rejected.
                             std::string name;
                             // The cast matters because isalnum is undefined for a negative char.
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The parameter here comes from the database instantiation, not from kindTables(), so one test
// walks every table against a single company.
class KindTablesCompanyTest : public CompanyDbTest {};

// A new company holds every kind's series row and its patterns, each row it is given one of
// the pattern's layout.
TEST_P(KindTablesCompanyTest, ANewCompanyHoldsEveryKindsSeriesAndPatterns) {
    // Must come first, as the queries below read what it creates. One build serves all kinds
    // because the checks only read.
    buildCompany();
    for (const KindTable& t : kindTables()) {
        SCOPED_TRACE(t.name);
        for (const KindFacts& f : t.kinds()) {
            SCOPED_TRACE(f.head->windowName.toStdString());
            // A kind without a series has no row to look for. Otherwise exactly one is required,
            // so a duplicate fails as well as a missing row.
            if (f.head->series) {
                EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_sys_docruning WHERE id = ?"),
                                      {seriesId(*f.head->series)})
                              .toInt(),
                          1);
            }
            for (const QString& p : f.patterns) {
                SCOPED_TRACE(p.toStdString());
                EXPECT_EQ(
                    conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM tb_gl_pattern_voucher WHERE patternid = ?"), {p})
                        .toInt(),
                    1);
                // The rows a new company is given are rows of the pattern's layout.
                const postings::PatternLayout* layout = postings::patternLayout(p);
                // Fatal because the layout's rows are counted next.
                ASSERT_NE(layout, nullptr);
                // Compares the highest row number with the size of the layout: with 4 layout rows,
                // a highest rowitem of 4 passes and 5 fails. COALESCE turns the null of a pattern
                // without rows into 0, so having no rows passes too.
                EXPECT_LE(conn.Scalar(QStringLiteral("SELECT COALESCE(MAX(rowitem), 0) FROM tb_gl_pattern_voucher_sub "
                                                     "WHERE patternid = ?"),
                                      {p})
                              .toInt(),
                          layout->rows.size());
            }
        }
    }
}

INSTANTIATE_DB_TEST(KindTablesCompanyTest);

}  // namespace
