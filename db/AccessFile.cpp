// mdbtools' header first: it brings glib, whose names Qt's keywords would meet.
// glib before mdbtools, whose header holds it inside extern "C".
#include "db/AccessFile.h"

#include "core/Decimal.h"
#include "core/SvError.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>

#include <glib.h>
#include <mdbtools.h>
#include <vector>

namespace accessdb {

namespace {

// Values bound per column; a longer memo is refused rather than cut.
constexpr int kBindSize = 256 * 1024;

// The classes hold their mdbtools pointers untyped; these two casts give them their types back.
MdbHandle* handle(void* p) { return static_cast<MdbHandle*>(p); }
MdbTableDef* tableDef(void* p) { return static_cast<MdbTableDef*>(p); }

// The kind decides how Table::next converts the text mdbtools binds. Money and numeric stay apart
// from the floating types so that they never pass through a double; a type not named here is
// handed on as raw bytes.
Kind kindOf(int type) {
    switch (type) {
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return Kind::Whole;
        case MDB_MONEY:
        case MDB_NUMERIC:
            return Kind::Exact;
        case MDB_FLOAT:
        case MDB_DOUBLE:
            return Kind::Float;
        case MDB_DATETIME:
            return Kind::DateTime;
        case MDB_BOOL:
            return Kind::Bool;
        case MDB_TEXT:
        case MDB_MEMO:
            return Kind::Text;
        default:
            return Kind::Bytes;
    }
}

// Ends read() on failure, whereas open() returns false with a text. Being noreturn, it lets the
// code after a check rely on what was checked.
[[noreturn]] void fail(const QString& text) { throw SvError(SvError::BadFileName, text, QStringLiteral("AccessFile")); }

// A row slot's flags: deleted, or the pointer to a row moved to another page. mdbtools
// passes such slots by; any other slot it does not read is damage.
constexpr int kSlotFlags = 0xC000;

}  // namespace

// Three parallel lists, indexed by the column's place in the request. mdbtools writes through raw
// pointers into buffers and lengths, so neither may be resized or reassigned once the columns are
// bound.
struct Table::Bound {
    std::vector<QByteArray> buffers;
    std::vector<int> lengths;
    std::vector<int> types;
};

File::File() = default;

File::~File() { close(); }

bool File::open(const QString& path, QString* error) {
    // The earlier file goes first, and m_mdb is set only at the very end, so a failed open leaves
    // the object closed.
    close();
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("ไม่พบไฟล์ %1").arg(path);
        return false;
    }
    {
        // Jet 3 files keep their text in the Windows code page of their maker; ours are Thai.
        static QMutex once;
        const QMutexLocker hold(&once);
        // The environment belongs to the whole process, hence the lock, and it must be set before
        // mdb_open. A value already set from outside is kept.
        if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET")) qputenv("MDB_JET3_CHARSET", "CP874");
    }
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        *error = QStringLiteral("ไฟล์ %1 ไม่ใช่ฐานข้อมูล Access").arg(path);
        return false;
    }
    // A file cut short: its last page is not whole, and rows past the cut would read as NULLs.
    const qint64 size = QFileInfo(path).size();
    // With pages of 4096 bytes, 8192 bytes pass, while 10000 leave 1808 over and are refused. The
    // first test also keeps the remainder from dividing by zero.
    if (mdb->fmt->pg_size <= 0 || size % mdb->fmt->pg_size != 0) {
        mdb_close(mdb);
        *error = QStringLiteral("ไฟล์ %1 ไม่ครบ (ขนาด %2 ไบต์ ไม่เต็มหน้าสุดท้าย) ไฟล์อาจเสียหาย").arg(path).arg(size);
        return false;
    }
    // Kept for the tables: a page number at or past this count lies beyond the end of the file.
    m_pages = size / mdb->fmt->pg_size;
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        *error = QStringLiteral("อ่านรายการตารางของไฟล์ %1 ไม่ได้").arg(path);
        return false;
    }
    // Must agree with the buffers read() allocates, which are one byte longer than this.
    mdb_set_bind_size(mdb, kBindSize);
    // Table::next parses dates by this same pattern; the two must change together.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    // Makes a false value arrive as "0", which Table::next compares against.
    mdb_set_boolean_fmt_numbers(mdb);
    m_mdb = mdb;
    return true;
}

// May be called repeatedly. A Table reads through this handle, so no row may be fetched from one
// after its file is closed.
void File::close() {
    if (m_mdb) mdb_close(handle(m_mdb));
    m_mdb = nullptr;
}

QString File::version() const {
    if (!m_mdb) return QString();
    switch (handle(m_mdb)->f->jet_version) {
        case MDB_VER_JET3:
            return QStringLiteral("JET3");
        case MDB_VER_JET4:
            return QStringLiteral("JET4");
        default:
            return QStringLiteral("ACE");
    }
}

QStringList File::tables() const {
    QStringList out;
    if (!m_mdb) return out;
    MdbHandle* mdb = handle(m_mdb);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        out << QString::fromUtf8(entry->object_name);
    }
    return out;
}

// Asking read() for no columns loads the definition without allocating a value buffer. The names
// are copied out before t frees the definition.
QStringList File::columns(const QString& table) {
    auto t = read(table, {});
    QStringList out;
    auto* def = static_cast<MdbTableDef*>(t->m_table);
    for (unsigned k = 0; k < def->num_cols; ++k)
        out << QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(def->columns, k))->name);
    return out;
}

std::unique_ptr<Table> File::read(const QString& table, const QStringList& columns) {
    if (!m_mdb) fail(QStringLiteral("ยังไม่ได้เปิดไฟล์ Access"));
    MdbHandle* mdb = handle(m_mdb);
    // Takes the first table whose name matches regardless of case. System tables, which tables()
    // leaves out, can be read here by name.
    MdbCatalogEntry* found = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog && !found; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE &&
            QString::fromUtf8(entry->object_name).compare(table, Qt::CaseInsensitive) == 0)
            found = entry;
    }
    if (!found) fail(QStringLiteral("ไม่พบตาราง %1 ในไฟล์").arg(table));
    MdbTableDef* def = mdb_read_table(found);
    if (!def)
        fail(qint64(found->table_pg) >= m_pages ? QStringLiteral("ตาราง %1 อยู่เลยท้ายไฟล์ ไฟล์อาจเสียหาย").arg(table)
                                                : QStringLiteral("อ่านตาราง %1 ไม่ได้").arg(table));
    // The Table takes the definition over at once, so that a failure further down frees it through
    // the destructor.
    std::unique_ptr<Table> t(new Table);
    t->m_table = def;
    t->m_name = QString::fromUtf8(found->object_name);
    t->m_bound = std::make_unique<Table::Bound>();
    if (!mdb_read_columns(def)) fail(QStringLiteral("อ่านคอลัมน์ของตาราง %1 ไม่ได้").arg(table));
    mdb_rewind_table(def);
    t->m_rows = def->num_rows;
    t->m_read = 0;
    t->m_pages = m_pages;
    Table::Bound& b = *t->m_bound;
    b.buffers.resize(columns.size());
    b.lengths.assign(columns.size(), 0);
    b.types.assign(columns.size(), 0);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        int index = -1;
        for (unsigned k = 0; k < def->num_cols; ++k) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, k));
            if (QString::fromUtf8(col->name).compare(columns[c], Qt::CaseInsensitive) == 0) index = int(k);
        }
        if (index < 0) fail(QStringLiteral("ไม่พบคอลัมน์ %1 ในตาราง %2").arg(columns[c], t->m_name));
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, index));
        ColumnInfo info;
        info.name = QString::fromUtf8(col->name);
        info.kind = kindOf(col->col_type);
        // The size is in bytes, and Jet 4 counts two to a character: 100 bytes make a length of
        // 50, but 100 in a Jet 3 file.
        if (col->col_type == MDB_TEXT) info.length = col->col_size / (mdb->f->jet_version == MDB_VER_JET3 ? 1 : 2);
        if (col->col_type == MDB_MONEY) info.scale = 4;
        if (col->col_type == MDB_NUMERIC) {
            // mdbtools 1.0 fills the two fields the other way round for Jet 4; places never
            // exceed the precision, so the larger is the precision.
            info.precision = qMax(col->col_prec, col->col_scale);
            info.scale = qMin(col->col_prec, col->col_scale);
        }
        t->m_columns.push_back(info);
        b.types[c] = col->col_type;
        // Each requested column takes 256 KiB, so ten columns hold about 2.5 MiB as long as the
        // Table lives.
        b.buffers[c] = QByteArray(kBindSize + 1, '\0');
        // mdbtools counts columns from 1. The addresses stay good because the vectors got their
        // full size before this loop and live in the heap object the Table owns.
        mdb_bind_column(def, index + 1, b.buffers[c].data(), &b.lengths[c]);
    }
    t->m_values.resize(columns.size());
    return t;
}

Table::~Table() {
    if (m_table) mdb_free_tabledef(tableDef(m_table));
}

// Leaves the next readable row in the bound buffers and returns true, or returns false when the
// data pages run out. It throws where a slot should hold a row but does not read.
bool Table::fetch() {
    // mdb_fetch_row's walk over the data pages, but a slot that does not read is told
    // instead of passed by.
    MdbTableDef* def = tableDef(m_table);
    if (def->num_rows == 0) return false;
    MdbHandle* mdb = def->entry->mdb;
    for (;;) {
        // Page number 0 is the state after mdb_rewind_table: no data page is loaded yet, so the
        // row count must not be read from the page buffer.
        if (def->cur_pg_num == 0) {
            def->cur_pg_num = 1;
            def->cur_row = 0;
            if (!mdb_read_next_dpg(def)) return false;
        } else if (def->cur_row >= unsigned(mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset))) {
            // The page is used up: with a row count of 3, slots 0, 1 and 2 were tried and cur_row
            // is now 3.
            def->cur_row = 0;
            if (!mdb_read_next_dpg(def)) return false;
        }
        // Moves on before reading, so that a slot passed by below is not tried again.
        const unsigned slot = def->cur_row++;
        // A page past the file's end reads as zeros: a row there is a cut, not a row of NULLs.
        if (qint64(def->cur_phys_pg) >= m_pages)
            throw SvError(SvError::BadFileName,
                          QStringLiteral("ตาราง %1 แถวที่ %2 อยู่เลยท้ายไฟล์ (ตารางมี %3 แถว อ่านได้ %4 แถว) ไฟล์อาจเสียหาย")
                              .arg(m_name)
                              .arg(m_read + 1)
                              .arg(m_rows)
                              .arg(m_read),
                          QStringLiteral("AccessFile"));
        if (mdb_read_row(def, slot)) return true;
        int start = 0;
        size_t size = 0;
        // The offset comes back with its flag bits still in it. 0x8F20 masked with 0xC000 leaves
        // 0x8000 and the slot is skipped; 0x0F20 leaves 0, so the slot claims to hold a row and
        // the failure is thrown.
        if (mdb_find_row(mdb, int(slot), &start, &size) == 0 && (start & kSlotFlags)) continue;
        throw SvError(SvError::BadFileName,
                      QStringLiteral("ตาราง %1 แถวที่ %2 อ่านไม่ได้ (ตารางมี %3 แถว อ่านได้ %4 แถว) ไฟล์อาจเสียหาย")
                          .arg(m_name)
                          .arg(m_read + 1)
                          .arg(m_rows)
                          .arg(m_read),
                      QStringLiteral("AccessFile"));
    }
}

bool Table::next() {
    if (!fetch()) {
        // The end of the pages counts as the end of the table only when the definition's row count
        // was reached: 97 rows read of 100 throw, so a partial table is not taken for a whole one.
        if (m_read != m_rows)
            throw SvError(
                SvError::BadFileName,
                QStringLiteral("ตาราง %1 มี %2 แถว แต่อ่านได้ %3 แถว ไฟล์อาจเสียหาย").arg(m_name).arg(m_rows).arg(m_read),
                QStringLiteral("AccessFile"));
        return false;
    }
    ++m_read;
    Bound& b = *m_bound;
    for (int c = 0; c < columnCount(); ++c) {
        const int len = b.lengths[c];
        const ColumnInfo& info = m_columns[c];
        QVariant& v = m_values[c];
        // A NULL binds nothing: no value is bound with no characters but an empty text,
        // which mdbtools reads as NULL too.
        if (len <= 0 && info.kind != Kind::Bool) {
            v = QVariant();
            continue;
        }
        // The limit counts bytes of UTF-8, and a value that just fills it is refused too. At three
        // bytes a Thai character, 87,381 characters (262,143 bytes) still pass.
        if (len >= kBindSize)
            throw SvError(SvError::Overflow,
                          QStringLiteral("ค่าในคอลัมน์ %1 ของตาราง %2 ยาวเกินกว่าที่อ่านได้").arg(info.name, m_name),
                          QStringLiteral("AccessFile"));
        // A copy of its own, since the next fetch overwrites the buffer while the caller may still
        // hold the value.
        const QByteArray bytes(b.buffers[c].constData(), len);
        // Throws in every case, so the conversions below use their result without a further check.
        auto bad = [&] {
            throw SvError(
                SvError::TypeMismatch,
                QStringLiteral("ค่า %1 ในคอลัมน์ %2 ของตาราง %3 อ่านไม่ได้").arg(QString::fromUtf8(bytes), info.name, m_name),
                QStringLiteral("AccessFile"));
        };
        switch (info.kind) {
            case Kind::Text:
                v = QString::fromUtf8(bytes);
                break;
            case Kind::Whole: {
                bool ok = false;
                const qint64 n = bytes.toLongLong(&ok);
                if (!ok) bad();
                v = n;
                break;
            }
            case Kind::Exact: {
                const QString text = QString::fromLatin1(bytes);
                // A column with more places than Decimal keeps is handed on as text, so that no
                // digit is rounded away.
                if (info.scale <= Decimal::kScale) {
                    const auto d = Decimal::parse(text);
                    if (!d) bad();
                    v = QVariant::fromValue(*d);
                } else {
                    v = text;
                }
                break;
            }
            case Kind::Float: {
                bool ok = false;
                const double d = bytes.toDouble(&ok);
                if (!ok) bad();
                v = d;
                break;
            }
            case Kind::DateTime: {
                QDateTime dt = QDateTime::fromString(QString::fromLatin1(bytes), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!dt.isValid()) bad();
                v = dt;
                break;
            }
            case Kind::Bool:
                // A Bool is never NULL here: one bound with no characters comes out as false.
                v = len > 0 && bytes != "0";
                break;
            case Kind::Bytes:
                v = bytes;
                break;
        }
    }
    return true;
}

}  // namespace accessdb
