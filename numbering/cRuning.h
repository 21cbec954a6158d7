#pragma once
// Document running numbers: the 68 numbering series of tb_sys_docruning, their automatic
// flags, the stored next number of a series and its advance.
//
// Numbering rule (fGetNextDocNO): when the series' pattern holds a date token ("@YYYY",
// "@YY", "@MM", "@DD", any case) the counter sits where the pattern's "@N..." stands once
// the "@" of the date tokens is dropped, and is as wide as its N's; the text before it is
// copied from the stored number unchanged (the date is never renewed). Without a date token
// the digits at the end of the stored number are raised by one at their width.
//
// The advance is one compare-and-set UPDATE of the series row (retried when another
// workstation moved the row in between), inside the caller's transaction when there is one
// (no savepoint of its own there), so two workstations never take the same number.
#include "schema/Series.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <array>

class Connection;

// A series row as a statement read it beside other look-ups (DocumentNumbering's
// askSeriesRow), for a take to start from without a read of its own.
struct SeriesRowRead {
    bool found = false;  // the series has a row
    QVariant lastdocno;  // its stored next number; NULL: none yet
    QString pattern;
};

// A save the numbering refuses; an empty message was reported where it failed.
struct NumberRefused {
    QString message;
    bool warning = false;
};

class cRuning {
public:
    // Reads the automatic flag of every series once, on the shared connection or on the
    // one given (which must outlive the object). A failed read is reported under
    // "cRuning" and leaves every flag off (the number boxes stay typable).
    cRuning();
    explicit cRuning(Connection& conn);
    // The same, with the flags read at the first IsRuning or setIsRuning instead: for
    // work that only takes numbers. A failed read of the flags or of the stored number is
    // thrown to the caller, which tells it by what it was doing, instead of reported here.
    struct FlagsOnFirstAsk {};
    cRuning(Connection& conn, FlagsOnFirstAsk);

    // The series' stored next number (lastdocno) unchanged: "0" when it is NULL, "1" when
    // the series has no row or the kind is outside 0 to 67. Changes nothing. A failed
    // read is reported under "fGetLastRuningDocNO" and gives the empty text.
    QString fGetLastRuningDocNO(RuningKind tRuning);

    // Advances the series by one step of its rule (atomically, see fTakeRuningDocNO).
    // True when done, and also when the series has no row (nothing to advance); False
    // for a kind outside 0 to 67 (nothing run). A failure is reported under
    // "fSetRuningDocNO" and gives False: the caller's save must not go on.
    bool fSetRuningDocNO(RuningKind tRuning);

    // Takes the series' next number for a new record and advances the series, in one
    // atomic step: strDocNo receives the number the record gets (the stored one before
    // the advance), never the same for two callers. Call it inside the save transaction,
    // before the record is written, so that a rolled-back save gives the number back.
    // False, with the failure reported under "fTakeRuningDocNO", for a kind outside
    // 0 to 67, a series without row, a number that cannot be followed or stored, and a
    // failed query; inside a transaction the caller then rolls it back.
    bool fTakeRuningDocNO(RuningKind tRuning, QString& strDocNo);
    // The same starting from the row as `read` found it in the same transaction: the
    // compare-and-set on that value needs no read first, and when another workstation
    // moved the row since, the step is done again on the row read afresh.
    bool fTakeRuningDocNO(RuningKind tRuning, QString& strDocNo, const SeriesRowRead& read);

    // fTakeRuningDocNO for `count` new records at once: `numbers` receives the stored
    // number and the `count` - 1 after it by the series' rule, and the series moves past
    // the last in the same atomic step. False, reported as there, on the same failures.
    bool fTakeRuningDocNOs(RuningKind tRuning, int count, QStringList& numbers);

    // The automatic flag read at creation; False for a kind outside 0 to 67.
    bool IsRuning(RuningKind tRuning) const;
    // Replaces the kept flag in this object only (nothing is written); a kind outside
    // 0 to 67 is ignored.
    void setIsRuning(RuningKind tRuning, bool blnNewvalue);

    // ---- the rules, without a database -----------------------------------------------

    // Series id of a kind ("PO005" for 49); empty outside 0 to 67.
    static QString fGetRuningID(RuningKind tRuning);
    // True when the pattern holds "@YY" (also "@YYYY"), "@MM" or "@DD", any case.
    static bool fHasDateToken(const QString& pattern);
    // The number after `current` under `pattern` (a NULL pattern given as empty text):
    // the pattern rule when the pattern holds a date token, else the trailing-digit rule.
    // Empty when no next number can be formed (empty current, date pattern without "@N").
    static QString fGetNextDocNO(const QString& current, const QString& pattern);
    // The pattern rule: counter at the pattern's "@N" once the "@" of the date tokens is
    // dropped, at least as wide as its N's. Text that the pattern places after the
    // counter is carried from the stored number. Empty when the pattern has no "@N".
    static QString fGetNextPatternDocNO(const QString& pattern, const QString& current);
    // The trailing-digit rule: the digits at the end raised by one at their width
    // ("SL-0099" -> "SL-0100", "99" -> "100", "000" -> "001"); "INV" -> "INV1"; "" -> "".
    static QString fGetNextTrailingDocNO(const QString& current);
    // The first number of a pattern, as the series editor fills it in: each date token
    // replaced by the date's value (year in the era of the settings object) and the first
    // "@N..." by 1 zero-padded to the number of N's.
    static QString fGetFirstDocNO(const QString& pattern, const QDate& date);

private:
    void readFlags() const;
    bool takeOne(RuningKind tRuning, QString& strDocNo, const SeriesRowRead* read);

    Connection* m_conn;
    mutable std::array<bool, kRuningKindCount> m_flags{};
    mutable bool m_flagsRead = true;
    bool m_readsThrow = false;  // FlagsOnFirstAsk
};
