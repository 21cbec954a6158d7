#pragma once
// The period balances of the open year (tb_gl_accum): the posted lines of each period summed
// per account, department and project, then the control accounts rolled up level by level.
// Kept below the modules so that every run that changes posted vouchers (the ledger's own
// accumulation and year-end close, the outside-ledger import) rebuilds them in its own
// transaction. A layer of its own right above the postings and the run frame it runs in.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

class Connection;
class LedgerRun;

struct PeriodDates {
    QDate begin;  // invalid: not given
    QDate end;
};

// The dates of a period of the open year; invalid dates when it has no row.
PeriodDates periodSpan(Connection& conn, int period);
// The dates of periods from..to; refused (RunRefusal) at the first period without its dates.
QVector<PeriodDates> periodSpans(Connection& conn, int from, int to);
// Whether each of periods 1 to 12 has its dates.
bool periodsDated(Connection& conn);

// The steps the accumulation reports.
inline constexpr int kAccumulateSteps = 4 + 5;

// Accumulates the posted lines of periods from..to per account, department and project,
// then rolls the control accounts up level by level. Refused when a period has no dates.
void accumulatePeriods(LedgerRun& run, int from, int to);
// The same kAccumulateSteps steps inside a run that counted them among its own.
void accumulateWithinRun(LedgerRun& run, int from, int to);

// The refusal of a period's balance of an account past what a kept sum holds
// (schema::kSumFigures): the run that would write it writes nothing.
QString pastKeptSumText(const QString& account, int period);
// Refused (RunRefusal, pastKeptSumText) where a row of `rows` (a SELECT, bound by `params`,
// giving accno and the sums `pattern` names for periods from..to) holds a sum past what a
// kept sum holds.
void refusePastKeptSums(Connection& conn, const QString& rows, int from, int to, const QString& pattern,
                        const QVariantList& params);

// A pattern ("period%1") for each period from..to, joined by ", "; and by " OR ".
QString periodList(int from, int to, const QString& pattern);
QString anyPeriod(int from, int to, const QString& pattern);
