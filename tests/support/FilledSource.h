#pragma once
// A print source read as a form print reads it: the header, each row over the values
// so far, then the footer over the last row's values.
#include "formprint/PrintSource.h"

#include <QVector>

struct FilledSource {
    formprint::PrintSlots header;
    QVector<formprint::PrintSlots> rows;
    formprint::PrintSlots footer;
};

inline FilledSource fillSource(formprint::PrintSource& s) {
    FilledSource f;
    s.fillHeader(f.header);
    formprint::PrintSlots v = f.header;
    for (int i = 0; i < s.rowCount(); ++i) {
        s.fillRow(i, v);
        f.rows << v;
    }
    s.fillFooter(v);
    f.footer = v;
    return f;
}
