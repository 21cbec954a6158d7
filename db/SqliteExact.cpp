#include "db/SqliteExact.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#include <system_error>

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

namespace sqliteexact {

namespace {

constexpr Int128 pow10(int n) {
    Int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Sums are kept as counts of 10^-kScale: finer than any amount, quantity or rate that a
// column holds, with room for 10^26 in whole units.
constexpr int kScale = 12;
constexpr Int128 kUnit = pow10(kScale);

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
    // An amount of up to four places below 10^11: n / 10^4 that reads back as the double
    // is its shortest text, as no other such amount lies within the double's rounding.
    if (std::fabs(d) < 1e11) {
        const double n = std::nearbyint(d * 1e4);
        if (n / 1e4 == d) {
            *out = Int128(static_cast<std::int64_t>(n)) * pow10(kScale - 4);
            return true;
        }
    }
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
// SQLite's own SUM() adds doubles. This one keeps SQLite's results for integers (an
// integer, or "integer overflow") and for an empty set (NULL), and sums every other value
// exactly: a real by the shortest text that reads back as it, a text or blob by its
// digits. The sum comes back as a double when that reads back as the same decimal, else
// as its decimal text in a blob, the form the columns keep: a run that writes the sum
// into a column of numeric affinity keeps it exactly (text would become a double). Only
// a value with places finer than kScale (never an amount) leaves the sum to doubles,
// compensated as SQLite 3.43 and later do it.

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

void add(SumState* s, int type, sqlite3_value* v, int sign) {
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
        // A whole number written as such counts as an integer, as SQLite's own SUM() has it.
        if (exact && plain && scaled % kUnit == 0 && scaled / kUnit <= INT64_MAX && scaled / kUnit >= INT64_MIN) {
            whole = true;
            n = sqlite3_int64(scaled / kUnit);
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

// SQLite aligns the aggregate's memory to 8 bytes only, too little for Int128: the state
// is copied out and back.
bool loadState(sqlite3_context* ctx, SumState* s, int bytes) {
    void* p = sqlite3_aggregate_context(ctx, bytes);
    if (!p) return false;
    std::memcpy(static_cast<void*>(s), p, sizeof *s);
    return true;
}

void storeState(sqlite3_context* ctx, const SumState& s) {
    std::memcpy(sqlite3_aggregate_context(ctx, sizeof s), static_cast<const void*>(&s), sizeof s);
}

void step(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return;
    SumState state;
    if (!loadState(ctx, &state, sizeof state)) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    state.count += sign;
    add(&state, type, v, sign);
    storeState(ctx, state);
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { step(ctx, argv[0], 1); }
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { step(ctx, argv[0], -1); }

// netsum(debit, credit): the exact sum of debit less credit, NULL counting as zero; every
// row counts, so only an empty group gives NULL. The credit is negated before it is added,
// which no rounding can touch.
void netStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    SumState state;
    if (!loadState(ctx, &state, sizeof state)) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    ++state.count;
    for (int i = 0; i < 2; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type != SQLITE_NULL) add(&state, type, argv[i], i == 0 ? 1 : -1);
    }
    storeState(ctx, state);
}

void resultOf(sqlite3_context* ctx, const SumState* s);

void result(sqlite3_context* ctx) {
    SumState state;
    if (!loadState(ctx, &state, 0) || state.count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    resultOf(ctx, &state);
}

// exact_add(a, b, ...): the exact sum of its arguments, NULL when one is NULL (as a + b);
// exact_neg(a): its negation. Results come in SUM()'s forms.
void scalarSum(sqlite3_context* ctx, int argc, sqlite3_value** argv, int sign) {
    SumState state{};
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        add(&state, type, argv[i], sign);
    }
    state.count = argc;
    if (argc == 0) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    resultOf(ctx, &state);
}

void exactAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) { scalarSum(ctx, argc, argv, 1); }

// A value as a count of 10^-places with the fewest places; false when it is no plain
// decimal of at most kScale places.
bool unscaled(sqlite3_value* v, Int128* count, int* places) {
    Int128 scaled = 0;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER) {
        scaled = Int128(sqlite3_value_int64(v)) * kUnit;
    } else if (type == SQLITE_FLOAT) {
        if (!doubleScaled(sqlite3_value_double(v), &scaled)) return false;
    } else {
        const char* p =
            reinterpret_cast<const char*>(type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v));
        if (!p || !parseScaled(p, p + sqlite3_value_bytes(v), &scaled)) return false;
    }
    *places = kScale;
    while (*places > 0 && scaled % 10 == 0) {
        scaled /= 10;
        --*places;
    }
    *count = scaled;
    return true;
}

// exact_mul(a, b): the exact product, NULL when one is NULL (as a * b), in SUM()'s forms;
// a product finer than kScale places, or too large, is left to doubles.
void exactMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    SumState state{};
    state.count = 1;
    state.fractional = true;
    state.approx = sqlite3_value_double(argv[0]) * sqlite3_value_double(argv[1]);
    Int128 a = 0, b = 0, product = 0;
    int pa = 0, pb = 0;
    state.inexact = !unscaled(argv[0], &a, &pa) || !unscaled(argv[1], &b, &pb) || pa + pb > kScale ||
                    __builtin_mul_overflow(a, b, &product) ||
                    __builtin_mul_overflow(product, pow10(kScale - pa - pb), &state.exact);
    resultOf(ctx, &state);
}
void exactNeg(sqlite3_context* ctx, int argc, sqlite3_value** argv) { scalarSum(ctx, argc, argv, -1); }

// exact_share(a, b, c, places): a * b / c rounded half away from zero to `places`, NULL when
// one is NULL or c is 0, in SUM()'s forms; what no 128-bit count holds is left to doubles.
void exactShare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    const int places = std::clamp(sqlite3_value_int(argv[3]), 0, kScale);
    const double whole = sqlite3_value_double(argv[2]);
    Int128 a = 0, b = 0, c = 0;
    int pa = 0, pb = 0, pc = 0;
    const bool read = unscaled(argv[0], &a, &pa) && unscaled(argv[1], &b, &pb) && unscaled(argv[2], &c, &pc);
    if (read ? c == 0 : whole == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    SumState state{};
    state.count = 1;
    state.fractional = true;
    const double unit = std::pow(10.0, places);
    state.approx = std::round(sqlite3_value_double(argv[0]) * sqlite3_value_double(argv[1]) / whole * unit) / unit;
    // a·b / c = (a·b·10^pc) / (c·10^(pa+pb)), the common places taken out of both, then long
    // division to `places` places.
    const int shift = pc - pa - pb;
    Int128 n = 0, d = 0;
    bool exact = read && !__builtin_mul_overflow(a, b, &n) &&
                 !__builtin_mul_overflow(n, pow10(std::max(shift, 0)), &n) &&
                 !__builtin_mul_overflow(c, pow10(std::max(-shift, 0)), &d);
    if (exact) {
        const bool negative = (n < 0) != (d < 0);
        const Int128 an = n < 0 ? -n : n;
        const Int128 ad = d < 0 ? -d : d;
        Int128 q = an / ad, r = an % ad;
        for (int i = 0; exact && i < places; ++i) {
            exact = !__builtin_mul_overflow(q, 10, &q) && !__builtin_mul_overflow(r, 10, &r) &&
                    !__builtin_add_overflow(q, r / ad, &q);
            r %= ad;
        }
        if (exact) {
            if (r >= ad - r) ++q;
            exact = !__builtin_mul_overflow(negative ? -q : q, pow10(kScale - places), &state.exact);
        }
    }
    state.inexact = !exact;
    resultOf(ctx, &state);
}

void resultOf(sqlite3_context* ctx, const SumState* s) {
    if (!s->fractional) {
        if (s->whole > INT64_MAX || s->whole < INT64_MIN)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, sqlite3_int64(s->whole));
        return;
    }
    Int128 total;
    if (s->inexact || !mulAdd(s->whole, kUnit, s->exact, &total)) {
        sqlite3_result_double(ctx, s->approx + s->carry);
        return;
    }
    const QByteArray text = scaledText(total, kScale, true);
    double d = 0;
    if (exactDouble(text, total, &d))
        sqlite3_result_double(ctx, d);
    else
        sqlite3_result_blob(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void sumValue(sqlite3_context* ctx) { result(ctx); }
void sumFinal(sqlite3_context* ctx) { result(ctx); }

}  // namespace

sqlite3* handleOf(QSqlDatabase& db) {
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

QString lastErrorCode(QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    return h ? QString::number(sqlite3_extended_errcode(h)) : QString();
}

ExactParam paramOf(std::int64_t raw, int scale) {
    ExactParam p;
    const std::int64_t unit = std::int64_t(pow10(scale));
    if (raw % unit == 0) {
        p.kind = ExactParam::Whole;
        p.whole = raw / unit;
        return p;
    }
    // Its decimal text with all its places, "-" and 19 digits at most around the point.
    const bool neg = raw < 0;
    std::uint64_t m = neg ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    char back[32];
    int n = 0;
    for (int i = 0; i < scale; ++i, m /= 10) back[n++] = char('0' + int(m % 10));
    back[n++] = '.';
    do {
        back[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    if (neg) back[n++] = '-';
    for (int i = 0; i < n; ++i) p.text[i] = back[n - 1 - i];
    p.textSize = n;
    double d = 0;
    const auto r = std::from_chars(p.text, p.text + n, d);
    Int128 readBack;
    if (r.ec == std::errc() && doubleScaled(d, &readBack) && readBack == Int128(raw) * pow10(kScale - scale)) {
        p.kind = ExactParam::Real;
        p.real = d;
    } else {
        p.kind = ExactParam::Text;
    }
    return p;
}

QVariant param(std::int64_t raw, int scale) {
    const ExactParam p = paramOf(raw, scale);
    switch (p.kind) {
        case ExactParam::Whole:
            return QVariant(qlonglong(p.whole));
        case ExactParam::Real:
            return QVariant(p.real);
        case ExactParam::Text:
            break;
    }
    return QVariant(QByteArray(p.text, p.textSize));
}

QVariant sumParam(decimal_detail::Int128 raw, int scale) {
    if (raw <= INT64_MAX && raw >= INT64_MIN) return param(std::int64_t(raw), scale);
    const Int128 unit = pow10(scale);
    if (raw % unit == 0 && raw / unit <= INT64_MAX && raw / unit >= INT64_MIN)
        return QVariant(qlonglong(std::int64_t(raw / unit)));
    const QByteArray text = scaledText(raw, scale, true);
    Int128 scaled = 0;
    double d = 0;
    if (!__builtin_mul_overflow(raw, pow10(kScale - scale), &scaled) && exactDouble(text, scaled, &d))
        return QVariant(d);
    return QVariant(text);
}

bool registerFunctions(QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    if (!h) return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_window_function(h, "sum", 1, flags, nullptr, sumStep, sumFinal, sumValue, sumInverse,
                                          nullptr) == SQLITE_OK &&
           sqlite3_create_function(h, "netsum", 2, flags, nullptr, nullptr, netStep, sumFinal) == SQLITE_OK &&
           sqlite3_create_function(h, "exact_add", -1, flags, nullptr, exactAdd, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(h, "exact_neg", 1, flags, nullptr, exactNeg, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(h, "exact_mul", 2, flags, nullptr, exactMul, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(h, "exact_share", 4, flags, nullptr, exactShare, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace sqliteexact
