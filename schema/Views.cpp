/*
 * Builds the SELECT texts of the company database's views and registers each with the Builder
 * under its view name. defineViews is the way in: it registers many views itself and calls one
 * function per area for the rest, some from the unnamed namespace here and some defined elsewhere.
 * Small makers produce the recurring SQL pieces, such as person names, address parts and unions of
 * document lines, and the view texts paste them in through numbered markers. A text that needs an
 * engine's own expression is registered as a function of a Dialect instead of a finished string.
 * The order of the calls matters, because later views read earlier ones by name, and the branches
 * of a union match by column position, so their column lists must change together.
 */
#include "core/Utf8.h"
#include "schema/SchemaRegistry.h"
#include "schema/ViewGroups.h"

#include <tuple>

// The views of a company database, each after every view it reads. One SQL text serves
// both engines: COALESCE, ||, CASE and CAST only; outer joins keep their preserved side
// on the left, since SQLite builds before 3.39 know no RIGHT JOIN.

namespace schema {

// Gives an SQL expression, not a name: both arguments are table aliases of the surrounding query.
// A missing prefix counts as the empty text and LTRIM then takes away the joining blank, so prefix
// NULL with name 'Somchai' gives 'Somchai', and prefix 'Mr.' gives 'Mr. Somchai'. Only the prefix
// is guarded: a NULL name, as from an outer join that found no person, makes the whole result
// NULL.
QString personNameSql(const QString& person, const QString& prefix) {
    return QStringLiteral("LTRIM(COALESCE(%2.prefixname, '') || ' ' || %1.name)").arg(person, prefix);
}

namespace {

// ---- Address lines of people ----------------------------------------------------------
// A part is present when it is neither NULL nor empty; a present part is its label
// followed by the part, an absent part gives the empty text. The label depends on the
// person's language (thaieng "E": English, anything else Thai) and, for the sub-district,
// district and province, on tumbontype / aumpertype (0 provincial, else Bangkok).

struct AddressLabels {
    // Serves each part whatever tumbontype or aumpertype says, because the language is tested
    // outside the test of the type.
    const char* english;  // label of every part in English
    const char* moo;
    const char* soi;
    const char* road;
    // byType picks between this text and the next one for the same part, so the two must be kept
    // as a pair.
    const char* tumbon;       // sub-district, tumbontype 0
    const char* khwaeng;      // sub-district, other tumbontype
    const char* amphoe;       // district, aumpertype 0
    const char* khet;         // district, other aumpertype
    const char* province;     // province, tumbontype 0
    // The sets below hold blanks alone here, so outside the provincial type the province's name
    // follows with no word before it.
    const char* bkkProvince;  // province, other tumbontype
};

// Labels of the address labels and of the printed documents differ only in soi and road.
const AddressLabels kLabelWords = {"  ", "  หมู่ที่ ", "  ซอย", "  ถนน", "  ต.", "  แขวง", "  อ.", "  เขต", "  จ.", "  "};
// The ten texts are matched to the fields of AddressLabels by position alone. A field added or
// moved in the struct must be added or moved in each set as well, or the words slip to other parts
// without a compile error.
const AddressLabels kDocumentWords = {"  ", "  หมู่ที่ ", "  ซ.", "  ถ.", "  ต.", "  แขวง", "  อ.", "  เขต", "  จ.", "  "};
// Made for an address on a single line: one blank parts the pieces, and two stand only before the
// Thai province. The blanks belong to the label, so an absent part takes its separator away with
// it.
const AddressLabels kListWords = {" ", " หมู่ที่ ", " ซอย", " ถนน", " ต.", " แขวง", " อ.", " เขต", "  จ.", "  "};

// Makes an SQL text literal. The text goes between the quotes as it stands, without doubling a
// quote inside it, so a label must hold no single quote; none in the label sets does. The labels
// hold Thai letters, which QLatin1Char and QLatin1String cannot carry, hence u8 for the text and
// Latin-1 for the quotes alone.
QString lit(const char* text) { return QLatin1Char('\'') + u8(text) + QLatin1Char('\''); }

// Writes the SQL for the address parts of one person row. The public methods return expressions
// that the database works out row by row, so one Address serves a whole view. Each part passes
// through the same steps: byType where the word depends on a type column, label for the language,
// and part for the test of presence.
class Address {
public:
    // alias: the person table's alias; thaiOnly: always Thai words (company people)
    Address(QString alias, const AddressLabels& w, bool thaiOnly = false)
        : a(std::move(alias)), w(w), thaiOnly(thaiOnly) {}

    // The column holds only the number, so its word comes from the label set in Thai and is left
    // out in English.
    QString moo() const { return part(QStringLiteral("moo"), label(lit(w.moo))); }
    QString soi() const { return part(QStringLiteral("soi"), label(lit(w.soi))); }
    QString road() const { return part(QStringLiteral("road"), label(lit(w.road))); }
    // With tumbontype 0 the word is the set's tumbon text, with another value its khwaeng text.
    // The district column holds the sub-district; the district proper is in zone.
    QString district() const {
        return part(QStringLiteral("district"), label(byType(QStringLiteral("tumbontype"), w.tumbon, w.khwaeng)));
    }
    // Depends on aumpertype alone, so a row whose two type columns disagree gets a provincial word
    // for one part and a Bangkok word for the other.
    QString zone() const {
        return part(QStringLiteral("zone"), label(byType(QStringLiteral("aumpertype"), w.amphoe, w.khet)));
    }
    // Reads tumbontype, the same column as district(), since the table is asked for no type of the
    // province itself. Type 0 gives the province word before the name, another type only the
    // blanks.
    QString province() const {
        return part(QStringLiteral("province"), label(byType(QStringLiteral("tumbontype"), w.province, w.bkkProvince)));
    }
    // Qualifies the column with the person table's alias. The views join tb_sys_prefix and other
    // tables too, so a bare column name could be ambiguous.
    QString col(const QString& name) const { return a + QLatin1Char('.') + name; }

private:
    // Treats NULL and the empty text alike and never gives NULL itself. That matters because ||
    // gives NULL as soon as one side is NULL: one unguarded part would wipe out the whole address
    // line. With the Thai label words, moo '5' gives '  หมู่ที่ 5' and moo NULL gives ''.
    QString part(const QString& column, const QString& labelSql) const {
        // The marker %1 stands twice and both places receive the qualified column. The column and
        // the label go in through one arg call, which fills its markers in a single pass and so
        // leaves the inserted label text alone.
        return QStringLiteral("(CASE WHEN COALESCE(%1, '') <> '' THEN %2 || %1 ELSE '' END)")
            .arg(col(column), labelSql);
    }
    // Wraps the Thai label in the choice of language. A NULL thaieng does not equal 'E', so the
    // row falls to the ELSE branch and gets the Thai words.
    QString label(const QString& thaiSql) const {
        // Without the language test the view does not read thaieng at all, so a table used this
        // way need not have that column.
        if (thaiOnly) return thaiSql;
        return QStringLiteral("(CASE WHEN %1 = 'E' THEN %2 ELSE %3 END)")
            .arg(col(QStringLiteral("thaieng")), lit(w.english), thaiSql);
    }
    // Compares the type column with 0 inside CASE. A NULL type matches no WHEN and takes the other
    // word, so only a stored 0 gives the provincial one. For district(), tumbontype 0 gives the
    // tumbon text, while 1 and NULL both give the khwaeng text.
    QString byType(const QString& typeColumn, const char* zero, const char* other) const {
        return QStringLiteral("(CASE %1 WHEN 0 THEN %2 ELSE %3 END)").arg(col(typeColumn), lit(zero), lit(other));
    }
    QString a;
    // Only a reference is kept, so the label set must outlive the Address. The sets in use are
    // constants of the namespace or a static of the calling function; a temporary set would leave
    // this dangling.
    const AddressLabels& w;
    bool thaiOnly;
};

// Mailing labels: six lines; Row_1 is NULL when the house number is NULL.
QString labelView(const QString& table) {
    // The alias given here must be the one that the FROM clause below gives the person table, as
    // the address expressions are written against it.
    const Address ad(QStringLiteral("p"), kLabelWords);
    // The labels bring their own two blanks. House number '99' with moo '5' gives Row_1 '99
    // หมู่ที่ 5' in Thai and '99  5' in English, and just '99' without a moo. Row_2 to Row_6 are
    // never NULL, but an absent part leaves its row as an empty text and the rows below do not
    // move up. The name is joined after LTRIM, so leading blanks of the name itself stay, unlike
    // in personNameSql.
    return QStringLiteral(
               "SELECT p.id AS PersonID, LTRIM(COALESCE(x.prefixname, '') || ' ') || p.name AS Personname,\n"
               "  p.address || %1 AS Row_1,\n"
               "  %2 || %3 AS Row_2,\n"
               "  %4 AS Row_3,\n"
               "  %5 AS Row_4,\n"
               "  %6 AS Row_5,\n"
               "  COALESCE(p.postcode, '') AS Row_6\n"
               "FROM %7 p LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(ad.moo(), ad.soi(), ad.road(), ad.district(), ad.zone(), ad.province(), table);
}

// Mailing labels without the address words: the parts joined by two blanks alone.
QString plainLabelView(const QString& table) {
    // Each of the ten texts is two blanks, so whichever branch the CASE on a type column takes,
    // the result is the same. Because Address refers to the set, it must live at least as long as
    // the Address below.
    static const AddressLabels plain = {"  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  ", "  "};
    // Passing true leaves out the test of thaieng, whose two outcomes would be equal here.
    const Address ad(QStringLiteral("p"), plain, true);
    // Gives the same columns in the same order as labelView, so a reader can take either view for
    // its labels.
    return QStringLiteral(
               "SELECT p.id AS PersonID, LTRIM(COALESCE(x.prefixname, '') || ' ') || p.name AS Personname,\n"
               "  p.address || %1 AS Row_1,\n"
               "  %2 || %3 AS Row_2,\n"
               "  %4 AS Row_3,\n"
               "  %5 AS Row_4,\n"
               "  %6 AS Row_5,\n"
               "  COALESCE(p.postcode, '') AS Row_6\n"
               "FROM %7 p LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(ad.moo(), ad.soi(), ad.road(), ad.district(), ad.zone(), ad.province(), table);
}

// The debt documents of one table as their listings read them, one row per row of the
// table whatever its module; the person outer-joined, so that a document without its
// person row is listed with no name.
QString debtListingView(const QString& table, const QString& person, bool adjustment) {
    // For an adjustment the list gains doctype after apprecord and doc_effact at the end; the
    // inserted pieces carry their own commas, so the text stays valid SQL when they are empty. In
    // netamount each term is guarded by itself: afterdiscount 1000 with a NULL amountvat gives
    // 1000, where a plain sum would give NULL. The column named amount keeps its NULL.
    return QStringLiteral(
               "SELECT h.apprecord, %1h.docdate, h.docno, h.taxno, h.taxdate, h.personid, %2 AS personname,\n"
               "  h.duedate, h.afterdiscount AS amount, h.discount, h.amountvat,\n"
               "  COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0) AS netamount%3\n"
               "FROM %4 h\n"
               "  LEFT OUTER JOIN %5 p ON h.personid = p.id\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(adjustment ? QStringLiteral("h.doctype, ") : QString(),
             personNameSql(QStringLiteral("p"), QStringLiteral("x")),
             adjustment ? QStringLiteral(", h.doc_effact") : QString(), table, person);
}

// Person lists: the address on one line, NULL when the postcode is NULL.
QString personListView(const QString& table, bool blankAfterName) {
    // Uses the set with single blanks, because all the parts follow one another in one column.
    const Address ad(QStringLiteral("p"), kListWords);
    // A missing house number counts as empty here, unlike in labelView, and the line then starts
    // with the blank of the first part present. House number '99', road 'X' and province 'Y' of
    // type 0 with postcode '10200' give '99 ถนนX  จ.Y 10200'. The optional piece after the name
    // adds one trailing blank to personname, so a comparison with that column must allow for it.
    return QStringLiteral(
               "SELECT p.id AS personid, LTRIM(COALESCE(x.prefixname, '') || ' ') || p.name%1 AS personname,\n"
               "  COALESCE(p.address, '') || %2 || %3 || %4 || %5 || %6 || %7 || ' ' || p.postcode AS Address,\n"
               "  p.telephone AS Telephone, p.credit_term\n"
               "FROM %8 p LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(blankAfterName ? QStringLiteral(" || ' '") : QString(), ad.moo(), ad.soi(), ad.road(), ad.district(),
             ad.zone(), ad.province(), table);
}

// Address of printed documents: two lines, Row_1 NULL without a house number and Row_2
// NULL without a postcode.
QString documentAddressView(const QString& table) {
    // The same tables as the mailing labels, but with the short words for soi and road, which
    // leave more room for the first line.
    const Address ad(QStringLiteral("p"), kDocumentWords);
    // The break falls after the sub-district: Row_1 runs from the house number to it, and Row_2
    // holds the district, the province, four blanks and the postcode. A person without a head
    // office flag counts as head office ('Y'), and a missing branch number becomes the empty text.
    // No prefix is joined, so name is the bare stored name.
    return QStringLiteral(
               "SELECT p.id, p.name, p.tax_no, COALESCE(p.IsHeadOffice, 'Y') AS IsHeadOffice,\n"
               "  COALESCE(p.BranchID, '') AS BranchID, p.telephone AS Telephone, p.fax AS Fax,\n"
               "  p.address || %1 || %2 || %3 || %4 AS Row_1,\n"
               "  %5 || %6 || '    ' || p.postcode AS Row_2\n"
               "FROM %7 p")
        .arg(ad.moo(), ad.soi(), ad.road(), ad.district(), ad.zone(), ad.province(), table);
}

// The company's own people, always in Thai words.
QString companyPersonView() {
    // The third argument keeps thaieng out of the text, so each company person gets the Thai
    // words.
    const Address ad(QStringLiteral("p"), kLabelWords, true);
    // The prefix is joined to the name with no blank between them, unlike in personNameSql, so
    // prefix 'นาย' and name 'X' give 'นายX'. Address is NULL when the house number is NULL, while
    // a missing postcode only leaves the blank before it at the end.
    return QStringLiteral(
               "SELECT p.id AS personid,\n"
               "  p.address || %1 || %2 || %3 || %4 || %5 || %6 || ' ' || COALESCE(p.postcode, '') AS Address,\n"
               "  COALESCE(x.prefixname, '') || p.name AS personname,\n"
               "  p.tax_no, p.card_no, p.social_no, p.telephone AS Telephone, p.email, p.flagperson, p.comrate\n"
               "FROM tb_sys_person p LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
        .arg(ad.moo(), ad.soi(), ad.road(), ad.district(), ad.zone(), ad.province());
}

// Search list of customers or suppliers.
QString personSearchView(const QString& table) { return personSearchSelect(table); }

// Lines of a sale or purchase document kind, as the union views give them.
QString linesSelect(const QString& kind, const QString& table, bool withDescriptions) {
    // The columns stand without an alias because the select reads one table. The flag adds six
    // columns at the end, so selects joined by UNION ALL must all pass the same value, and a
    // branch written by hand must repeat the twelve basic columns in this order.
    return QStringLiteral(
               "SELECT '%1' AS doctype, docno, productid, productname, vattype, storeid, quantity, priceperunit,\n"
               "  discount, total, vat, unit%3\n"
               "FROM %2")
        .arg(kind, table,
             withDescriptions ? QStringLiteral(", desc_1, desc_2, desc_3, desc_4, desc_5, rowitem") : QString());
}

// A line's share of its document's discount: the line total times the discount over the
// grand total, to the satang, worked exactly (never through doubles).
QString discountShare(const Dialect& d) {
    // Refers to the aliases s (line) and h (header), which the surrounding query must provide. A
    // line total of 250, a discount of 100 and a grand total of 1000 give 25.00. The divisor is
    // not tested here: both callers put the expression behind a CASE that gives 0 when the grand
    // total is zero or NULL.
    return d.exactShare(QStringLiteral("s.total"), QStringLiteral("h.discount"), QStringLiteral("h.grandtotal"), 2);
}

// ---- Sales ------------------------------------------------------------------------------

// The lines of the four document kinds of one side (sales or purchases) for the net
// reports, each marked with its kind and the product's group.
QString reportLinesUnion(std::initializer_list<std::pair<const char*, const char*>> kinds) {
    // One select per table is gathered here. All of them come from the same template, so their
    // columns agree in number and order as UNION ALL needs.
    QStringList parts;
    // The product is outer-joined only to fetch its group: a line whose product is not in
    // tb_ic_product stays in the report with a NULL groupid. The kind goes into the text between
    // quotes, and it must equal the mark that the header view gives the same document kind.
    for (const auto& [kind, table] : kinds)
        parts << QStringLiteral(
                     "SELECT '%1' AS doctype, s.docno, g.groupid, s.productid, s.productname, s.vattype, s.storeid,\n"
                     "  s.quantity, s.priceperunit, s.discount, s.total, s.vat, s.unit, s.rowitem\n"
                     "FROM %2 s LEFT OUTER JOIN tb_ic_product g ON s.productid = g.productid")
                     .arg(QLatin1String(kind), QLatin1String(table));
    // ALL is needed because a plain UNION removes equal rows.
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

// The union of cash and credit sales and the union of their lines are registered first, because
// v_sal_lastprice here and the views of salesReferenceViews read them by name. In the same way the
// report headers and report lines come before v_sal_rep_netsales, which joins the two.
void salesViews(Builder& b) {
    // Cash ("SC") and credit ("SD") sales, headers and lines.
    b.view(QStringLiteral("v_sal_aunion_sale"),
           QStringLiteral(
               "SELECT 'SC' AS doctype, docno, docno_ref, docdate, taxno, docno_po, personid, saleid, transportid,\n"
               "  description, product_type, vattype, vatrate,\n"
               "  COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0) AS grandtotal,\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_sal_salecash\n"
               "UNION ALL\n"
               "SELECT 'SD', docno, docno_ref, docdate, taxno, docno_po, personid, saleid, transportid,\n"
               "  description, product_type, vattype, vatrate,\n"
               "  COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0),\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_sal_saledebit"));
    // Carries the same marks 'SC' and 'SD' as the header view. Readers must join on doctype as
    // well as docno: a cash sale and a credit sale may bear the same number, and joining by number
    // alone would mix their lines.
    b.view(QStringLiteral("v_sal_aunion_sale_sub"),
           linesSelect(QStringLiteral("SC"), QStringLiteral("tb_sal_salecash_sub"), true) +
               QStringLiteral("\nUNION ALL\n") +
               linesSelect(QStringLiteral("SD"), QStringLiteral("tb_sal_saledebit_sub"), true));

    // Last prices: every line of a cash or credit sale with its customer and unit names.
    b.view(QStringLiteral("v_sal_lastprice"),
           QStringLiteral(
               "SELECT h.doctype, h.docno, h.docdate, h.personid, %1 AS personname, s.productid, s.productname,\n"
               "  s.quantity, u.unitname, s.priceperunit, s.discount, s.total\n"
               "FROM v_sal_aunion_sale h INNER JOIN v_sal_aunion_sale_sub s ON h.doctype = s.doctype AND h.docno = "
               "s.docno\n"
               "  LEFT OUTER JOIN tb_ar_person p ON h.personid = p.id\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid\n"
               "  LEFT OUTER JOIN tb_ic_unit u ON s.unit = u.unitid")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x"))));

    // Lines of all four sale kinds, without the kind.
    {
        // The loop below writes one select per line table. The result has no doctype, so a reader
        // cannot tell two kinds with the same document number apart.
        QStringList parts;
        for (const char* t :
             {"tb_sal_salecash_sub", "tb_sal_saledebit_sub", "tb_sal_saleinc_sub", "tb_sal_salereturn_sub"})
            parts << QStringLiteral(
                         "SELECT docno, productid, productname, vattype, storeid, quantity, priceperunit, discount,\n"
                         "  total, vat, unit, desc_1, desc_2, desc_3, desc_4, desc_5, rowitem\n"
                         "FROM %1")
                         .arg(QLatin1String(t));
        // Returned lines keep their stored sign here; v_sal_unionall_sub is the view that negates
        // them.
        b.view(QStringLiteral("v_sal_salessub"), parts.join(QStringLiteral("\nUNION ALL\n")));
    }

    // Year comparison: the four sale kinds, returns negated.
    b.view(QStringLiteral("v_sal_unionall"),
           QStringLiteral(
               "SELECT 'CASH' AS doctype, docno, docdate, docno_po AS docno_ref, taxno, NULL AS duedate, 0 AS "
               "credit_term,\n"
               "  personid, product_type, vattype, vatrate, COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0) AS "
               "grandtotal,\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_sal_salecash\n"
               "UNION ALL\n"
               "SELECT 'CREDIT', docno, docdate, docno_po, taxno, duedate, credit_term,\n"
               "  personid, product_type, vattype, vatrate, COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0),\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_sal_saledebit\n"
               "UNION ALL\n"
               "SELECT 'INC', docno, docdate, taxno_ref, taxno, NULL, 0,\n"
               "  personid, product_type, vattype, vatrate, COALESCE(amount, 0) + COALESCE(amountvat, 0),\n"
               "  discount, discount_percent, amount, amountvat\n"
               "FROM tb_sal_saleinc\n"
               "UNION ALL\n"
               "SELECT 'DEC', docno, docdate, taxno_ref, taxno, NULL, 0,\n"
               "  personid, product_type, vattype, vatrate, -(COALESCE(amount, 0) + COALESCE(amountvat, 0)),\n"
               "  -discount, -discount_percent, -amount, -amountvat\n"
               "FROM tb_sal_salereturn"));
    {
        // These are the lines that belong to the headers of v_sal_unionall, so the marks must stay
        // the four used there: CASH, CREDIT, INC and DEC.
        QStringList parts;
        // Only the three kinds counted with their stored sign are in the table; returns need
        // negated columns and are added by hand after the loop.
        const char* const kinds[][2] = {
            {"CASH", "tb_sal_salecash_sub"}, {"CREDIT", "tb_sal_saledebit_sub"}, {"INC", "tb_sal_saleinc_sub"}};
        // Passing false leaves out the descriptions and rowitem, which brings each select to the
        // twelve columns of the returns branch.
        for (const auto& k : kinds) parts << linesSelect(QLatin1String(k[0]), QLatin1String(k[1]), false);
        // Must match linesSelect without descriptions column for column, since the database pairs
        // them by position. A return of 3 at a price of 100 comes out as quantity -3, price 100
        // and total -300, so summing quantity or total over all kinds gives the net figure.
        parts << QStringLiteral(
            "SELECT 'DEC', docno, productid, productname, vattype, storeid, -quantity, priceperunit,\n"
            "  discount, -total, -vat, unit\n"
            "FROM tb_sal_salereturn_sub");
        // Without ALL, two equal lines of one document would shrink to one row, as nothing in
        // these columns, such as a line number, keeps them apart.
        b.view(QStringLiteral("v_sal_unionall_sub"), parts.join(QStringLiteral("\nUNION ALL\n")));
    }

    // Net sales: the four kinds with stored signs; the header's grandtotal is 0 in every
    // branch, so the apportioned discount of every line is 0.
    const QString pn = personNameSql(QStringLiteral("p"), QStringLiteral("x"));
    // Starts with a blank and the alias h because it is pasted straight after a table name: 'FROM
    // tb_sal_salecash%2' becomes 'FROM tb_sal_salecash h LEFT OUTER JOIN ...'. The outer joins
    // keep a document whose customer row is missing.
    const QString personJoin = QStringLiteral(
        " h LEFT OUTER JOIN tb_ar_person p ON h.personid = p.id LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = "
        "x.prefixid");
    // The first branch names the columns and the others fill them by position. For increases and
    // returns, docno_ref therefore holds taxno_ref, docdate_ref holds taxdate_ref and
    // afterdiscount holds amount. One arg call puts the name expression and the joins into all
    // four branches. The leading letters of the marks make the kinds sort as cash, credit,
    // increase, return.
    b.view(QStringLiteral("v_sal_rep_sales"),
           QStringLiteral(
               "SELECT 'A_CASH' AS doctype, h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.taxno, NULL AS duedate,\n"
               "  0 AS credit_term, h.personid, %1 AS personname, h.transportid, h.saleid, h.product_type, h.vattype,\n"
               "  h.vatrate, 0 AS grandtotal, h.discount, h.discount_percent, h.afterdiscount, h.amountvat\n"
               "FROM tb_sal_salecash%2\n"
               "UNION ALL\n"
               "SELECT 'B_CREDIT', h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.taxno, h.duedate,\n"
               "  h.credit_term, h.personid, %1, h.transportid, h.saleid, h.product_type, h.vattype,\n"
               "  h.vatrate, 0, h.discount, h.discount_percent, h.afterdiscount, h.amountvat\n"
               "FROM tb_sal_saledebit%2\n"
               "UNION ALL\n"
               "SELECT 'C_INC', h.docno, h.docdate, h.taxno_ref, h.taxdate_ref, h.taxno, h.duedate,\n"
               "  h.credit_term, h.personid, %1, h.transportid, h.saleid, h.product_type, h.vattype,\n"
               "  h.vatrate, 0, h.discount, h.discount_percent, h.amount, h.amountvat\n"
               "FROM tb_sal_saleinc%2\n"
               "UNION ALL\n"
               "SELECT 'D_DEC', h.docno, h.docdate, h.taxno_ref, h.taxdate_ref, h.taxno, h.duedate,\n"
               "  h.credit_term, h.personid, %1, h.transportid, h.saleid, h.product_type, h.vattype,\n"
               "  h.vatrate, 0, h.discount, h.discount_percent, h.amount, h.amountvat\n"
               "FROM tb_sal_salereturn%2")
               .arg(pn, personJoin));
    // The marks are repeated from v_sal_rep_sales because v_sal_rep_netsales joins on them. A mark
    // that differed would raise no error; its documents would only lose their lines.
    b.view(QStringLiteral("v_sal_rep_sales_sub"), reportLinesUnion({{"A_CASH", "tb_sal_salecash_sub"},
                                                                    {"B_CREDIT", "tb_sal_saledebit_sub"},
                                                                    {"C_INC", "tb_sal_saleinc_sub"},
                                                                    {"D_DEC", "tb_sal_salereturn_sub"}}));
    // Registered as a function because the share of the discount is written differently per
    // engine, so the text can be made only once the Dialect is given.
    b.view(QStringLiteral("v_sal_rep_netsales"), [](const Dialect& d) {
        // The header's amounts repeat on each of its lines, so they must not be summed over rows:
        // a document with discount 100 and three lines would count 300. Line figures such as
        // quantity and total can be summed. A document without lines still gives one row, with its
        // line columns NULL.
        return QStringLiteral(
                   "SELECT h.doctype, h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.taxno, h.duedate, "
                   "h.credit_term,\n"
                   "  h.personid, h.personname, h.transportid, h.saleid, h.product_type, h.vattype, h.vatrate, "
                   "h.grandtotal,\n"
                   "  h.discount, h.discount_percent, h.afterdiscount, h.amountvat, s.groupid, s.productid, "
                   "s.productname,\n"
                   "  s.storeid, s.quantity, s.priceperunit, s.discount AS discount_sub, s.total, s.unit,\n"
                   "  CASE WHEN COALESCE(h.grandtotal, 0) = 0 THEN 0\n"
                   "       ELSE %1 END AS avgdiscount,\n"
                   "  s.rowitem\n"
                   "FROM v_sal_rep_sales h LEFT OUTER JOIN v_sal_rep_sales_sub s ON h.doctype = s.doctype AND "
                   "h.docno = s.docno")
            .arg(discountShare(d));
    });
}

// ---- Purchases --------------------------------------------------------------------------

void purchaseViews(Builder& b) {
    // The purchase counterpart of v_sal_aunion_sale, with the marks 'PC' and 'PD' and without
    // docno_ref and saleid. It must be registered before v_po_lastprice, which reads it. Each term
    // of grandtotal is guarded, so a document without VAT still gets its amount after discount.
    b.view(QStringLiteral("v_pur_aunion_purchase"),
           QStringLiteral(
               "SELECT 'PC' AS doctype, docno, docdate, taxno, docno_po, personid, transportid, description,\n"
               "  product_type, vattype, vatrate, COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0) AS grandtotal,\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_pur_purchase_cash\n"
               "UNION ALL\n"
               "SELECT 'PD', docno, docdate, taxno, docno_po, personid, transportid, description,\n"
               "  product_type, vattype, vatrate, COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0),\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_pur_purchase_debit"));
    // Both calls pass true, so the branches agree in their columns, descriptions and rowitem
    // included.
    b.view(QStringLiteral("v_pur_aunion_purchase_sub"),
           linesSelect(QStringLiteral("PC"), QStringLiteral("tb_pur_purchase_cash_sub"), true) +
               QStringLiteral("\nUNION ALL\n") +
               linesSelect(QStringLiteral("PD"), QStringLiteral("tb_pur_purchase_debit_sub"), true));

    // The inner join leaves out documents without lines, as there is no price to show for them,
    // while a missing supplier or unit only leaves its name NULL. The view sets no order: a reader
    // that wants the latest price must sort by docdate itself.
    b.view(QStringLiteral("v_po_lastprice"),
           QStringLiteral(
               "SELECT h.doctype, h.docno, h.docdate, h.personid, %1 AS personname, s.productid, s.productname,\n"
               "  s.quantity, u.unitname, s.priceperunit, s.discount, s.total\n"
               "FROM v_pur_aunion_purchase h INNER JOIN v_pur_aunion_purchase_sub s ON h.doctype = s.doctype AND "
               "h.docno = s.docno\n"
               "  LEFT OUTER JOIN tb_ap_person p ON h.personid = p.id\n"
               "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid\n"
               "  LEFT OUTER JOIN tb_ic_unit u ON s.unit = u.unitid")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x"))));

    // Year comparison: the four purchase kinds, returns negated.
    b.view(QStringLiteral("v_pur_unionall"),
           QStringLiteral(
               "SELECT 'CASH' AS doctype, docno, docdate, docno_po AS docno_ref, taxno, NULL AS duedate, 0 AS "
               "credit_term,\n"
               "  personid, product_type, vattype, vatrate, COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0) AS "
               "grandtotal,\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_pur_purchase_cash\n"
               "UNION ALL\n"
               "SELECT 'CREDIT', docno, docdate, docno_po, taxno, duedate, credit_term,\n"
               "  personid, product_type, vattype, vatrate, COALESCE(afterdiscount, 0) + COALESCE(amountvat, 0),\n"
               "  discount, discount_percent, afterdiscount, amountvat\n"
               "FROM tb_pur_purchase_debit\n"
               "UNION ALL\n"
               "SELECT 'INC', docno, docdate, taxno_ref, taxno, duedate, credit_term,\n"
               "  personid, product_type, vattype, vatrate, COALESCE(amount, 0) + COALESCE(amountvat, 0),\n"
               "  discount, discount_percent, amount, amountvat\n"
               "FROM tb_pur_purchase_inc\n"
               "UNION ALL\n"
               "SELECT 'DEC', docno, docdate, taxno_ref, taxno, duedate, credit_term,\n"
               "  personid, product_type, vattype, vatrate, -(COALESCE(amount, 0) + COALESCE(amountvat, 0)),\n"
               "  -discount, -discount_percent, -amount, -amountvat\n"
               "FROM tb_pur_purchase_return"));
    {
        // Lines for the headers of v_pur_unionall, built like those of the sales comparison and
        // marked with the same four kinds.
        QStringList parts;
        // The returns table is missing here on purpose of sign: its quantity, total and vat must
        // be negated, which linesSelect does not do.
        const char* const kinds[][2] = {{"CASH", "tb_pur_purchase_cash_sub"},
                                        {"CREDIT", "tb_pur_purchase_debit_sub"},
                                        {"INC", "tb_pur_purchase_inc_sub"}};
        // The twelve columns without descriptions are the ones that the returns branch below
        // repeats.
        for (const auto& k : kinds) parts << linesSelect(QLatin1String(k[0]), QLatin1String(k[1]), false);
        // Column by column in the order of linesSelect. A returned quantity of 2 with total 500
        // and vat 35 becomes -2, -500 and -35, while the price stays positive, so quantity times
        // price still has the sign of the total.
        parts << QStringLiteral(
            "SELECT 'DEC', docno, productid, productname, vattype, storeid, -quantity, priceperunit,\n"
            "  discount, -total, -vat, unit\n"
            "FROM tb_pur_purchase_return_sub");
        // ALL keeps equal lines of a document, which these columns alone could not tell apart.
        b.view(QStringLiteral("v_pur_unionall_sub"), parts.join(QStringLiteral("\nUNION ALL\n")));
    }

    // Net purchases: the four kinds with stored signs.
    const QString pn = personNameSql(QStringLiteral("p"), QStringLiteral("x"));
    // Differs from the fragment in salesViews only in the person table. It too opens with a blank
    // and the alias h, as it follows the table name directly.
    const QString personJoin = QStringLiteral(
        " h LEFT OUTER JOIN tb_ap_person p ON h.personid = p.id LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = "
        "x.prefixid");
    // Unlike v_sal_rep_sales, the branches work out a real grandtotal, so the discount shares of
    // the net view are real figures too. Returns keep their stored sign and a reader has to
    // subtract the 'D_DEC' rows. Increases and returns give NULL for transportid and put taxno_ref
    // where cash and credit purchases have the purchase order number.
    b.view(QStringLiteral("v_po_rep_purchases"),
           QStringLiteral(
               "SELECT 'A_CASH' AS doctype, h.docno, h.docdate, h.docno_po AS docno_ref, h.docdate_po AS docdate_ref, "
               "h.taxno,\n"
               "  NULL AS duedate, 0 AS credit_term, h.personid, %1 AS personname, h.transportid, h.product_type,\n"
               "  h.vattype, h.vatrate, COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0) AS grandtotal,\n"
               "  h.discount, h.discount_percent, h.afterdiscount, h.amountvat\n"
               "FROM tb_pur_purchase_cash%2\n"
               "UNION ALL\n"
               "SELECT 'B_CREDIT', h.docno, h.docdate, h.docno_po, h.docdate_po, h.taxno,\n"
               "  h.duedate, h.credit_term, h.personid, %1, h.transportid, h.product_type,\n"
               "  h.vattype, h.vatrate, COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0),\n"
               "  h.discount, h.discount_percent, h.afterdiscount, h.amountvat\n"
               "FROM tb_pur_purchase_debit%2\n"
               "UNION ALL\n"
               "SELECT 'C_INC', h.docno, h.docdate, h.taxno_ref, h.taxdate_ref, h.taxno,\n"
               "  h.duedate, h.credit_term, h.personid, %1, NULL, h.product_type,\n"
               "  h.vattype, h.vatrate, COALESCE(h.amount, 0) + COALESCE(h.amountvat, 0),\n"
               "  h.discount, h.discount_percent, h.amount, h.amountvat\n"
               "FROM tb_pur_purchase_inc%2\n"
               "UNION ALL\n"
               "SELECT 'D_DEC', h.docno, h.docdate, h.taxno_ref, h.taxdate_ref, h.taxno,\n"
               "  h.duedate, h.credit_term, h.personid, %1, NULL, h.product_type,\n"
               "  h.vattype, h.vatrate, COALESCE(h.amount, 0) + COALESCE(h.amountvat, 0),\n"
               "  h.discount, h.discount_percent, h.amount, h.amountvat\n"
               "FROM tb_pur_purchase_return%2")
               .arg(pn, personJoin));
    // The four marks must stay equal to those of v_po_rep_purchases, since the net view matches
    // lines to headers by mark and number.
    b.view(QStringLiteral("v_po_rep_purchases_sub"), reportLinesUnion({{"A_CASH", "tb_pur_purchase_cash_sub"},
                                                                       {"B_CREDIT", "tb_pur_purchase_debit_sub"},
                                                                       {"C_INC", "tb_pur_purchase_inc_sub"},
                                                                       {"D_DEC", "tb_pur_purchase_return_sub"}}));
    // Needs the Dialect for the exact share, so the text is made by a function here too.
    b.view(QStringLiteral("v_po_rep_netpurchase"), [](const Dialect& d) {
        // The grand total is the amount after discount plus VAT. With a discount of 100,
        // afterdiscount 900 and VAT 63 it is 963, and a line total of 250 gets 250 * 100 / 963 =
        // 25.96 as avgdiscount. The CASE gives 0 for a grand total of zero or NULL and so keeps
        // the division from a zero divisor. No rowitem is passed on, so the order of a document's
        // lines cannot be had from this view.
        return QStringLiteral(
                   "SELECT h.doctype, h.docno, h.docdate, h.taxno, h.personid, h.vattype, h.vatrate, h.grandtotal,\n"
                   "  h.discount, h.afterdiscount, h.amountvat, s.productid, s.groupid, s.quantity, "
                   "s.priceperunit,\n"
                   "  s.discount AS discount_sub, s.total, s.unit,\n"
                   "  CASE WHEN COALESCE(h.grandtotal, 0) = 0 THEN 0\n"
                   "       ELSE %1 END AS avgdiscount,\n"
                   "  h.personname\n"
                   "FROM v_po_rep_purchases h LEFT OUTER JOIN v_po_rep_purchases_sub s ON h.doctype = s.doctype "
                   "AND h.docno = s.docno")
            .arg(discountShare(d));
    });
}

// ---- Costing input ----------------------------------------------------------------------
// Every part gives DOCNO, DOCDATE, PERSONID, DESCRIPTION, PRODUCTID, PRODUCTNAME, STOREID,
// UNITID, AMOUNT (quantity), COSTPERUNIT, EFFACTSTOCK, DOCTYPE, the day-order code,
// ROWITEM, the line's number, which orders the lines of one document, and TAXNO and
// TAXNO_REF: a sale's tax invoice and the one a sales return names (empty elsewhere), by
// which the costing finds the issue a return takes back.

// The UNION ALL of the views, each read for the same columns.
QString unionAll(std::initializer_list<const char*> views, const QString& columns) {
    // Each view is read by column name, so the views may differ in column order and hold further
    // columns, but each must have all the names asked for.
    QStringList parts;
    for (const char* v : views) parts << QStringLiteral("SELECT %1 FROM %2").arg(columns, QLatin1String(v));
    return parts.join(QStringLiteral("\nUNION ALL\n"));
}

// The order codes sort as text within a day: 'A' for the opening stock, 'A' plus the kind for
// purchases ('PC' becomes 'APC'), then 'C', 'D', 'E' and 'F' for the store documents, sales under
// 'S', and 'V' last. A new kind needs a code that falls in the right place. The invoice tables are
// outer-joined with the kind inside ON, so a movement of another kind keeps its row and gets an
// empty TAXNO.
void costingViews(Builder& b) {
    // Stock movements of the trading documents; a line hangs on its header by number and kind.
    b.view(
        QStringLiteral("v_ic_warehouse"),
        QStringLiteral(
            "SELECT h.docno AS DOCNO, h.docdate AS DOCDATE, h.personid AS PERSONID, h.description AS DESCRIPTION,\n"
            "  s.productid AS PRODUCTID, s.productname AS PRODUCTNAME, s.storeid AS STOREID, s.unitid AS UNITID,\n"
            "  s.amount AS AMOUNT, s.costperunit AS COSTPERUNIT, h.effactstock AS EFFACTSTOCK,\n"
            "  CASE WHEN UPPER(SUBSTR(h.doctype, 1, 1)) = 'P' THEN 'A' || h.doctype ELSE h.doctype END AS DOCTYPE,\n"
            "  s.rowitem AS ROWITEM, COALESCE(c.taxno, d.taxno, '') AS TAXNO, COALESCE(r.taxno_ref, '') AS TAXNO_REF\n"
            "FROM tb_ic_warehouse h INNER JOIN tb_ic_warehouse_sub s ON h.docno = s.docno AND h.doctype = s.doctype\n"
            "  LEFT OUTER JOIN tb_sal_salecash c ON UPPER(h.doctype) = 'SC' AND c.docno = h.docno\n"
            "  LEFT OUTER JOIN tb_sal_saledebit d ON UPPER(h.doctype) = 'SD' AND d.docno = h.docno\n"
            "  LEFT OUTER JOIN tb_sal_salereturn r ON UPPER(h.doctype) = 'SR' AND r.docno = h.docno"));
    // Opening stock counts as a plain increase, and its bare 'A' sorts before purchases of the
    // same date, so they are costed on top of it. The inner join drops a header without lines,
    // which moves no stock.
    b.view(QStringLiteral("v_ic_calbfterm"),
           QStringLiteral(
               "SELECT h.docno AS DOCNO, h.docdate AS DOCDATE, '' AS PERSONID, h.description AS DESCRIPTION,\n"
               "  s.productid AS PRODUCTID, s.productname AS PRODUCTNAME, s.storeid AS STOREID, s.unitid AS UNITID,\n"
               "  s.qty AS AMOUNT, s.costperunit AS COSTPERUNIT, '+' AS EFFACTSTOCK, 'A' AS DOCTYPE,\n"
               "  s.rowitem AS ROWITEM, '' AS TAXNO, '' AS TAXNO_REF\n"
               "FROM tb_ic_beginterm h INNER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno"));
    // Issues ("O") and their returns; receipts ("I") and their returns: a line meets only
    // the header of its own kind.
    b.view(QStringLiteral("v_ic_caltransdraw"),
           QStringLiteral(
               "SELECT h.docno AS DOCNO, h.docdate AS DOCDATE, '' AS PERSONID, h.description AS DESCRIPTION,\n"
               "  s.productid AS PRODUCTID, s.productname AS PRODUCTNAME, s.storeid AS STOREID, s.unitid AS UNITID,\n"
               "  s.qty AS AMOUNT, s.costperunit AS COSTPERUNIT,\n"
               "  CASE WHEN h.flagdraw = 'O' THEN '-' ELSE '+' END AS EFFACTSTOCK,\n"
               "  CASE WHEN h.flagdraw = 'O' THEN 'E' ELSE 'F' END AS DOCTYPE, s.rowitem AS ROWITEM,\n"
               "  '' AS TAXNO, '' AS TAXNO_REF\n"
               "FROM tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND h.flagdraw = "
               "s.flagdraw"));
    // The flag gives the direction as in v_ic_caltransdraw, 'O' being out, but its meaning is
    // turned round: here 'I' is the receipt itself, with code 'C', and 'O' the return of a
    // receipt, with code 'D'. A receipt therefore sorts before its return, and both before the
    // day's issues.
    b.view(QStringLiteral("v_ic_caltrans"),
           QStringLiteral(
               "SELECT h.docno AS DOCNO, h.docdate AS DOCDATE, '' AS PERSONID, h.description AS DESCRIPTION,\n"
               "  s.productid AS PRODUCTID, s.productname AS PRODUCTNAME, s.storeid AS STOREID, s.unitid AS UNITID,\n"
               "  s.qty AS AMOUNT, s.costperunit AS COSTPERUNIT,\n"
               "  CASE WHEN h.flagdraw = 'O' THEN '-' ELSE '+' END AS EFFACTSTOCK,\n"
               "  CASE WHEN h.flagdraw = 'I' THEN 'C' ELSE 'D' END AS DOCTYPE, s.rowitem AS ROWITEM,\n"
               "  '' AS TAXNO, '' AS TAXNO_REF\n"
               "FROM tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = s.flagdraw"));
    // Stock adjustments sort after the day's sales: "V" for increases and decreases alike.
    b.view(QStringLiteral("v_ic_caladjuststock"),
           QStringLiteral(
               "SELECT h.docno AS DOCNO, h.docdate AS DOCDATE, '' AS PERSONID, h.description AS DESCRIPTION,\n"
               "  s.productid AS PRODUCTID, s.productname AS PRODUCTNAME, s.storeid AS STOREID, s.unitid AS UNITID,\n"
               "  s.qty AS AMOUNT, s.costperunit AS COSTPERUNIT, h.doctype AS EFFACTSTOCK, 'V' AS DOCTYPE,\n"
               "  s.rowitem AS ROWITEM, '' AS TAXNO, '' AS TAXNO_REF\n"
               "FROM tb_ic_adjuststock h INNER JOIN tb_ic_adjuststock_sub s ON h.doctype = s.doctype AND h.docno = "
               "s.docno"));
    // Registered last, as it reads the five views above. A new column has to be added to each of
    // them as well as to this list.
    b.view(QStringLiteral("v_ic_cal"),
           unionAll({"v_ic_warehouse", "v_ic_calbfterm", "v_ic_caltransdraw", "v_ic_caltrans", "v_ic_caladjuststock"},
                    QStringLiteral("DOCNO, DOCDATE, PERSONID, DESCRIPTION, PRODUCTID, PRODUCTNAME, STOREID, UNITID,\n"
                                   "  AMOUNT, COSTPERUNIT, EFFACTSTOCK, DOCTYPE, ROWITEM, TAXNO, TAXNO_REF")));
}

// ---- Quantities of the stock listings ------------------------------------------------
// One row per stock line: docno, docdate, ProductID, ProductName, unitid (the line's own),
// storeid, description, sumin and sumout (the quantity in or out, the other 0) and doctype,
// the kind's letter that orders the kinds of one day. Store transfers and counts move
// nothing here.

void stockListViews(Builder& b) {
    // The common start of the listing selects. It ends in a comma, so the text joined to it must
    // go on with the next column, and it fixes the aliases h for the header and s for the line.
    const QString cols = QStringLiteral(
        "SELECT h.docno, h.docdate, s.productid AS ProductID, s.productname AS ProductName, s.unitid, s.storeid,\n");
    // The description is a fixed Thai text instead of the header's own, and the code 'A' puts the
    // opening stock at the start of its day.
    b.view(QStringLiteral("v_ic_list_bfterm"),
           cols + QStringLiteral("  'สินค้าคงเหลือยกมา' AS description, s.qty AS sumin, 0 AS sumout, 'A' AS doctype\n"
                                 "FROM tb_ic_beginterm h INNER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno"));
    // A line hangs on its header by number and kind; a "*" movement counts neither way.
    b.view(QStringLiteral("v_ic_list_warehouse"),
           cols + QStringLiteral(
                      "  h.description, CASE WHEN h.effactstock = '+' THEN s.amount ELSE 0 END AS sumin,\n"
                      "  CASE WHEN h.effactstock = '-' THEN s.amount ELSE 0 END AS sumout,\n"
                      "  CASE WHEN UPPER(SUBSTR(h.doctype, 1, 1)) = 'P' THEN 'A' || h.doctype ELSE h.doctype END AS "
                      "doctype\n"
                      "FROM tb_ic_warehouse h INNER JOIN tb_ic_warehouse_sub s ON h.docno = s.docno AND h.doctype = "
                      "s.doctype"));
    // Here 'O' is the issue and 'I' the goods coming back. An issue of 5 gives sumin 0, sumout 5
    // and code 'E'; a return of 5 gives sumin 5, sumout 0 and code 'F'. Line and header must agree
    // in flagdraw as well as number, because an issue and a return may share a number.
    b.view(QStringLiteral("v_ic_list_transdraw"),
           cols + QStringLiteral("  CASE WHEN h.flagdraw = 'O' THEN 'เบิก สินค้า' ELSE 'คืน สินค้า' END AS description,\n"
                                 "  CASE WHEN h.flagdraw = 'I' THEN s.qty ELSE 0 END AS sumin,\n"
                                 "  CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END AS sumout,\n"
                                 "  CASE WHEN h.flagdraw = 'O' THEN 'E' ELSE 'F' END AS doctype\n"
                                 "FROM tb_ic_transdraw h INNER JOIN tb_ic_transdraw_sub s ON h.docno = s.docno AND "
                                 "h.flagdraw = s.flagdraw"));
    // The sums follow the flag as in v_ic_list_transdraw, but 'I' is now the first event and 'O'
    // the one that takes it back: a receipt of 5 gives sumin 5 and code 'C', its return sumout 5
    // and code 'D'.
    b.view(
        QStringLiteral("v_ic_list_trans"),
        cols + QStringLiteral("  CASE WHEN h.flagdraw = 'I' THEN 'รับ สินค้าสำเร็จรูป' ELSE 'คืน สินค้าสำเร็จรูป' END AS "
                              "description,\n"
                              "  CASE WHEN h.flagdraw = 'I' THEN s.qty ELSE 0 END AS sumin,\n"
                              "  CASE WHEN h.flagdraw = 'O' THEN s.qty ELSE 0 END AS sumout,\n"
                              "  CASE WHEN h.flagdraw = 'I' THEN 'C' ELSE 'D' END AS doctype\n"
                              "FROM tb_ic_trans h INNER JOIN tb_ic_trans_sub s ON h.docno = s.docno AND h.flagdraw = "
                              "s.flagdraw"));
    // The two signs get different codes, where the costing view gives both 'V'. An increase takes
    // 'A' and stands at the start of the day, a decrease takes 'Z' and stands after everything
    // else, so a running balance has the added stock before the day's sales and loses the rest
    // only at the end.
    b.view(QStringLiteral("v_ic_list_adjuststock"),
           cols + QStringLiteral(
                      "  CASE WHEN h.doctype = '+' THEN 'ปรับปรุงสินค้า เพิ่ม' ELSE 'ปรับปรุงสินค้า ลด' END AS "
                      "description,\n"
                      "  CASE WHEN h.doctype = '+' THEN s.qty ELSE 0 END AS sumin,\n"
                      "  CASE WHEN h.doctype = '-' THEN s.qty ELSE 0 END AS sumout,\n"
                      "  CASE WHEN h.doctype = '+' THEN 'A' ELSE 'Z' END AS doctype\n"
                      "FROM tb_ic_adjuststock h INNER JOIN tb_ic_adjuststock_sub s ON h.doctype = s.doctype AND "
                      "h.docno = s.docno"));
    // Every stock line of every date, without its store.
    b.view(QStringLiteral("v_ic_rep_productraw"),
           unionAll(
               {"v_ic_list_bfterm", "v_ic_list_warehouse", "v_ic_list_transdraw", "v_ic_list_trans",
                "v_ic_list_adjuststock"},
               QStringLiteral("docno, docdate, productid, productname, unitid, description, sumin, sumout, doctype")));
    // The opening stock report: every header with its lines and each line's unit name; a
    // header without lines gives one row with empty line fields.
    b.view(QStringLiteral("v_ic_rep_beginterm"),
           QStringLiteral("SELECT h.docno, h.docdate, h.description, s.productid AS ProductID, s.productname AS "
                          "ProductName,\n"
                          "  s.storeid, s.unitid, u.unitname, s.qty, s.costperunit, s.total, s.rowitem\n"
                          "FROM tb_ic_beginterm h LEFT OUTER JOIN tb_ic_beginterm_sub s ON h.docno = s.docno\n"
                          "  LEFT OUTER JOIN tb_ic_unit u ON s.unitid = u.unitid"));
}

// ---- The search lists of the trading documents ----------------------------------------
// One row per document with the person's name after its prefix and the total (amount
// after discount plus VAT): what the documents' find offers.
void tradingSearchViews(Builder& b) {
    // One row of the table below. The texts go into the view as SQL without any quoting, so they
    // must be valid column lists written for the alias h.
    struct View {
        const char* view;
        const char* table;
        const char* person;  // tb_ar_person or tb_ap_person
        // Must begin with the columns that should come first in the list and carry no trailing
        // comma, because the template adds the comma itself.
        const char* fields;  // the document's own columns before the person
        const char* tail;    // after the name
        // A bare column name without 'h.', which the template puts before it; the two column lists
        // above do carry it.
        const char* amount;  // afterdiscount, or a note's amount
    };
    // Sales read their customer from tb_ar_person and purchases their supplier from tb_ap_person.
    // Increases and returns total amount, the others afterdiscount. The last entry also passes on
    // use_yn and iscancel, so its readers can filter by them; the view itself leaves no document
    // out.
    const View views[] = {
        {"v_sal_ssalecash", "tb_sal_salecash", "tb_ar_person", "h.docno, h.docdate, h.taxno, h.docno_ref, h.docno_po",
         "h.saleid, h.description", "afterdiscount"},
        {"v_sal_ssaledebit", "tb_sal_saledebit", "tb_ar_person", "h.docno, h.docdate, h.taxno, h.docno_ref, h.docno_po",
         "h.saleid, h.description", "afterdiscount"},
        {"v_sal_ssalereturn", "tb_sal_salereturn", "tb_ar_person", "h.docno, h.docdate, h.taxno, h.taxno_ref",
         "h.saleid, h.description", "amount"},
        {"v_sal_ssaleinc", "tb_sal_saleinc", "tb_ar_person", "h.docno, h.docdate, h.taxno, h.taxno_ref",
         "h.saleid, h.description", "amount"},
        {"v_pur_spurchase_cash", "tb_pur_purchase_cash", "tb_ap_person",
         "h.docno, h.docdate, h.taxno, h.docno_po AS docno_ref", "h.description", "afterdiscount"},
        {"v_pur_spurchase_debit", "tb_pur_purchase_debit", "tb_ap_person",
         "h.docno, h.docdate, h.taxno, h.docno_po AS docno_ref", "h.description", "afterdiscount"},
        {"v_pur_spurchase_return", "tb_pur_purchase_return", "tb_ap_person", "h.docno, h.docdate, h.taxno, h.taxno_ref",
         "h.description", "amount"},
        {"v_pur_spurchase_inc", "tb_pur_purchase_inc", "tb_ap_person", "h.docno, h.docdate, h.taxno, h.taxno_ref",
         "h.description", "amount"},
        {"v_pur_spurchase_sheet", "tb_pur_purchase_sheet", "tb_ap_person", "h.docno, h.docdate",
         "h.description, h.use_yn, h.iscancel", "afterdiscount"},
    };
    // The outer joins keep a document whose person row is gone; its personname is NULL while
    // personid still shows the stored code. Both terms of total are guarded, so a document without
    // VAT has a total.
    for (const View& v : views)
        b.view(
            QLatin1String(v.view),
            QStringLiteral("SELECT %1, h.personid, %2 AS personname, %3,\n"
                           "  COALESCE(h.%4, 0) + COALESCE(h.amountvat, 0) AS total\n"
                           "FROM %5 h\n"
                           "  LEFT OUTER JOIN %6 p ON h.personid = p.id\n"
                           "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
                .arg(QLatin1String(v.fields), personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                     QLatin1String(v.tail), QLatin1String(v.amount), QLatin1String(v.table), QLatin1String(v.person)));
}

// The other income and expense documents' find: the person's name after its prefix and
// the grand total (amount after discount plus VAT).
void otherIncomeSearchViews(Builder& b) {
    // The lambda may be called after the loop has ended, so it captures the names by value.
    // QLatin1String copies only a pointer and a length, which is enough here because string
    // literals live as long as the program. The captures are written with initialisers because
    // C++17 does not let a lambda capture a structured binding by its plain name.
    for (const auto& [view, table, person] : {std::tuple{"v_gl_sincome", "tb_gl_income", "tb_ar_person"},
                                              std::tuple{"v_gl_sexpense", "tb_gl_expense", "tb_ap_person"}})
        // The kind's rows are tried as the number's order reads them, not read by the key's range.
        b.view(QLatin1String(view), [table = QLatin1String(table), person = QLatin1String(person)](const Dialect& d) {
            // Only rows whose apprecord is 'SYS' are listed. The column goes through the Dialect
            // instead of being written plainly, so that the engine does not choose the key's range
            // for this test.
            return QStringLiteral(
                       "SELECT h.docno, h.docdate, h.taxno, h.personid, %1 AS personname, h.description,\n"
                       "  COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0) AS total\n"
                       "FROM %2 h\n"
                       "  LEFT OUTER JOIN %3 p ON h.personid = p.id\n"
                       "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid\n"
                       "WHERE %4 = 'SYS'")
                .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), table, person,
                     d.outsideIndexRanges(QStringLiteral("h.apprecord")));
        });
}

// ---- Quotations and the tax invoices of sales -----------------------------------------
// What stored cash and credit sales took of each quotation, what is left of it, the
// quotations' search list and the sales' tax invoices a return or increase may correct.
void salesReferenceViews(Builder& b) {
    // Per quotation and product: the quantity of every stored cash and credit sale line
    // whose header names the quotation, both in capitals: numbers and codes match whatever
    // their letter case.
    b.view(QStringLiteral("v_sal_sum_sale"),
           QStringLiteral(
               "SELECT UPPER(h.docno_ref) AS docno_ref, UPPER(s.productid) AS productid, SUM(s.quantity) AS quantity\n"
               "FROM v_sal_aunion_sale h\n"
               "  LEFT OUTER JOIN v_sal_aunion_sale_sub s ON h.doctype = s.doctype AND h.docno = s.docno\n"
               "GROUP BY UPPER(h.docno_ref), UPPER(s.productid)"));
    // The open products of each quotation: the sum over its lines of the product of (line
    // quantity less the quantity sold) above zero.
    b.view(QStringLiteral("v_sal_sum_sale_remain"),
           QStringLiteral("SELECT q.docno, q.productid, MAX(q.quantity) AS QtyOrder, MAX(d.quantity) AS QtyIn,\n"
                          "  SUM(COALESCE(q.quantity, 0)) - COUNT(*) * COALESCE(MAX(d.quantity), 0) AS QtyRemain\n"
                          "FROM tb_sal_quotation_sub q\n"
                          "  LEFT OUTER JOIN v_sal_sum_sale d\n"
                          "    ON UPPER(q.productid) = d.productid AND UPPER(q.docno) = d.docno_ref\n"
                          "GROUP BY q.docno, q.productid\n"
                          "HAVING SUM(COALESCE(q.quantity, 0)) - COUNT(*) * COALESCE(MAX(d.quantity), 0) > 0"));
    // Cancelled quotations are listed too, with iscancel passed on for the reader to judge. Here
    // amount and vat keep their NULLs, while total counts a missing one as zero.
    b.view(QStringLiteral("v_sal_squotation"),
           QStringLiteral("SELECT h.docno, h.docdate, h.personid, %1 AS personname, h.saleid, h.description,\n"
                          "  h.afterdiscount AS amount, h.amountvat AS vat,\n"
                          "  COALESCE(h.afterdiscount, 0) + COALESCE(h.amountvat, 0) AS total, h.iscancel\n"
                          "FROM tb_sal_quotation h\n"
                          "  LEFT OUTER JOIN tb_ar_person p ON h.personid = p.id\n"
                          "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x"))));
    // Reads the union of cash and credit sales, so increases and returns cannot themselves be
    // picked as the invoice to correct. The total is the union's grandtotal, already guarded
    // against NULL there.
    b.view(QStringLiteral("v_sal_staxno_ref"),
           QStringLiteral("SELECT h.doctype, h.docno, h.taxno, h.docdate, h.personid, %1 AS personname, h.saleid,\n"
                          "  h.description, h.grandtotal AS total\n"
                          "FROM v_sal_aunion_sale h\n"
                          "  LEFT OUTER JOIN tb_ar_person p ON h.personid = p.id\n"
                          "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x"))));
}

}  // namespace

// A view that reads another must be registered after it, both within a helper and between helpers.
// When adding a view, place it below everything its FROM clause names, and keep the calls further
// down in their order.
void defineViews(Builder& b) {
    // ---- Users and rights ----
    b.view(QStringLiteral("v_sys_adetailuser"),
           QStringLiteral(
               "SELECT u.groupid AS GroupID, g.groupname AS GroupName, u.userid AS UserID, e.empname AS UserName,\n"
               "  u.description AS Description, u.password AS Password, u.revoke AS REVOKE, r.menuid AS MenuID,\n"
               "  m.menuname1 AS MenuName1, r.permission AS Permission, m.menutype AS MenuType,\n"
               "  u.allowsetpermission AS AllowSetPermission, u.empid AS EmpID\n"
               "FROM tb_sys_user u\n"
               "  LEFT OUTER JOIN tb_sys_groupuser g ON u.groupid = g.groupid\n"
               "  LEFT OUTER JOIN tb_sys_employee e ON u.empid = e.empid\n"
               "  LEFT OUTER JOIN tb_sys_userpermission r ON u.userid = r.userid AND u.groupid = r.groupid\n"
               "  LEFT OUTER JOIN tb_sys_menu m ON r.menuid = m.menuid"));
    // Every menu item with the group rights rows that name it. The rights and groups are
    // joined in a derived table: SQLite's schema check (ALTER TABLE ... DROP COLUMN) cannot
    // resolve columns of a bracketed join.
    b.view(QStringLiteral("v_sys_agroupuser"),
           QStringLiteral(
               "SELECT g.groupid AS GroupID, g.groupname AS GroupName, g.description AS Description,\n"
               "  g.permission AS Permission, m.menuid AS MenuID, m.menuname1 AS MenuName1, m.menutype AS MenuType\n"
               "FROM tb_sys_menu m\n"
               "  LEFT OUTER JOIN (SELECT r.menuid, r.permission, u.groupid, u.groupname, u.description\n"
               "    FROM tb_sys_grouppermission r INNER JOIN tb_sys_groupuser u ON r.groupid = u.groupid) g\n"
               "    ON g.menuid = m.menuid"));
    // Starts from the history, so entries of an employee who is no longer in tb_sys_employee stay,
    // with EmpName NULL.
    b.view(
        QStringLiteral("v_sys_alogin_logout"),
        QStringLiteral("SELECT h.empid AS EmpID, e.empname AS EmpName, h.BRecDate, h.BRecTime, h.NRecDate, h.NRecTime\n"
                       "FROM tb_sys_history h LEFT OUTER JOIN tb_sys_employee e ON h.empid = e.empid"));

    // ---- Customers, suppliers and the company's people ----
    b.view(QStringLiteral("v_ar_sperson"), personSearchView(QStringLiteral("tb_ar_person")));
    // Differs from the customers' list in the table only; both take their text from
    // personSearchSelect, so a change there reaches both lists.
    b.view(QStringLiteral("v_ap_sperson"), personSearchView(QStringLiteral("tb_ap_person")));
    b.view(QStringLiteral("v_sys_svendercode"),
           QStringLiteral("SELECT p.id AS personid, x.prefixname || ' ' || p.name AS personname, "
                          "COALESCE(v.vendercode, '') AS vendercode\n"
                          "FROM tb_sys_vendercode v LEFT OUTER JOIN tb_ar_person p ON v.personid = p.id\n"
                          "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid"));
    // Takes personid from the vender code row itself, so a code whose customer is missing keeps
    // its id and only the name is NULL.
    b.view(QStringLiteral("v_sys_rep_vender"),
           QStringLiteral("SELECT v.personid, %1 AS personname, v.vendercode\n"
                          "FROM tb_sys_vendercode v LEFT OUTER JOIN tb_ar_person p ON v.personid = p.id\n"
                          "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
               .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x"))));
    // The seven address views, in the order the address repair rebuilds them.
    b.view(QStringLiteral("v_ap_label"), labelView(QStringLiteral("tb_ap_person")));
    // Suppliers pass false, so personname ends with the name itself.
    b.view(QStringLiteral("v_ap_rep_apperson"), personListView(QStringLiteral("tb_ap_person"), false));
    b.view(QStringLiteral("v_ar_label"), labelView(QStringLiteral("tb_ar_person")));
    // Customers pass true and get one blank after the name. The two lists therefore differ in more
    // than their table.
    b.view(QStringLiteral("v_ar_rep_arperson"), personListView(QStringLiteral("tb_ar_person"), true));
    b.view(QStringLiteral("v_pur_aaddress_ap"), documentAddressView(QStringLiteral("tb_ap_person")));
    b.view(QStringLiteral("v_sal_aaddress_ar"), documentAddressView(QStringLiteral("tb_ar_person")));
    b.view(QStringLiteral("v_sys_rep_person"), companyPersonView());

    // ---- Banks and transport ----
    b.view(QStringLiteral("v_sys_rep_bankbook"),
           QStringLiteral(
               "SELECT k.acc_type AS typeid, t.typename, k.acc_id, k.acc_name, k.bankid, n.bankname AS BankName,\n"
               "  k.bankbranchid, r.bankbranchname, k.bf_term\n"
               "FROM tb_sys_bankbook k\n"
               "  LEFT OUTER JOIN tb_sys_type_bankbook t ON k.acc_type = t.typeid\n"
               "  LEFT OUTER JOIN tb_sys_bank n ON k.bankid = n.bankid\n"
               "  LEFT OUTER JOIN tb_sys_bankbranch r ON k.bankbranchid = r.bankbranchid"));
    // Every transport kind with its rate rows; a kind without rows appears once.
    b.view(QStringLiteral("v_sal_stransport_unit"),
           QStringLiteral("SELECT t.transportid, t.transportname, s.unitid, u.unitname, s.transport_value, s.row_item\n"
                          "FROM tb_sys_transport t\n"
                          "  LEFT OUTER JOIN tb_sys_transport_sub s ON t.transportid = s.transportid\n"
                          "  LEFT OUTER JOIN tb_ic_unit u ON s.unitid = u.unitid"));

    // ---- Ledger ----
    // The journal as the ledger reports read it: one row per line of every voucher, posted
    // or not; a voucher without lines gives one row whose line columns are NULL.
    b.view(
        QStringLiteral("v_gl_listtrans"),
        QStringLiteral(
            "SELECT h.apprecord, h.bookid, h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.description, h.total,\n"
            "  h.postgl, s.accno, a.accname, a.accname_eng, s.depid, s.projectid, s.amountdr, s.amountcr, s.rowitem\n"
            "FROM tb_gl_trans h\n"
            "  LEFT OUTER JOIN tb_gl_transsub s ON h.bookid = s.bookid AND h.docno = s.docno\n"
            "  LEFT OUTER JOIN tb_gl_accchart a ON s.accno = a.accno"));
    // The journal and the archive of cancelled vouchers as the journal listings read them:
    // one row per line, a voucher without lines giving one row whose line columns are NULL.
    b.view(
        QStringLiteral("v_gl_rep_gltrans"),
        QStringLiteral(
            "SELECT h.apprecord, h.bookid, h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.description, h.total,\n"
            "  h.postgl, s.accno, a.accname, a.accname_eng, s.depid, s.projectid, s.amountdr, s.amountcr, s.rowitem\n"
            "FROM tb_gl_trans h\n"
            "  LEFT OUTER JOIN tb_gl_transsub s ON h.bookid = s.bookid AND h.docno = s.docno\n"
            "  LEFT OUTER JOIN tb_gl_accchart a ON s.accno = a.accno"));
    // The archive has no postgl column here; it gives recdate and desccancel instead. The
    // remaining columns carry the same names as in v_gl_rep_gltrans, so the two listings can share
    // their handling of them.
    b.view(QStringLiteral("v_gl_rep_cancel"),
           QStringLiteral(
               "SELECT h.apprecord, h.bookid, h.docno, h.docdate, h.docno_ref, h.docdate_ref, h.description, h.total,\n"
               "  h.recdate, h.desccancel, s.accno, a.accname, a.accname_eng, s.depid, s.projectid, s.amountdr,\n"
               "  s.amountcr, s.rowitem\n"
               "FROM tb_gl_cancel h\n"
               "  LEFT OUTER JOIN tb_gl_cancelsub s ON h.bookid = s.bookid AND h.docno = s.docno\n"
               "  LEFT OUTER JOIN tb_gl_accchart a ON s.accno = a.accno"));
    // The join is by year alone, so each row of tb_gl_period repeats once for each period row of
    // its year: twelve periods give twelve rows. A year without periods gives one row with the
    // period columns NULL.
    b.view(QStringLiteral("v_gl_listperiod"),
           QStringLiteral("SELECT p.glyear, p.glmonth, p.glday, s.glperiod, s.bdate, s.ndate, s.gllock\n"
                          "FROM tb_gl_period p LEFT OUTER JOIN tb_gl_periodsub s ON p.glyear = s.glyear"));
    // One row per pattern line, with the names of branch, book and account looked up by outer
    // joins. An unknown code therefore leaves a NULL name and does not hide the line, and a
    // pattern without lines still shows once.
    b.view(QStringLiteral("v_gl_rep_pattern_sys"),
           QStringLiteral(
               "SELECT h.patternid, h.patternname, h.branchid, br.branchname, h.bookid, bk.bookname, h.description,\n"
               "  s.row_desc, s.accno, a.accname, s.drcr, s.filltype, s.rowitem\n"
               "FROM tb_gl_pattern_voucher h\n"
               "  LEFT OUTER JOIN tb_gl_pattern_voucher_sub s ON h.patternid = s.patternid\n"
               "  LEFT OUTER JOIN tb_sys_branch br ON h.branchid = br.branchid\n"
               "  LEFT OUTER JOIN tb_gl_book bk ON h.bookid = bk.bookid\n"
               "  LEFT OUTER JOIN tb_gl_accchart a ON s.accno = a.accno"));
    // Template lines store a varid where pattern lines store a text, so row_desc comes from
    // tb_gl_variable and is NULL for a line whose variable is not found. The column name is kept
    // equal to the one in v_gl_rep_pattern_sys; filltype has no counterpart here.
    b.view(
        QStringLiteral("v_gl_rep_pattern_user"),
        QStringLiteral("SELECT h.tempid, h.tempname, h.branchid, br.branchname, h.bookid, bk.bookname, h.description,\n"
                       "  v.varname AS row_desc, s.accno, a.accname, s.drcr, s.rowitem\n"
                       "FROM tb_gl_template h\n"
                       "  LEFT OUTER JOIN tb_gl_template_sub s ON h.tempid = s.tempid\n"
                       "  LEFT OUTER JOIN tb_gl_variable v ON s.varid = v.varid\n"
                       "  LEFT OUTER JOIN tb_sys_branch br ON h.branchid = br.branchid\n"
                       "  LEFT OUTER JOIN tb_gl_book bk ON h.bookid = bk.bookid\n"
                       "  LEFT OUTER JOIN tb_gl_accchart a ON s.accno = a.accno"));

    // ---- Receivables and payables ----
    defineDebtReferenceViews(b);
    // Customers and suppliers have tables of the same shape whose names differ only in 'ar' and
    // 'ap', so one text serves both sides and a change to it reaches both.
    for (const char* side : {"ar", "ap"}) {
        const QString s = QString::fromLatin1(side);
        // The stored names shift on the way out: basevat is shown as amount, and the stored
        // amount, which is shown as total, already includes the VAT. Nothing is added up here,
        // unlike in the find lists of other documents. The side's marker stands in two table names
        // and one argument fills both.
        b.view(QStringLiteral("v_%1_sbeginterm").arg(s),
               QStringLiteral("SELECT b.docno, b.docdate, b.sendno, b.taxno, b.personid, %1 AS personname,\n"
                              "  b.basevat AS amount, b.vat, b.amount AS total\n"
                              "FROM tb_%2_beginterm b LEFT OUTER JOIN tb_%2_person p ON b.personid = p.id\n"
                              "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
                   .arg(personNameSql(QStringLiteral("p"), QStringLiteral("x")), s));
    }

    defineDebtViews(b);
    // The debt documents' find lists: every row of the table, whatever its module (the
    // credit sales' and purchases' too), an adjustment's by its sign.
    for (const char* side : {"ar", "ap"}) {
        const QString s = QString::fromLatin1(side);
        // Filled in two steps. This arg call puts in the person's name and the side, and puts the
        // markers %1 and %2 back in as plain text for the optional doctype column and the table
        // name. That works because the call does not look again at what it inserted. A document
        // without a person shows '-' as its personid.
        const QString list =
            QStringLiteral(
                "SELECT c.apprecord, %1c.docno, c.docdate, c.taxno, COALESCE(c.personid, '-') AS personid,\n"
                "  %2 AS personname, c.description,\n"
                "  COALESCE(c.afterdiscount, 0) + COALESCE(c.amountvat, 0) AS total\n"
                "FROM %3 c LEFT OUTER JOIN tb_%4_person p ON c.personid = p.id\n"
                "  LEFT OUTER JOIN tb_sys_prefix x ON p.prefixid = x.prefixid")
                .arg(QStringLiteral("%1"), personNameSql(QStringLiteral("p"), QStringLiteral("x")),
                     QStringLiteral("%2"), s);
        // The table name repeats the side, so 'ar' leads to tb_ar_createar and the view
        // v_ar_screatear.
        const QString create = s == QLatin1String("ar") ? QStringLiteral("createar") : QStringLiteral("createap");
        const QString adjust = s == QLatin1String("ar") ? QStringLiteral("adjustar") : QStringLiteral("adjustap");
        // The first marker gets the empty text because this table's list has no doctype column;
        // the comma belongs to the inserted piece, so none is left over.
        b.view(QStringLiteral("v_%1_s%2").arg(s, create),
               list.arg(QString(), QStringLiteral("tb_%1_%2").arg(s, create)));
        // Makes two views of one table: for 'ar', v_ar_sadjustar_inc with doc_effact '+' and
        // v_ar_sadjustar_dec with '-'. A row with another sign, or with NULL, appears in neither.
        // The WHERE text is filled by its own arg call, so its %1 is the sign and not the list's
        // marker.
        for (const char* sign : {"inc", "dec"})
            b.view(
                QStringLiteral("v_%1_s%2_%3").arg(s, adjust, QLatin1String(sign)),
                list.arg(QStringLiteral("c.doctype, "), QStringLiteral("tb_%1_%2").arg(s, adjust)) +
                    QStringLiteral("\nWHERE c.doc_effact = '%1'")
                        .arg(QLatin1String(sign) == QLatin1String("inc") ? QStringLiteral("+") : QStringLiteral("-")));
    }

    // Must stay ahead of salesReferenceViews, whose views read v_sal_aunion_sale and its lines.
    salesViews(b);
    purchaseViews(b);
    tradingSearchViews(b);
    otherIncomeSearchViews(b);
    // Reads only views registered by salesViews or within the function itself, besides tables, so
    // it may move down but not above that call.
    salesReferenceViews(b);
    costingViews(b);
    stockListViews(b);
    defineSalesReportViews(b);
    definePurchaseReportViews(b);
    defineBankViews(b);
    defineVatViews(b);
    defineChequeViews(b);
    defineBankReportViews(b);
    // The person's prefix still stands before the name in these two views; what they leave out is
    // the words before the address parts.
    b.view(QStringLiteral("v_ar_label_noprefix"), plainLabelView(QStringLiteral("tb_ar_person")));
    b.view(QStringLiteral("v_ap_label_noprefix"), plainLabelView(QStringLiteral("tb_ap_person")));
    for (const char* side : {"ar", "ap"}) {
        const QString s = QString::fromLatin1(side), person = QStringLiteral("tb_%1_person").arg(s);
        // The single argument fills both places of %1, so 'ar' gives v_ar_rep_createar over
        // tb_ar_createar. Passing false leaves out the two columns that belong to adjustments.
        b.view(QStringLiteral("v_%1_rep_create%1").arg(s),
               debtListingView(QStringLiteral("tb_%1_create%1").arg(s), person, false));
        // Passing true adds doctype and doc_effact. Increases and decreases share this one view,
        // so a reader must look at doc_effact to know which way an amount counts.
        b.view(QStringLiteral("v_%1_rep_adjust%1").arg(s),
               debtListingView(QStringLiteral("tb_%1_adjust%1").arg(s), person, true));
    }

    defineUsedViews(b);
}

}  // namespace schema
