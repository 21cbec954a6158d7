#pragma once
// Years and accounting periods: the year lists of the report dialogs, today's and the
// open accounting year and the tax month and year of the VAT rows (the period checks of
// the saves are rules of the documents). Every call reads the company database afresh on the shared connection.
// Date texts are "dd/mm/yyyy" as typed (a year above 2400 is Buddhist); an empty date
// box reads "__/__/____".
#include <QString>
#include <QtGlobal>

class QComboBox;

// Year lists: clear the box, add the distinct years of the documents (sale: cash and
// credit sales; purchase: cash and credit purchases; tax: sales "S" or purchase "P"
// tax invoices), oldest first, in the era shown to the user (plus 543 when YearLang is
// Thai), then select today's year, or nothing when it is not listed. Failures are
// thrown to the calling form; the box keeps the years added so far.
void us_fill_saleyear(QComboBox* cbo);
void us_fill_purchaseyear(QComboBox* cbo);
void us_fill_taxyear_sale(QComboBox* cbo);
void us_fill_taxyear_pur(QComboBox* cbo);
// The filing years (taxyear) of a register side's uncancelled tax rows ("S" or "P"),
// oldest first, in the era shown; today's year selected, or nothing when it is not
// listed. Failures are thrown to the calling form.
void us_fill_filingyear(QComboBox* cbo, const QString& statustax);
// The closed years and the open year, each once, newest first, in the era shown
// (Year2Default); the newest is selected. Failures are thrown to the calling form.
void us_fill_glyear(QComboBox* cbo);

// Today's year as shown to the user (Buddhist era when YearLang is Thai). A failure is
// reported under "fGetCurrentYear_Err" and gives 0.
qint16 fGetCurrentYear_Err();

// The open accounting year as stored (Christian era); 0 when tb_gl_period has no row.
// A failure is reported under "uf_get_glyear" and gives 0.
qint16 uf_get_glyear();

// Tax month 1 to 12 of a date text; today's month when the text is no date or shows
// as empty (1 January 1900). A failure is reported and gives 0.
qint16 uf_gettaxmonth_Err(const QString& dateText);

// Tax year in the Christian era. With an empty year text, the year of the date text
// (0 when it is no date or shows as empty); otherwise the number the year text starts
// with, rounded (halves to even). Then a year above 2400 loses 543, or one below 1900
// gains 543. A year text beyond 16 bits is reported under "uf_gettaxyear_Err" and
// gives 0.
qint16 uf_gettaxyear_Err(const QString& dateText, const QString& yearText);
