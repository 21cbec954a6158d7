/*
 * Imports master tables and a general-ledger journal from an outside source into the company
 * database. glLinkItems is the fixed list of what can be imported, and callers choose by index
 * into it. importGlLink runs the chosen items in list order, after emptying the chosen tables when
 * delete-all is set: importTable handles a master table by its column mapping, and importJournal
 * handles vouchers, lines, opening balances and tax rows in turn. Both read source rows into
 * memory with readAll and offer them to the copy engine through a ListSource. Row values are
 * addressed by position throughout, so each list of column names must match the order in which the
 * values were read or appended.
 */
#include "upkeep/copying/GlLinkImport.h"

#include "balances/PeriodBalances.h"
#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/OutsideSource.h"
#include "documents/ledger/JournalVoucher.h"
#include "postings/PostingSource.h"
#include "runs/LedgerRun.h"
#include "schema/SchemaRegistry.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

using C = CopyColumn;

// A column that is trimmed and must have a value: the last two arguments of C::from are the
// trimming and the demand for a value. Used for codes and for names that may not be missing.
CopyColumn code(const char* destination, const char* source) {
    return C::from(QString::fromLatin1(destination), QString::fromLatin1(source), true, true);
}
// Trimmed like code(), but a missing value is accepted.
CopyColumn text(const char* destination, const char* source) {
    return C::from(QString::fromLatin1(destination), QString::fromLatin1(source), true, false);
}
// A text written with its outer blanks.
CopyColumn kept(const char* destination, const char* source, bool required) {
    return C::from(QString::fromLatin1(destination), QString::fromLatin1(source), false, required);
}
// The value is read as UTF-8, so it may hold Thai text; the column name is plain Latin.
CopyColumn fixedText(const char* destination, const char* value) {
    return C::fixed(QString::fromLatin1(destination), QString::fromUtf8(value));
}
CopyColumn zero(const char* destination) { return C::fixed(QString::fromLatin1(destination), qint64(0)); }

// A NULL number is 0.
CopyColumn::Rule zeroWhenNull() {
    return {QStringLiteral("0 when NULL"), [](const QVariant& v) { return v.isNull() ? QVariant(qint64(0)) : v; }};
}
CopyColumn number(const char* destination, const char* source) {
    return C::from(QString::fromLatin1(destination), QString::fromLatin1(source)).with(zeroWhenNull());
}
// The whole number a value's text begins with (0 when it begins with none, or is NULL).
CopyColumn::Rule leadingNumber() {
    return {QStringLiteral("the number the text begins with"), [](const QVariant& v) {
                const QString t = v.isNull() ? QString() : v.toString().trimmed();
                // Counts an optional sign and the digits after it: "3 retail" gives 3, "-2x" gives
                // -2 and "retail" gives 0.
                qsizetype n = 0;
                if (n < t.size() && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+'))) ++n;
                while (n < t.size() && t[n].isDigit()) ++n;
                // A lone sign, empty text or a number too large for 64 bits fails to convert and
                // becomes 0.
                bool ok = false;
                const qint64 value = t.left(n).toLongLong(&ok);
                return QVariant(ok ? value : qint64(0));
            }};
}

// Builds a table item from its names and columns. The key joins both tables, as in
// "gl_book|tb_gl_book"; items that share a source table replace it afterwards. Source and
// destination names are taken as Latin text, captions and progress as UTF-8.
GlLinkItem item(const char* text, const char* source, const char* destination, const char* keyColumn,
                const char* caption, const char* progress, QVector<CopyColumn> columns) {
    GlLinkItem i;
    i.text = QString::fromUtf8(text);
    i.key = QString::fromLatin1(source) + QLatin1Char('|') + QString::fromLatin1(destination);
    i.progress = QString::fromUtf8(progress);
    i.label = QStringLiteral("  - ") + QString::fromUtf8(caption) + QStringLiteral("      ");
    i.mapping.caption = QString::fromUtf8(caption);
    i.mapping.sourceTable = QString::fromLatin1(source);
    i.mapping.destination = QString::fromLatin1(destination);
    i.mapping.columns = std::move(columns);
    i.keyColumn = QString::fromLatin1(keyColumn);
    // The view is found by name alone: tb_gl_book needs v_used_tb_gl_book. emptyItemTable passes
    // it on to learn which codes are in use, so a new table item needs such a view as well.
    i.inUseView = QStringLiteral("v_used_") + i.mapping.destination;
    return i;
}

// Suppliers and customers come from the same source table and differ here only in the columns for
// the credit limit and the account, which the caller names.
QVector<CopyColumn> personColumns(const char* credit, const char* account) {
    return {code("id", "id"),
            fixedText("prefixid", ""),
            text("name", "corpname"),
            text("address", "addno"),
            text("moo", "village"),
            text("soi", "soi"),
            text("road", "road"),
            text("district", "district"),
            text("zone", "zone"),
            text("province", "province"),
            text("postcode", "postcode"),
            text("telephone", "telephone"),
            text("fax", "fax"),
            text("country", "country"),
            number("tumbontype", "tumbontype"),
            number("aumpertype", "aumpertype"),
            text("email", "email_1"),
            text("contactname", "contactname_1"),
            text("tax_no", "taxid"),
            fixedText("tax_status", "0"),
            fixedText("send_address1", ""),
            fixedText("send_address2", ""),
            fixedText("send_address3", ""),
            fixedText("comment", ""),
            text("acc_no", account),
            number("credit_money", credit),
            zero("credit_term")};
}

// Rows held in memory, offered to the copy engine under their column names; with their
// numbers in the table read where rows were left out.
class ListSource : public CopySource {
public:
    // Each row must hold its values in the order of names. numbers is either empty or has one
    // entry per row.
    ListSource(QStringList names, QVector<QVariantList> rows, QVector<qint64> numbers = {})
        : m_names(std::move(names)), m_rows(std::move(rows)), m_numbers(std::move(numbers)) {}
    // The columns the mapping reads, in its order.
    void ask(const QStringList& columns) {
        // Must be called before value(), which goes through m_at. A mapping may want the columns
        // in another order than the rows have them: for the names {no, dr, cr} and a request for
        // {cr, no}, m_at is {2, 0}.
        m_at.clear();
        for (const QString& c : columns) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < m_names.size() && at < 0; ++i)
                if (m_names[i].compare(c, Qt::CaseInsensitive) == 0) at = i;
            // A column missing from names is a mismatch between the mapping and the code that
            // built the rows, so it stops the import at once.
            if (at < 0) throw SvError(SvError::InvalidCall, QStringLiteral("no column %1").arg(c));
            m_at << int(at);
        }
    }
    qint64 rowCount() const override { return m_rows.size(); }
    // The position starts before the first row, so next() must return true before value() or
    // sourceRow() is used.
    bool next() override { return ++m_row < m_rows.size(); }
    QVariant value(int column) const override { return m_rows[m_row].value(m_at.value(column)); }
    // 0 means that no row number was kept, which is the case where no rows were left out.
    qint64 sourceRow() const override { return m_numbers.isEmpty() ? 0 : m_numbers[m_row]; }

private:
    QStringList m_names;
    QVector<QVariantList> m_rows;
    QVector<qint64> m_numbers;
    QVector<int> m_at;
    qsizetype m_row = -1;
};

// Rows whose key (the column `column` of the read, text folded to lower case) the company
// holds: read no further than their key and left out, counted and their numbers kept.
struct HeldKeys {
    // Index of the key within the columns asked of readAll, not within the table. It must be set
    // before the read.
    int column = -1;
    QSet<QString> keys;
    // Parallel to the rows readAll returns. If rows 1 and 2 are held and row 3 is not, the first
    // entry is 3.
    QVector<qint64> numbers;  // of the rows kept, in the table read (from 1)
    qint64 left = 0;
};

// Returns the rows of a source table with their values in the order of columns. With held given,
// rows whose key is already known are dropped during the read, and held receives the count of
// those and the numbers of the others. Progress is reported every kRowsPerCheck rows, dropped ones
// included.
QVector<QVariantList> readAll(LedgerRun& run, outside::Source& src, const QString& caption, const QString& table,
                              const QStringList& columns, const QVector<outside::Equal>& where = {},
                              HeldKeys* held = nullptr) {
    // A table the source cannot give whole (a damaged Access file) ends the item.
    QVector<QVariantList> out;
    try {
        std::unique_ptr<outside::Rows> rows = src.read(table, columns, where);
        out.reserve(rows->rowCount());
        const qint64 total = rows->rowCount();
        qint64 read = 0;
        while (rows->next()) {
            ++read;
            QVariantList r;
            r.reserve(columns.size());
            int i = 0;
            if (held) {
                // Values come in column order: those up to the key first.
                for (; i <= held->column; ++i) r << rows->value(i);
                const QVariant& key = r[held->column];
                // A NULL key is not taken as held, so the row stays and the mapping's own rules
                // decide about it.
                if (!key.isNull() && held->keys.contains(key.toString().trimmed().toCaseFolded())) {
                    ++held->left;
                    if (read % LedgerRun::kRowsPerCheck == 0) run.rows(read, total);
                    continue;
                }
                held->numbers << read;
            }
            // Goes on from where the key check stopped; without held, i is still 0 and the whole
            // row is read here.
            for (; i < columns.size(); ++i) r << rows->value(i);
            out << r;
            if (read % LedgerRun::kRowsPerCheck == 0) run.rows(read, total);
        }
        // Fewer rows than announced means that the table was not read to its end. An import of
        // part of it would look complete, so the item fails instead.
        if (read != total)
            throw SvError(SvError::BadFileName,
                          QStringLiteral("ตาราง %1 มี %2 แถว แต่อ่านได้ %3 แถว").arg(table).arg(total).arg(read));
    } catch (const SvError& e) {
        // Row 0 and an empty column mark a failure of the table as a whole, not of one row.
        throw CopyFailure(caption, 0, QString(), e.description());
    }
    return out;
}

// Gives nothing for NULL as well as for text that is not a number; requiredDecimal tells the two
// apart in its message.
std::optional<Decimal> decimalOf(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    // A value that is a Decimal already is taken as it is, without a detour through text.
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    return Decimal::parse(v.toString().trimmed());
}

Decimal requiredDecimal(const QVariant& v, const QString& caption, qint64 row, const QString& column) {
    const auto d = decimalOf(v);
    if (!d)
        throw CopyFailure(caption, row, column,
                          v.isNull() ? QStringLiteral("ไม่มีค่า (NULL)") : QStringLiteral("ไม่ใช่ตัวเลข"));
    return *d;
}

// Sources may give a date as a date, a date with time or text. From text only the first ten
// characters count, so "2024-03-31 00:00:00" gives 31 March 2024. Other text gives an invalid
// date.
QDate dateOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDateTime>()) return v.toDateTime().date();
    if (v.metaType() == QMetaType::fromType<QDate>()) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QVariant dec(const Decimal& d) { return QVariant::fromValue(d); }

// Stands in for dates that the source's vouchers do not have: importHeads writes it to docdate_ref
// and recdate.
const QDate kEmptyDate(1900, 1, 1);

// The journal's way to the engine: names describes the rows as they are after the caller has
// appended its computed values, and the mapping picks from them by name.
qint64 copyRows(CopyEngine& engine, const CopyMapping& m, const QStringList& names, QVector<QVariantList> rows) {
    ListSource source(names, std::move(rows));
    source.ask(m.sourceColumns());
    return engine.copy(m, source);
}

// Leaves the source table unset, because the journal's parts read their tables themselves and pass
// finished rows.
CopyMapping mapping(const char* caption, const char* destination, QVector<CopyColumn> columns) {
    CopyMapping m;
    m.caption = QString::fromUtf8(caption);
    m.destination = QString::fromLatin1(destination);
    m.columns = std::move(columns);
    return m;
}

QString countLine(const QString& label, qint64 n) {
    return label + QString::number(n) + QStringLiteral("     รายการ\r\n");
}

}  // namespace

// Built once, on first use, and constant afterwards. Positions in this list are the item numbers
// that importGlLink receives and GlLinkItemResult keeps, so a change of order changes what a
// stored number means. The order is also the order of import.
const QVector<GlLinkItem>& glLinkItems() {
    static const QVector<GlLinkItem> items = [] {
        QVector<GlLinkItem> out;
        GlLinkItem chart =
            item("ผังบัญชี", "gl_accountchart", "tb_gl_accchart", "accno", "ข้อมูลผังบัญชี", "กำลังทำการโอนข้อมูลผังบัญชี..",
                 {code("accno", "no"), kept("accname", "name", true), kept("accname_eng", "nameeng", false),
                  C::from(QStringLiteral("typeid"), QStringLiteral("type"), false, true),
                  C::fixed(QStringLiteral("level_acc"), qint64(1)), fixedText("parent", ""),
                  C::fixed(QStringLiteral("flag"), qint64(0)), fixedText("usedep", "N"), fixedText("usejob", "N")});
        // Repeated chart rows are reduced to one before they are mapped. importTable must see
        // whole rows for this, so it does not drop held accounts during the read.
        chart.distinct = true;
        out << chart;
        out << item("สมุดบัญชี", "gl_book", "tb_gl_book", "bookid", "ข้อมูลสมุดบัญชี", "กำลังทำการโอนข้อมูลสมุดบัญชี..",
                    {code("bookid", "id"), text("bookname", "name")});
        out << item("กลุ่มสินค้า", "ic_pdtgroup", "tb_ic_productgroup", "groupid", "ข้อมูลกลุ่มสินค้า",
                    "กำลังทำการโอนข้อมูลกลุ่มสินค้า..", {code("groupid", "code"), code("groupname", "name")});
        out << item("สินค้า", "ic_product", "tb_ic_product", "productid", "ข้อมูลสินค้า", "กำลังทำการโอนข้อมูลสินค้า..",
                    {code("productid", "code"), code("productname", "name"), fixedText("acc_dr", ""),
                     fixedText("acc_cr", ""), text("groupid", "groupcode"), fixedText("description", ""),
                     fixedText("PictureName", ""), fixedText("vattype", "V"), fixedText("default_unit", ""),
                     fixedText("many_unit_yn", "N"), zero("WeightPack")});
        out << item("คลัง", "ic_section", "tb_ic_store", "storeid", "ข้อมูลคลังสินค้า", "กำลังทำการโอนข้อมูลคลังสินค้า..",
                    {code("storeid", "code"), code("storename", "name")});
        out << item("ธนาคาร", "sys_bank", "tb_sys_bank", "bankid", "ข้อมูลธนาคาร", "กำลังทำการโอนข้อมูลธนาคาร..",
                    {code("bankid", "id"), code("bankname", "name")});
        out << item("สาขาธนาคาร", "sys_bankbranch", "tb_sys_bankbranch", "bankbranchid", "ข้อมูลสาขาธนาคาร",
                    "กำลังทำการโอนข้อมูลสาขาธนาคาร..", {code("bankbranchid", "id"), code("bankbranchname", "name")});
        GlLinkItem ap = item("เจ้าหนี้", "sys_person", "tb_ap_person", "id", "ข้อมูลเจ้าหนี้", "กำลังทำการโอนข้อมูลเจ้าหนี้..",
                             personColumns("creditap", "acccodeap"));
        // Suppliers and customers share sys_person, so the key names the status as well, and
        // statusIs limits the read to those rows.
        ap.key = QStringLiteral("sys_person where status=4|tb_ap_person");
        ap.statusIs = QStringLiteral("4");
        out << ap;
        QVector<CopyColumn> customers = personColumns("creditar", "acccodear");
        // A customer has all the columns of a person and these in addition. The price level is
        // text in the source, from which only the leading number is kept.
        customers << C::from(QStringLiteral("pricesale_level"), QStringLiteral("salepricelevel")).with(leadingNumber())
                  << fixedText("black_list", "0") << zero("discount_FFA") << zero("discount_FFD")
                  << zero("discount_NSD") << zero("discount_REDATE");
        GlLinkItem ar =
            item("ลูกหนี้", "sys_person", "tb_ar_person", "id", "ข้อมูลลูกหนี้", "กำลังทำการโอนข้อมูลลูกหนี้..", customers);
        ar.key = QStringLiteral("sys_person where status=8|tb_ar_person");
        ar.statusIs = QStringLiteral("8");
        out << ar;
        // Has no mapping, key column or view. Code that uses those must test journal first, as
        // summary() and importGlLink do.
        GlLinkItem journal;
        journal.text = QStringLiteral("ข้อมูลบัญชี(GL)");
        journal.key = QStringLiteral("X_account|X_account");
        journal.journal = true;
        out << journal;
        return out;
    }();
    return items;
}

QString glLinkDuplicateText() {
    return QStringLiteral("ไม่สามารถทำการนำเข้าข้อมูลได้ \nเอกสารต้นทางมีการกำหนดเอกสารซ้ำกัน ซึ่ง norvel sumvera ไม่สนับสนุน..");
}

QString GlLinkResult::summary() const {
    QString s;
    // Follows the order in which the items ran. The journal reports four counts; a table reports
    // its written rows, and its skipped and kept codes only when there are some.
    for (const GlLinkItemResult& r : items) {
        const GlLinkItem& it = glLinkItems().at(r.item);
        if (it.journal) {
            s += countLine(QStringLiteral("  - ข้อมูลบัญชี      "), r.written);
            s += countLine(QStringLiteral("  - ข้อมูลรายการบัญชี      "), r.lines);
            s += countLine(QStringLiteral("  - ข้อมูลยอดยกมา      "), r.openings);
            s += countLine(QStringLiteral("  - ข้อมูลใบกำกับภาษี      "), r.taxRows);
            continue;
        }
        s += countLine(it.label, r.written);
        if (r.skipped) s += countLine(QStringLiteral("      ข้ามรหัสที่มีอยู่แล้ว "), r.skipped);
        if (r.kept) s += countLine(QStringLiteral("      คงรหัสที่มีการใช้งาน "), r.kept);
    }
    return s;
}

namespace {

// The source rows of a table item hold the status its persons have.
QVector<outside::Equal> itemRows(const GlLinkItem& it) {
    QVector<outside::Equal> where;
    // The status is compared as a number, so statusIs must hold digits.
    if (!it.statusIs.isEmpty()) where << outside::Equal{QStringLiteral("status"), it.statusIs.toLongLong()};
    return where;
}

// Delete-all's emptying of a table item's destination, before any item runs: every row but
// the codes that documents use and the source lacks (read as the item writes them); how
// many stayed.
qint64 emptyItemTable(LedgerRun& run, outside::Source& src, int index) {
    // Returns how many used codes stayed. It reads the source's codes before it deletes, since the
    // source decides which used codes may go: one that the source brings again is deleted and
    // written anew, one that it lacks must stay for the documents that refer to it.
    const GlLinkItem& it = glLinkItems().at(index);
    const CopyMapping& m = it.mapping;
    run.step(QStringLiteral("กำลังทำการลบข้อมูล ==> ") + m.destination);
    const auto keyed = std::find_if(m.columns.begin(), m.columns.end(), [&](const CopyColumn& c) {
        return c.destination.compare(it.keyColumn, Qt::CaseInsensitive) == 0;
    });
    QSet<QString> codes;
    if (keyed != m.columns.end() && !keyed->source.isEmpty())
        for (const QVariantList& r : readAll(run, src, m.caption, m.sourceTable, {keyed->source}, itemRows(it))) {
            // The column's rule is applied first, so that the comparison is made with the code as
            // it would be stored and not as the source spells it.
            const QVariant code = keyed->rule.apply ? keyed->rule.apply(r.value(0)) : r.value(0);
            codes.insert(code.toString().trimmed().toCaseFolded());
        }
    // The callback answers whether the source lacks a code. Only the number of codes left in place
    // is needed here.
    return emptyButUsed(run.conn(), m.destination, it.keyColumn, it.inUseView,
                        [&](const QVariant& code) { return !codes.contains(code.toString().toCaseFolded()); })
        .size();
}

// A table item; with delete-all its destination was emptied before (`kept` codes stayed).
GlLinkItemResult importTable(LedgerRun& run, CopyEngine& engine, outside::Source& src, int index, bool deleteAll,
                             qint64 kept) {
    // Reads, maps and writes one master table. Without delete-all, existing codes are left as they
    // are and only new ones are added; they are sorted out during the read where possible and
    // otherwise after the mapping.
    const GlLinkItem& it = glLinkItems().at(index);
    const CopyMapping& m = it.mapping;
    Connection& conn = run.conn();
    run.step(it.progress);
    const QStringList names = m.sourceColumns();
    QSet<QString> haveKeys;
    const QVector<outside::Equal> where = itemRows(it);
    // Without delete-all a row whose key the destination holds is skipped: the keys read
    // first, and such a row read no further than its key (a table whose rows are made
    // distinct first is weighed whole).
    std::optional<HeldKeys> held;
    if (!deleteAll) {
        QSet<QString> have;
        QSqlQuery q = conn.Query(QStringLiteral("SELECT %1 FROM %2").arg(it.keyColumn, m.destination));
        while (nextRow(q)) have.insert(q.value(0).toString().trimmed().toCaseFolded());
        // Ends the query on the company connection before the long read of the source begins.
        q.finish();
        const auto keyed = std::find_if(m.columns.begin(), m.columns.end(), [&](const CopyColumn& c) {
            return c.destination.compare(it.keyColumn, Qt::CaseInsensitive) == 0;
        });
        // Dropping rows during the read compares the raw source key with stored codes. That holds
        // only if no rule changes the key on its way, and if whole rows are not needed to find
        // duplicates.
        if (!it.distinct && keyed != m.columns.end() && !keyed->source.isEmpty() && !keyed->rule.apply) {
            held.emplace();
            held->column = int(names.indexOf(keyed->source));
            held->keys = have;
        }
        haveKeys = std::move(have);
    }
    QVector<QVariantList> rows = readAll(run, src, m.caption, m.sourceTable, names, where, held ? &*held : nullptr);
    if (it.distinct) {
        QSet<QString> seen;
        QVector<QVariantList> once;
        for (const QVariantList& r : rows) {
            QStringList parts;
            // The marker keeps NULL apart from empty text, so rows that differ only in this both
            // stay. The parts are joined with NUL so that values cannot run into each other.
            for (const QVariant& v : r) parts << (v.isNull() ? QStringLiteral("\x01") : v.toString());
            if (!seen.contains(parts.join(QChar(0)))) {
                seen.insert(parts.join(QChar(0)));
                once << r;
            }
        }
        rows = once;
    }
    // With the kept numbers a failure names the row's place in the source table, although earlier
    // rows were left out.
    ListSource source(names, std::move(rows), held ? held->numbers : QVector<qint64>());
    source.ask(names);
    CopyRows read = engine.read(m, source);
    GlLinkItemResult result;
    result.item = index;
    if (deleteAll) {
        result.kept = kept;
    } else {
        const QSet<QString>& have = haveKeys;
        if (held) result.skipped = held->left;
        // The rows are mapped by now, so the key is looked up under its destination name.
        const int key = int(read.columns.indexOf(it.keyColumn));
        CopyRows kept = read;
        kept.rows.clear();
        kept.sourceRows.clear();
        // Tests the key as it will be written. For the chart of accounts this is the only sorting
        // out; for other tables it follows the one made during the read, and skipped sums both.
        // rows and sourceRows must be filled together, since the engine gets them as a pair.
        for (qsizetype i = 0; i < read.rows.size(); ++i) {
            if (have.contains(read.rows[i][key].toString().trimmed().toCaseFolded())) {
                ++result.skipped;
                continue;
            }
            kept.rows << read.rows[i];
            kept.sourceRows << read.sourceRows[i];
        }
        read = kept;
    }
    result.written = engine.write(m, read);
    // A product needs its row in tb_ic_product_detail. The NOT EXISTS makes this cover products
    // that were there before the import too, and leaves existing detail rows untouched.
    if (m.destination == QLatin1String("tb_ic_product")) {
        // Products that lack a detail row get one; the others keep their limits and prices.
        const qint64 n = conn.Execute(QStringLiteral(
            "INSERT INTO tb_ic_product_detail (productid, pur_min_qty, pur_max_qty, pur_unit, sale_price_level1, "
            "sale_price_level2, sale_price_level3, sale_unit) SELECT p.productid, 0, 0, p.default_unit, 0, 0, 0, "
            "p.default_unit FROM tb_ic_product p WHERE NOT EXISTS (SELECT 1 FROM tb_ic_product_detail d WHERE "
            "d.productid = p.productid)"));
        run.addRows(QStringLiteral("tb_ic_product_detail"), n);
    }
    return result;
}

// HEAD: the vouchers; a number twice (in any book) refuses the source, before anything is
// written. Else the journal's tables are emptied and the vouchers written; bookOf holds
// each voucher's book.
bool importHeads(LedgerRun& run, CopyEngine& engine, outside::Source& src, const QString& empId,
                 QHash<QString, QString>& bookOf, qint64* written) {
    // Returns false only for a repeated voucher number. bookOf serves two ends: it finds the
    // repeats here and gives importTaxes the book of a voucher.
    Connection& conn = run.conn();
    const QString headCaption = QStringLiteral("ข้อมูลบัญชี(HEAD)");
    run.step(QStringLiteral("กำลังทำการโอนข้อมูลบัญชี(HEAD).."));
    const QStringList headNames = {QStringLiteral("bookid"), QStringLiteral("docno"),        QStringLiteral("date"),
                                   QStringLiteral("desc"),   QStringLiteral("totalbalance"), QStringLiteral("post_yn")};
    QVector<QVariantList> heads = readAll(run, src, headCaption, QStringLiteral("GL_Trans"), headNames);
    for (const QVariantList& h : heads) {
        // Numbers are compared trimmed and without regard to case, so "JV001" in one book and
        // "jv001 " in another count as the same.
        const QString no = h[1].toString().trimmed().toCaseFolded();
        if (bookOf.contains(no)) return false;
        bookOf.insert(no, h[0].toString().trimmed());
    }
    // All four tables are emptied before the first voucher is written, because the later parts of
    // the journal only insert. The deletion has to stay below the check above, so that a refused
    // source leaves the old journal in place.
    for (const char* table : {"tb_gl_trans", "tb_gl_transsub", "tb_gl_beginterm", "tb_vat_doctax"})
        conn.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    const CopyMapping head = mapping(
        "ข้อมูลบัญชี(HEAD)", "tb_gl_trans",
        {fixedText("apprecord", "GL"), code("bookid", "bookid"), code("docno", "docno"),
         C::from(QStringLiteral("docdate"), QStringLiteral("date"), false, true), fixedText("docno_ref", ""),
         C::fixed(QStringLiteral("docdate_ref"), kEmptyDate), fixedText("patterngl", ""), text("description", "desc"),
         C::from(QStringLiteral("total"), QStringLiteral("totalbalance"), false, true),
         C::from(QStringLiteral("postgl"), QStringLiteral("post_yn"), false, true),
         C::fixed(QStringLiteral("recdate"), kEmptyDate), C::fixed(QStringLiteral("emprec"), empId)});
    *written = copyRows(engine, head, headNames, heads);
    return true;
}

// DETAIL: the lines, debit or credit by DrCr.
qint64 importLines(LedgerRun& run, CopyEngine& engine, outside::Source& src) {
    // Splits the source's single amount with its side into the two columns that the company's
    // lines have.
    run.step(QStringLiteral("กำลังทำการโอนข้อมูลบัญชี(DETAIL).."));
    const QString lineCaption = QStringLiteral("ข้อมูลบัญชี(DETAIL)");
    QVector<QVariantList> lines = readAll(run, src, lineCaption, QStringLiteral("GL_TransSub"),
                                          {QStringLiteral("bookid"), QStringLiteral("docno"), QStringLiteral("accno"),
                                           QStringLiteral("drcr"), QStringLiteral("amount"), QStringLiteral("itemno")});
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVariantList& l = lines[i];
        // The indexes follow the column list of the read above: 0 is the book, 1 the number, 3 the
        // side and 4 the amount. Row numbers in messages count from 1.
        const Decimal amount = requiredDecimal(l[4], lineCaption, i + 1, QStringLiteral("Amount"));
        const QString side = l[3].toString().trimmed();
        // Another side would leave both amounts at zero, and the voucher would lose the line's
        // value unnoticed; the import fails with the voucher named.
        if (side != QLatin1String("1") && side != QLatin1String("2"))
            throw CopyFailure(lineCaption, i + 1, QStringLiteral("DrCr"),
                              QStringLiteral("DrCr ต้องเป็น 1 หรือ 2 (เอกสาร %1 สมุด %2)")
                                  .arg(l[1].toString().trimmed(), l[0].toString().trimmed()));
        // Appended as the seventh and eighth values, which the name list at the end calls dr and
        // cr. An amount of 500 with side "2" gives dr 0 and cr 500.
        l << dec(side == QLatin1String("1") ? amount : Decimal())
          << dec(side == QLatin1String("2") ? amount : Decimal());
    }
    const CopyMapping detail =
        mapping("ข้อมูลบัญชี(DETAIL)", "tb_gl_transsub",
                {fixedText("apprecord", "GL"), code("bookid", "bookid"), code("docno", "docno"), code("accno", "accno"),
                 fixedText("depid", "-"), fixedText("projectid", "-"),
                 C::from(QStringLiteral("amountdr"), QStringLiteral("dr")),
                 C::from(QStringLiteral("amountcr"), QStringLiteral("cr")), fixedText("desc_1", ""),
                 fixedText("desc_2", ""), fixedText("desc_3", ""), fixedText("desc_4", ""), fixedText("desc_5", ""),
                 C::from(QStringLiteral("rowitem"), QStringLiteral("itemno"), false, true)});
    return copyRows(engine, detail,
                    {QStringLiteral("bookid"), QStringLiteral("docno"), QStringLiteral("accno"), QStringLiteral("drcr"),
                     QStringLiteral("amount"), QStringLiteral("itemno"), QStringLiteral("dr"), QStringLiteral("cr")},
                    lines);
}

// BF TERM: accounts with an opening balance, in account order.
qint64 importOpenings(LedgerRun& run, CopyEngine& engine, outside::Source& src) {
    run.step(QStringLiteral("กำลังทำการโอนข้อมูลบัญชี(BF TERM).."));
    const QString bfCaption = QStringLiteral("ข้อมูลบัญชี(BF TERM)");
    QVector<QVariantList> chart = readAll(run, src, bfCaption, QStringLiteral("GL_AccountChart"),
                                          {QStringLiteral("no"), QStringLiteral("bf_term")});
    QVector<QVariantList> openings;
    for (const QVariantList& a : chart) {
        const auto bf = decimalOf(a[1]);
        // An account with a NULL or zero balance needs no opening row.
        if (!bf || *bf == Decimal()) continue;
        // The sign chooses the side: -250 becomes dr 0 and cr 250, while 250 becomes dr 250 and cr
        // 0. Neither column gets a negative number.
        openings << QVariantList{a[0].toString().trimmed(), dec(bf->isNegative() ? Decimal() : *bf),
                                 dec(bf->isNegative() ? bf->abs() : Decimal())};
    }
    // The accounts are sorted as text, so "1100" comes before "200". The sort has to precede the
    // numbering below, which gives rowitem its values from 1 upwards in this order.
    std::stable_sort(openings.begin(), openings.end(),
                     [](const QVariantList& a, const QVariantList& b) { return a[0].toString() < b[0].toString(); });
    for (qsizetype i = 0; i < openings.size(); ++i) openings[i] << qint64(i + 1);
    const CopyMapping bf = mapping("ข้อมูลบัญชี(BF TERM)", "tb_gl_beginterm",
                                   {code("accno", "no"), fixedText("depid", "-"), fixedText("projectid", "-"),
                                    C::from(QStringLiteral("amountdr"), QStringLiteral("dr")),
                                    C::from(QStringLiteral("amountcr"), QStringLiteral("cr")),
                                    C::from(QStringLiteral("rowitem"), QStringLiteral("rowitem"))});
    return copyRows(engine, bf,
                    {QStringLiteral("no"), QStringLiteral("dr"), QStringLiteral("cr"), QStringLiteral("rowitem")},
                    openings);
}

// TAX: unsigned amounts, the sign in effact_tax; each row carries its voucher's source.
qint64 importTaxes(LedgerRun& run, CopyEngine& engine, outside::Source& src, const QString& empId,
                   const QHash<QString, QString>& bookOf) {
    // Computes nine further values for each source row and appends them under the names listed at
    // the end. It relies on a filled bookOf, so importHeads must have run before.
    run.step(QStringLiteral("กำลังทำการโอนข้อมูลบัญชี(TAX).."));
    const QString taxCaption = QStringLiteral("ข้อมูลบัญชี(TAX)");
    QVector<QVariantList> taxes =
        readAll(run, src, taxCaption, QStringLiteral("GL_DocRef"),
                {QStringLiteral("tax_no"), QStringLiteral("date"), QStringLiteral("docnovoucher"),
                 QStringLiteral("amountnet"), QStringLiteral("amounttax"), QStringLiteral("custcode"),
                 QStringLiteral("description"), QStringLiteral("month"), QStringLiteral("vattype")});
    for (qsizetype i = 0; i < taxes.size(); ++i) {
        QVariantList& t = taxes[i];
        const Decimal net = requiredDecimal(t[3], taxCaption, i + 1, QStringLiteral("AmountNet"));
        const Decimal tax = requiredDecimal(t[4], taxCaption, i + 1, QStringLiteral("AmountTAX"));
        const QDate date = dateOf(t[1]);
        int year = date.year();
        // Years above 2400 are taken as Buddhist Era and converted: 2567 becomes 2024. A year of
        // 2024 passes unchanged.
        if (year > 2400) year -= 543;
        const QString voucher = t[2].toString().trimmed();
        // The tax row must carry the same kind and book that the company derives for the voucher
        // itself, otherwise the two would not find each other. An unknown voucher number yields an
        // empty book here.
        const postings::PostingSource source = JournalVoucher::sourceFor(bookOf.value(voucher.toCaseFolded()), voucher);
        // The amounts lose their sign, which is kept once, taken from the tax: a net of -100 and a
        // tax of -7 give "-", 100, 7 and a total of 107. The source's vattype "1" becomes "P" and
        // others "S", the reverse of what the export writes. The order of these values must match
        // the names from "sign" to "book" below.
        t << (tax.isNegative() ? QStringLiteral("-") : QStringLiteral("+")) << qint64(year)
          << qint64(Decimal() < tax ? 7 : 0) << dec(net.abs()) << dec(tax.abs()) << dec((net + tax).abs())
          << (t[8].toString().trimmed() == QLatin1String("1") ? QStringLiteral("P") : QStringLiteral("S"))
          << source.kind << source.rowBook();
    }
    const CopyMapping taxMap = mapping("ข้อมูลบัญชี(TAX)", "tb_vat_doctax",
                                       {fixedText("apprecord", "GL"),
                                        code("taxno", "tax_no"),
                                        C::from(QStringLiteral("taxdate"), QStringLiteral("date"), false, true),
                                        code("docno_ref", "docnovoucher"),
                                        C::from(QStringLiteral("effact_tax"), QStringLiteral("sign")),
                                        code("personid", "custcode"),
                                        text("description", "description"),
                                        zero("product_type"),
                                        zero("vattype"),
                                        number("taxmonth", "month"),
                                        C::from(QStringLiteral("taxyear"), QStringLiteral("year")),
                                        C::from(QStringLiteral("vatrate"), QStringLiteral("rate")),
                                        C::from(QStringLiteral("amount"), QStringLiteral("net")),
                                        C::from(QStringLiteral("vat"), QStringLiteral("tax")),
                                        C::from(QStringLiteral("totalamount"), QStringLiteral("total")),
                                        C::from(QStringLiteral("statustax"), QStringLiteral("status")),
                                        zero("iscancel"),
                                        C::fixed(QStringLiteral("rowitem"), qint64(1)),
                                        C::fixed(QStringLiteral("emprec"), empId),
                                        C::from(QStringLiteral("doctype"), QStringLiteral("kind")),
                                        C::from(QStringLiteral("bookid"), QStringLiteral("book"))});
    // The first nine names are the columns read, the last nine the values appended in the loop. A
    // value added there needs its name at the same place here.
    return copyRows(
        engine, taxMap,
        {QStringLiteral("tax_no"), QStringLiteral("date"), QStringLiteral("docnovoucher"), QStringLiteral("amountnet"),
         QStringLiteral("amounttax"), QStringLiteral("custcode"), QStringLiteral("description"),
         QStringLiteral("month"), QStringLiteral("vattype"), QStringLiteral("sign"), QStringLiteral("year"),
         QStringLiteral("rate"), QStringLiteral("net"), QStringLiteral("tax"), QStringLiteral("total"),
         QStringLiteral("status"), QStringLiteral("kind"), QStringLiteral("book")},
        taxes);
}

GlLinkItemResult importJournal(LedgerRun& run, CopyEngine& engine, outside::Source& src, int index,
                               const QString& empId, bool* refused) {
    // The heads come first because they test the source, empty the journal's tables and fill
    // bookOf, on which the tax rows depend. On a refusal the counts stay at 0 and the other parts
    // do not run.
    GlLinkItemResult result;
    result.item = index;
    QHash<QString, QString> bookOf;  // voucher number folded -> its book
    if (!importHeads(run, engine, src, empId, bookOf, &result.written)) {
        *refused = true;
        return result;
    }
    result.lines = importLines(run, engine, src);
    result.openings = importOpenings(run, engine, src);
    result.taxRows = importTaxes(run, engine, src, empId, bookOf);
    return result;
}

}  // namespace

// The entry to the import. items holds positions in glLinkItems, and at() requires that they are
// within the list. The result has one entry per item done, in list order, unless the journal is
// refused.
GlLinkResult importGlLink(LedgerRun& run, outside::Source& source, const QVector<int>& items, bool deleteAll,
                          const QString& empId) {
    CopyEngine engine(run, schema::Registry::instance());
    GlLinkResult result;
    QVector<int> ticked = items;
    // Sorting restores the list's order whatever order the caller ticked in. The journal is last
    // in the list, so the master tables are in place before its vouchers.
    std::sort(ticked.begin(), ticked.end());
    const bool journal = std::any_of(ticked.begin(), ticked.end(), [](int i) { return glLinkItems().at(i).journal; });
    const int tables = int(ticked.size()) - (journal ? 1 : 0);
    // With delete-all a table takes two steps, one to be emptied and one to be imported. The
    // balance steps count only when the journal is ticked.
    run.setSteps(int(ticked.size()) + (deleteAll ? tables : 0) + 4 + (journal ? kAccumulateSteps : 0));
    // Delete-all empties the ticked tables first, in list order; the journal empties its own.
    QHash<int, qint64> kept;
    if (deleteAll)
        for (int i : ticked)
            if (!glLinkItems().at(i).journal) kept.insert(i, emptyItemTable(run, source, i));
    for (int i : ticked) {
        const GlLinkItem& it = glLinkItems().at(i);
        if (it.journal) {
            bool refused = false;
            GlLinkItemResult r = importJournal(run, engine, source, i, empId, &refused);
            if (refused) {
                // The caller learns of the refusal from this flag, not from an exception. Tables
                // imported earlier in the run are already in result.items; the balances are not
                // touched.
                result.journalRefused = true;
                return result;
            }
            result.items << r;
            // The imported vouchers reach the open year's period balances in the same
            // transaction (a company whose year has no periods yet has no balances to keep).
            if (periodsDated(run.conn())) accumulateWithinRun(run, 1, 12);
        } else {
            // Without delete-all nothing was recorded, and value() gives 0.
            result.items << importTable(run, engine, source, i, deleteAll, kept.value(i));
        }
    }
    // A cancel asked during the last step still undoes the run.
    run.checkCancel();
    return result;
}
