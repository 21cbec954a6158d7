#include "db/SqliteExact.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <sqlite3.h>
#include <system_error>

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

namespace sqliteexact {

namespace {

// Sums are kept as counts of 10^-kScale; enough for any amount or rate a column holds.
constexpr int kScale = 12;

Int128 pow10(int n) {
    Int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

bool mulAdd(Int128 a, Int128 m, Int128 b, Int128* out) {
    Int128 t;
    return !__builtin_mul_overflow(a, m, &t) && !__builtin_add_overflow(t, b, out);
}

// Plain decimal text (sign, digits, optional point and digits, optional exponent) as a
// count of 10^-kScale; false when it is not such a text, has finer places than kScale or
// is out of range. *whole tells whether it was written without point or exponent.
bool parseScaled(const char* p, const char* end, Int128* out, bool* whole = nullptr) {
    while (p != end && *p == ' ') ++p;
    while (end != p && end[-1] == ' ') --end;
    bool neg = false;
    if (p != end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    Int128 mant = 0;
    int digits = 0, exp = 0;
    bool point = false, any = false;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            any = true;
            if (mant == 0 && *p == '0') {
                if (point) --exp;
                continue;
            }
            if (++digits > 36) return false;
            mant = mant * 10 + (*p - '0');
            if (point) --exp;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return false;
    bool hasExp = false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        hasExp = true;
        ++p;
        bool eneg = false;
        if (p != end && (*p == '-' || *p == '+')) eneg = *p++ == '-';
        int e = 0;
        if (p == end) return false;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            e = e * 10 + (*p - '0');
            if (e > 400) return false;
        }
        exp += eneg ? -e : e;
    }
    if (p != end) return false;
    if (whole) *whole = !point && !hasExp;
    int shift = exp + kScale;
    if (mant == 0) {
        *out = 0;
        return true;
    }
    if (shift < 0) {
        // Places finer than the scale must all be zero.
        const Int128 f = pow10(std::min(-shift, 38));
        if (-shift > 38 || mant % f != 0) return false;
        mant /= f;
        shift = 0;
    }
    if (shift > 38) return false;
    Int128 v;
    if (!mulAdd(mant, pow10(shift), 0, &v)) return false;
    *out = neg ? -v : v;
    return true;
}

// The shortest text that reads back as the double, as a scaled count.
bool doubleScaled(double d, Int128* out) {
    if (!std::isfinite(d)) return false;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return r.ec == std::errc() && parseScaled(buf, r.ptr, out);
}

// Decimal text of a count of 10^-scale: all `scale` places, or without trailing zeros.
QByteArray scaledText(Int128 v, int scale, bool trim) {
    const bool neg = v < 0;
    UInt128 m = neg ? -static_cast<UInt128>(v) : static_cast<UInt128>(v);
    char buf[64];
    int n = 0;
    for (int i = 0; i < scale; ++i, m /= 10) buf[n++] = char('0' + int(m % 10));
    if (scale > 0) buf[n++] = '.';
    do {
        buf[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    int stop = 0;  // buf is backwards: the fraction's last place first
    if (trim && scale > 0) {
        while (stop < scale && buf[stop] == '0') ++stop;
        if (stop == scale) ++stop;  // the point as well
    }
    QByteArray t;
    t.reserve(n + 1);
    if (neg) t += '-';
    for (int i = n - 1; i >= stop; --i) t += buf[i];
    return t;
}

// The double nearest to a decimal text when it reads back as the same count.
bool exactDouble(const QByteArray& text, Int128 scaled, double* out) {
    double d = 0;
    const auto r = std::from_chars(text.constData(), text.constData() + text.size(), d);
    if (r.ec != std::errc()) return false;
    Int128 back;
    if (!doubleScaled(d, &back) || back != scaled) return false;
    *out = d;
    return true;
}

// ---- SUM() ------------------------------------------------------------------------------

struct SumState {
    Int128 exact;         // non-whole values, in 10^-kScale
    Int128 whole;         // whole values
    double approx;        // every value, for when the exact sum cannot hold one
    double carry;         // compensation of approx (Neumaier)
    sqlite3_int64 count;  // non-NULL values
    bool fractional;      // some value was not an integer
    bool inexact;         // some value had finer places than kScale, or overflowed
};

void addApprox(SumState* s, double x) {
    const double t = s->approx + x;
    if (std::fabs(s->approx) >= std::fabs(x))
        s->carry += (s->approx - t) + x;
    else
        s->carry += (x - t) + s->approx;
    s->approx = t;
}

void step(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return;
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->count += sign;
    Int128 scaled = 0;
    bool whole = false, exact = true;
    sqlite3_int64 n = 0;
    if (type == SQLITE_INTEGER) {
        whole = true;
        n = sqlite3_value_int64(v);
        addApprox(s, sign * double(n));
    } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        exact = doubleScaled(d, &scaled);
        addApprox(s, sign * d);
    } else {
        const char* p =
            reinterpret_cast<const char*>(type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v));
        const int len = sqlite3_value_bytes(v);
        bool plain = false;
        exact = p && parseScaled(p, p + len, &scaled, &plain);
        if (exact && plain && scaled % pow10(kScale) == 0 && scaled / pow10(kScale) <= INT64_MAX &&
            scaled / pow10(kScale) >= INT64_MIN) {
            whole = true;
            n = sqlite3_int64(scaled / pow10(kScale));
        }
        addApprox(s, sign * sqlite3_value_double(v));
    }
    if (whole) {
        s->whole += Int128(sign) * n;
        return;
    }
    s->fractional = true;
    if (!exact || __builtin_add_overflow(s->exact, sign * scaled, &s->exact)) s->inexact = true;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { step(ctx, argv[0], 1); }
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { step(ctx, argv[0], -1); }

void result(sqlite3_context* ctx) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!s->fractional) {
        if (s->whole > INT64_MAX || s->whole < INT64_MIN)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, sqlite3_int64(s->whole));
        return;
    }
    Int128 total;
    if (s->inexact || !mulAdd(s->whole, pow10(kScale), s->exact, &total)) {
        sqlite3_result_double(ctx, s->approx + s->carry);
        return;
    }
    const QByteArray text = scaledText(total, kScale, true);
    double d = 0;
    if (exactDouble(text, total, &d))
        sqlite3_result_double(ctx, d);
    else
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void sumValue(sqlite3_context* ctx) { result(ctx); }
void sumFinal(sqlite3_context* ctx) { result(ctx); }

sqlite3* handleOf(QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

}  // namespace

QVariant param(std::int64_t raw, int scale) {
    const std::int64_t unit = std::int64_t(pow10(scale));
    if (raw % unit == 0) return QVariant(qlonglong(raw / unit));
    const Int128 scaled = Int128(raw) * pow10(kScale - scale);
    const QByteArray text = scaledText(raw, scale, false);
    double d = 0;
    if (exactDouble(text, scaled, &d)) return QVariant(d);
    return QVariant(text);
}

bool registerFunctions(QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    if (!h) return false;
    return sqlite3_create_window_function(h, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                          sumStep, sumFinal, sumValue, sumInverse, nullptr) == SQLITE_OK;
}

}  // namespace sqliteexact
