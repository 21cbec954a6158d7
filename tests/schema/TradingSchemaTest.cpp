/*
 * Checks the tables of the sales and purchase documents: their keys, their amount columns, two
 * column values and the order of their columns. The database tests share kDocuments, from which
 * the fixture creates the tables and the tests take the pairs they loop over. Table declarations
 * come from the schema registry through tableOf(), both to create the tables and to find out which
 * key and amount columns each has. The last test compares declarations only and needs no database.
 */
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/DbValue.h"
#include "schema/SchemaRegistry.h"
#include "support/TestDb.h"

using namespace schema;

namespace {

// A trading document: its header table and its line table.
struct DocumentTables {
    const char* header;
    const char* lines;
};

// A pair added here is created by SetUp() and then goes through the header, line and amount tests
// without further work. Both names must be declared in the registry, or tableOf() throws during
// the set-up.
const DocumentTables kDocuments[] = {
    {"tb_sal_salecash", "tb_sal_salecash_sub"},
    {"tb_sal_saledebit", "tb_sal_saledebit_sub"},
    {"tb_sal_saleinc", "tb_sal_saleinc_sub"},
    {"tb_sal_salereturn", "tb_sal_salereturn_sub"},
    {"tb_sal_cancel", "tb_sal_cancel_sub"},
    {"tb_sal_quotation", "tb_sal_quotation_sub"},
    {"tb_pur_purchase_cash", "tb_pur_purchase_cash_sub"},
    {"tb_pur_purchase_debit", "tb_pur_purchase_debit_sub"},
    {"tb_pur_purchase_inc", "tb_pur_purchase_inc_sub"},
    {"tb_pur_purchase_return", "tb_pur_purchase_return_sub"},
    {"tb_pur_purchase_sheet", "tb_pur_purchase_sheet_sub"},
};

// Created along with the documents but left out of the key tests. Of these, only
// tb_sal_pricelist_sub takes part in the amount test, which adds it by name.
const char* const kOtherTables[] = {"tb_sal_constant", "tb_pur_constant", "tb_sal_pricelist", "tb_sal_pricelist_sub"};

// The amounts and quantities of the trading tables (the VAT rates aside).
const char* const kAmountColumns[] = {
    "quantity",       "priceperunit",  "discount",        "total",     "vat",          "discount_percent",
    "afterdiscount",  "amount",        "basevat",         "amountvat", "taxvalue_ref", "calvat",
    "pay_chash",      "pay_cheque",    "pay_transfer",    "pay_other", "pay_psd",      "income_other",
    "transport_rate", "transport_qty", "transport_value", "BQty",      "NQty",         "pricesale"};

// Latin-1 is enough, as the table and column names passed in are plain ASCII.
QString q(const char* s) { return QString::fromLatin1(s); }

// The parse result is dereferenced without a check, so the text has to be a valid decimal number;
// the callers pass fixed literals.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Throws with the table's name when the registry does not know it, so a misspelt entry in one of
// the lists above can be found from the message. The reference points into the registry, which
// keeps the table.
const Table& tableOf(const QString& name) {
    const Table* t = Registry::instance().table(name);
    if (!t) throw std::runtime_error("table not declared: " + name.toStdString());
    return *t;
}

class TradingSchema : public DbTest {
protected:
    // A fatal failure or a skip inside the base set-up only returns from that call. It has to be
    // checked here before the connection is used.
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // Only the trading tables: the other groups are not needed here.
        const Registry& r = Registry::instance();
        // These statements differ by database and come first, ahead of every table created below.
        for (const QString& sql : r.prepareStatements(conn.dialect())) conn.Execute(sql);
        for (const DocumentTables& d : kDocuments) {
            conn.Execute(r.createTableSql(tableOf(q(d.header)), conn.dialect()));
            conn.Execute(r.createTableSql(tableOf(q(d.lines)), conn.dialect()));
        }
        for (const char* name : kOtherTables) conn.Execute(r.createTableSql(tableOf(q(name)), conn.dialect()));
    }

    // Writes nothing but the document number, so it works only while every other header column may
    // be null or has a default. The table name is put into the text because a placeholder can
    // stand only for a value.
    void insertHeader(const char* table, const QString& docno) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno) VALUES (?)").arg(q(table)), {docno});
    }
    // The document and product are QVariants so that a test can pass an empty one, which is bound
    // as NULL.
    void insertLine(const char* table, const QVariant& docno, const QVariant& productid, int rowitem) {
        conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, rowitem) VALUES (?, ?, ?)").arg(q(table)),
                     {docno, productid, rowitem});
    }
};

}  // namespace

// Each header table sees seven inserts: four must be taken and three refused, for a repeated key,
// a number that is too long and a missing number.
TEST_P(TradingSchema, HeaderKeysRefuseDuplicatesAndOverlongNumbers) {
    for (const DocumentTables& d : kDocuments) {
        SCOPED_TRACE(d.header);
        insertHeader(d.header, QStringLiteral("SC6701-0001"));
        // Codes compare case-blind, so the key does too.
        EXPECT_THROW(insertHeader(d.header, QStringLiteral("sc6701-0001")), SvError);
        EXPECT_NO_THROW(insertHeader(d.header, QStringLiteral("SC6701-0002")));
        // docno is varchar(20): twenty characters, Thai ones included, fit; twenty-one do not.
        EXPECT_NO_THROW(insertHeader(d.header, QString(20, QLatin1Char('9'))));
        // U+0E02 takes three bytes in UTF-8, so these twenty characters are 60 bytes long. The
        // limit has to count characters and not bytes.
        EXPECT_NO_THROW(insertHeader(d.header, QString(20, QChar(0x0E02))));
        // Uses another digit than the twenty nines above. A number silently cut to twenty
        // characters would then not clash with that row, so the refusal can come only from the
        // length.
        EXPECT_THROW(insertHeader(d.header, QString(21, QLatin1Char('8'))), SvError);
        EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO %1 (description) VALUES ('x')").arg(q(d.header))),
                     SvError);
        // The rows taken are the two SC numbers, the twenty nines and the twenty Thai characters.
        // A refused insert that left a row behind would raise the count.
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(d.header))).toInt(), 4);
    }
}

// The key is the document, the product and the row number together. The steps repeat all three,
// then change one at a time, and then leave a value out.
TEST_P(TradingSchema, LineKeysTakeTheSameProductOnTheNextRowOnly) {
    for (const DocumentTables& d : kDocuments) {
        SCOPED_TRACE(d.lines);
        const QString doc = QStringLiteral("DOC-1");
        insertLine(d.lines, doc, QStringLiteral("P-001"), 1);
        EXPECT_THROW(insertLine(d.lines, doc, QStringLiteral("P-001"), 1), SvError);
        // Both codes are in lower case and the row number is the same, so this clashes only if the
        // key compares them case-blind.
        EXPECT_THROW(insertLine(d.lines, doc.toLower(), QStringLiteral("p-001"), 1), SvError);
        // The same product on the next row, and another document's row 1.
        EXPECT_NO_THROW(insertLine(d.lines, doc, QStringLiteral("P-001"), 2));
        EXPECT_NO_THROW(insertLine(d.lines, QStringLiteral("DOC-2"), QStringLiteral("P-001"), 1));
        // A line with an empty product code is kept; one without any is refused.
        EXPECT_NO_THROW(insertLine(d.lines, doc, QStringLiteral(""), 3));
        EXPECT_THROW(insertLine(d.lines, doc, QVariant(), 4), SvError);
        // The row number is left out altogether here. It has no default in these tables, so the
        // line is refused instead of becoming row 1.
        EXPECT_THROW(conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid) VALUES (?, ?)").arg(q(d.lines)),
                                  {doc, QStringLiteral("P-002")}),
                     SvError);
        // Kept are P-001 on rows 1 and 2 and the empty product on row 3 of DOC-1, and P-001 on row
        // 1 of DOC-2.
        EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(q(d.lines))).toInt(), 4);
    }
}

// Every amount column of every trading table keeps four decimals exactly, on the large
// amounts a company records too. SQLite holds amounts as doubles, exact to 15 digits;
// PostgreSQL keeps the whole decimal(18,4) range, so a column declared as a double fails there.
TEST_P(TradingSchema, EveryAmountRoundTripsWithFourDecimals) {
    // The largest value here has 11 + 4 = 15 digits, the limit for SQLite. The two added for
    // PostgreSQL have 14 + 4 = 18, which fills decimal(18,4).
    QList<const char*> values = {"1234.5678", "0.0001", "-98765.4321", "99999999999.9999", "7"};
    if (isPg())
        values << "99999999999999.9999"
               << "-12345678901234.5678";
    QStringList tables;
    for (const DocumentTables& d : kDocuments) tables << q(d.header) << q(d.lines);
    tables << QStringLiteral("tb_sal_pricelist_sub");
    // Counts on across all tables and values and is never reset, so each inserted row gets a key
    // of its own.
    int row = 0;
    for (const QString& name : tables) {
        SCOPED_TRACE(name.toStdString());
        const Table& t = tableOf(name);
        QStringList moneyColumns;
        // Takes the columns of the list that this table declares, so one list serves headers,
        // lines and prices alike.
        for (const char* a : kAmountColumns)
            if (t.column(q(a))) moneyColumns << q(a);
        // Without this, a table in which no listed name was found would pass with nothing checked.
        ASSERT_FALSE(moneyColumns.isEmpty());
        for (const char* value : values) {
            ++row;
            QStringList cols;
            QVariantList params;
            // Every key column gets the row counter, as a number in a whole-number column and as
            // text in the others. Row 6 becomes 6 for a row number and "6" for a document number.
            for (const QString& k : t.key) {
                cols << k;
                params << (t.column(k)->isWhole() ? QVariant(row) : QVariant(QString::number(row)));
            }
            // All amount columns of the row get the same value, so one insert tests each of them.
            // Names and values must be added in step, as the placeholders are matched by position.
            for (const QString& m : moneyColumns) {
                cols << m;
                params << QVariant::fromValue(dec(value));
            }
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         params);
            // The first parameter belongs to the first key column, because the keys were added
            // before the amounts. The counter is unique, so that one column is enough to find the
            // row just written.
            QSqlQuery back = conn.Query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                            .arg(moneyColumns.join(QStringLiteral(", ")), name, t.key.first()),
                                        {params.first()});
            ASSERT_TRUE(back.next());
            // The expected text also passes through Decimal, so both sides are written by the same
            // toString() and the literal's own spelling does not matter.
            for (int i = 0; i < moneyColumns.size(); ++i)
                EXPECT_EQ(decimalFromDb(back.value(i)).toString(), dec(value).toString())
                    << moneyColumns[i].toStdString() << " " << value;
        }
    }
}

// The order is inserted with its number alone, so the N in use_yn must come from the column's
// default. The VAT rate is not among the amount columns of the test above and is checked here on
// its own, as a Decimal and not as text.
TEST_P(TradingSchema, PurchaseOrderStartsUnusedAndQuotationKeepsWholeRates) {
    insertHeader("tb_pur_purchase_sheet", QStringLiteral("PO-1"));
    EXPECT_EQ(conn.Scalar(QStringLiteral("SELECT use_yn FROM tb_pur_purchase_sheet WHERE docno = ?"),
                          {QStringLiteral("PO-1")})
                  .toString(),
              QStringLiteral("N"));
    conn.Execute(QStringLiteral("INSERT INTO tb_sal_quotation (docno, vatrate) VALUES (?, ?)"),
                 {QStringLiteral("QU-1"), QVariant::fromValue(dec("7"))});
    EXPECT_EQ(decimalFromDb(conn.Scalar(QStringLiteral("SELECT vatrate FROM tb_sal_quotation"))), dec("7"));
}

INSTANTIATE_DB_TEST(TradingSchema);

// The copy between companies and the backup write columns in table order, so each table
// keeps the order its documents are exchanged in.
TEST(TradingSchemaOrder, ColumnsKeepTheExchangeOrder) {
    // Shared by nine line tables of sales and purchases, so a column moved in one of them has to
    // move in all nine or get a list of its own.
    const QString saleLines = QStringLiteral(
        "docno,productid,productname,vattype,storeid,quantity,priceperunit,discount,total,vat,unit,"
        "desc_1,desc_2,desc_3,desc_4,desc_5,rowitem");
    // The lines of quotations and purchase orders. They differ from the list above only in having
    // no storeid.
    const QString orderLines = QStringLiteral(
        "docno,productid,productname,vattype,quantity,priceperunit,discount,total,vat,unit,"
        "desc_1,desc_2,desc_3,desc_4,desc_5,rowitem");
    // The two sale adjustments differ only in the slot %1: tb_sal_saleinc has amount before
    // basevat and tb_sal_salereturn has them the other way round. That difference is part of the
    // order being kept.
    const QString saleAdjustment = QStringLiteral(
        "docno,docdate,duedate,credit_term,taxno_ref,taxdate_ref,taxvalue_ref,taxno,personid,saleid,description,"
        "product_type,vattype,vatrate,discount,discount_percent,%1,amountvat,taxmonth,taxyear,effactstock,"
        "transportid,transport_unitid,transport_rate,transport_qty,transport_value,remark_1,remark_2,remark_3,"
        "postgl,editgl,emprec");
    // Both purchase adjustments use this one list, with amount before basevat. Unlike the sale
    // list it has no saleid, no tax month or year and no transport columns.
    const QString purchaseAdjustment = QStringLiteral(
        "docno,docdate,duedate,credit_term,taxno_ref,taxdate_ref,taxvalue_ref,taxno,personid,description,"
        "product_type,vattype,vatrate,discount,discount_percent,amount,basevat,amountvat,effactstock,remark_1,"
        "remark_2,remark_3,postgl,editgl,emprec");
    const struct {
        const char* table;
        QString columns;
    } cases[] = {
        {"tb_sal_salecash",
         QStringLiteral("docno,docdate,taxno,docno_ref,docdate_ref,docno_po,personid,saleid,description,product_type,"
                        "vattype,vatrate,discount,discount_percent,afterdiscount,basevat,amountvat,pay_chash,"
                        "pay_cheque,pay_transfer,pay_other,pay_psd,pay_convention,income_other,transportid,"
                        "transport_unitid,transport_rate,transport_qty,transport_value,remark_1,remark_2,remark_3,"
                        "postgl,editgl,emprec")},
        {"tb_sal_saledebit",
         QStringLiteral("docno,docdate,duedate,credit_term,taxno,docno_po,docno_ref,docdate_ref,personid,saleid,"
                        "description,product_type,vattype,vatrate,discount,discount_percent,afterdiscount,basevat,"
                        "amountvat,transportid,transport_unitid,transport_rate,transport_qty,transport_value,"
                        "remark_1,remark_2,remark_3,postgl,editgl,emprec")},
        {"tb_sal_saleinc", saleAdjustment.arg(QStringLiteral("amount,basevat"))},
        {"tb_sal_salereturn", saleAdjustment.arg(QStringLiteral("basevat,amount"))},
        {"tb_sal_quotation",
         QStringLiteral("docno,docdate,personid,saleid,product_type,vattype,vatrate,total,calvat,credit_term,senddate,"
                        "standday,enddate,description,discount,discount_percent,afterdiscount,basevat,amountvat,"
                        "remark_1,remark_2,remark_3,iscancel,emprec")},
        {"tb_sal_pricelist_sub", QStringLiteral("productid,BQty,NQty,BDate,NDate,personid,pricesale,discount,rowitem")},
        {"tb_sal_constant", QStringLiteral("docnosimilar,editproductname,editprice,setstore,storeini,storedefault")},
        {"tb_pur_purchase_cash",
         QStringLiteral("docno,docdate,taxno,docno_po,docdate_po,personid,transportid,description,product_type,vattype,"
                        "taxtype,vatrate,discount,discount_percent,afterdiscount,basevat,amountvat,pay_chash,"
                        "pay_cheque,pay_transfer,pay_other,pay_psd,pay_convention,income_other,remark_1,remark_2,"
                        "remark_3,postgl,editgl,emprec")},
        {"tb_pur_purchase_debit",
         QStringLiteral("docno,docdate,taxno,docno_po,docdate_po,personid,transportid,description,duedate,credit_term,"
                        "product_type,vattype,vatrate,discount,discount_percent,afterdiscount,basevat,amountvat,"
                        "remark_1,remark_2,remark_3,postgl,editgl,emprec")},
        {"tb_pur_purchase_inc", purchaseAdjustment},
        {"tb_pur_purchase_return", purchaseAdjustment},
        {"tb_pur_purchase_sheet",
         QStringLiteral("docno,docdate,personid,senddate,credit_term,product_type,vattype,vatrate,description,discount,"
                        "discount_percent,afterdiscount,basevat,amountvat,use_yn,remark_1,remark_2,remark_3,iscancel,"
                        "emprec")},
        {"tb_pur_constant", QStringLiteral("editproductname,editprice,setstore,storeini,storedefault")},
        {"tb_sal_salecash_sub", saleLines},
        {"tb_sal_saledebit_sub", saleLines},
        {"tb_sal_saleinc_sub", saleLines},
        {"tb_sal_salereturn_sub", saleLines},
        {"tb_sal_cancel_sub", saleLines},
        {"tb_pur_purchase_cash_sub", saleLines},
        {"tb_pur_purchase_debit_sub", saleLines},
        {"tb_pur_purchase_inc_sub", saleLines},
        {"tb_pur_purchase_return_sub", saleLines},
        {"tb_sal_quotation_sub", orderLines},
        {"tb_pur_purchase_sheet_sub", orderLines},
    };
    // Document headers end with the version their saves compare.
    const QStringList versioned{"tb_sal_salecash",       "tb_sal_saledebit",    "tb_sal_saleinc",
                                "tb_sal_salereturn",     "tb_sal_quotation",    "tb_pur_purchase_cash",
                                "tb_pur_purchase_debit", "tb_pur_purchase_inc", "tb_pur_purchase_return",
                                "tb_pur_purchase_sheet"};
    // For the ten versioned headers docversion is added at the end, so the lists above leave it
    // out: tb_sal_salecash must end in "emprec,docversion". The line, price list and option tables
    // are compared as they are written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString columns =
            c.columns + (versioned.contains(QLatin1String(c.table)) ? QStringLiteral(",docversion") : QString());
        // The whole list is compared as one string, so a missing, extra or moved column fails
        // alike and the message shows both orders in full.
        EXPECT_EQ(tableOf(q(c.table)).columnNames().join(QLatin1Char(',')).toStdString(), columns.toStdString());
    }
}
