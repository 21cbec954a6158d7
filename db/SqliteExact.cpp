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

// Values and sums are worked as counts of 10^-kScale: finer than any amount, quantity or rate
// that a column holds. Such a count holds 1.7 × 10^26 in whole units, short of a kept sum's
// 38 figures: a value past it is carried as its whole units and the places below them (Wide),
// which hold every value of 38 whole figures and kScale places.
constexpr int kScale = 12;
constexpr Int128 kUnit = pow10(kScale);
// Significant digits a text may have: 38 whole figures and kScale places.
constexpr int kMostDigits = 38 + kScale;

bool mulAdd(Int128 a, Int128 m, Int128 b, Int128* out) {
    Int128 t;
    return !__builtin_mul_overflow(a, m, &t) && !__builtin_add_overflow(t, b, out);
}

bool fitsInt64(Int128 v) { return v <= INT64_MAX && v >= INT64_MIN; }

// A value as its whole units and its places below them in 10^-kScale, both of the value's
// sign (|frac| < kUnit).
struct Wide {
    Int128 units = 0;
    Int128 frac = 0;
    friend bool operator==(const Wide&, const Wide&) = default;
};

// A count of 10^-places (places at most kScale) as a Wide value.
Wide wideOfCount(Int128 count, int places) {
    const Int128 unit = pow10(places);
    return {count / unit, count % unit * pow10(kScale - places)};
}

// The value as a count of 10^-kScale, where one holds it.
bool scaledOf(const Wide& w, Int128* out) { return mulAdd(w.units, kUnit, w.frac, out); }

// Plain decimal text (sign, digits, optional point and digits, optional exponent) as a Wide
// value; false when it is not such a text, has places finer than kScale or more than 38
// whole figures. *whole tells whether it was written without point or exponent.
bool parseWide(const char* p, const char* end, Wide* out, bool* whole = nullptr) {
    while (p != end && *p == ' ') ++p;
    while (end != p && end[-1] == ' ') --end;
    bool neg = false;
    if (p != end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    // The value is digits[0..n) followed by `zeros` zeros, times 10^exp: leading zeros are
    // skipped, trailing ones only counted.
    char digits[kMostDigits];
    int n = 0, zeros = 0, exp = 0;
    bool point = false, any = false;
    for (; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            any = true;
            if (point) --exp;
            if (*p == '0') {
                if (n > 0) ++zeros;
                continue;
            }
            if (n + zeros + 1 > kMostDigits) return false;
            for (; zeros > 0; --zeros) digits[n++] = '0';
            digits[n++] = *p;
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
    *out = {};
    if (n == 0) return true;
    exp += zeros;
    // Places finer than the scale, or more than 38 whole figures, are not held.
    if (exp < -kScale || n + exp > 38) return false;
    const int wholeDigits = std::max(n + std::min(exp, 0), 0);
    Int128 units = 0, frac = 0;
    for (int i = 0; i < wholeDigits; ++i) units = units * 10 + (digits[i] - '0');
    for (int i = wholeDigits; i < n; ++i) frac = frac * 10 + (digits[i] - '0');
    if (exp > 0)
        units *= pow10(exp);
    else
        frac *= pow10(kScale + exp);
    *out = neg ? Wide{-units, -frac} : Wide{units, frac};
    return true;
}

// An amount of up to four places below 10^11 as a count of 10^-kScale: n / 10^4 that reads
// back as the double is its shortest text, as no other such amount lies within the double's
// rounding.
bool smallDoubleScaled(double d, Int128* out) {
    if (!(std::fabs(d) < 1e11)) return false;
    const double n = std::nearbyint(d * 1e4);
    if (n / 1e4 != d) return false;
    *out = Int128(static_cast<std::int64_t>(n)) * pow10(kScale - 4);
    return true;
}

// The shortest text that reads back as the double, as a Wide value.
bool doubleWide(double d, Wide* out) {
    if (!std::isfinite(d)) return false;
    Int128 scaled = 0;
    if (smallDoubleScaled(d, &scaled)) {
        *out = wideOfCount(scaled, kScale);
        return true;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return r.ec == std::errc() && parseWide(buf, r.ptr, out);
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

// Decimal text of a Wide value, without trailing zeros.
QByteArray wideText(const Wide& w) {
    Int128 scaled = 0;
    if (scaledOf(w, &scaled)) return scaledText(scaled, kScale, true);
    QByteArray t = scaledText(w.units, 0, true);
    if (w.frac != 0) {
        const QByteArray places = scaledText(w.frac < 0 ? -w.frac : w.frac, kScale, true);
        t += places.mid(1);  // ".ddd" of "0.ddd"
    }
    return t;
}

// The double nearest to a decimal text when it reads back as the same value.
bool exactDouble(const QByteArray& text, const Wide& value, double* out) {
    double d = 0;
    const auto r = std::from_chars(text.constData(), text.constData() + text.size(), d);
    if (r.ec != std::errc()) return false;
    Wide back;
    if (!doubleWide(d, &back) || !(back == value)) return false;
    *out = d;
    return true;
}

// Whether the double reads back as the count of 10^-kScale.
bool readsBackAs(double d, Int128 scaled) {
    Int128 back = 0;
    if (smallDoubleScaled(d, &back)) return back == scaled;
    Wide w;
    return doubleWide(d, &w) && scaledOf(w, &back) && back == scaled;
}

// ---- SUM() ------------------------------------------------------------------------------
// SQLite's own SUM() adds doubles. This one keeps SQLite's results for integers that sum
// within 64 bits (an integer) and for an empty set (NULL), and sums every other value
// exactly: a real by the shortest text that reads back as it, a text or blob by its digits.
// The sum comes back as a double when that reads back as the same decimal, else as its
// decimal text in a blob, the form the columns keep: a run that writes the sum into a column
// of numeric affinity keeps it exactly (text would become a double). Integers past 64 bits
// come back so as well, whole. Only a value with places finer than kScale (never an amount)
// leaves the sum to doubles, compensated as SQLite 3.43 and later do it; so does a sum past
// 10^38, which no column holds.

struct SumState {
    Int128 exact;         // values that are not integers, in 10^-kScale
    Int128 whole;         // integers, and the whole units of what `exact` could not hold
    sqlite3_int64 spill;  // multiples of kSpill moved out of `whole` before it overflowed
    double approx;        // every value, for when the exact sum cannot hold one
    double carry;         // compensation of approx (Neumaier)
    sqlite3_int64 count;  // non-NULL values
    bool fractional;      // some value was not an integer
    bool inexact;         // some value had finer places than kScale
};

// The step in which `whole` is spilled: with any value's whole units (below 10^38) added to
// what is left, it stays within 2^127.
constexpr Int128 kSpill = pow10(37);

void addApprox(SumState* s, double x) {
    const double t = s->approx + x;
    if (std::fabs(s->approx) >= std::fabs(x))
        s->carry += (s->approx - t) + x;
    else
        s->carry += (x - t) + s->approx;
    s->approx = t;
}

// Whole units added; |u| below 10^38.
void addUnits(SumState* s, Int128 u) {
    Int128 t;
    if (__builtin_add_overflow(s->whole, u, &t)) {
        s->spill += sqlite3_int64(s->whole / kSpill);
        t = s->whole % kSpill + u;
    }
    s->whole = t;
}

// A count of 10^-kScale added: where `exact` would overflow, the whole units of both go to
// `whole` and only the places below them stay.
void addScaled(SumState* s, Int128 v) {
    Int128 t;
    if (!__builtin_add_overflow(s->exact, v, &t)) {
        s->exact = t;
        return;
    }
    addUnits(s, s->exact / kUnit);
    addUnits(s, v / kUnit);
    s->exact = s->exact % kUnit + v % kUnit;
}

void addWide(SumState* s, const Wide& w, int sign) {
    Int128 scaled = 0;
    if (scaledOf(w, &scaled)) {
        addScaled(s, sign * scaled);
    } else {
        addUnits(s, sign * w.units);
        addScaled(s, sign * w.frac);
    }
}

void add(SumState* s, int type, sqlite3_value* v, int sign) {
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 n = sqlite3_value_int64(v);
        addApprox(s, sign * double(n));
        addUnits(s, Int128(sign) * n);
        return;
    }
    Wide w;
    bool exact = true;
    if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        addApprox(s, sign * d);
        s->fractional = true;
        Int128 scaled = 0;
        if (smallDoubleScaled(d, &scaled)) {
            addScaled(s, sign * scaled);
            return;
        }
        exact = doubleWide(d, &w);
    } else {
        const char* p =
            reinterpret_cast<const char*>(type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v));
        const int len = sqlite3_value_bytes(v);
        bool plain = false;
        exact = p && parseWide(p, p + len, &w, &plain);
        addApprox(s, sign * sqlite3_value_double(v));
        // A whole number written as such counts as an integer, as SQLite's own SUM() has it.
        if (exact && plain && w.frac == 0 && fitsInt64(w.units)) {
            addUnits(s, sign * w.units);
            return;
        }
        s->fractional = true;
    }
    if (!exact)
        s->inexact = true;
    else
        addWide(s, w, sign);
}

// The exact sum, its units and places of one sign; false past what 128 bits of units hold.
bool totalOf(const SumState& s, Wide* out) {
    Int128 units = s.whole;
    if (s.spill != 0 && !mulAdd(Int128(s.spill), kSpill, units, &units)) return false;
    if (__builtin_add_overflow(units, s.exact / kUnit, &units)) return false;
    Int128 frac = s.exact % kUnit;
    if (units > 0 && frac < 0) {
        --units;
        frac += kUnit;
    } else if (units < 0 && frac > 0) {
        ++units;
        frac -= kUnit;
    }
    *out = {units, frac};
    return true;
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
// decimal of at most kScale places, or no 128-bit count holds it.
bool unscaled(sqlite3_value* v, Int128* count, int* places) {
    Wide w;
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER) {
        w.units = sqlite3_value_int64(v);
    } else if (type == SQLITE_FLOAT) {
        if (!doubleWide(sqlite3_value_double(v), &w)) return false;
    } else {
        const char* p =
            reinterpret_cast<const char*>(type == SQLITE_BLOB ? sqlite3_value_blob(v) : sqlite3_value_text(v));
        if (!p || !parseWide(p, p + sqlite3_value_bytes(v), &w)) return false;
    }
    Int128 frac = w.frac;
    *places = kScale;
    while (*places > 0 && frac % 10 == 0) {
        frac /= 10;
        --*places;
    }
    return mulAdd(w.units, pow10(*places), frac, count);
}

// A result worked as a count of 10^-places (places at most kScale), in SUM()'s forms.
void countResult(sqlite3_context* ctx, Int128 count, int places) {
    SumState state{};
    state.count = 1;
    state.fractional = true;
    addWide(&state, wideOfCount(count, places), 1);
    resultOf(ctx, &state);
}

// exact_mul(a, b): the exact product, NULL when one is NULL (as a * b), in SUM()'s forms;
// a product finer than kScale places, or past 128 bits, is left to doubles.
void exactMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Int128 a = 0, b = 0, product = 0;
    int pa = 0, pb = 0;
    if (unscaled(argv[0], &a, &pa) && unscaled(argv[1], &b, &pb) && pa + pb <= kScale &&
        !__builtin_mul_overflow(a, b, &product)) {
        countResult(ctx, product, pa + pb);
        return;
    }
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) * sqlite3_value_double(argv[1]));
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
            countResult(ctx, negative ? -q : q, places);
            return;
        }
    }
    const double unit = std::pow(10.0, places);
    sqlite3_result_double(
        ctx, std::round(sqlite3_value_double(argv[0]) * sqlite3_value_double(argv[1]) / whole * unit) / unit);
}

// A Wide value in SUM()'s forms past an integer: a double that reads back as it, else its
// text as a blob.
void wideResult(sqlite3_context* ctx, const Wide& w) {
    const QByteArray text = wideText(w);
    double d = 0;
    if (exactDouble(text, w, &d))
        sqlite3_result_double(ctx, d);
    else
        sqlite3_result_blob(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// A total of at most four places below 10^11 (an amount's), the common case, as the double
// the text below would give (the quotient n / 10^4 rounded once), without writing the text.
bool smallResult(sqlite3_context* ctx, const SumState* s) {
    constexpr Int128 kFourPlaces = pow10(kScale - 4);
    constexpr Int128 kSmall = pow10(11 + kScale);
    Int128 scaled = 0;
    if (s->inexact || s->spill != 0 || !mulAdd(s->whole, kUnit, s->exact, &scaled) || scaled >= kSmall ||
        scaled <= -kSmall)
        return false;
    const Int128 n = scaled / kFourPlaces;
    if (n * kFourPlaces != scaled) return false;
    const double d = double(static_cast<std::int64_t>(n)) / 1e4;
    Int128 back = 0;
    if (!smallDoubleScaled(d, &back) || back != scaled) return false;
    sqlite3_result_double(ctx, d);
    return true;
}

void resultOf(sqlite3_context* ctx, const SumState* s) {
    if (s->fractional && smallResult(ctx, s)) return;
    Wide total;
    if (s->inexact || !totalOf(*s, &total)) {
        sqlite3_result_double(ctx, s->approx + s->carry);
        return;
    }
    if (!s->fractional && fitsInt64(total.units))
        sqlite3_result_int64(ctx, sqlite3_int64(total.units));
    else
        wideResult(ctx, total);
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
    if (r.ec == std::errc() && readsBackAs(d, Int128(raw) * pow10(kScale - scale))) {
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
    if (fitsInt64(raw)) return param(std::int64_t(raw), scale);
    const Int128 unit = pow10(scale);
    if (raw % unit == 0 && fitsInt64(raw / unit)) return QVariant(qlonglong(std::int64_t(raw / unit)));
    const Wide w = wideOfCount(raw, scale);
    const QByteArray text = wideText(w);
    double d = 0;
    if (exactDouble(text, w, &d)) return QVariant(d);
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
