#pragma once
// The numbering series of tb_sys_docruning: their ids and the kinds that name them. Each
// series id is written here once; the initial series rows, the running numbers and the
// look-up catalogue take it from here.
#include <QString>
#include <QtGlobal>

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

// The series id of a kind ("PO005" for rkPO005); empty outside 0 to 67.
QString seriesId(RuningKind kind);
