/*
 * Turns a series number into its id by using the number as an index into a table expanded from the
 * header's list, once a compile-time check has proved that row n holds kind n.
 */
#include "schema/Series.h"

namespace {

struct SeriesRow {
    qint32 kind;
    const char* id;
};

constexpr SeriesRow kSeries[] = {
#define SV_RUNING_ROW(id, kind, what) {kind, #id},
    SV_RUNING_SERIES(SV_RUNING_ROW)
#undef SV_RUNING_ROW
};

constexpr bool kindsInOrder() {
    int i = 0;
    for (const SeriesRow& r : kSeries)
        if (r.kind != i++) return false;
    return i == kRuningKindCount;
}
static_assert(kindsInOrder(), "the series table must list kinds 0 to 67 in order");

}  // namespace

QString seriesId(RuningKind kind) {
    return kind >= 0 && kind < kRuningKindCount ? QString::fromLatin1(kSeries[kind].id) : QString();
}
