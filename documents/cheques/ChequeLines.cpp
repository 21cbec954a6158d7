#include "documents/cheques/ChequeLines.h"

namespace chequelines {

LineDescriptor descriptor(bool feeTyped, int netWidth) {
    auto column = [](const char* name, const char* caption, int width, LineKind kind, bool editable) {
        LineColumn c;
        c.column = QLatin1String(name);
        c.caption = QString::fromUtf8(caption);
        c.width = width;
        c.kind = kind;
        c.editable = editable;
        return c;
    };
    LineDescriptor d;
    d.columns = {column("chqno", "เลขที่เช็ค", 1605, LineKind::Text, true),
                 column("bankid", "ธนาคาร", 810, LineKind::Text, false),
                 column("", "สาขาธนาคาร", 2835, LineKind::Text, false),
                 column("chqdate", "DUE DATE", 1125, LineKind::Date, false),
                 column("amount", "มูลค่าเช็ค", 1305, LineKind::Amount, false),
                 column("feeamount", "ค่าธรรมเนียม", 1230, LineKind::Amount, feeTyped),
                 column("netamount", "มูลค่าสุทธิ", netWidth, LineKind::Amount, false)};
    for (int c : {Amount, Fee, Net}) d.columns[c].summed = true;
    d.lineColumn = Chqno;
    d.rows = 15;
    return d;
}

}  // namespace chequelines
