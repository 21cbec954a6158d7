/*
 * Brings each posting table to the registry's source columns and primary key. Within a table the
 * columns come before the key, since the new key may contain them, and journal rows get their book
 * before the key is compared. With `lacked`, a column that is present but was missing from the
 * loaded rows is treated like one just added. A table whose key already matches is not rebuilt.
 */
#include "upgrade/PostingSourceKeys.h"

#include "core/SvError.h"
#include "db/Connection.h"
#include "schema/StructureUpkeep.h"

namespace {

struct SourceColumns {
    const char* table;
    // Unused places hold nullptr, which the loops skip. The order counts: tb_Sys_TransferMoney
    // needs apprecord before bookid, because filling the book reads apprecord.
    const char* columns[3];
};

// Rows stored before these columns hold '' in them.
const SourceColumns kSourceColumns[] = {
    {"tb_Sys_TransferMoney", {"apprecord", "doctype", "bookid"}},
    {"tb_chq_chequetrans", {"doctype", "bookid", nullptr}},
    {"tb_vat_doctax", {"doctype", "bookid", nullptr}},
    {"tb_gl_trans2plm", {"app_rec", "doctype", nullptr}},
    {"tb_gl_transsub2plm", {"app_rec", "doctype", nullptr}},
    {"tb_ar_adjustar", {"doctype", nullptr, nullptr}},
    {"tb_ap_adjustap", {"doctype", nullptr, nullptr}},
};

// The rows of journal vouchers stored before their book was kept, with the number column
// of each table: they take the book of the one journal voucher under their number. Rows
// whose number several books hold stay '' and belong to the number.
struct BookedRows {
    const char* table;
    const char* numberColumn;
};
const BookedRows kBookedRows[] = {
    {"tb_Sys_TransferMoney", "docno_ref"},
    {"tb_chq_chequetrans", "docno"},
    {"tb_vat_doctax", "docno_ref"},
};

void giveJournalRowsTheirBook(Connection& conn, const QString& table, const QString& numberColumn) {
    // Shared by the value and the count, so both look at the same vouchers. A number held by book
    // B1 alone gives B1; one held by B1 and B2 counts 2 and the row keeps ''.
    const QString only =
        QStringLiteral("FROM tb_gl_trans g WHERE g.apprecord = 'GL' AND g.docno = %1.%2").arg(table, numberColumn);
    conn.Execute(QStringLiteral("UPDATE %1 SET bookid = (SELECT MIN(g.bookid) %2) WHERE apprecord = 'GL' AND "
                                "bookid = '' AND (SELECT COUNT(*) %2) = 1")
                     .arg(table, only));
}

// Column order is part of the key: (docno, bookid) and (bookid, docno) differ, while a difference
// in case does not.
bool sameKey(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

}  // namespace

void addPostingSourceKeys(Connection& conn, const schema::Registry& reg, const LackedPart& lacked) {
    const Dialect& d = conn.dialect();
    for (const SourceColumns& s : kSourceColumns) {
        const QString name = QString::fromLatin1(s.table);
        const schema::Table* t = reg.table(name);
        if (!t) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบโครงสร้างตาราง %1").arg(name));
        for (const char* column : s.columns) {
            if (!column) continue;
            const schema::Column* c = t->column(QString::fromLatin1(column));
            if (!c) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่พบคอลัมน์ %1.%2").arg(name, column));
            const bool there = conn.Scalar(d.columnExistsSql(), {t->name, c->name}).toLongLong() > 0;
            if (!there) conn.Execute(reg.addColumnSql(t->name, *c, d));
            if (!there || (lacked && lacked(t->name, c->name))) {
                // Both comparisons heed case, so a table must be spelled alike in kSourceColumns
                // and kBookedRows, or its journal rows get no book.
                for (const BookedRows& b : kBookedRows)
                    if (c->name == QLatin1String("bookid") && name == QLatin1String(b.table))
                        giveJournalRowsTheirBook(conn, t->name, QString::fromLatin1(b.numberColumn));
            } else
                conn.Execute(QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL").arg(t->name, c->name));
        }
        if (sameKey(conn.PrimaryKey(t->name), t->key)) continue;
        // A table outside the company whose foreign key reads the key would lose it, or stop
        // the change in the engine's words.
        QStringList referring;
        // Asked before the first statement of the rebuild, so a refusal comes while this table
        // still has its old key.
        for (const Dialect::OutsideReference& r : d.referencesFromOutside(conn, {t->name})) referring << r.from;
        if (!referring.isEmpty())
            throw schema::UpkeepRefused(
                QStringLiteral("ปรับปรุงโครงสร้างฐานข้อมูลไม่ได้ ข้อมูลยังคงเดิม\n"
                               "คีย์หลักของตาราง %1 ต้องเปลี่ยน แต่ตาราง %2 ซึ่งไม่ใช่ของข้อมูลบริษัทอ้างถึงคีย์นั้นอยู่\n"
                               "โปรดลบการอ้างถึงนั้นก่อน แล้วสร้างคืนหลังปรับปรุงโครงสร้างฐานข้อมูล..")
                    .arg(t->name, referring.join(QStringLiteral(", "))));
        // The registry's table under another name, such as tb_vat_doctax_rekey, declares the new
        // key for the rebuild.
        schema::Table scratch = *t;
        scratch.name = t->name + QStringLiteral("_rekey");
        // Only columns the database really has are carried over: an older table may lack some that
        // the registry declares, and selecting those would fail.
        QStringList carried;
        for (const schema::Column& c : t->columns)
            if (conn.Scalar(d.columnExistsSql(), {t->name, c.name}).toLongLong() > 0) carried << c.name;
        for (const QString& sql :
             d.replacePrimaryKeySql(t->name, t->key, scratch.name, reg.createTableSql(scratch, d), carried))
            conn.Execute(sql);
    }
}

// Table names are lowered because some are declared with capitals: tb_Sys_TransferMoney gives
// "tb_sys_transfermoney.apprecord". Callers look names up in lower case.
QStringList postingSourceColumns() {
    QStringList out;
    for (const SourceColumns& s : kSourceColumns)
        for (const char* column : s.columns)
            if (column) out << QString::fromLatin1(s.table).toLower() + QLatin1Char('.') + QString::fromLatin1(column);
    return out;
}
