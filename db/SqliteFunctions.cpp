/*
 * Plugs C++ callbacks into one SQLite connection through the engine's C interface.
 * registerFunctions() adds the stateless ones, while a ValueFunction object adds value_rule() and
 * takes it away when it dies. State between rows lives with SQLite: keyed_value() hangs its hash
 * table on the statement as auxiliary data, and bit_or() keeps its bits in the aggregate's
 * context. Failures inside a callback go back as the statement's error, with no result set after
 * them.
 */
#include "db/SqliteFunctions.h"

#include "core/SvError.h"
#include "core/TextOrder.h"
#include "db/SqliteExact.h"

#include <QSqlDatabase>

#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sqlitefunctions {

namespace {

// ---- keyed_value() ----------------------------------------------------------------------

// Key text folded as NOCASE compares: ASCII letters only. Short keys fold into `buf`.
std::string_view folded(const unsigned char* p, int n, char* buf, int size, std::string& big) {
    // The view returned points into buf or big, so it lasts only until either is reused: with a
    // buf of 64, a 70-byte key goes to big.
    char* out = buf;
    if (n > size) {
        big.resize(size_t(n));
        out = big.data();
    }
    for (int i = 0; i < n; ++i) {
        const char c = char(p[i]);
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return {out, size_t(n)};
}

// These names are spliced into SQL between double quotes, so no quote, dot or space may pass:
// "_2024" is accepted, "2024x" and "main.t" are not.
bool isIdentifier(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

// The text is asked for before its length, as the conversion to text can change the byte count.
// NULL gives an empty view, which isIdentifier() refuses.
std::string_view textOf(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// With is_transparent here and std::equal_to<> in the map, find() takes a string_view without
// building a std::string for each row looked up.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Owns the duplicated values, which the map would not free by itself.
struct Table {
    std::unordered_map<std::string, sqlite3_value*, KeyHash, std::equal_to<>> values;
    ~Table() {
        for (auto& [key, value] : values) sqlite3_value_free(value);
    }
};

void dropTable(void* p) { delete static_cast<Table*>(p); }

// The key and value columns of every row of the table; nullptr with the error set on ctx.
Table* readTable(sqlite3_context* ctx, sqlite3_value** argv) {
    const std::string_view table = textOf(argv[0]), key = textOf(argv[1]), value = textOf(argv[2]);
    if (!isIdentifier(table) || !isIdentifier(key) || !isIdentifier(value)) {
        sqlite3_result_error(ctx, "keyed_value: the table and its columns must be plain names", -1);
        return nullptr;
    }
    const std::string k(key);
    const std::string sql = "SELECT \"" + k + "\", \"" + std::string(value) + "\" FROM \"" + std::string(table) +
                            "\" WHERE \"" + k + "\" IS NOT NULL";
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* st = nullptr;
    auto* t = new Table;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr);
    if (rc == SQLITE_OK) {
        std::string big;
        char buf[64];
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const std::string_view f =
                folded(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0), buf, int(sizeof buf), big);
            // Where keys differ only by case, as "A1" and "a1", the first row read wins; the query
            // sets no order between them.
            auto [it, added] = t->values.try_emplace(std::string(f), nullptr);
            // A column's value lasts only until the next step, hence the duplicate. It keeps its
            // type, and a stored NULL stays a found value, so such a key gives NULL and not the
            // fifth argument.
            if (added) it->second = sqlite3_value_dup(sqlite3_column_value(st, 1));
        }
    }
    // Catches a failed prepare as well as a read that broke off: only SQLITE_DONE means the whole
    // table is in. The message is taken before the finalize, and finalizing a null statement does
    // nothing.
    if (rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        sqlite3_finalize(st);
        delete t;
        return nullptr;
    }
    sqlite3_finalize(st);
    return t;
}

void keyedValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[3]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The slot belongs to argument 0 alone, so the two column names must stay the same through the
    // statement's run.
    auto* t = static_cast<Table*>(sqlite3_get_auxdata(ctx, 0));
    const bool fresh = !t;
    if (fresh && !(t = readTable(ctx, argv))) return;
    std::string big;
    char buf[64];
    const auto it =
        t->values.find(folded(sqlite3_value_text(argv[3]), sqlite3_value_bytes(argv[3]), buf, int(sizeof buf), big));
    // The result is copied out before the table is handed over: sqlite3_set_auxdata() may destroy
    // it at once, as when the table's name is not a constant.
    sqlite3_result_value(ctx, it != t->values.end() ? it->second : argv[4]);
    // Kept while the table's name stays the same constant: for the rest of the statement's run.
    if (fresh) sqlite3_set_auxdata(ctx, 0, t, dropTable);
}

// ---- bit_or() ---------------------------------------------------------------------------

struct BitOr {
    // SQLite hands this memory out zeroed and runs no constructor, so all zeros must remain the
    // valid starting state.
    sqlite3_int64 bits;
    bool any;
};

void bitOrStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Skipped before any context is asked for, so a group of NULLs ends like an empty one. The
    // values 1, NULL and 4 give 5.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* s = static_cast<BitOr*>(sqlite3_aggregate_context(ctx, sizeof(BitOr)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->bits |= sqlite3_value_int64(argv[0]);
    s->any = true;
}

void bitOrFinal(sqlite3_context* ctx) {
    // Size 0 allocates nothing and gives null when no step made a context. A group holding only 0
    // has one, and gives 0 rather than NULL.
    const auto* s = static_cast<BitOr*>(sqlite3_aggregate_context(ctx, 0));
    if (s && s->any)
        sqlite3_result_int64(ctx, s->bits);
    else
        sqlite3_result_null(ctx);
}

// ---- the collation THAI -----------------------------------------------------------------

int thaiCollation(void*, int na, const void* a, int nb, const void* b) {
    // The lengths are in bytes and the texts need not end in a zero, so both must be passed on.
    return compareTextUtf8(QByteArrayView(static_cast<const char*>(a), na),
                           QByteArrayView(static_cast<const char*>(b), nb));
}

// ---- value_rule() -----------------------------------------------------------------------

void resultOf(sqlite3_context* ctx, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return sqlite3_result_null(ctx);
    switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as b is gone on return.
            return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            return sqlite3_result_int64(ctx, v.toLongLong());
        case QMetaType::Double:
            return sqlite3_result_double(ctx, v.toDouble());
        // Whatever is not named above goes as text, an unsigned 64-bit number included.
        default: {
            const QByteArray text = v.toString().toUtf8();
            return sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

void valueRule(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto& apply = *static_cast<const ValueFunction::Apply*>(sqlite3_user_data(ctx));
    // No exception may unwind through SQLite's C code, so those of the rule are turned into errors
    // here.
    try {
        QVariant out;
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            out = apply(sqlite3_value_int(argv[0]), nullptr);
        } else {
            const bool blob = sqlite3_value_type(argv[1]) == SQLITE_BLOB;
            const char* p = blob ? static_cast<const char*>(sqlite3_value_blob(argv[1]))
                                 : reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            // Wraps SQLite's own memory without a copy, so the rule must not keep it past the
            // call. An empty blob comes as a null pointer, for which "" stands in, keeping it
            // apart from NULL.
            const QByteArray value = QByteArray::fromRawData(p ? p : "", sqlite3_value_bytes(argv[1]));
            out = apply(sqlite3_value_int(argv[0]), &value);
        }
        resultOf(ctx, out);
    } catch (const SvError& e) {
        const QByteArray text = e.description().toUtf8();
        sqlite3_result_error(ctx, text.constData(), int(text.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

}  // namespace

// SQLite keeps the address of m_apply, so the object must stay where it is while registered.
ValueFunction::ValueFunction(QSqlDatabase& db, Apply apply)
    : m_db(sqliteexact::handleOf(db)), m_apply(std::move(apply)) {
    if (!m_db ||
        sqlite3_create_function(m_db, "value_rule", 2, SQLITE_UTF8, &m_apply, valueRule, nullptr, nullptr) != SQLITE_OK)
        throw SvError(-2147217900, QStringLiteral("value_rule() could not be set up on the SQLite connection"),
                      QStringLiteral("SQLITE"));
}

ValueFunction::~ValueFunction() {
    // Null callbacks remove the function registered under the same name, argument count and
    // encoding. The connection must still be open here.
    sqlite3_create_function(m_db, "value_rule", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
}

bool registerFunctions(QSqlDatabase& db) {
    sqlite3* h = sqliteexact::handleOf(db);
    // Stops at the first failure, leaving what was already registered in place. keyed_value() is
    // not marked deterministic, since its answer depends on a table's rows.
    return h &&
           sqlite3_create_function(h, "keyed_value", 5, SQLITE_UTF8, nullptr, keyedValue, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(h, "bit_or", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   nullptr, bitOrStep, bitOrFinal) == SQLITE_OK &&
           sqlite3_create_collation_v2(h, "THAI", SQLITE_UTF8, nullptr, thaiCollation, nullptr) == SQLITE_OK;
}

}  // namespace sqlitefunctions
