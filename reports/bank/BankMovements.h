#pragma once
// The one movement rule of the bank books. The statement lines (v_chq_bankstatement: the
// bank documents and the cleared cheques, each in its direction) are the only movements
// of a book, one book per number (v_chq_bankbooknumber). A book's balance as at a day is
// its brought-forward amount (NULL as 0) plus money in less money out of its lines dated
// on or before that day, or undated; a statement brings forward the balance as at the day
// before its first date and lists the lines of its range, so that it closes on the
// balance as at its last date. A balance is read from the book's kept months before the
// day's month (schema/BankBookMonths.h) and that month's lines, never its whole history.
// Each report is one bound query.
#include "reportengine/Criteria.h"

#include <QDate>
#include <QString>

class Dialect;

namespace reports {

// Book code bounds as typed; an empty bound is none.
struct BookRange {
    QString from;
    QString to;
};

// One row per book of the range, by code: acc_id, acc_name, bankid, bankname,
// bankbranchid, bankbranchname, bf_term and moved (its lines up to the day, or undated).
rpt::ReportQuery balanceQuery(const Dialect& d, const QDate& asAt, const BookRange& books);

// Per book of the range, by code: bf_term and bf_moved (its lines before `from`, or
// undated; 0 without a first date) on every row, then its lines of the range (docno,
// docdate, chqno, description, amountin, amountout; book, the line's own code, orders
// them) in date and number order; a book without a line in the range comes as one row
// without line columns and amounts 0. An invalid first date is none (undated lines
// listed), an invalid last date too.
rpt::ReportQuery statementQuery(const Dialect& d, const QDate& from, const QDate& to, const BookRange& books);

}  // namespace reports
