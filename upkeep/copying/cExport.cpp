/*
 * Writes chosen database tables to one text file as SQL literals, or a recordset as a plain
 * listing, and gives a table file a checksum sidecar when it is closed. us_openfile comes first
 * and us_closefile last; between them each table row passes through literal() and writeLine. The
 * calls share m_out, the file not yet in its place, m_sections, which becomes the sidecar's row
 * counts, and m_listing, which decides whether there is a sidecar at all. A table's error is shown
 * and not thrown, so the caller can go on with the next table, except for a lost connection or a
 * lock timeout.
 */
#include "upkeep/copying/cExport.h"

#include "core/Cp874.h"
#include "core/Decimal.h"
#include "core/MsgBox.h"
#include "core/PasswordHash.h"
#include "core/SharedFiles.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/clsEncrypt.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "runs/ColumnValue.h"
#include "schema/SchemaRegistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <sys/stat.h>

using schema::Column;
using schema::Table;
using schema::Type;

namespace {

// The scanner in cExportImport.cpp has its own copy of this mark; the two must stay equal, or
// sections written here are not found there.
const QString kSectionMark = QStringLiteral("#!");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Spaces only, as the line trim of the format.
QString trimSpaces(const QString& s) {
    // b stops at the first other character and e just after the last: " a b " gives b = 1, e = 4
    // and the text "a b". A text of spaces alone ends with b equal to e and gives an empty text.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// Plain decimal text: no grouping, a point, no trailing zeros after it.
QString plainNumber(QString text) {
    // Zeros are cut only behind a point, so "1500" keeps its own, while "1500.00" loses both zeros
    // and then the bare point. "-0.00" shrinks to "-0", which is why the sign is tested last.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

// The shortest form gives just the digits needed to read the same double back, so 0.1 comes out as
// "0.1"; the 'f' format keeps large and small values free of an exponent.
QString plainDouble(double v) { return plainNumber(QString::number(v, 'f', QLocale::FloatingPointShortest)); }

}  // namespace

cExport::~cExport() = default;

// ---- writing ---------------------------------------------------------------------------------

const QVector<cExport::Item>& cExport::items() {
    static const QVector<Item> list = [] {
        static const char* const rows[][2] = {
            {"ข้อมูลกลุ่มสินค้า", "tb_ic_productgroup"},
            {"ข้อมูลสินค้า", "tb_ic_product"},
            {"ข้อมูลคลังสินค้า", "tb_ic_store"},
            {"ข้อมูลหน่วยนับ", "tb_ic_unit"},
            {"ข้อมูลการขนส่ง", "tb_sys_transport"},
            {"ข้อมูลคำนำหน้า", "tb_sys_prefix"},
            {"ข้อมูลเจ้าหนี้", "tb_ap_person"},
            {"ข้อมูลลูกหนี้", "tb_ar_person"},
            {"ข้อมูลธนาคาร", "tb_sys_bank"},
            {"ข้อมูลสาขาธนาคาร", "tb_sys_bankbranch"},
            {"ข้อมูลประเภทเงินฝาก", "tb_sys_type_bankbook"},
            {"ข้อมูลบัญชีเงินฝาก", "tb_sys_bankbook"},
            {"ข้อมูลสมุดบัญชี", "tb_gl_book"},
            {"ข้อมูลผังบัญชี", "tb_gl_accchart"},
            {"การบันทึกบัญชี(SYS)", "tb_gl_pattern_voucher"},
            {"การบันทึกบัญชี(USER)", "tb_gl_template"},
            {"ข้อมูลพนักงาน", "tb_sys_person"},
            {"ข้อมูลเลขที่อัตโนมัติ", "tb_sys_docruning"},
            {"ข้อมูลสิทธิ์การใช้งาน", "tb_sys_menu"},
            {"รูปแบบรายวัน", "tb_gl_pattern"},
        };
        QVector<Item> v;
        int n = 0;
        // The keys come from the position: the first row is TB1, the twentieth TB20. furtherTables
        // tests for fixed keys, so a row put in or moved before the end would give the detail
        // tables to other items; new rows belong at the end.
        for (const auto& r : rows)
            v.push_back({QStringLiteral("TB%1").arg(++n), QString::fromUtf8(r[0]), QString::fromLatin1(r[1])});
        return v;
    }();
    return list;
}

QStringList cExport::furtherTables(const QString& key) {
    const QString k = key.trimmed().toUpper();
    if (k == QLatin1String("TB2")) return {QStringLiteral("tb_ic_product_detail")};
    if (k == QLatin1String("TB5")) return {QStringLiteral("tb_sys_transport_sub")};
    if (k == QLatin1String("TB15")) return {QStringLiteral("tb_gl_pattern_voucher_sub")};
    if (k == QLatin1String("TB16")) return {QStringLiteral("tb_gl_template_sub")};
    if (k == QLatin1String("TB19"))
        return {QStringLiteral("tb_sys_employee"),
                QStringLiteral("tb_sys_emptype"),
                QStringLiteral("tb_sys_grouppermission"),
                QStringLiteral("tb_sys_groupuser"),
                QStringLiteral("tb_sys_user"),
                QStringLiteral("tb_sys_userpermission")};
    if (k == QLatin1String("TB20")) return {QStringLiteral("tb_gl_pattern_sub")};
    return {};
}

QStringList cExport::exportTables(const QStringList& tickedKeys) {
    QStringList keys;
    for (const QString& k : tickedKeys) keys << k.trimmed().toUpper();
    // Walking items() and not the ticked keys fixes the order, passes over unknown keys and takes
    // a key ticked twice only once. Detail tables follow after all the main ones: ticking TB5 and
    // TB2 gives tb_ic_product, tb_sys_transport, tb_ic_product_detail, tb_sys_transport_sub.
    QStringList tables;
    for (const Item& it : items())
        if (keys.contains(it.key)) tables << it.table;
    for (const Item& it : items())
        if (keys.contains(it.key)) tables << furtherTables(it.key);
    return tables;
}

const QStringList& cExport::carriedTables() {
    // Built once, as if all items were ticked: the 20 main tables and the 11 further ones. The
    // importer refuses a section whose table is not in this list, so a table added to items() or
    // furtherTables becomes one that an import may empty.
    static const QStringList all = [] {
        QStringList keys;
        for (const Item& it : items()) keys << it.key;
        return exportTables(keys);
    }();
    return all;
}

void cExport::us_openfile(const QString& filename) {
    // A file still open from an earlier call is given up before the new one is made. If making the
    // new one throws, m_out stays empty and the export calls report that no file is open.
    m_out.reset();
    m_failedTables.clear();
    m_sections.clear();
    m_listing = false;
    // The file carries every user's password hash: its owner's alone, as a backup is, made so
    // before anything is written into it.
    m_out = std::make_unique<WholeFile>(filename, kOwnerOnly);
}

void cExport::us_closefile() {
    if (!m_out) return;
    // Taking the file out of m_out releases it on every way out of this method, a throw included,
    // and makes a second call do nothing.
    const std::unique_ptr<WholeFile> out = std::move(m_out);
    const QString path = out->path();
    const QString sidecar = manifestPath(path);
    auto refuse = [&](const QString& why) {
        throw SvError(SvError::BadFileName, QStringLiteral("เขียนไฟล์กำกับ %1 ไม่ได้: %2").arg(sidecar, why),
                      QStringLiteral("us_closefile"));
    };
    QFile& file = out->device();
    // The checksum is read back from the file below, so the buffered bytes must be in it first. A
    // write error that shows here still finds the earlier file in place.
    if (!file.flush())
        throw SvError(SvError::BadFileName, QStringLiteral("เขียนไฟล์ %1 ไม่ได้: %2").arg(path, file.errorString()),
                      QStringLiteral("us_closefile"));
    // The sidecar is made ready beside its own place, and put there right after the file.
    std::unique_ptr<WholeFile> manifest;
    if (!m_listing) {
        QCryptographicHash sha(QCryptographicHash::Sha256);
        if (!file.seek(0) || !sha.addData(&file)) refuse(file.errorString());
        QByteArray text = "sha256 " + sha.result().toHex() + "\n";
        // One line per section in the order written, for example "rows tb_ic_unit 12"; the
        // importer compares names and counts in this same order.
        for (const auto& [table, rows] : m_sections)
            text += "rows " + table.toLatin1() + ' ' + QByteArray::number(rows) + '\n';
        try {
            manifest = std::make_unique<WholeFile>(sidecar, kOwnerOnly);
        } catch (const FileWriteFault& f) {
            refuse(f.description());
        }
        if (manifest->device().write(text) != text.size()) refuse(manifest->device().errorString());
    }
    // Up to here neither earlier file has been replaced. The sidecar's text is already written, so
    // only its commit is left once the export file has taken its place.
    out->commit();
    if (m_listing) {
        // The old sidecar described another file: its name goes (a link itself, never what it names).
        const QFileInfo old(sidecar);
        const SharedFolder folder(old.absolutePath());
        struct stat st {};
        if (folder.statusOf(old.fileName(), &st) && !folder.remove(old.fileName(), FileOwner::Anyone, true))
            throw SvError(SvError::BadFileName, QStringLiteral("ลบไฟล์กำกับเดิม %1 ไม่ได้").arg(sidecar),
                          QStringLiteral("us_closefile"));
    } else {
        try {
            manifest->commit();
        } catch (const FileWriteFault& f) {
            refuse(f.description());
        }
    }
}

void cExport::writeLine(const QString& line) {
    const QByteArray bytes = Cp874::fromUnicode(line) + kLineEnd;
    QFile& file = m_out->device();
    if (file.write(bytes) != bytes.size())
        throw SvError(SvError::BadFileName,
                      QStringLiteral("เขียนไฟล์ %1 ไม่ได้: %2").arg(m_out->path(), file.errorString()));
}

void cExport::fail(const QString& text) {
    m_lastError = text;
    MsgBox(QStringLiteral("ERROR:") + text, MsgStyle::Information);
}

QString cExport::literal(const Column& column, const QVariant& value, bool convertNull, int dbtype) {
    const bool quoteDates = dbtype != 0;
    // Nulls are settled before the types, so a null picture is written, while a picture with
    // content reaches the throw at the end.
    if (!value.isValid() || value.isNull()) {
        if (!convertNull) return QStringLiteral("null");
        if (column.isText()) return QStringLiteral("''");
        if (column.type == Type::DateTime)
            return quoteDates ? QStringLiteral("'1900-01-01'") : QStringLiteral("#1900/01/01#");
        if (column.type == Type::Blob) return QStringLiteral("''");
        return QStringLiteral("0");
    }
    switch (column.type) {
        case Type::VarChar:
        case Type::Text: {
            QString text = value.toString();
            // Encoding could not carry such a character unchanged, so the value is refused here
            // instead of being stored altered.
            if (!Cp874::canEncode(text))
                throw SvError(SvError::TypeMismatch,
                              QStringLiteral("คอลัมน์ %1 มีอักขระที่รหัสภาษาไทย 874 ไม่มี: %2").arg(column.name, text));
            // A quote inside is doubled: a'b becomes 'a''b'. Line breaks stay as they are within
            // the quotes, and the importer's scanner keeps such lines together as one row.
            return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        }
        case Type::DateTime: {
            const QDate d = dateFromDb(value);
            if (!d.isValid())
                throw SvError(SvError::TypeMismatch,
                              QStringLiteral("คอลัมน์ %1 มีค่าที่ไม่ใช่วันที่: %2").arg(column.name, value.toString()));
            if (quoteDates) return gobjKeelwork().StrFindDate(d);
            return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
        }
        case Type::Int:
        case Type::SmallInt:
        case Type::BigInt:
            return QString::number(toInteger(value));
        case Type::Money:
            return plainNumber(decimalFromDb(value).toString());
        case Type::Numeric: {
            // A kept sum may pass the money type's eighteen figures.
            if (column.scale <= Decimal::kScale)
                return plainNumber(decimalSumFromDb(value).rounded(column.scale).toString());
            if (column.scale == Decimal5::kScale) return plainNumber(decimal5SumFromDb(value).toString());
            // More places than the money type holds: the engine's exact text, else the double.
            static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
            const QString text = value.toString().trimmed();
            // Only a text of plain digits is copied exactly. One with an exponent, such as 1E-7,
            // fails the pattern and goes through the double below, which is written with the
            // column's own number of places.
            if (value.typeId() == QMetaType::QString && plain.match(text).hasMatch()) return plainNumber(text);
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok) throw SvError(SvError::TypeMismatch, QStringLiteral("คอลัมน์ %1 มีค่าที่ไม่ใช่ตัวเลข").arg(column.name));
            return plainNumber(QString::number(v, 'f', column.scale));
        }
        case Type::Float: {
            bool ok = false;
            const double v = value.toDouble(&ok);
            if (!ok) throw SvError(SvError::TypeMismatch, QStringLiteral("คอลัมน์ %1 มีค่าที่ไม่ใช่ตัวเลข").arg(column.name));
            return plainDouble(v);
        }
        case Type::Blob:
            break;
    }
    throw SvError(SvError::TypeMismatch, QStringLiteral("คอลัมน์ %1 เป็นรูปภาพ ซึ่งนำออกเป็นไฟล์นี้ไม่ได้").arg(column.name));
}

QString cExport::uf_export2file_tb(Connection& objDbcnn, const QString& tablename, const QString& sectionname,
                                   bool convertNull, int ae_dbtype) {
    m_rowsWritten = 0;
    m_lastError.clear();
    // The position before the section is the point the file is cut back to if this table fails
    // halfway.
    const qint64 start = m_out ? m_out->device().pos() : 0;
    try {
        if (!m_out) throw SvError(SvError::BadFileName, QStringLiteral("ยังไม่ได้เปิดไฟล์สำหรับนำข้อมูลออก"));
        const Table* table = schema::Registry::instance().table(tablename.trimmed());
        if (!table) throw SvError(SvError::InvalidCall, QStringLiteral("ไม่รู้จักตาราง %1").arg(tablename));
        // The columns are named one by one so that the SELECT, the header line and the index i in
        // the loop below share one order.
        const QStringList names = table->columnNames();
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), table->name);
        if (!table->key.isEmpty()) sql += QStringLiteral(" ORDER BY ") + table->key.join(QLatin1Char(','));

        // A savepoint when the caller holds a transaction: a refused read spoils nothing.
        Transaction tx(objDbcnn);
        QSqlQuery q = objDbcnn.Query(sql);
        qint64 rows = 0;
        QStringList values;
        while (nextRow(q)) {
            // The section line waits for the first row, so an empty table leaves nothing behind;
            // the importer refuses a section without rows.
            if (rows == 0) {
                writeLine(sectionname);
                if (m_header) writeLine(names.join(QLatin1Char('|')));
            }
            values.clear();
            for (int i = 0; i < table->columns.size(); ++i)
                values << literal(table->columns[i], q.value(i), convertNull, ae_dbtype);
            // Only spaces outside the quotes can go here, since a text value begins and ends with
            // its quote.
            writeLine(trimSpaces(values.join(QLatin1Char(','))));
            ++rows;
        }
        tx.commit();
        m_rowsWritten = rows;
        // Noted only once all rows are read and written. "#!tb_ic_unit" is stored as "tb_ic_unit",
        // the name the sidecar lists.
        if (rows > 0) m_sections.push_back({sectionname.mid(kSectionMark.size()).trimmed(), rows});
    } catch (const std::exception& e) {
        // Nothing of a table that failed stays in the file.
        if (m_out) {
            QFile& file = m_out->device();
            // Buffered bytes are pushed out first, so that cutting the file to start removes them
            // too; the seek then lets the next table begin exactly there.
            file.flush();
            file.resize(start);
            file.seek(start);
        }
        m_rowsWritten = 0;
        // The session went with the export's snapshot: no table after it can be read. A lock
        // held past the wait is the whole export's too: tried again once the other
        // workstation is done, rather than a file that leaves out what it was saving.
        if (dynamic_cast<const DbConnectionLost*>(&e) || dynamic_cast<const DbLockTimeout*>(&e)) throw;
        m_failedTables << tablename;
        const auto* sv = dynamic_cast<const SvError*>(&e);
        fail(QStringLiteral("%1: %2").arg(tablename, sv ? sv->description() : QString::fromLocal8Bit(e.what())));
    }
    return QString();
}

QString cExport::uf_export2file(Recordset& objRes, const QString& sectionname) {
    m_lastError.clear();
    try {
        if (!m_out) throw SvError(SvError::BadFileName, QStringLiteral("ยังไม่ได้เปิดไฟล์สำหรับนำข้อมูลออก"));
        // An empty recordset writes nothing and does not mark the file as a listing.
        if (objRes.RecordCount() == 0) return QString();
        m_listing = true;
        writeLine(sectionname);
        if (m_header) {
            QStringList names;
            for (int i = 0; i < objRes.FieldCount(); ++i) names << objRes.FieldName(i);
            writeLine(names.join(QLatin1Char('|')));
        }
        objRes.MoveFirst();
        while (!objRes.IsEOF()) {
            QStringList cells;
            for (int i = 0; i < objRes.FieldCount(); ++i) {
                const QString text = textFromDb(objRes.Value(i));
                cells << (text.isEmpty() ? QStringLiteral("<null>") : text);
            }
            writeLine(cells.join(QLatin1Char('|')));
            objRes.MoveNext();
        }
    } catch (const SvError& e) {
        fail(e.description());
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
    return QString();
}
