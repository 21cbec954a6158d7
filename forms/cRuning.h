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
// workstation moved the row in between), inside the caller's transaction when there is one,
// so two workstations never take the same number.
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>

class Connection;

// The series, in kind order: X(series id, kind, what it numbers). Within a module the ids
// do not follow the kinds (20 is CHQ09 and 21 CHQ08; 49 is PO005 and 50 PO004).
#define SV_RUNING_SERIES(X)                        \
    X(AP002, 0, "payable opening balance")         \
    X(AP003, 1, "payable creation document")       \
    X(AP006, 2, "supplier payment")                \
    X(AP001, 3, "supplier code")                   \
    X(AP005, 4, "payable decrease")                \
    X(AP004, 5, "payable increase")                \
    X(AR002, 6, "receivable opening balance")      \
    X(AR003, 7, "receivable creation document")    \
    X(AR001, 8, "customer code")                   \
    X(AR006, 9, "customer receipt")                \
    X(AR005, 10, "receivable decrease")            \
    X(AR004, 11, "receivable increase")            \
    X(AR007, 12, "billing note")                   \
    X(CHQ01, 13, "deposit of received cheques")    \
    X(CHQ02, 14, "received cheque")                \
    X(CHQ03, 15, "received cheque cleared")        \
    X(CHQ04, 16, "received cheque returned")       \
    X(CHQ05, 17, "issued cheque")                  \
    X(CHQ06, 18, "issued cheque cleared")          \
    X(CHQ07, 19, "issued cheque returned")         \
    X(CHQ09, 20, "cash deposit")                   \
    X(CHQ08, 21, "cash withdrawal")                \
    X(CHQ10, 22, "bank income")                    \
    X(CHQ11, 23, "bank expense")                   \
    X(CHQ12, 24, "transfer between bank accounts") \
    X(GL001, 25, "(no form)")                      \
    X(GL002, 26, "journal book code")              \
    X(GL003, 27, "(no form)")                      \
    X(GL004, 28, "other income")                   \
    X(GL005, 29, "other expense")                  \
    X(GL006, 30, "user template code")             \
    X(IC013, 31, "stock adjustment")               \
    X(IC012, 32, "stock count entry")              \
    X(IC015, 33, "(no form)")                      \
    X(IC016, 34, "(no form)")                      \
    X(IC002, 35, "product code")                   \
    X(IC001, 36, "product group code")             \
    X(IC004, 37, "store code")                     \
    X(IC014, 38, "store transfer")                 \
    X(IC003, 39, "unit code")                      \
    X(IC006, 40, "opening stock")                  \
    X(IC011, 41, "count sheet")                    \
    X(IC009, 42, "finished-goods receipt")         \
    X(IC010, 43, "finished-goods return")          \
    X(IC007, 44, "goods issue")                    \
    X(IC008, 45, "goods issue return")             \
    X(PO001, 46, "cash purchase")                  \
    X(PO002, 47, "credit purchase")                \
    X(PO003, 48, "purchase return")                \
    X(PO005, 49, "purchase increase")              \
    X(PO004, 50, "purchase order")                 \
    X(SL000, 51, "quotation")                      \
    X(SL001, 52, "cash sale")                      \
    X(SL002, 53, "credit sale")                    \
    X(SL003, 54, "sales return")                   \
    X(SL004, 55, "sales increase")                 \
    X(SYS01, 56, "bank code")                      \
    X(SYS02, 57, "(no form)")                      \
    X(SYS03, 58, "bank branch code")               \
    X(SYS04, 59, "company branch code")            \
    X(SYS05, 60, "(no form)")                      \
    X(SYS06, 61, "(no form)")                      \
    X(SYS07, 62, "(no form)")                      \
    X(SYS08, 63, "name prefix code")               \
    X(SYS11, 64, "(no form)")                      \
    X(SYS12, 65, "transport code")                 \
    X(SYS13, 66, "bank-book type code")            \
    X(VAT01, 67, "(no form)")

// Series numbers (32-bit signed; values outside 0 to 67 are accepted and name no series).
// Each is named after its series id: rkSL001 is kind 52, the cash-sale series "SL001".
enum RuningKind : qint32 {
#define SV_RUNING_KIND(id, kind, what) rk##id = kind,
    SV_RUNING_SERIES(SV_RUNING_KIND)
#undef SV_RUNING_KIND
};

inline constexpr int kRuningKindCount = 68;

class cRuning {
public:
    // Reads the automatic flag of every series once, on the shared connection or on the
    // one given (which must outlive the object). A failed read is reported under
    // "cRuning" and leaves every flag off (the number boxes stay typable).
    cRuning();
    explicit cRuning(Connection& conn);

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
    // failed query.
    bool fTakeRuningDocNO(RuningKind tRuning, QString& strDocNo);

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
    Connection* m_conn;
    std::array<bool, kRuningKindCount> m_flags{};
};
