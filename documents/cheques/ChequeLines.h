#pragma once
// The grid of a document that lists cheques (a deposit, a clearing, a return): the
// cheque's number, bank, branch, due date, amount, fee and net, one cheque a line.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace chequelines {

enum Column { Chqno, Bankid, Branch, Chqdate, Amount, Fee, Net };

// The fee column takes input only where the document's kind types a fee.
LineDescriptor descriptor(bool feeTyped, int netWidth);

// A cheque's fields into a grid line; its net as the document's kind works it out, or
// left blank.
template <class Line>
DocumentLine of(const LineDescriptor& descriptor, const Line& l, const std::optional<Decimal>& net) {
    DocumentLine d = blankLine(descriptor);
    d.setText(Chqno, l.chqno);
    d.setText(Bankid, l.bankid);
    d.setText(Branch, l.branchName);
    d.setDate(Chqdate, l.chqdate);
    d.setAmount(Amount, l.amount);
    d.setAmount(Fee, l.fee);
    if (net) d.setAmount(Net, *net);
    return d;
}

// Row for row, so that a fault's line is the grid's row.
template <class Line>
QVector<Line> from(const DocumentLines& lines) {
    QVector<Line> out;
    for (const DocumentLine& d : lines) {
        Line l;
        l.chqno = d.text(Chqno).trimmed();
        l.bankid = d.text(Bankid).trimmed();
        l.branchName = d.text(Branch);
        l.chqdate = d.date(Chqdate);
        l.amount = d.amount(Amount);
        l.fee = d.amount(Fee);
        out << l;
    }
    return out;
}

}  // namespace chequelines

// Which date the list of cheques in hand filters on.
enum class InHandDate { Document, Cheque };

struct InHandCriteria {
    InHandDate field = InHandDate::Document;
    QDate from;  // null: no lower bound
    QDate to;    // null: no upper bound
};

// The criteria's date range on the register's rows (aliased t) appended to `sql` and
// `params`: from the first day to the end of the last.
void appendInHandDates(const InHandCriteria& criteria, QString& sql, QVariantList& params);
