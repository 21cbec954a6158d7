/*
 * Checks the database views a registry declares, first as text and then on real databases. The
 * text checks need no connection: they compare names, declaration order and forbidden SQL forms.
 * The database checks are parameterized; each builds the schema, inserts rows through one helper
 * that fills in the columns a check does not care about, and reads the views back. Many of them
 * share one small company whose codes link its documents together, so a changed row there can
 * change expected figures in several tests. Amounts are compared as Decimal and dates through
 * conversion helpers.
 */
#include "core/SvError.h"
#include "db/DbValue.h"
#include "schema/CompanySchema.h"
#include "schema/SchemaRegistry.h"
#include "support/TestDb.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <utility>
#include <vector>

using namespace schema;

namespace {

using Row = std::vector<std::pair<QString, QVariant>>;

// The Thai texts in this source are UTF-8 bytes, so they have to pass through here. fromLatin1,
// used elsewhere for plain ASCII codes, would turn each byte into a character of its own and no
// comparison would match.
QString q(const char* s) { return QString::fromUtf8(s); }

// Views that are to be declared (every view the forms, reports and upkeep read by name).
const char* const kExpectedViews[] = {"v_sys_adetailuser",
                                      "v_sys_agroupuser",
                                      "v_sys_alogin_logout",
                                      "v_ar_sperson",
                                      "v_ap_sperson",
                                      "v_sys_svendercode",
                                      "v_sys_rep_vender",
                                      "v_ap_label",
                                      "v_ap_rep_apperson",
                                      "v_ar_label",
                                      "v_ar_rep_arperson",
                                      "v_pur_aaddress_ap",
                                      "v_sal_aaddress_ar",
                                      "v_sys_rep_person",
                                      "v_sys_rep_bankbook",
                                      "v_sal_stransport_unit",
                                      "v_gl_listperiod",
                                      "v_gl_listtrans",
                                      "v_gl_rep_gltrans",
                                      "v_gl_rep_cancel",
                                      "v_gl_rep_pattern_sys",
                                      "v_gl_rep_pattern_user",
                                      "v_ap_createap_ref",
                                      "v_ar_createar_ref",
                                      "v_sal_aunion_sale",
                                      "v_sal_aunion_sale_sub",
                                      "v_sal_lastprice",
                                      "v_sal_salessub",
                                      "v_sal_unionall",
                                      "v_sal_unionall_sub",
                                      "v_sal_rep_sales",
                                      "v_sal_rep_sales_sub",
                                      "v_sal_rep_netsales",
                                      "v_pur_aunion_purchase",
                                      "v_pur_aunion_purchase_sub",
                                      "v_po_lastprice",
                                      "v_pur_unionall",
                                      "v_pur_unionall_sub",
                                      "v_po_rep_purchases",
                                      "v_po_rep_purchases_sub",
                                      "v_po_rep_netpurchase",
                                      "v_ic_warehouse",
                                      "v_ic_calbfterm",
                                      "v_ic_caltransdraw",
                                      "v_ic_caltrans",
                                      "v_ic_caladjuststock",
                                      "v_ic_cal",
                                      "v_ic_list_bfterm",
                                      "v_ic_list_warehouse",
                                      "v_ic_list_transdraw",
                                      "v_ic_list_trans",
                                      "v_ic_list_adjuststock",
                                      "v_ic_rep_productraw",
                                      "v_ic_rep_beginterm",
                                      "v_used_tb_sys_prefix",
                                      "v_used_tb_sys_type_bankbook",
                                      "v_used_tb_sys_bankbook",
                                      "v_used_tb_sys_transport",
                                      "v_used_tb_sys_bank",
                                      "v_used_tb_sys_bankbranch",
                                      "v_used_tb_sys_person",
                                      "v_used_tb_ic_store",
                                      "v_used_tb_ic_unit",
                                      "v_used_tb_ic_productgroup",
                                      "v_used_tb_ic_product",
                                      "v_used_tb_ap_person",
                                      "v_used_tb_ar_person",
                                      "v_used_tb_gl_accchart",
                                      "v_used_tb_gl_book",
                                      "v_sal_sum_sale",
                                      "v_sal_sum_sale_remain",
                                      "v_sal_squotation",
                                      "v_sal_staxno_ref",
                                      "v_sal_rep_salecash",
                                      "v_sal_rep_salecash_sum",
                                      "v_sal_rep_saledebit",
                                      "v_sal_rep_saledebit_sum",
                                      "v_sal_rep_salereturn",
                                      "v_sal_rep_salereturn_sum",
                                      "v_sal_rep_saleinc",
                                      "v_sal_rep_saleinc_sum",
                                      "v_sal_rep_quotation",
                                      "v_sal_rep_quotation_sum",
                                      "v_sal_rep_summary_discount",
                                      "v_po_rep_purchase_sheet",
                                      "v_po_rep_purchase_sheet_sum",
                                      "v_pur_spurchase_sheet",
                                      "v_po_rep_purchase_cash",
                                      "v_po_rep_purchase_cash_sum",
                                      "v_po_rep_purchase_debit",
                                      "v_po_rep_purchase_debit_sum",
                                      "v_po_rep_purchase_return",
                                      "v_po_rep_purchase_return_sum",
                                      "v_po_rep_purchase_inc",
                                      "v_po_rep_purchase_inc_sum",
                                      "v_po_rep_remainpo",
                                      "v_vat_sdoctax_pur",
                                      "v_vat_sdoctax_sal",
                                      "v_vat_listtax",
                                      "v_ar_rep_receipt",
                                      "v_ap_rep_payment",
                                      "v_ar_label_noprefix",
                                      "v_ap_label_noprefix",
                                      "v_ar_rep_createar",
                                      "v_ap_rep_createap",
                                      "v_ar_rep_adjustar",
                                      "v_ap_rep_adjustap"};

}  // namespace

// ---- The registry alone --------------------------------------------------------------------

TEST(ViewRegistry, HoldsEveryViewOnceAndEachAfterTheViewsItReads) {
    // The position in this list is the declaration order, and the loops below compare positions to
    // judge it.
    const QVector<View>& views = Registry::instance().views();
    // Names are gathered instead of failing at the first, so one run lists every absent view. The
    // check goes one way: a view that is declared but not in kExpectedViews does not fail here.
    QStringList missing;
    for (const char* name : kExpectedViews)
        if (!Registry::instance().view(QString::fromLatin1(name))) missing << QString::fromLatin1(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();

    // Order is judged from the PostgreSQL text alone. A view that reads another one only in its
    // SQLite text would not be noticed by this loop.
    const Dialect& d = dialectFor(DbEngine::PostgreSQL);
    for (int i = 0; i < views.size(); ++i) {
        const QString text = views[i].select(d);
        for (int j = 0; j < views.size(); ++j) {
            if (i == j) continue;
            // SQL takes unquoted names without regard to case, so two names that differ only in
            // case would clash on creation. All ordered pairs are visited, so one duplicate is
            // reported twice, once from each side.
            EXPECT_NE(views[i].name.compare(views[j].name, Qt::CaseInsensitive), 0)
                << "twice: " << views[i].name.toStdString();
            // The word boundaries keep a name from matching inside a longer one. An underscore
            // counts as a word character, so v_sal_unionall is not found in v_sal_unionall_sub,
            // nor v_ic_cal in v_ic_caltrans.
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(views[j].name),
                                          QRegularExpression::CaseInsensitiveOption);
            // A whole-word hit is taken as a read of that view. The test does not parse SQL, so a
            // view name inside a literal would count as well.
            if (word.match(text).hasMatch()) {
                // Views are created in list order, so one that is read has to stand at a lower
                // index. When adding a view on top of others, declare it below all of them.
                EXPECT_LT(j, i) << views[i].name.toStdString() << " reads " << views[j].name.toStdString()
                                << ", declared after it";
            }
        }
    }
}

// The text of a view can differ by engine, so both texts are searched. The date patterns ask for
// an opening bracket right after the word: YEAR(d) is refused, while EXTRACT(YEAR FROM d) passes
// because no bracket follows YEAR.
TEST(ViewRegistry, TextsKeepToSqlBothEnginesRun) {
    // Forms of the classic server dialect that neither engine takes (or takes differently).
    const QRegularExpression banned(
        QStringLiteral("\\bISNULL\\s*\\(|\\bCONVERT\\s*\\(|\\bTOP\\s+\\d|\\bRIGHT\\s+(OUTER\\s+)?JOIN\\b|"
                       "\\bN'|\\[|\\bdbo\\.|\\bGETDATE\\s*\\(|\\bYEAR\\s*\\(|\\bMONTH\\s*\\(|''\\s*\\+|\\+\\s*''"),
        QRegularExpression::CaseInsensitiveOption);
    // The engine is the outer loop and the message names only the view, so a view that breaks the
    // rule in both texts is reported twice under the same name.
    for (DbEngine e : {DbEngine::SQLite, DbEngine::PostgreSQL})
        for (const View& v : Registry::instance().views()) {
            // Literals are blanked first, so their contents ("+", "[") do not count; a
            // literal next to "+" is a text joined the classic way.
            QString text = v.select(dialectFor(e));
            // For example 'a' + name becomes '' + name, which the last patterns catch, while a
            // lone '+' becomes '' and is ignored. A literal with a doubled quote is blanked in two
            // pieces, which leaves four quotes and still no contents.
            text.replace(QRegularExpression(QStringLiteral("'[^']*'")), QStringLiteral("''"));
            // Only the first hit of a text is reported; captured() puts the offending words in the
            // message. Further hits in the same view show up once that one is gone.
            const QRegularExpressionMatch m = banned.match(text);
            EXPECT_FALSE(m.hasMatch()) << v.name.toStdString() << ": " << m.captured().toStdString();
        }
}

// ---- On a database ------------------------------------------------------------------------

class ViewsDb : public DbTest {
protected:
    // Inserts one row. Key and required columns left out get a made-up value, so a check
    // names only the columns it is about.
    void put(const QString& table, const Row& values) {
        // The registry's own table description drives the insert, so a test row follows the
        // declared columns without a second list to keep up to date.
        const Table* t = Registry::instance().table(table);
        // ASSERT leaves only this method, not the test that called it. After an unknown table name
        // the test goes on without the row, so look at this message first when later checks fail
        // too.
        ASSERT_NE(t, nullptr) << table.toStdString();
        QStringList cols;
        QVariantList params;
        for (const auto& [name, value] : values) {
            // A misspelled column is reported with its table name here, before any SQL is built.
            ASSERT_NE(t->column(name), nullptr) << table.toStdString() << "." << name.toStdString();
            cols << name;
            params << value;
        }
        // Second pass: the columns the caller did not name. Given columns come first in the
        // statement and filled ones after them, which is harmless because the INSERT lists its
        // columns by name.
        for (const Column& c : t->columns) {
            // Callers write names in mixed case, such as BRecDate. An exact comparison would take
            // such a column for absent and list it twice in the INSERT.
            const bool given = std::any_of(values.begin(), values.end(), [&](const auto& v) {
                return v.first.compare(c.name, Qt::CaseInsensitive) == 0;
            });
            // Filled are only required columns that nothing else supplies. A nullable column left
            // out stays NULL unless it has a default, and columns with a default or an identity
            // are left to the database. Tests that expect NULL or a default rely on this.
            if (given || !c.notNull || c.identity || !c.defaultValue.isEmpty() || c.defaultNow) continue;
            // The number goes up for each filled column, not for each row: a required text and
            // then a required number get "K1" and 2. Filled values therefore differ between rows,
            // which keeps keys apart, but they never link a line to its header. Name both key
            // columns when a join matters.
            ++m_serial;
            cols << c.name;
            if (c.isText())
                params << QStringLiteral("K%1").arg(m_serial);
            else if (c.type == Type::DateTime)
                params << QDate(2000, 1, 1);
            else
                params << m_serial;
        }
        // cols and params have grown side by side, so one mark per column keeps each bound value
        // at its own column.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        // Names go into the statement text and values are bound, so Thai text, dates and Decimal
        // amounts need no quoting. The three-argument arg() replaces its markers in one pass and
        // does not look again at what it has put in.
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params);
    }

    // For queries that give one whole number, mostly SELECT COUNT(*). toInteger brings the
    // driver's variant to qint64, so the expected values can be plain integers.
    qint64 count(const QString& sql, const QVariantList& params = {}) { return toInteger(conn.Scalar(sql, params)); }

    // One row of a query as a map by lower-cased column name.
    QVariantMap row(const QString& sql, const QVariantList& params = {}) {
        // Only the first row is read. A query that can give several needs a WHERE that settles on
        // one, or the result depends on the engine's row order.
        QSqlQuery qry = conn.Query(sql, params);
        QVariantMap out;
        // No row gives an empty map, and a lookup in an empty map gives an invalid QVariant whose
        // isNull() is true. A check for NULL alone therefore does not prove that the row exists;
        // test isEmpty() as well where that matters.
        if (!qry.next()) return out;
        const QSqlRecord rec = qry.record();
        // PostgreSQL folds unquoted column names to lower case while SQLite gives them as written.
        // Lower-casing here lets a test look up "personname" on both, so keys passed to value()
        // must be in lower case.
        for (int i = 0; i < rec.count(); ++i) out.insert(rec.fieldName(i).toLower(), qry.value(i));
        return out;
    }

    // A small company: one customer and one supplier with a prefix, a product, a cash and
    // a credit sale, a sale increase and return, purchases, stock documents, a bank book, a
    // transfer, a cheque, ledger rows and a user.
    void fixture() {
        // Call this only after createSchema, as every line inserts into an existing table. The
        // prefix P1 is shared by the customer, the supplier and the person E1, so one row serves
        // the composed names of all three, such as "คุณ สมชาย".
        put("tb_sys_prefix", {{"prefixid", "P1"}, {"prefixname", q("คุณ")}});
        put("tb_ar_person", {{"id", "C1"},
                             {"prefixid", "P1"},
                             {"name", q("สมชาย")},
                             {"postcode", "10100"},
                             {"address", "1"},
                             {"credit_term", 30}});
        put("tb_ap_person",
            {{"id", "S1"}, {"prefixid", "P1"}, {"name", q("ร้านวัสดุ")}, {"address", "2"}, {"postcode", "10200"}});
        // E1 stands both here as a person and below as an employee. The cash sale names it in
        // saleid and the user U1 in empid.
        put("tb_sys_person", {{"id", "E1"}, {"prefixid", "P1"}, {"name", q("ขายดี")}, {"address", "3"}});
        put("tb_sys_vendercode", {{"personid", "C1"}, {"vendercode", "V-01"}});
        put("tb_sys_employee", {{"empid", "E1"}, {"empname", q("พนักงานหนึ่ง")}});
        put("tb_sys_groupuser", {{"groupid", "G1"}, {"groupname", "Admins"}});
        // U1 ties group G1 to employee E1. The name shown for the user is expected to be the
        // employee's, so the two rows have to keep the same empid.
        put("tb_sys_user", {{"groupid", "G1"}, {"userid", "U1"}, {"empid", "E1"}});
        put("tb_sys_menu", {{"menuid", "101_S1"}, {"menuname1", "1.1"}, {"menutype", "S1"}});
        // The same menu right is stored for the user and for the group. The user U2, added in a
        // later test, has no row of its own here and is expected to show no menu.
        put("tb_sys_userpermission",
            {{"groupid", "G1"}, {"userid", "U1"}, {"menuid", "101_S1"}, {"permission", "MIED"}});
        put("tb_sys_grouppermission", {{"groupid", "G1"}, {"menuid", "101_S1"}, {"permission", "MIED"}});
        put("tb_sys_history", {{"pincode", 1}, {"empid", "E1"}, {"BRecDate", QDate(2024, 2, 1)}});

        put("tb_sys_bank", {{"bankid", "B1"}, {"bankname", "Bank"}});
        put("tb_sys_bankbranch", {{"bankbranchid", "BR1"}, {"bankbranchname", "Branch"}});
        put("tb_sys_type_bankbook", {{"typeid", "T1"}, {"typename", "Savings"}});
        put("tb_sys_bankbook",
            {{"acc_id", "A1"}, {"acc_type", "T1"}, {"acc_name", "Book"}, {"bankid", "B1"}, {"bankbranchid", "BR1"}});
        // The transfer goes out of and into the same book A1, so one row fills both the outgoing
        // and the incoming side.
        put("tb_chq_transfer", {{"docno", "TR1"}, {"acc_id_out", "A1"}, {"acc_id_in", "A1"}, {"amount", 5}});
        // The sign sits in flagstatus and amounts are stored positive: DP1 puts 5 in, and WD1
        // below takes 2 out of the same book.
        put("tb_chq_depositdraw", {{"docno", "DP1"}, {"acc_id", "A1"}, {"amount", 5}, {"flagstatus", "+"}});
        put("tb_Sys_TransferMoney", {{"docno_ref", "RV1"}, {"acc_bookid", "A1"}, {"amount", 5}, {"flagstatus", "+"}});
        put("tb_chq_depositdraw", {{"docno", "WD1"}, {"acc_id", "A1"}, {"amount", 2}, {"flagstatus", "-"}});
        // BI1 carries a deduction: the views are expected to show amount less amountpsd, here 5 -
        // 1 = 4. ViewsAddAmountsOfARowExactly overwrites both figures of this row.
        put("tb_chq_incomeexpense",
            {{"docno", "BI1"}, {"acc_id", "A1"}, {"amount", 5}, {"amountpsd", 1}, {"flagstatus", "+"}});
        put("tb_chq_incomeexpense",
            {{"docno", "BC1"}, {"acc_id", "A1"}, {"amount", 3}, {"amountpsd", 0}, {"flagstatus", "-"}});
        // Cheque CQ1 of bank B1 comes in from the customer. The result line and the deposit line
        // further down repeat the same chqno and bankid, so change the codes together.
        put("tb_chq_chequetrans", {{"docno", "RC1"},
                                   {"chqno", "CQ1"},
                                   {"bankid", "B1"},
                                   {"personid", "C1"},
                                   {"acc_id", "A1"},
                                   {"inout", "I"},
                                   {"status", "N"},
                                   {"chqstatus", "P"},
                                   {"amount", 100}});
        // The outgoing counterpart: another cheque number, the supplier as the person and inout
        // "O".
        put("tb_chq_chequetrans", {{"apprecord", "CHQ"},
                                   {"docno", "CP1"},
                                   {"chqno", "CQ2"},
                                   {"bankid", "B1"},
                                   {"personid", "S1"},
                                   {"acc_id", "A1"},
                                   {"acc_type", "T1"},
                                   {"inout", "O"},
                                   {"status", "N"},
                                   {"amount", 50}});
        // Header and line share docno and doctype, and the line points to cheque CQ1. The deposit
        // below has the same shape but no doctype.
        put("tb_chq_chequeresult", {{"docno", "IP1"}, {"doctype", "IP"}, {"acc_id", "A1"}});
        put("tb_chq_chequeresult_sub",
            {{"docno", "IP1"}, {"doctype", "IP"}, {"chqno", "CQ1"}, {"bankid", "B1"}, {"rowitem", 1}});
        put("tb_chq_depositchq", {{"docno", "DC1"}, {"acc_id", "A1"}, {"amount", 100}});
        put("tb_chq_depositchq_sub",
            {{"docno", "DC1"}, {"chqno", "CQ1"}, {"bankid", "B1"}, {"amount", 100}, {"rowitem", 1}});
        put("tb_sys_transport", {{"transportid", "TP1"}, {"transportname", "Truck"}});

        // Codes are unique within their table only. U1 is a unit here and a user above, and PR1
        // will be a product, a purchase return and part of both sets of lines.
        put("tb_ic_unit", {{"unitid", "U1"}, {"unitname", q("ชิ้น")}});
        put("tb_ic_store", {{"storeid", "ST1"}, {"storename", "Main"}});
        put("tb_ic_productgroup", {{"groupid", "GR1"}, {"groupname", "Goods"}});
        // The group GR1 is what the net sales test reads back through this product, so the product
        // needs both its own row and its group.
        put("tb_ic_product", {{"productid", "PR1"}, {"productname", "Widget"}, {"groupid", "GR1"}});

        // One date for most documents of the fixture. The dated checks expect year 2024 and month
        // 2 from it.
        const QDate sold(2024, 2, 15);
        // The figures agree with the line below: 110 of goods less a discount of 10 is 100, and
        // with 7 of VAT the grand total is 107, which SalesUnionsKeepSignsAndKinds expects.
        // docno_ref ties the sale to the quotation QT1.
        put("tb_sal_salecash", {{"docno", "SC1"},
                                {"docdate", sold},
                                {"personid", "C1"},
                                {"saleid", "E1"},
                                {"transportid", "TP1"},
                                {"afterdiscount", 100},
                                {"amountvat", 7},
                                {"discount", 10},
                                {"docno_ref", "QT1"}});
        // 2 pieces at 55 make the 110. The price and the unit are read back by the last-price
        // test, which counts on this being the only line of SC1.
        put("tb_sal_salecash_sub", {{"docno", "SC1"},
                                    {"productid", "PR1"},
                                    {"productname", "Widget"},
                                    {"storeid", "ST1"},
                                    {"unit", "U1"},
                                    {"quantity", 2},
                                    {"priceperunit", 55},
                                    {"total", 110},
                                    {"rowitem", 1}});
        // A quotation of which the cash sale took 2 of 5.
        put("tb_sal_quotation", {{"docno", "QT1"}, {"personid", "C1"}, {"iscancel", 0}});
        // With the 2 pieces sold through docno_ref, 3 of the 5 stay open, so the quotation is
        // neither untouched nor used up.
        put("tb_sal_quotation_sub", {{"docno", "QT1"}, {"productid", "PR1"}, {"quantity", 5}, {"rowitem", 1}});
        // Dated a year earlier than the rest, so the list of sales years has two entries. The due
        // date is 30 days after 3 November, which falls in December and shows whether a view mixes
        // up its two dates.
        put("tb_sal_saledebit", {{"docno", "SD1"},
                                 {"docdate", QDate(2023, 11, 3)},
                                 {"duedate", QDate(2023, 12, 3)},
                                 {"credit_term", 30},
                                 {"personid", "C1"},
                                 {"afterdiscount", 50}});
        put("tb_sal_saledebit_sub", {{"docno", "SD1"}, {"productid", "PR1"}, {"quantity", 1}, {"rowitem", 1}});
        // This increase has no line on purpose: the net sales test expects such a document as one
        // row with a NULL product. Adding a line here would break that check.
        put("tb_sal_saleinc", {{"docno", "SI1"}, {"docdate", sold}, {"personid", "C1"}, {"amount", 8}});
        // Amounts are stored positive even for a return: 20 + 1.4 = 21.4, which some views then
        // negate. The VAT is parsed from text because 1.4 has no exact form as a double.
        put("tb_sal_salereturn", {{"docno", "SR1"},
                                  {"docdate", sold},
                                  {"personid", "C1"},
                                  {"amount", 20},
                                  {"amountvat", QVariant::fromValue(Decimal::parse(u"1.4").value())}});
        // The line repeats the header's 20 and 1.4, so header views and line views can be checked
        // against the same figures.
        put("tb_sal_salereturn_sub", {{"docno", "SR1"},
                                      {"productid", "PR1"},
                                      {"quantity", 1},
                                      {"total", 20},
                                      {"vat", QVariant::fromValue(Decimal::parse(u"1.4").value())},
                                      {"rowitem", 1}});

        // One line of 4 pieces for 40 covers the whole purchase. The discount check later sets a
        // discount of 8 on it, and the single line then has to carry all of it.
        put("tb_pur_purchase_cash", {{"docno", "PC1"}, {"docdate", sold}, {"personid", "S1"}, {"afterdiscount", 40}});
        put("tb_pur_purchase_cash_sub",
            {{"docno", "PC1"}, {"productid", "PR1"}, {"quantity", 4}, {"unit", "U1"}, {"total", 40}, {"rowitem", 1}});
        // The return's number is PR1, the same text as the product code. They sit in different
        // columns, so lines below may show PR1 twice with two meanings.
        put("tb_pur_purchase_return", {{"docno", "PR1"}, {"docdate", sold}, {"personid", "S1"}, {"amount", 10}});
        // A credit purchase and a purchase increase, headers only (their search lists).
        put("tb_pur_purchase_debit", {{"docno", "PD1"}, {"docdate", sold}, {"afterdiscount", 20}});
        put("tb_pur_purchase_inc", {{"docno", "PI1"}, {"docdate", sold}, {"amount", 5}});
        put("tb_pur_purchase_return_sub",
            {{"docno", "PR1"}, {"productid", "PR1"}, {"quantity", 1}, {"total", 10}, {"rowitem", 1}});
        // A purchase order with a line still to be received.
        put("tb_pur_purchase_sheet", {{"docno", "PO1"}, {"docdate", sold}, {"personid", "S1"}, {"afterdiscount", 50}});
        put("tb_pur_purchase_sheet_sub",
            {{"docno", "PO1"}, {"productid", "PR1"}, {"quantity", 5}, {"total", 50}, {"rowitem", 1}});

        // The stock movement of the cash sale repeats its number SC1 and its 2 pieces. doctype
        // belongs to the identity of the document: the costing test adds a second SC1 of kind PC.
        put("tb_ic_warehouse", {{"docno", "SC1"}, {"doctype", "SC"}, {"docdate", sold}, {"effactstock", "-"}});
        put("tb_ic_warehouse_sub",
            {{"docno", "SC1"}, {"doctype", "SC"}, {"productid", "PR1"}, {"amount", 2}, {"rowitem", 1}});
        // Opening stock of 10 on the first day of January, the only stock document here outside
        // February. The dated check on v_ic_cal reads the month 1 from it.
        put("tb_ic_beginterm", {{"docno", "BF1"}, {"docdate", QDate(2024, 1, 1)}});
        put("tb_ic_beginterm_sub", {{"docno", "BF1"}, {"productid", "PR1"}, {"qty", 10}, {"rowitem", 1}});
        // flagdraw is repeated on the line because an issue and an issue return may share a
        // number. The costing test adds the "I" twin of IS1.
        put("tb_ic_transdraw", {{"docno", "IS1"}, {"flagdraw", "O"}, {"docdate", sold}});
        put("tb_ic_transdraw_sub",
            {{"docno", "IS1"}, {"flagdraw", "O"}, {"productid", "PR1"}, {"qty", 1}, {"rowitem", 1}});
        put("tb_ic_trans", {{"docno", "FG1"}, {"flagdraw", "I"}, {"docdate", sold}});
        put("tb_ic_trans_sub", {{"docno", "FG1"}, {"flagdraw", "I"}, {"productid", "PR1"}, {"qty", 1}, {"rowitem", 1}});
        // The kind of an adjustment is its sign. This one adds 1 piece, and the costing test adds
        // an AJ1 with "-" beside it.
        put("tb_ic_adjuststock", {{"docno", "AJ1"}, {"doctype", "+"}, {"docdate", sold}});
        put("tb_ic_adjuststock_sub",
            {{"docno", "AJ1"}, {"doctype", "+"}, {"productid", "PR1"}, {"qty", 1}, {"rowitem", 1}});

        // Opening debts: 300 owed to the supplier and 200 due from the customer. The sendno SN1 is
        // the key by which a later test finds the supplier's balance among the referable debts.
        put("tb_ap_beginterm", {{"docno", "APB1"}, {"sendno", "SN1"}, {"personid", "S1"}, {"amount", 300}});
        put("tb_ar_beginterm", {{"docno", "ARB1"}, {"personid", "C1"}, {"amount", 200}});
        // A debt of 100 + 7 = 107, found later by its sendno SN2. The receipt below pays 7 on it.
        put("tb_ar_createar", {{"apprecord", "AR"},
                               {"docno", "ARC1"},
                               {"sendno", "SN2"},
                               {"personid", "C1"},
                               {"afterdiscount", 100},
                               {"amountvat", 7}});

        put("tb_ap_createap", {{"apprecord", "AP"}, {"docno", "APC1"}, {"personid", "S1"}, {"afterdiscount", 100}});
        // Four adjustments, one for each pair of module and sign. The second letter of side tells
        // them apart: 'r' of "ar" picks the customer table, 'p' of "ap" the supplier table. All
        // carry the number ADJ1, so within a table only the doctype differs, DI for "+" and DD for
        // "-".
        for (const char* side : {"ar", "ap"})
            for (const char* sign : {"+", "-"})
                put(side[1] == 'r' ? "tb_ar_adjustar" : "tb_ap_adjustap", {{"apprecord", side[1] == 'r' ? "AR" : "AP"},
                                                                           {"doctype", sign[0] == '+' ? "DI" : "DD"},
                                                                           {"docno", "ADJ1"},
                                                                           {"doc_effact", sign}});
        // The bills are picked up by number in holdbill of the receipt and the payment that
        // follow: BL1 by RC1, and RB1 by PY1.
        put("tb_ar_bill", {{"docno", "BL1"}, {"personid", "C1"}, {"amount", 50}});
        put("tb_ap_bill", {{"docno", "RB1"}, {"personid", "S1"}, {"amount", 50}});
        put("tb_ar_receipt", {{"docno", "RC1"}, {"personid", "C1"}, {"holdbill", "BL1"}});
        put("tb_ar_receipt_sub", {{"docno", "RC1"}, {"docno_ref", "ARC1"}, {"payment", 7}, {"rowitem", 1}});
        put("tb_ap_payment", {{"docno", "PY1"}, {"personid", "S1"}, {"holdbill", "RB1"}});
        // Pays 30 of the 300 opened under APB1. A later test still expects the referable total to
        // be 300, so payments do not lower it in that view.
        put("tb_ap_payment_sub", {{"docno", "PY1"}, {"docno_ref", "APB1"}, {"payment", 30}, {"rowitem", 1}});

        put("tb_sys_branch", {{"branchid", "00"}, {"branchname", "HQ"}});
        put("tb_gl_accchart", {{"accno", "1100"}, {"accname", "Cash"}});
        put("tb_gl_book", {{"bookid", "JV"}, {"bookname", "Journal"}});
        put("tb_gl_income", {{"apprecord", "SYS"}, {"docno", "OI1"}, {"afterdiscount", 100}, {"amountvat", 7}});
        put("tb_gl_expense", {{"apprecord", "SYS"}, {"docno", "OE1"}, {"afterdiscount", 50}});
        // The year row and the period row are joined by glyear. A later test counts exactly one
        // unlocked period for 2024, so a second period here would change that count.
        put("tb_gl_period", {{"glyear", 2024}, {"glmonth", 1}, {"glday", 1}});
        put("tb_gl_periodsub", {{"glyear", 2024},
                                {"glperiod", 1},
                                {"bdate", QDate(2024, 1, 1)},
                                {"ndate", QDate(2024, 1, 31)},
                                {"gllock", 0}});
        // Pattern, template and journal all use book JV, and the lines post to account 1100, the
        // one account of the chart above.
        put("tb_gl_pattern_voucher", {{"patternid", "$SAL01"}, {"branchid", "00"}, {"bookid", "JV"}});
        put("tb_gl_pattern_voucher_sub", {{"patternid", "$SAL01"}, {"rowitem", 1}, {"accno", "1100"}});
        put("tb_gl_template", {{"tempid", "T01"}, {"bookid", "JV"}});
        put("tb_gl_trans", {{"bookid", "JV"}, {"docno", "JV1"}, {"docdate", sold}});
        put("tb_gl_transsub", {{"bookid", "JV"}, {"docno", "JV1"}, {"accno", "1100"}, {"rowitem", 1}});
        // The same tax number is stored once under each status, so a view limited to either status
        // has a row to show.
        for (const char* status : {"P", "S"})
            put("tb_vat_doctax", {{"taxno", "TX1"}, {"personid", "C1"}, {"statustax", status}});
        // The cancelled voucher takes number JV2, apart from the posted JV1, so the two do not get
        // in each other's way.
        put("tb_gl_cancel", {{"bookid", "JV"}, {"docno", "JV2"}, {"docdate", sold}, {"desccancel", "x"}});
    }

    // Each test runs on a new object, so numbering starts again at 1 per test. Within a test it is
    // not reset, which is what keeps the filled keys of separate put() calls apart.
    int m_serial = 0;
};

// Builds the schema by hand instead of through createSchema, so that each view can be tried on its
// own and its error kept.
TEST_P(ViewsDb, EachViewCreatesOnItsOwnAfterTheTables) {
    const Registry& r = Registry::instance();
    const Dialect& d = conn.dialect();
    // Order matters: the dialect's preparing statements first, then all tables, then the views
    // that read them.
    for (const QString& sql : r.prepareStatements(d)) conn.Execute(sql);
    for (const Table& t : r.tables()) conn.Execute(r.createTableSql(t, d));
    QStringList failures;
    for (const View& v : r.views()) {
        // The exception is caught per view so the loop goes on. One broken view can bring down
        // those that read it, so in the joined message the first entry is usually the one to look
        // at.
        try {
            conn.Execute(r.createViewSql(v, d));
            // SQLite stores a view without checking the names in its body, so creation alone
            // proves little there. A query that returns nothing still makes the engine resolve
            // every table and column.
            conn.Query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(v.name));
        } catch (const SvError& e) {
            failures << v.name + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ViewsDb, EveryViewShowsTheSmallCompany) {
    createSchema(conn);
    fixture();
    // Views that the fixture cannot reach, with the reason (none at present).
    const QStringList unreachable = {};
    QStringList empty;
    // Walks the registry and not kExpectedViews, so a newly declared view without fixture rows
    // fails here. Add the rows it needs to fixture(), or list it as unreachable with the reason.
    for (const View& v : Registry::instance().views()) {
        if (unreachable.contains(v.name)) continue;
        if (count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(v.name)) == 0) empty << v.name;
    }
    EXPECT_TRUE(empty.isEmpty()) << "no row in: " << empty.join(QStringLiteral(", ")).toStdString();
}

// Every use of a code is a row of its in-use view, duplicates kept, and the code is found
// whatever its letter case.
TEST_P(ViewsDb, InUseViewsCountEveryUse) {
    // The shared fixture is left out on purpose: the counts below are exact, and its many
    // references to the same codes would add to them.
    createSchema(conn);
    struct Case {
        const char* view;
        const char* code;
        qint64 expected;
    };
    // Two persons with the same prefix; a transfer from and to the same bank book; a count
    // sheet whose first and last store are the same; a tax row counts for both person kinds;
    // a store named only on a transfer is not in use; an account in the journal and in the
    // staged voucher.
    put("tb_ap_person", {{"id", "S1"}, {"prefixid", "MR"}});
    put("tb_ar_person", {{"id", "C1"}, {"prefixid", "MR"}});
    // Both ends name BK1, so a single row counts twice. The count sheet below does the same with
    // its two stores.
    put("tb_chq_transfer", {{"docno", "T1"}, {"acc_id_out", "BK1"}, {"acc_id_in", "BK1"}});
    put("tb_ic_countstock_doc", {{"docno", "CS1"}, {"storeid_b", "ST1"}, {"storeid_n", "ST1"}});
    // The transfer line gives uses for product PX and unit UX, but store ST9 is expected to count
    // 0. One row thus shows which of its codes the views take up.
    put("tb_ic_transfer_sub", {{"docno", "TF1"},
                               {"rowitem", 1},
                               {"stockout", "ST9"},
                               {"stockin", "ST9"},
                               {"productid", "PX"},
                               {"unitid", "UX"}});
    // One tax row for X1, and the supplier view and the customer view are each expected to show it
    // once.
    put("tb_vat_doctax", {{"taxno", "INV1"}, {"personid", "X1"}, {"statustax", "S"}});
    // Account 4100 is used in the journal and again in the staged voucher below, which makes the
    // expected 2.
    put("tb_gl_transsub", {{"bookid", "JV"}, {"docno", "1"}, {"rowitem", 1}, {"accno", "4100"}});
    put("tb_gl_transsub2plm",
        {{"bookid", "JV"}, {"docno", "1"}, {"rowitem", 1}, {"docno_ref", "R1"}, {"accno", "4100"}});
    // Several codes are asked for in another case than stored, "mr" for MR and "st1" for ST1. The
    // last entry asks for the bank book code in the view of book types: a code of another kind
    // must not count.
    const Case cases[] = {
        {"v_used_tb_sys_prefix", "mr", 2},    {"v_used_tb_sys_bankbook", "bk1", 2},
        {"v_used_tb_ic_store", "st1", 2},     {"v_used_tb_ic_store", "ST9", 0},
        {"v_used_tb_ic_product", "px", 1},    {"v_used_tb_ic_unit", "UX", 1},
        {"v_used_tb_ap_person", "x1", 1},     {"v_used_tb_ar_person", "X1", 1},
        {"v_used_tb_gl_accchart", "4100", 2}, {"v_used_tb_sys_type_bankbook", "BK1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.code);
        // The code is bound and compared with the view's id. For "bk1" the two ends of transfer T1
        // give 2.
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(id) AS c_rowcount FROM %1 WHERE id = ?").arg(QLatin1String(c.view)),
                  {QString::fromLatin1(c.code)}),
            c.expected);
    }
}

TEST_P(ViewsDb, LastPricesShowTheCustomerWithPrefixAndTheUnitName) {
    createSchema(conn);
    fixture();
    // A customer without a prefix, beside the fixture's customer who has one. The document SD2 and
    // its line give this customer a last price to show.
    put("tb_ar_person", {{"id", "C2"}, {"name", "Plain"}});
    put("tb_sal_saledebit", {{"docno", "SD2"}, {"docdate", QDate(2024, 3, 1)}, {"personid", "C2"}});
    put("tb_sal_saledebit_sub", {{"docno", "SD2"}, {"productid", "PR1"}, {"quantity", 1}, {"rowitem", 1}});

    // SC1 has a single line, so the document number is enough to settle on one row. This view
    // names the kind "SC", while the net sales view calls the same sale "A_CASH".
    QVariantMap r = row(QStringLiteral("SELECT * FROM v_sal_lastprice WHERE docno = ?"), {QStringLiteral("SC1")});
    EXPECT_EQ(r.value("doctype").toString(), QStringLiteral("SC"));
    EXPECT_EQ(r.value("personname").toString(), q("คุณ สมชาย"));
    EXPECT_EQ(r.value("unitname").toString(), q("ชิ้น"));
    EXPECT_EQ(decimalFromDb(r.value("priceperunit")), Decimal(55));
    EXPECT_EQ(dateFromDb(r.value("docdate")), QDate(2024, 2, 15));
    // No prefix: the leading blank is trimmed; a sale return is not a last price.
    r = row(QStringLiteral("SELECT personname FROM v_sal_lastprice WHERE docno = ?"), {QStringLiteral("SD2")});
    EXPECT_EQ(r.value("personname").toString(), QStringLiteral("Plain"));
    // SR1 does have a line for PR1 in the fixture, so 0 shows that the kind is left out, not that
    // there was nothing to find.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_sal_lastprice WHERE docno = 'SR1'")), 0);
    // The supplier twin.
    r = row(QStringLiteral("SELECT doctype, personname, unitname FROM v_po_lastprice"));
    EXPECT_EQ(r.value("doctype").toString(), QStringLiteral("PC"));
    EXPECT_EQ(r.value("personname").toString(), q("คุณ ร้านวัสดุ"));
}

// The dated views keep their dates as dates on both engines: the year and month the
// year lists and reports take through the dialect are the document's, also where a
// union starts with an empty date.
TEST_P(ViewsDb, DatedViewsGiveTheRightYearAndMonth) {
    createSchema(conn);
    fixture();
    const Dialect& d = conn.dialect();
    struct Case {
        const char* view;
        const char* column;
        const char* docno;
        int year, month;
    };
    // The due dates come from views where the cash sale SC1 has none, so a column type taken from
    // an empty first value would show up here. SD1 falls in November and is due in December, which
    // tells the two dates apart. DOCDATE in capitals is the same unquoted column to both engines.
    const Case cases[] = {
        {"v_sal_aunion_sale", "docdate", "SD1", 2023, 11},    {"v_sal_aunion_sale", "docdate", "SC1", 2024, 2},
        {"v_pur_aunion_purchase", "docdate", "PC1", 2024, 2}, {"v_sal_unionall", "duedate", "SD1", 2023, 12},
        {"v_sal_rep_netsales", "duedate", "SD1", 2023, 12},   {"v_ic_cal", "DOCDATE", "BF1", 2024, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.docno);
        // yearOf and monthOf give the engine's own expression for a column name. All three pieces
        // go in with one arg() call, so a percent sign inside such an expression is not taken for
        // a marker.
        const QVariantMap r =
            row(QStringLiteral("SELECT %1 AS y, %2 AS m FROM %3 WHERE docno = ?")
                    .arg(d.yearOf(QLatin1String(c.column)), d.monthOf(QLatin1String(c.column)), QLatin1String(c.view)),
                {QString::fromLatin1(c.docno)});
        EXPECT_EQ(toInteger(r.value("y")), c.year);
        EXPECT_EQ(toInteger(r.value("m")), c.month);
    }
    // The year list of the sales: distinct years of the cash and credit sales.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM v_sal_aunion_sale").arg(d.yearOf("docdate"))), 2);
}

// Two amounts of a row are added or subtracted exactly in the views at 10^13 on either
// engine: a sale and a return (negated), a bank income less its tax, a book's balance.
TEST_P(ViewsDb, ViewsAddAmountsOfARowExactly) {
    createSchema(conn);
    fixture();
    // At 10^13 neighbouring doubles are about 0.00195 apart, so adding 0.0001 as doubles would
    // change nothing. The last digit of sum and less, 5 against 3, shows that the addition and the
    // subtraction were done exactly.
    const Decimal big = Decimal::parse(u"10000000000000.1234").value(), small = Decimal::parse(u"0.0001").value();
    const Decimal sum = Decimal::parse(u"10000000000000.1235").value();
    const Decimal less = Decimal::parse(u"10000000000000.1233").value();
    // Overwrites the fixture's 100 and 7. The return below gets the same two figures, so both
    // documents must give the same total with opposite signs.
    conn.Execute(QStringLiteral("UPDATE tb_sal_salecash SET afterdiscount = ?, amountvat = ? WHERE docno = 'SC1'"),
                 {QVariant::fromValue(big), QVariant::fromValue(small)});
    conn.Execute(QStringLiteral("UPDATE tb_sal_salereturn SET amount = ?, amountvat = ? WHERE docno = 'SR1'"),
                 {QVariant::fromValue(big), QVariant::fromValue(small)});
    conn.Execute(QStringLiteral("UPDATE tb_chq_incomeexpense SET amount = ?, amountpsd = ? WHERE docno = 'BI1'"),
                 {QVariant::fromValue(big), QVariant::fromValue(small)});
    // Reads one figure through decimalFromDb, so the comparison is between Decimals and no double
    // comes in on the test's side.
    const auto figure = [&](const char* sql) { return decimalFromDb(conn.Scalar(QString::fromLatin1(sql))); };
    EXPECT_EQ(figure("SELECT grandtotal FROM v_sal_unionall WHERE docno = 'SC1'"), sum);
    // The return is stored positive and negated by the view: -(10000000000000.1234 + 0.0001).
    EXPECT_EQ(figure("SELECT grandtotal FROM v_sal_unionall WHERE docno = 'SR1'"), -sum);
    // The same bank income is read from three views, because each of them works out amount less
    // amountpsd: the plain list, the list with an incoming column and the balance.
    EXPECT_EQ(figure("SELECT amount FROM v_chq_incomeexpense WHERE docno = 'BI1'"), less);
    EXPECT_EQ(figure("SELECT amountin FROM v_chq_listincomeexpense WHERE docno = 'BI1'"), less);
    EXPECT_EQ(figure("SELECT amount FROM v_chq_accremain WHERE docno = 'BI1'"), less);
}

// A net purchase line's share of its document's discount is worked exactly to the satang:
// a share of exactly half a satang goes up, and a line at full size keeps every digit
// (doubles would give 10,000,000,000,000.02).
TEST_P(ViewsDb, ANetPurchaseLinesDiscountShareIsExact) {
    // No fixture: each case brings one purchase with one line, so the figure read back depends on
    // nothing else.
    createSchema(conn);
    // The parsed value is dereferenced without a test, so pass only texts that are valid amounts.
    const auto money = [](const char* v) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(v))); };
    // The share is discount times line total over the document's grand total. PH: 1.005 x 201 /
    // 201 = 1.005, half a satang, which goes up to 1.01. PF: 5 x 10000000000000.0149 / 5 gives the
    // line total again, which rounds down to 10000000000000.01.
    const struct {
        const char *docno, *total, *discount, *afterdiscount, *share;
    } cases[] = {{"PH", "201", "1.005", "201", "1.01"}, {"PF", "10000000000000.0149", "5", "5", "10000000000000.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docno);
        // VAT is set to 0 so that the grand total by which the share is worked equals
        // afterdiscount. The product P1 has no row of its own, and the line is still expected in
        // the view.
        put(QStringLiteral("tb_pur_purchase_cash"), {{"docno", QLatin1String(c.docno)},
                                                     {"discount", money(c.discount)},
                                                     {"afterdiscount", money(c.afterdiscount)},
                                                     {"amountvat", money("0")}});
        put(QStringLiteral("tb_pur_purchase_cash_sub"), {{"docno", QLatin1String(c.docno)},
                                                         {"productid", QStringLiteral("P1")},
                                                         {"total", money(c.total)},
                                                         {"rowitem", 1}});
        EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT avgdiscount FROM v_po_rep_netpurchase WHERE "
                                                           "docno = ?"),
                                            {QLatin1String(c.docno)})),
                  Decimal::parse(QString::fromLatin1(c.share)).value());
    }
}

// An amount a view negates on its own (a return's figures, a tax row that takes off, a
// return's transport charge) keeps every digit at full size: SQLite would negate an amount
// kept as text through a double (10,000,000,000,000.0149 would read ...0.0156).
TEST_P(ViewsDb, ViewsNegateAmountsExactly) {
    createSchema(conn);
    // Doubles near this size step by 1/512. 0.0149 lies between 7 steps (0.01367) and 8 steps
    // (0.01563) and is nearer to the second, which is where the 0.0156 of a detour through double
    // comes from.
    const Decimal big = Decimal::parse(u"10000000000000.0149").value();
    const QVariant v = QVariant::fromValue(big);
    // The return refers to tax invoice IV-1, which belongs to the sale SD1 below. Because that
    // sale has a transport charge of 0, its netted charge is 0 less the return's amount, a pure
    // negation.
    put("tb_sal_salereturn", {{"docno", "SR1"}, {"amount", v}, {"taxno_ref", "IV-1"}, {"transport_value", v}});
    put("tb_sal_salereturn_sub", {{"docno", "SR1"}, {"productid", "P1"}, {"total", v}, {"rowitem", 1}});
    put("tb_pur_purchase_return", {{"docno", "PR1"}, {"amount", v}});
    put("tb_pur_purchase_return_sub", {{"docno", "PR1"}, {"productid", "P1"}, {"total", v}, {"rowitem", 1}});
    put("tb_sal_saledebit", {{"docno", "SD1"}, {"taxno", "IV-1"}, {"transport_value", 0}});
    // effact_tax "-" marks the row as taking off, so the tax list is expected to turn the stored
    // positive amounts around.
    put("tb_vat_doctax",
        {{"taxno", "T1"}, {"statustax", "S"}, {"effact_tax", "-"}, {"amount", v}, {"vat", v}, {"totalamount", v}});
    const struct {
        const char* sql;
    } cases[] = {{"SELECT afterdiscount FROM v_sal_unionall WHERE docno = 'SR1'"},
                 {"SELECT total FROM v_sal_unionall_sub WHERE docno = 'SR1'"},
                 {"SELECT afterdiscount FROM v_pur_unionall WHERE docno = 'PR1'"},
                 {"SELECT total FROM v_pur_unionall_sub WHERE docno = 'PR1'"},
                 {"SELECT amount FROM v_vat_listtax WHERE taxno = 'T1'"},
                 {"SELECT totalamount FROM v_vat_listtax WHERE taxno = 'T1'"},
                 {"SELECT transport_value FROM v_sal_rep_sumtransport WHERE docno = 'SD1'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Compared with the Decimal negated here, so even a change in the fourth decimal place
        // fails.
        EXPECT_EQ(decimalFromDb(conn.Scalar(QString::fromLatin1(c.sql))), -big);
    }
}

TEST_P(ViewsDb, SalesUnionsKeepSignsAndKinds) {
    createSchema(conn);
    fixture();
    // The year comparison negates returns, header and lines.
    QVariantMap r =
        row(QStringLiteral("SELECT doctype, grandtotal, afterdiscount FROM v_sal_unionall WHERE docno = 'SR1'"));
    EXPECT_EQ(r.value("doctype").toString(), QStringLiteral("DEC"));
    // -(20 + 1.4): amount and VAT are added before the sign is turned.
    EXPECT_EQ(decimalFromDb(r.value("grandtotal")), -Decimal::parse(u"21.4").value());
    EXPECT_EQ(decimalFromDb(r.value("afterdiscount")), Decimal(-20));
    r = row(QStringLiteral("SELECT quantity, total, vat FROM v_sal_unionall_sub WHERE docno = 'SR1'"));
    EXPECT_EQ(decimalFromDb(r.value("quantity")), Decimal(-1));
    EXPECT_EQ(decimalFromDb(r.value("total")), Decimal(-20));
    r = row(QStringLiteral("SELECT grandtotal FROM v_sal_unionall WHERE docno = 'SC1'"));
    // 100 after discount plus 7 of VAT, with the sign left alone for a sale.
    EXPECT_EQ(decimalFromDb(r.value("grandtotal")), Decimal(107));
    // Net sales keep stored signs, give no discount share (grandtotal 0) and keep a
    // document without lines as one row.
    r = row(QStringLiteral(
        "SELECT doctype, total, avgdiscount, groupid, personname FROM v_sal_rep_netsales WHERE docno = 'SC1'"));
    // This view uses other kind names than v_sal_unionall, where the return above reads "DEC".
    EXPECT_EQ(r.value("doctype").toString(), QStringLiteral("A_CASH"));
    EXPECT_EQ(decimalFromDb(r.value("total")), Decimal(110));
    // SC1 does have a discount of 10, yet its line is given no share of it here. The purchase twin
    // further down does share its discount.
    EXPECT_EQ(decimalFromDb(r.value("avgdiscount")), Decimal(0));
    EXPECT_EQ(r.value("groupid").toString(), QStringLiteral("GR1"));
    EXPECT_EQ(r.value("personname").toString(), q("คุณ สมชาย"));
    // SI1 is the fixture's increase without lines. An inner join from header to lines would lose
    // it and give 0.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM v_sal_rep_netsales WHERE docno = 'SI1' AND productid IS NULL")), 1);
    // Positive here, while v_sal_unionall_sub gave -20 for the same line. The two views follow
    // different sign rules, so do not swap one for the other.
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT total FROM v_sal_rep_netsales WHERE docno = 'SR1'"))),
              Decimal(20));
    // Net purchases share the document discount by the document's grand total.
    conn.Execute(QStringLiteral("UPDATE tb_pur_purchase_cash SET discount = 8, amountvat = 0 WHERE docno = 'PC1'"));
    EXPECT_EQ(
        decimalFromDb(conn.Scalar(QStringLiteral("SELECT avgdiscount FROM v_po_rep_netpurchase WHERE docno = 'PC1'"))),
        Decimal(8));
    // The lines of all four kinds, without a kind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_sal_salessub WHERE productid = 'PR1'")), 3);
}

// The transport summary nets the increases and returns that refer to a sale's tax
// invoice; a sale no note refers to keeps its own figures. A note whose referenced value
// was never recorded has no corrected value.
TEST_P(ViewsDb, ReportSummariesNetTheirNotesAndLeaveUnknownValuesEmpty) {
    // Only a few sales and notes are put here instead of the fixture, so the sums and the row
    // count can be worked out by hand.
    createSchema(conn);
    put("tb_sal_saledebit",
        {{"docno", "SD1"}, {"taxno", "IV-1"}, {"transport_rate", 10}, {"transport_qty", 13}, {"transport_value", 130}});
    put("tb_sal_saledebit", {{"docno", "SD2"}, {"taxno", "IV-2"}, {"transport_qty", 2}, {"transport_value", 20}});
    // The reference is in lower case on purpose. Were it matched by exact case, this return would
    // be skipped and the quantity would stay at 13.
    put("tb_sal_salereturn", {{"docno", "SR1"}, {"taxno_ref", "iv-1"}, {"transport_qty", 1}, {"transport_value", 10}});
    put("tb_sal_saleinc", {{"docno", "SI1"}, {"taxno_ref", "IV-1"}, {"transport_qty", 3}, {"transport_value", 30}});
    put("tb_sal_salereturn", {{"docno", "SR2"}, {"taxno_ref", "IV-1"}, {"transport_qty", 3}, {"transport_value", 30}});
    QVariantMap r =
        row(QStringLiteral("SELECT transport_qty, transport_value FROM v_sal_rep_sumtransport WHERE docno = 'SD1'"));
    // 13 sold + 3 from the increase - 1 and - 3 from the two returns = 12. The charge goes the
    // same way: 130 + 30 - 10 - 30 = 120.
    EXPECT_EQ(decimalFromDb(r.value("transport_qty")), Decimal(12));
    EXPECT_EQ(decimalFromDb(r.value("transport_value")), Decimal(120));
    r = row(QStringLiteral("SELECT transport_qty, transport_value FROM v_sal_rep_sumtransport WHERE docno = 'SD2'"));
    EXPECT_EQ(decimalFromDb(r.value("transport_value")), Decimal(20));
    // One row per sale. Three notes refer to SD1, and joining them without summing first would
    // repeat the sale.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_sal_rep_sumtransport")), 2);

    // The same note in all four tables, with no taxvalue_ref. The column is nullable and left out,
    // so put() leaves it NULL.
    for (const char* table : {"tb_sal_saleinc", "tb_sal_salereturn", "tb_pur_purchase_inc", "tb_pur_purchase_return"})
        put(QLatin1String(table), {{"docno", "N9"}, {"amount", 50}});
    // The counterpart with a known value: the corrected value of an increase is 1400 + 50 = 1450.
    put("tb_sal_saleinc", {{"docno", "N8"}, {"amount", 50}, {"taxvalue_ref", 1400}});
    for (const char* view : {"v_sal_rep_saleinc_sum", "v_sal_rep_salereturn_sum", "v_po_rep_purchase_inc_sum",
                             "v_po_rep_purchase_return_sum"}) {
        SCOPED_TRACE(view);
        r = row(QStringLiteral("SELECT taxvalue_ref, amount_correct, amountdiff FROM %1 WHERE docno = 'N9'")
                    .arg(QLatin1String(view)));
        // The row has to exist before its NULL means anything, since an empty map would also read
        // as NULL.
        ASSERT_FALSE(r.isEmpty());
        EXPECT_TRUE(r.value("amount_correct").isNull()) << r.value("amount_correct").toString().toStdString();
        // The difference is the note's own amount, known even where the referenced value is not,
        // and it is expected as positive 50 for returns too.
        EXPECT_EQ(decimalFromDb(r.value("amountdiff")), Decimal(50));
    }
    EXPECT_EQ(decimalFromDb(
                  conn.Scalar(QStringLiteral("SELECT amount_correct FROM v_sal_rep_saleinc_sum WHERE docno = 'N8'"))),
              Decimal(1450));
}

// A goods issue and an issue return may share a number; each line is one costing movement
// of its own kind. Stock adjustments sort as "V"; trading movements of purchases as "A"+kind.
TEST_P(ViewsDb, CostingInputHasOneRowPerLineOfItsOwnKind) {
    createSchema(conn);
    fixture();
    // Now IS1 exists twice, as an issue of 1 and an issue return of 3. The different quantities
    // show which line landed under which header.
    put("tb_ic_transdraw", {{"docno", "IS1"}, {"flagdraw", "I"}, {"docdate", QDate(2024, 2, 16)}});
    put("tb_ic_transdraw_sub", {{"docno", "IS1"}, {"flagdraw", "I"}, {"productid", "PR1"}, {"qty", 3}, {"rowitem", 1}});
    // A second AJ1, this time taking off 2, beside the fixture's AJ1 that adds 1. Both are
    // expected under the letter V, so only the effect tells them apart.
    put("tb_ic_adjuststock", {{"docno", "AJ1"}, {"doctype", "-"}, {"docdate", QDate(2024, 2, 16)}});
    put("tb_ic_adjuststock_sub",
        {{"docno", "AJ1"}, {"doctype", "-"}, {"productid", "PR1"}, {"qty", 2}, {"rowitem", 1}});
    // A stock receipt of kind PC under the number of the cash sale. The view is expected to show
    // it as "APC", while the sale keeps "SC".
    put("tb_ic_warehouse",
        {{"docno", "SC1"}, {"doctype", "PC"}, {"docdate", QDate(2024, 2, 15)}, {"effactstock", "+"}});
    put("tb_ic_warehouse_sub",
        {{"docno", "SC1"}, {"doctype", "PC"}, {"productid", "PR1"}, {"amount", 5}, {"rowitem", 1}});

    struct Case {
        const char* view;
        const char* docno;
        const char* doctype;
        const char* effect;
        int qty;
    };
    // The letters come from the view and not from the tables: flagdraw "O" becomes E and "I"
    // becomes F, a finished-goods receipt becomes C, opening stock becomes A. Quantities stay
    // positive, with the direction in the effect column.
    const Case cases[] = {
        {"v_ic_caltransdraw", "IS1", "E", "-", 1},   {"v_ic_caltransdraw", "IS1", "F", "+", 3},
        {"v_ic_caltrans", "FG1", "C", "+", 1},       {"v_ic_caladjuststock", "AJ1", "V", "+", 1},
        {"v_ic_caladjuststock", "AJ1", "V", "-", 2}, {"v_ic_warehouse", "SC1", "SC", "-", 2},
        {"v_ic_warehouse", "SC1", "APC", "+", 5},    {"v_ic_calbfterm", "BF1", "A", "+", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.docno + " " + c.doctype);
        // Each movement is looked up in its own view and again in v_ic_cal, which gathers them
        // all, so a row lost or changed on the way into the union is noticed.
        for (const char* source : {c.view, "v_ic_cal"}) {
            QSqlQuery qry = conn.Query(
                QStringLiteral("SELECT AMOUNT FROM %1 WHERE DOCNO = ? AND DOCTYPE = ? AND EFFACTSTOCK = ?")
                    .arg(QLatin1String(source)),
                {QString::fromLatin1(c.docno), QString::fromLatin1(c.doctype), QString::fromLatin1(c.effect)});
            ASSERT_TRUE(qry.next()) << source;
            EXPECT_EQ(decimalFromDb(qry.value(0)), Decimal(c.qty)) << source;
            // A second row means that lines were joined to headers by number alone. With two
            // headers and two lines under IS1 that would give four rows instead of two.
            EXPECT_FALSE(qry.next()) << source << ": a line met a header of another kind";
        }
    }
    // Five movements from the fixture (opening stock, cash sale, issue, finished goods,
    // adjustment) and the three added above. A new stock line in the fixture raises this number.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_ic_cal")), 8);
}

// The stock listings' quantities: one row per line of each kind with its own words, letter
// and side, every one of them again in the movement list, and the opening stock report with
// its unit names and a header without lines.
TEST_P(ViewsDb, StockListsGiveEachLineItsSide) {
    createSchema(conn);
    // A stock line with the parts all kinds share. The quantity's column name is passed in because
    // the warehouse lines call it "amount" and the others "qty".
    const auto line = [](const char* docno, const char* column, const QVariant& qty) {
        return Row{{"docno", docno},  {"productid", "PR1"}, {"unitid", "U1"},
                   {"storeid", "S1"}, {column, qty},        {"rowitem", 1}};
    };
    // Takes the row by value and returns the longer copy, so it can wrap line() directly to add
    // the flag or kind.
    const auto with = [](Row r, const char* column, const char* value) {
        r.push_back({QLatin1String(column), QLatin1String(value)});
        return r;
    };
    put("tb_ic_unit", {{"unitid", "U1"}, {"unitname", q("ชิ้น")}});
    put("tb_ic_beginterm", {{"docno", "BF1"}, {"docdate", QDate(2024, 1, 1)}, {"description", "open"}});
    // BF2 has neither lines nor a description. It must not appear in the stock lists but does in
    // the opening stock report, with NULL in the other columns.
    put("tb_ic_beginterm", {{"docno", "BF2"}, {"docdate", QDate(2024, 1, 2)}});
    // 10.5 pieces at 4 make the total of 42 set below. The fraction shows that quantities are not
    // cut to whole numbers.
    Row opening = line("BF1", "qty", QVariant::fromValue(*Decimal::parse(QStringLiteral("10.5"))));
    opening.push_back({QStringLiteral("costperunit"), 4});
    opening.push_back({QStringLiteral("total"), 42});
    put("tb_ic_beginterm_sub", opening);
    for (const char* flag : {"O", "I"}) {
        // Gives the numbers ISO, ISI, FGO and FGI. The byte arrays are named so that their text
        // stays alive while constData() is in use below.
        const QByteArray issue = QByteArray("IS") + flag, made = QByteArray("FG") + flag;
        put("tb_ic_transdraw", {{"docno", issue.constData()}, {"flagdraw", flag}, {"docdate", QDate(2024, 2, 1)}});
        put("tb_ic_transdraw_sub", with(line(issue.constData(), "qty", 3), "flagdraw", flag));
        put("tb_ic_trans", {{"docno", made.constData()}, {"flagdraw", flag}, {"docdate", QDate(2024, 2, 1)}});
        put("tb_ic_trans_sub", with(line(made.constData(), "qty", 2), "flagdraw", flag));
    }
    // Both adjustments carry number AJ1 and differ only in sign, so the views must join lines by
    // kind as well.
    for (const char* sign : {"+", "-"}) {
        put("tb_ic_adjuststock", {{"docno", "AJ1"}, {"doctype", sign}, {"docdate", QDate(2024, 2, 2)}});
        put("tb_ic_adjuststock_sub", with(line("AJ1", "qty", 1), "doctype", sign));
    }
    // Three effects under one number W1: in, out, and "*", which is expected to give 0 on both
    // sides. The description repeats the kind, so the result shows which header a line was joined
    // to.
    for (const auto& [doctype, effect] : {std::pair{"PC", "+"}, std::pair{"SC", "-"}, std::pair{"SO", "*"}}) {
        put("tb_ic_warehouse", {{"docno", "W1"},
                                {"doctype", doctype},
                                {"docdate", QDate(2024, 2, 3)},
                                {"effactstock", effect},
                                {"description", doctype}});
        put("tb_ic_warehouse_sub", with(line("W1", "amount", 5), "doctype", doctype));
    }
    // The rows as text, the columns named by `amounts` read as numbers.
    const auto rows = [&](const QString& sql, std::initializer_list<int> amounts) {
        // Number columns are printed with two decimals, as the engines may hand back 5, 5.0 or
        // 5.0000 for the same amount. NULL is written out so that it cannot pass for an empty
        // text.
        QStringList out;
        QSqlQuery r = conn.Query(sql);
        while (r.next()) {
            QStringList cells;
            for (int i = 0; i < r.record().count(); ++i)
                cells << (r.value(i).isNull() ? QStringLiteral("NULL")
                          : std::find(amounts.begin(), amounts.end(), i) != amounts.end()
                              ? decimalFromDb(r.value(i)).toString(2)
                              : r.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // The order is that of the views in the loop below and then of docno and doctype within each,
    // so ISI comes before ISO. Adjustments read A and Z here, while the costing view gives V for
    // both signs.
    const QStringList want = {
        q("v_ic_list_bfterm|BF1|A|10.50|0.00|สินค้าคงเหลือยกมา|PR1|U1|S1"),
        q("v_ic_list_warehouse|W1|APC|5.00|0.00|PC|PR1|U1|S1"),
        q("v_ic_list_warehouse|W1|SC|0.00|5.00|SC|PR1|U1|S1"),
        q("v_ic_list_warehouse|W1|SO|0.00|0.00|SO|PR1|U1|S1"),
        q("v_ic_list_transdraw|ISI|F|3.00|0.00|คืน สินค้า|PR1|U1|S1"),
        q("v_ic_list_transdraw|ISO|E|0.00|3.00|เบิก สินค้า|PR1|U1|S1"),
        q("v_ic_list_trans|FGI|C|2.00|0.00|รับ สินค้าสำเร็จรูป|PR1|U1|S1"),
        q("v_ic_list_trans|FGO|D|0.00|2.00|คืน สินค้าสำเร็จรูป|PR1|U1|S1"),
        q("v_ic_list_adjuststock|AJ1|A|1.00|0.00|ปรับปรุงสินค้า เพิ่ม|PR1|U1|S1"),
        q("v_ic_list_adjuststock|AJ1|Z|0.00|1.00|ปรับปรุงสินค้า ลด|PR1|U1|S1"),
    };
    QStringList got, movement;
    for (const char* v :
         {"v_ic_list_bfterm", "v_ic_list_warehouse", "v_ic_list_transdraw", "v_ic_list_trans", "v_ic_list_adjuststock"})
        got << rows(QStringLiteral("SELECT '%1', docno, doctype, sumin, sumout, description, ProductID, unitid, "
                                   "storeid FROM %1 ORDER BY docno, doctype")
                        .arg(QLatin1String(v)),
                    {3, 4});
    EXPECT_EQ(got, want);
    // The movement list holds every one of them, without the store.
    for (const QString& row : want) movement << row.section(QLatin1Char('|'), 1, 7);
    // Fields 1 to 7 drop the view name in front and the store at the end. Sorting the texts gives
    // the order of docno and doctype the query below asks for, because each pair occurs once.
    std::sort(movement.begin(), movement.end());
    // Without the view name in front, the two quantities move one place left, to columns 2 and 3.
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, doctype, sumin, sumout, description, productid, unitid FROM "
                                  "v_ic_rep_productraw ORDER BY docno, doctype"),
                   {2, 3}),
              movement);
    // BF1 has its unit name looked up from U1, and BF2 has no line to take anything from.
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, description, ProductID, qty, costperunit, total, unitname, rowitem "
                                  "FROM v_ic_rep_beginterm ORDER BY docno"),
                   {3, 4, 5}),
              (QStringList{q("BF1|open|PR1|10.50|4.00|42.00|ชิ้น|1"),
                           QStringLiteral("BF2|NULL|NULL|NULL|NULL|NULL|NULL|NULL")}));
}

// The address views: Thai words by default, English words for thaieng "E", Bangkok words
// for the Bangkok types, absent parts left out, and NULL where the classic text gave NULL.
TEST_P(ViewsDb, AddressViewsComposeTheLines) {
    createSchema(conn);
    put("tb_sys_prefix", {{"prefixid", "P1"}, {"prefixname", q("บริษัท")}});
    // label holds the six rows of the label views, doc the two rows of the document address views,
    // and list the one-line address of the supplier report. A nullptr expects NULL, while ""
    // expects a text that is present and empty; the two are not interchangeable.
    struct Case {
        const char* id;
        const char* thaieng;
        int tumbon, aumper;
        const char *address, *moo, *soi, *road, *district, *zone, *province, *postcode;
        const char* label[6];
        const char* doc[2];
        const char* list;
    };
    // T has every part and type 0, which gives ต., อ. and จ. BKK has type 1, which gives แขวง and
    // เขต and a bare province; its moo is empty and its soi NULL, and both drop out without a gap.
    // Its NULL postcode makes doc row 2 and the list NULL, but label row 6 only empty. EN has "e"
    // in lower case and still drops the Thai words. NOADDR has a NULL address, which makes only
    // the first label row and the first document row NULL.
    const Case cases[] = {
        {"T",
         "T",
         0,
         0,
         "12/3",
         "4",
         "สุข",
         "พหล",
         "บางเขน",
         "เมือง",
         "นนทบุรี",
         "11000",
         {"12/3  หมู่ที่ 4", "  ซอยสุข  ถนนพหล", "  ต.บางเขน", "  อ.เมือง", "  จ.นนทบุรี", "11000"},
         {"12/3  หมู่ที่ 4  ซ.สุข  ถ.พหล  ต.บางเขน", "  อ.เมือง  จ.นนทบุรี    11000"},
         "12/3 หมู่ที่ 4 ซอยสุข ถนนพหล ต.บางเขน อ.เมือง  จ.นนทบุรี 11000"},
        {"BKK",
         "T",
         1,
         1,
         "99",
         "",
         nullptr,
         "สีลม",
         "สุริยวงศ์",
         "บางรัก",
         "กรุงเทพฯ",
         nullptr,
         {"99", "  ถนนสีลม", "  แขวงสุริยวงศ์", "  เขตบางรัก", "  กรุงเทพฯ", ""},
         {"99  ถ.สีลม  แขวงสุริยวงศ์", nullptr},
         nullptr},
        {"EN",
         "e",
         0,
         0,
         "1",
         "2",
         "A",
         "B",
         "C",
         "D",
         "E",
         "10100",
         {"1  2", "  A  B", "  C", "  D", "  E", "10100"},
         {"1  2  A  B  C", "  D  E    10100"},
         "1 2 A B C D E 10100"},
        {"NOADDR",
         "T",
         0,
         0,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         "10110",
         {nullptr, "", "", "", "", "10110"},
         {nullptr, "    10110"},
         " 10110"},
    };
    // A nullptr becomes an invalid QVariant, which is stored as NULL. An empty text stays an empty
    // text, so BKK's moo and soi arrive as two different values.
    auto v = [](const char* s) { return s ? QVariant(q(s)) : QVariant(); };
    // Comparing the texts alone would not do, since toString() of a NULL is empty too. NULL is
    // therefore tested first, on either side.
    auto same = [](const QVariant& got, const char* want) {
        return want ? (!got.isNull() && got.toString() == q(want)) : got.isNull();
    };
    // Suppliers and customers get the same rows, so one set of expected lines serves both twins of
    // each view.
    for (const Case& c : cases)
        for (const char* table : {"tb_ap_person", "tb_ar_person"})
            put(table, {{"id", c.id},
                        {"prefixid", "P1"},
                        {"name", "N"},
                        {"thaieng", c.thaieng},
                        {"tumbontype", c.tumbon},
                        {"aumpertype", c.aumper},
                        {"address", v(c.address)},
                        {"moo", v(c.moo)},
                        {"soi", v(c.soi)},
                        {"road", v(c.road)},
                        {"district", v(c.district)},
                        {"zone", v(c.zone)},
                        {"province", v(c.province)},
                        {"postcode", v(c.postcode)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (const char* labels : {"v_ap_label", "v_ar_label"}) {
            const QVariantMap r = row(QStringLiteral("SELECT * FROM %1 WHERE personid = ?").arg(QLatin1String(labels)),
                                      {QString::fromLatin1(c.id)});
            EXPECT_EQ(r.value("personname").toString(), q("บริษัท N"));
            // The result columns count from 1 and the expected array from 0. The keys are in lower
            // case because row() made them so.
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(same(r.value(QStringLiteral("row_%1").arg(i + 1)), c.label[i]))
                    << labels << " Row_" << i + 1 << ": "
                    << r.value(QStringLiteral("row_%1").arg(i + 1)).toString().toStdString();
        }
        for (const char* docs : {"v_pur_aaddress_ap", "v_sal_aaddress_ar"}) {
            const QVariantMap r = row(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(QLatin1String(docs)),
                                      {QString::fromLatin1(c.id)});
            // No flag was put for these persons, and "Y" is expected all the same.
            EXPECT_EQ(r.value("isheadoffice").toString(), QStringLiteral("Y"));
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(same(r.value(QStringLiteral("row_%1").arg(i + 1)), c.doc[i]))
                    << docs << " Row_" << i + 1 << ": "
                    << r.value(QStringLiteral("row_%1").arg(i + 1)).toString().toStdString();
        }
        const QVariantMap ap =
            row(QStringLiteral("SELECT * FROM v_ap_rep_apperson WHERE personid = ?"), {QString::fromLatin1(c.id)});
        EXPECT_TRUE(same(ap.value("address"), c.list)) << ap.value("address").toString().toStdString();
        EXPECT_EQ(ap.value("personname").toString(), q("บริษัท N"));
        const QVariantMap ar =
            row(QStringLiteral("SELECT * FROM v_ar_rep_arperson WHERE personid = ?"), {QString::fromLatin1(c.id)});
        // The customer report leaves a blank at the end of the name and the supplier report above
        // does not. The comparison is exact, so trimming one of them changes this result.
        EXPECT_EQ(ar.value("personname").toString(), q("บริษัท N "));
    }
    // A head-office flag left empty reads "Y"; a branch number left empty reads "".
    conn.Execute(QStringLiteral("UPDATE tb_ar_person SET IsHeadOffice = NULL, BranchID = NULL WHERE id = 'T'"));
    const QVariantMap r = row(QStringLiteral("SELECT IsHeadOffice, BranchID FROM v_sal_aaddress_ar WHERE id = 'T'"));
    EXPECT_EQ(r.value("isheadoffice").toString(), QStringLiteral("Y"));
    // Needed beside the next check, as toString() gives an empty text for NULL as well.
    EXPECT_FALSE(r.value("branchid").isNull());
    EXPECT_EQ(r.value("branchid").toString(), QString());

    // The company's people: always Thai words, prefix joined to the name without a blank.
    put("tb_sys_person", {{"id", "E1"},
                          {"prefixid", "P1"},
                          {"name", "N"},
                          {"address", "5"},
                          {"moo", "1"},
                          {"tumbontype", 1},
                          {"aumpertype", 0},
                          {"district", "X"},
                          {"zone", "Y"}});
    const QVariantMap p = row(QStringLiteral("SELECT * FROM v_sys_rep_person WHERE personid = 'E1'"));
    EXPECT_EQ(p.value("personname").toString(), q("บริษัทN"));
    // soi, road, province and postcode are absent and leave nothing but the single blank at the
    // end, which belongs to the expected text.
    EXPECT_EQ(p.value("address").toString(), q("5  หมู่ที่ 1  แขวงX  อ.Y "));
}

TEST_P(ViewsDb, PersonAndReferenceViewsFillTheirGaps) {
    createSchema(conn);
    fixture();
    // A user without rights rows still gives one row; the user name is the employee's.
    put("tb_sys_user", {{"groupid", "G1"}, {"userid", "U2"}});
    QVariantMap r = row(QStringLiteral("SELECT * FROM v_sys_adetailuser WHERE userid = 'U2'"));
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(r.value("menuid").isNull());
    EXPECT_EQ(r.value("groupname").toString(), QStringLiteral("Admins"));
    r = row(QStringLiteral("SELECT UserName, Permission, MenuName1 FROM v_sys_adetailuser WHERE userid = 'U1'"));
    EXPECT_EQ(r.value("username").toString(), q("พนักงานหนึ่ง"));
    EXPECT_EQ(r.value("permission").toString(), QStringLiteral("MIED"));
    // A vendor code of a customer that is gone: no customer code or name, the code kept.
    put("tb_sys_vendercode", {{"personid", "GONE"}, {"vendercode", "V-02"}});
    r = row(QStringLiteral("SELECT * FROM v_sys_svendercode WHERE vendercode = 'V-02'"));
    // The stored row does say GONE. NULL here means that the code is taken from the person's row
    // and not from the vendor code's.
    EXPECT_TRUE(r.value("personid").isNull());
    EXPECT_TRUE(r.value("personname").isNull());
    r = row(QStringLiteral("SELECT * FROM v_sys_svendercode WHERE vendercode = 'V-01'"));
    EXPECT_EQ(r.value("personname").toString(), q("คุณ สมชาย"));
    // Searches: no prefix and no tax number give empty texts.
    put("tb_ap_person", {{"id", "S2"}, {"name", "Bare"}});
    // The key is stored as S2 and asked for as 's2', so the search also has to find a person in
    // another letter case.
    r = row(QStringLiteral("SELECT * FROM v_ap_sperson WHERE id = 's2'"));
    EXPECT_FALSE(r.value("prefixname").isNull());
    EXPECT_EQ(r.value("prefixname").toString(), QString());
    EXPECT_EQ(r.value("taxno").toString(), QString());
    // Referable debts: the opening balance is "brought forward" under the module's code.
    r = row(QStringLiteral("SELECT * FROM v_ap_createap_ref WHERE sendno = 'SN1'"));
    EXPECT_EQ(r.value("description").toString(), q("ยอดยกมา"));
    EXPECT_EQ(r.value("apprecord").toString(), QStringLiteral("AP"));
    // The opening balance in full, although the fixture has a payment of 30 against it.
    EXPECT_EQ(decimalFromDb(r.value("total")), Decimal(300));
    r = row(QStringLiteral("SELECT * FROM v_ar_createar_ref WHERE sendno = 'SN2'"));
    // 100 + 7. The receipt of 7 in the fixture does not lower this total either.
    EXPECT_EQ(decimalFromDb(r.value("total")), Decimal(107));
    EXPECT_EQ(r.value("personname").toString(), q("คุณ สมชาย"));
    // A transport kind without rate rows appears once, without a unit.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM v_sal_stransport_unit WHERE transportid = 'TP1' AND unitid IS NULL")),
              1);
    // Periods: the year row with its periods.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM v_gl_listperiod WHERE gllock = 0 AND glyear = 2024")), 1);
}

// The labels without address words keep the parts apart by two blanks; the debt listing
// views net a missing VAT as 0 and keep a document whose person row is gone.
TEST_P(ViewsDb, PlainLabelsAndDebtListingViews) {
    createSchema(conn);
    put("tb_sys_prefix", {{"prefixid", "P1"}, {"prefixname", q("คุณ")}});
    // soi and zone are left out, so one label row has only one of its two parts and another has
    // none. The same row goes to both kinds of person.
    for (const char* table : {"tb_ar_person", "tb_ap_person"})
        put(table, {{"id", "T"},
                    {"prefixid", "P1"},
                    {"name", "N"},
                    {"thaieng", "T"},
                    {"tumbontype", 0},
                    {"aumpertype", 0},
                    {"address", "12/3"},
                    {"moo", "4"},
                    {"road", q("พหล")},
                    {"district", q("บางเขน")},
                    {"province", q("นนทบุรี")},
                    {"postcode", "11000"}});
    for (const char* view : {"v_ar_label_noprefix", "v_ap_label_noprefix"}) {
        SCOPED_TRACE(view);
        const QVariantMap r = row(QStringLiteral("SELECT * FROM %1 WHERE personid = 'T'").arg(QLatin1String(view)));
        EXPECT_EQ(r.value("personname").toString(), q("คุณ N"));
        // The blanks in front belong to the rows: the road keeps its two although no soi stands
        // before it. The fourth row is the absent zone; as texts are compared, NULL and empty both
        // pass there.
        const QStringList lines{QStringLiteral("12/3  4"), q("  พหล"), q("  บางเขน"), QString(), q("  นนทบุรี"),
                                QStringLiteral("11000")};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(r.value(QStringLiteral("row_%1").arg(i + 1)).toString(), lines[i]) << "Row_" << i + 1;
    }
    // No VAT is given, so the column stays NULL. The document below has the same number D1 in the
    // other table, and its person exists nowhere.
    put("tb_ar_createar", {{"apprecord", "SAL"}, {"docno", "D1"}, {"personid", "T"}, {"afterdiscount", 100}});
    put("tb_ar_adjustar", {{"apprecord", "AR"},
                           {"doctype", "DD"},
                           {"docno", "D1"},
                           {"personid", "GONE"},
                           {"afterdiscount", 40},
                           {"amountvat", 3},
                           {"doc_effact", "-"}});
    QVariantMap r = row(QStringLiteral("SELECT * FROM v_ar_rep_createar WHERE docno = 'D1'"));
    EXPECT_EQ(r.value("personname").toString(), q("คุณ N"));
    // 100 with the VAT counted as 0. The column amountvat itself still shows NULL, as the next
    // line checks.
    EXPECT_EQ(decimalFromDb(r.value("netamount")), Decimal(100));
    EXPECT_TRUE(r.value("amountvat").isNull());
    r = row(QStringLiteral("SELECT * FROM v_ar_rep_adjustar WHERE docno = 'D1'"));
    // A NULL name on a row that was found: the person is joined without dropping the document.
    EXPECT_TRUE(r.value("personname").isNull());
    EXPECT_EQ(r.value("doc_effact").toString(), QStringLiteral("-"));
    // 40 + 3. The effect "-" is shown in its own column and is not applied to the amount.
    EXPECT_EQ(decimalFromDb(r.value("netamount")), Decimal(43));
}

// The TEST_P cases above run only through this instantiation, which supplies their parameters. The
// two ViewRegistry tests are plain TESTs and do not depend on it.
INSTANTIATE_DB_TEST(ViewsDb);
