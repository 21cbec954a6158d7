#pragma once
// Names, existence and search of codes by kind, as the look-up catalogue describes them,
// and the two named look-up procedures that callers reach by stored kind numbers (the
// catalogue maps those numbers; the two procedures number their kinds apart).
#include "catalog/LookupCatalog.h"

#include <QString>
#include <QVariant>

class Connection;

// The name of a code of the kind, trimmed; empty text for a kind without names, when no
// row matches or the name is NULL. `titled` puts the title prefix before a person's name
// (a prefix not on file gives the name alone). The code is a bound parameter, compared
// as the database compares codes (case-blind; trailing blanks do not count). A failure
// is reported under "uf_GetName_Err" and gives empty text.
QString codeName(CodeKind kind, const QString& code, bool titled = false);

// While one lives, codeName reads each name once: a record shown asks for the name of one
// unit or account in several boxes.
class NameMemo {
public:
    NameMemo();
    ~NameMemo();
    NameMemo(const NameMemo&) = delete;
    NameMemo& operator=(const NameMemo&) = delete;
};

// True when the code exists in the kind's table; True without a query for a code that
// is blank after trimming. A failed query is reported under "uf_getidexists_Err" and
// answers False, so that a save that depends on the check stops.
bool codeExists(CodeKind kind, const QString& code);
// As codeExists, read on the connection given (a save's own, in its transaction); throws
// SvError when the look-up cannot run.
bool codeKnown(Connection& conn, CodeKind kind, const QString& code);
// Whether the code, as given, is on file for its kind. Throws SvError when the look-up
// cannot run.
bool codeOnFile(Connection& conn, CodeKind kind, const QString& code);
// Whether a code of a kind keyed by two parts (a bank book by number and type) is on
// file with both parts as given. Throws SvError when the look-up cannot run.
bool codePairExists(Connection& conn, CodeKind kind, const QString& code, const QString& second);

// The kind's search window, starting from `current`: the code picked, or `current` when
// nothing is picked. The search reports its own failures.
QString searchCode(CodeKind kind, const QString& current);

// ---- the named procedures, by stored kind number ----------------------------------------

// Key modes of the second key of name kinds 22 (acc_type), 28 (bankid), 40 (GroupID).
inline constexpr int kKeyModeColumn = 2;     // the extra column equals the second key
inline constexpr int kKeyModeCondition = 3;  // the second key is an SQL condition

// The name of a code, trimmed; empty text when the kind is not listed, no row matches
// or the name is NULL. The code is a bound parameter, compared as the database
// compares codes (case-blind; trailing blanks do not count).
// Kinds 22, 28 and 40 take an optional second key (an invalid QVariant: none): with
// kKeyModeColumn it must equal the kind's extra column; with kKeyModeCondition it is
// appended after " AND " as SQL text; with any other mode the answer is empty text
// without a query.
// Kind 37 runs the code itself as the query (single quotes doubled, so the query holds
// none), which must return a column FullName.
// SQL TEXT: the kind-37 code and a kKeyModeCondition second key are run as SQL. They
// must be written by the program, never taken from what a user typed or from a file.
// A failure is reported under "uf_GetName_Err" and gives what was read so far (empty
// text). The mouse pointer is back to the default on return.
// Numbers 25, 39 and 40 name tables and columns of another product line that the company
// database lacks: they always end in the reported failure, as does 28 with a second key
// in column mode (bank branches have no bankid).
QString uf_GetName_Err(int kind, const QString& code, const QVariant& code2 = QVariant(), int keymode = 0);

// True when a row of the kind's table has the code. A code that is blank after
// trimming answers True without a query (nothing to check). A failed query, and a
// kind that is not listed, are reported under "uf_getidexists_Err" and answer False,
// so that a save that depends on the check stops.
bool uf_getidexists_Err(int kind, const QString& code);
