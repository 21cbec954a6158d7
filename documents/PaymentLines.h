#pragma once
// The lines every money document's payment pages share: transfers paid or received and
// cheques received or issued, with their columns and descriptors, the names of their
// codes, a cheque line's follow rule, the earlier cheques of a number, and the cash
// payments' remainders. Values and reads only: no widgets.
#include "core/Decimal.h"
#include "documents/DocumentLines.h"
#include "documents/PaymentSource.h"
#include "postings/ChequeWriter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

struct PaymentLines {
    static constexpr int kRows = 15;

    enum TransferColumn { tfBook, tfBookName, tfBank, tfBranch, tfAmount, tfFee };
    enum ChequeInColumn {
        ciBank,
        ciBankName,
        ciBranch,
        ciBranchName,
        ciKind,
        ciChqno,
        ciDate,
        ciAmount,
        ciRemain,
        ciPaid
    };
    enum ChequeOutColumn {
        coBook,
        coBookName,
        coKind,
        coChqno,
        coDate,
        coAmount,
        coRemain,
        coPaid,
        coAccType,
        coBank,
        coBranch
    };

    // Where a cheque list keeps the fields both directions have.
    struct ChequeColumns {
        int bank, branch, kind, chqno, date, amount, remain, paid;
    };
    static const ChequeColumns& chequeColumns(postings::ChequeDirection direction);
    // The register row of a numbered cheque line, under its document's date, person,
    // description and user.
    static postings::ChequeRow chequeRow(const DocumentLine& line, postings::ChequeDirection direction,
                                         const QDate& docdate, const QString& personid, const QString& description,
                                         const QString& emprec);

    static LineDescriptor transfers();
    static LineDescriptor cheques(postings::ChequeDirection direction);
};

// Names of codes, each read once, or many at once.
class CodeNames {
public:
    explicit CodeNames(Connection& conn) : m_conn(conn) {}
    // Codes whose name is read from one table.
    struct Asked {
        QString table, key, name;
        QStringList codes;
    };
    // The bank books' names and those asked, read in one statement; `of` and `book` then
    // answer them from what it read.
    void readAll(QStringList books, const QVector<Asked>& asked);
    QString of(const QString& table, const QString& key, const QString& name, const QString& code);
    // A bank book's own name, its bank's and its branch's.
    QStringList book(const QString& code);
    // Names read with the rows that hold their codes: `of` and `book` answer them as read.
    // A code already known keeps what it was given first.
    void know(const QString& table, const QString& code, const QString& name);
    void knowBook(const QString& code, const QStringList& names);

private:
    Connection& m_conn;
    QHash<QString, QString> m_names;
    QHash<QString, QStringList> m_books;
};

// A bank book with the names of its bank and branch; empty texts when not on file.
struct BankBookNames {
    QString name, bank, branch, accType, bankid, branchid;
};
BankBookNames readBankBook(Connection& conn, const QString& bookId);

// A cheque line follows its codes and its amount. A bank, branch or bank book changed
// empties the line to the right of its name (the cheque belongs to that bank); an issued
// line then takes the bank book's type, bank and branch; a bank book or branch on file
// makes the line a new cheque ("N"). The amount of a new cheque is also its remaining and
// used amount; a referred cheque ("R") keeps both. Names of codes are the grid's to fill.
void followChequeLine(Connection& conn, postings::ChequeDirection direction, const LineDescriptor& d,
                      DocumentLine& line, int column);

// Stored cheques of one direction as lines of the received or issued cheque descriptor,
// with the names of their codes (or their codes alone, read where no one shows them).
DocumentLines chequeLines(Connection& conn, const QVector<postings::ChequeRow>& rows,
                          postings::ChequeDirection direction, bool withNames = true);
// The same with names read through `names` (none: the codes alone).
DocumentLines chequeLines(const QVector<postings::ChequeRow>& rows, postings::ChequeDirection direction,
                          CodeNames* names);

// The cheques stored under a document's source, as lines of each direction with their codes
// alone: the checks of what later documents did with the document's cheques count them beside
// the lines on its form, so a cheque dropped from the form, or deposited by another
// workstation after the form was shown, still counts. A source without a number (a new
// document) has none. `claimedFor` (the document's number; empty: not asked): read once the
// claims are taken, a stored cheque they did not name was written by another workstation
// meanwhile, refused as such for what `act` does (DocumentDelete::requireClaimed).
struct StoredChequeLines {
    DocumentLines received, issued;
    const DocumentLines& of(postings::ChequeDirection direction) const {
        return direction == postings::ChequeDirection::Issued ? issued : received;
    }
};
StoredChequeLines storedChequeLines(Connection& conn, const postings::PostingSource& source,
                                    const QString& claimedFor = QString(), ShownAct act = ShownAct::Save);

// Earlier cheques: a cheque of the document's direction recorded by any document (the
// document's own rows left out) is one per number and bank and branch (received) or
// number, account type, bank book, bank and branch (issued); its remaining amount is its
// largest face amount less what all its rows use. Its person is the greatest person of
// its rows. A document's own rows are those of its module and number, and of its kind
// where one is given.
struct OwnChequeRows {
    postings::ChequeDirection direction = postings::ChequeDirection::Received;
    QString module;
    QString kind;  // empty: any kind
    QString docno;
};
// The search window's query over the person's earlier cheques with a remaining amount;
// `personCondition` compares personid with the one parameter `person`.
ChequeSearch earlierChequeSearch(const OwnChequeRows& own, const QString& personCondition, const QVariant& person);
// Every earlier cheque of the number with a remaining amount, as lines of kind "R" of the
// descriptor `d`, using their whole remaining amount (the grid's names filled). A cheque
// of that number held by another person than `personid` is refused: `refusal` says
// whose, and no line is given. Throws SvError when the register cannot be read.
EarlierCheques earlierCheques(Connection& conn, const OwnChequeRows& own, const LineDescriptor& d,
                              const QString& personid, const QString& chqno);
// A cheque no person holds: a journal voucher's.
bool noChequePerson(const QString& person);
// The refusal of another person's cheque.
QString anotherPersonsCheque(const QString& chqno, const QString& person);

// A cash document's payment amounts.
struct CashPayments {
    Decimal grandTotal;
    Decimal otherIncome;  // other income collected with the sale
    Decimal cheques;
    Decimal cash;
    Decimal transfer;
    Decimal otherPayments;
    Decimal withholding;  // withholding tax
};
// What the cash amount must be for the payments to meet the amount due: grand total +
// other income - cheques - transfer - other payments - withholding (may be negative).
Decimal cashRemainder(const CashPayments& p);
// The same for the transfer amount: the cash counts, a transfer already entered does not.
Decimal transferRemainder(const CashPayments& p);
