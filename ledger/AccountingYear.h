#pragma once
// The accounting year's rules, apart from its form: the Christian year of a typed year,
// the twelve periods generated from a start day, the check that the periods follow each
// other without gap or overlap, and what keeps a stored year from being deleted.
#include "balances/PeriodBalances.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// The Christian year of a typed year: the one era rule of the settings (a year above
// 2400 is Buddhist), for the stored year and the generated dates alike.
int christianYear(const QString& typed);

// Twelve periods from the start date: each begins one calendar month after the one before
// (on the last day of a shorter month, which then carries on) and ends the day before the
// next one begins; the twelfth ends the day before one month after its begin.
QVector<PeriodDates> generatePeriods(const QDate& start);

// What is wrong with the periods, naming them: a missing date, an end before its begin,
// or a period that does not begin on the day after the one before ends (a gap or an
// overlap). Empty when they are sound.
QString periodsProblem(const QVector<PeriodDates>& periods);

// The places holding vouchers, postings or balances, which keep the stored year from
// being deleted; empty when there are none.
QStringList yearInUse(Connection& conn);
