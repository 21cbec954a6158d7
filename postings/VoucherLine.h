#pragma once
// One line of a voucher as the documents build it: an account with its amount on one
// side. The voucher-pattern fill produces these, the forms show them, and the staged
// voucher writer stores them.
#include "core/Decimal.h"

#include <QString>
#include <QVector>

namespace postings {

struct VoucherLine {
    QString accno;
    QString accname;
    Decimal debit;
    Decimal credit;
    QString description;
    QString depid;
    QString projectid;
    // A line the user is to fill: it carries an account and no amount yet.
    bool placeholder = false;

    friend bool operator==(const VoucherLine&, const VoucherLine&) = default;
};

using VoucherLines = QVector<VoucherLine>;

struct VoucherTotals {
    Decimal debit;
    Decimal credit;
    bool balanced() const { return debit == credit; }
};

VoucherTotals totalsOf(const VoucherLines& lines);

}  // namespace postings
