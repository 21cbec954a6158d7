/*
 * Copies the chosen kinds of master records from an Access file into the ledger's tables. Each
 * kind is one entry of a static list, and the counting, the view check and the import all work
 * from that list. For each kind, importVarnok reads the file's table through AccessSource into the
 * copy engine's rows, then empties the destination but for kept codes, then writes. Reading comes
 * first so that an unreadable row ends the import before that kind's destination is touched. The
 * emptying names a view per kind, and importVarnok does not check that it exists;
 * ensureVarnokViews does.
 */
#include "upkeep/copying/VarnokImport.h"

#include "catalog/CompanyViews.h"
#include "db/AccessFile.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "runs/LedgerRun.h"
#include "schema/SchemaRegistry.h"

#include <QSet>

namespace {

using C = CopyColumn;

CopyColumn text(const char* destination, const char* source, bool required = false) {
    return C::from(QString::fromLatin1(destination), QString::fromLatin1(source), true, required);
}
CopyColumn empty(const char* destination) { return C::fixed(QString::fromLatin1(destination), QStringLiteral("")); }
// The cast makes this a 64-bit integer, unlike the fixed digits written as text, such as
// black_list.
CopyColumn zero(const char* destination) { return C::fixed(QString::fromLatin1(destination), qint64(0)); }

// The in-use view's name is derived from the destination: tb_gl_book gives v_used_tb_gl_book. A
// new kind therefore needs a view of that name. The caption is decoded as UTF-8 because it is
// Thai; table and column names go through Latin-1.
VarnokKind kind(const char* caption, const char* source, const char* destination, const char* key,
                QVector<CopyColumn> columns) {
    VarnokKind k;
    k.mapping.caption = QString::fromUtf8(caption);
    k.mapping.sourceTable = QString::fromLatin1(source);
    k.mapping.destination = QString::fromLatin1(destination);
    k.mapping.columns = std::move(columns);
    k.keyColumn = QString::fromLatin1(key);
    k.inUseView = QStringLiteral("v_used_") + k.mapping.destination;
    return k;
}

// The persons' columns 1 to 27; the customers add theirs after.
QVector<CopyColumn> personColumns(const char* creditTerm) {
    // Only the source of credit_term differs between the two person tables: creditday for
    // tb_ap_person, billcredit for tb_ar_person.
    return {text("id", "code"),
            empty("prefixid"),
            text("name", "name1", true),
            empty("address"),
            empty("moo"),
            empty("soi"),
            empty("road"),
            empty("district"),
            empty("zone"),
            empty("province"),
            empty("postcode"),
            text("telephone", "telephone"),
            text("fax", "fax"),
            empty("country"),
            zero("tumbontype"),
            zero("aumpertype"),
            text("email", "emailaddress"),
            empty("contactname"),
            text("tax_no", "taxno"),
            C::fixed(QStringLiteral("tax_status"), QStringLiteral("1")),
            empty("send_address1"),
            empty("send_address2"),
            empty("send_address3"),
            empty("comment"),
            text("acc_no", "accountcode"),
            zero("credit_money"),
            C::from(QStringLiteral("credit_term"), QString::fromLatin1(creditTerm), false, true)};
}

}  // namespace

// A kind's number is its index here, 0 for the books to 8 for the bank branches. Callers pass
// these numbers and get them back in the results, so reordering the entries changes what a number
// selects. The list is built once, on first use.
const QVector<VarnokKind>& varnokKinds() {
    static const QVector<VarnokKind> kinds = [] {
        // The shared 27 columns plus these six make 33 for tb_ar_person.
        QVector<CopyColumn> customers = personColumns("billcredit");
        customers << zero("pricesale_level") << C::fixed(QStringLiteral("black_list"), QStringLiteral("0"))
                  << zero("discount_FFA") << zero("discount_FFD") << zero("discount_NSD") << zero("discount_REDATE");
        // The chart's typeid has no column of its own in the source: it is taken from the account
        // code through firstChar(). A branch code passes through lastChars(5), so 00112345 is
        // stored as 12345.
        return QVector<VarnokKind>{
            kind("ข้อมูลสมุดบัญชี", "vkglbook", "tb_gl_book", "bookid",
                 {text("bookid", "code"), C::from(QStringLiteral("bookname"), QStringLiteral("name"), false, true)}),
            kind("ข้อมูลผังบัญชี", "vkchartofaccount", "tb_gl_accchart", "accno",
                 {C::from(QStringLiteral("accno"), QStringLiteral("code"), true, true), text("accname", "name1", true),
                  C::from(QStringLiteral("typeid"), QStringLiteral("code"), true, true).with(firstChar())}),
            kind("ข้อมูลหมวดสินค้า", "vkitemcategory", "tb_ic_productgroup", "groupid",
                 {text("groupid", "code"), text("groupname", "name", true)}),
            kind("ข้อมูลสินค้า", "vkitem", "tb_ic_product", "productid",
                 {text("productid", "code", true), text("productname", "name1", true), empty("acc_dr"), empty("acc_cr"),
                  text("groupid", "categorycode"), empty("description"), empty("PictureName"),
                  C::fixed(QStringLiteral("vattype"), QStringLiteral("V")), empty("default_unit"),
                  C::fixed(QStringLiteral("many_unit_yn"), QStringLiteral("N")), zero("WeightPack")}),
            kind("ข้อมูลหน่วยนับ", "vkitemunit", "tb_ic_unit", "unitid",
                 {text("unitid", "code"), text("unitname", "name", true)}),
            kind("ข้อมูลเจ้าหนี้", "vkap", "tb_ap_person", "id", personColumns("creditday")),
            kind("ข้อมูลลูกหนี้", "vkar", "tb_ar_person", "id", customers),
            kind("ข้อมูลธนาคาร", "vkbank", "tb_sys_bank", "bankid",
                 {text("bankid", "code"), text("bankname", "name", true)}),
            kind("ข้อมูลสาขาธนาคาร", "vkbankbranch", "tb_sys_bankbranch", "bankbranchid",
                 {text("bankbranchid", "code").with(lastChars(5)), text("bankbranchname", "name", true)}),
        };
    }();
    return kinds;
}

namespace {

// Lets the copy engine pull rows from one Access table, which this object owns.
class AccessSource : public CopySource {
public:
    AccessSource(std::unique_ptr<accessdb::Table> t, const QString& caption)
        : m_table(std::move(t)), m_caption(caption) {}
    qint64 rowCount() const override { return m_table->rowCount(); }
    // A row or a table the file cannot give whole ends the kind, named by its caption.
    bool next() override {
        try {
            return m_table->next();
        } catch (const CopyFailure&) {
            // CopyFailure is itself an SvError, so this handler must stand first; otherwise the
            // one below would replace the failure's own details with the bare caption.
            throw;
        } catch (const SvError& e) {
            throw CopyFailure(m_caption, 0, QString(), e.description());
        }
    }
    QVariant value(int column) const override { return m_table->value(column); }

private:
    std::unique_ptr<accessdb::Table> m_table;
    QString m_caption;
};

// Returns only with the file open; both failures throw BadFileName. A path of blanks counts as
// none chosen, but any other path is opened untrimmed.
void openFile(accessdb::File& file, const QString& path) {
    QString why;
    if (path.trimmed().isEmpty()) throw SvError(SvError::BadFileName, QStringLiteral("ยังไม่ได้เลือกไฟล์ข้อมูล"));
    if (!file.open(path, &why)) throw SvError(SvError::BadFileName, why);
}

}  // namespace

QVector<VarnokCount> varnokCounts(Connection& conn, const QString& path, const QVector<int>& kinds) {
    accessdb::File file;
    openFile(file, path);
    QVector<VarnokCount> out;
    for (int k : kinds) {
        const VarnokKind& kd = varnokKinds().at(k);
        VarnokCount c;
        c.kind = k;
        c.rowsNow = toInteger(conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kd.mapping.destination)));
        // No columns are asked for, since only the row count is used.
        c.rowsInFile = file.read(kd.mapping.sourceTable, {})->rowCount();
        out << c;
    }
    return out;
}

// Creates nothing: it stops at the first missing view. It covers all the kinds, not just those
// chosen for a run.
bool ensureVarnokViews(Connection& conn) {
    for (const VarnokKind& k : varnokKinds())
        if (!uf_isexists_view(conn, k.inUseView)) return false;
    return true;
}

// Works in the order of the given numbers and neither commits nor rolls back: a failure leaves as
// an exception, with earlier kinds already written on the run's connection.
QVector<VarnokResult> importVarnok(LedgerRun& run, const QString& path, const QVector<int>& kinds) {
    accessdb::File file;
    openFile(file, path);
    Connection& conn = run.conn();
    CopyEngine engine(run, schema::Registry::instance());
    QVector<VarnokResult> results;
    // One step more than the loop reports: nine kinds set ten steps, and the tenth is not taken
    // here.
    run.setSteps(int(kinds.size()) + 1);
    for (int k : kinds) {
        const VarnokKind& kd = varnokKinds().at(k);
        const CopyMapping& m = kd.mapping;
        run.step(m.caption);
        std::unique_ptr<accessdb::Table> table;
        try {
            table = file.read(m.sourceTable, m.sourceColumns());
        } catch (const SvError& e) {
            throw CopyFailure(m.caption, 0, QString(), e.description());
        }
        // Must be taken before the move below, which leaves table null.
        const qint64 inFile = table->rowCount();
        AccessSource source(std::move(table), m.caption);
        const CopyRows rows = engine.read(m, source);
        // The rows are passed so that codes the file also holds can be told from those it lacks.
        // With A, B and C in the destination, A and B in use, and A and D in the file, B stays, A
        // and C go, and A and D are written.
        const qint64 kept = emptyButUsed(conn, m, rows, kd.keyColumn, kd.inUseView);
        VarnokResult r;
        r.kind = k;
        r.written = engine.write(m, rows);
        // The question showed the file's count: any other count written is no success.
        if (r.written != inFile)
            throw CopyFailure(m.caption, 0, QString(),
                              QStringLiteral("ไฟล์มี %1 แถว แต่เขียนได้ %2 แถว").arg(inFile).arg(r.written));
        // Kept codes are outside the check above: in that example written is 2, matching the file,
        // and kept is 1, while the table ends with three rows.
        r.kept = kept;
        results << r;
    }
    return results;
}
