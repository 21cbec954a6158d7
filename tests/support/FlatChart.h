#pragma once
// A chart of accounts of one level, none a control account, as tests that post vouchers
// without reports over the chart's tree make it.
#include "db/Connection.h"

#include <QLatin1String>
#include <QString>

#include <initializer_list>

struct FlatAccount {
    const char *accno, *name;
    int type;  // typeid
};

inline void addFlatChart(Connection& conn, std::initializer_list<FlatAccount> chart) {
    for (const FlatAccount& a : chart)
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, level_acc, typeid, flag) VALUES "
                                    "(?, ?, 1, ?, 0)"),
                     {QLatin1String(a.accno), QLatin1String(a.name), a.type});
}
