#pragma once
// The rows of the company transfer as a value: the ten items with their tick, option
// letter and typed date range, the condition text shown and saved for a range, and the
// saved setup `tfdata.ini` of the program folder (code page 874, written under its lock).
//
// The condition text is only ever written and compared, never run: a run binds the
// range's dates.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct TransferRow {
    QString key;   // "T1" master data, "D2" to "D10" document kinds
    QString text;  // "1. ข้อมูลหลัก"
    bool ticked = false;
    QString option = QStringLiteral("S");  // "N", "S", "R"; empty after a damaged saved value
    std::optional<QDate> from, to;         // the applied date range; none: no bound
    QString fromText, toText;              // the date boxes' texts as applied ("" before any)

    // A document item takes a date range; "T1" none.
    bool isDocument() const { return key.startsWith(QLatin1Char('D')); }
    // The condition text of the range (empty without a bound).
    QString conditionText() const;
    friend bool operator==(const TransferRow&, const TransferRow&) = default;
};

// The ten rows in list order, as a new dialog shows them: unticked, option "S", no range.
QVector<TransferRow> initialTransferRows();
// The result list's caption of a key ("4. สินค้า" for D4, else the row's text).
QString transferResultText(const QString& key);

// The condition text of a range on docdate, with the dates as year-month-day literals:
// " (docdate between 'a' and 'b') ", " docdate >='a' ", " docdate <='b' ", or empty.
QString transferConditionText(const std::optional<QDate>& from, const std::optional<QDate>& to);
// Reads such a text back: false unless it is empty or exactly one of the three shapes
// with real dates (from after to refused).
bool parseTransferCondition(const QString& text, std::optional<QDate>* from, std::optional<QDate>* to);

// A typed date text of a box: empty ("", "__/__/____"), a real date ("dd/mm/yyyy", a
// year above 2400 Buddhist), or refused (false): a mistyped bound never widens a range.
bool readTransferDate(const QString& text, std::optional<QDate>* date);

// What loading the saved setup found.
struct TransferSetupLoad {
    bool found = false;   // false: no file, nothing changed
    QStringList refused;  // one line per key whose value was refused, with the reason
};

// The saved setup of this account: accountFileFolder() + "/tfdata.ini" (beside a build's
// program; an installed program's account keeps its own).
QString transferSetupPath();
// The setup to open: this account's, or where it has none yet, the installed program
// folder's copy as the default.
QString transferSetupReadPath();
// Writes LINK and the ten item keys into section DETAIL (other keys stay). False with
// the reason in *error when a key could not be written.
bool saveTransferSetup(const QString& path, const QVector<TransferRow>& rows, bool link, QString* error);
// Reads the file into the rows and the link flag. A value that is not five fields, a
// condition that is none of its three shapes, a date text that is no real date, or an
// option letter other than N, S, R restores its
// row unticked and empty, and is listed in refused. A missing item key restores its row
// unticked and empty as well (not listed); a missing LINK counts as "T".
TransferSetupLoad loadTransferSetup(const QString& path, QVector<TransferRow>& rows, bool& link);
