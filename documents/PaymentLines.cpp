/*
 * Builds the transfer and cheque grids of a payment page and moves cheques between those grids,
 * the cheque register and the database. Lines are addressed by position, so each descriptor lists
 * its columns in the order of the enum in the header, and chequeColumns() maps the fields both
 * directions share onto the right positions. A typed line is kept consistent by followChequeLine()
 * and becomes a register row through chequeRow(); chequeLines() goes the other way. Cheques
 * recorded by other documents come in through earlierCheques() as lines of kind "R", which the
 * follow rule then treats differently from new ones ("N").
 */
#include "documents/PaymentLines.h"

#include "catalog/LookupCatalog.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DocumentSave.h"
#include "rules/DocumentRules.h"
#include "schema/ChequeRemainder.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

using namespace postings;
using P = PaymentLines;

namespace {

// Takes the kind before the width, the reverse of lineColumn(), and fixes that function's last
// argument to true.
LineColumn column(const char* name, const char* caption, LineKind kind, int width) {
    return lineColumn(name, caption, width, kind, true);
}

// The kind is set by code and cannot be typed: followChequeLine() writes "N", earlierCheques()
// writes "R", and chequeLines() puts back the stored status.
LineColumn chequeKind() {
    LineColumn c = column("status", "T", LineKind::Text, 375);
    c.editable = false;
    c.upper = true;
    return c;
}

LineColumn chequeNumber() {
    LineColumn c = column("chqno", "เลขที่เช็ค", LineKind::Text, 1125);
    c.required = true;
    return c;
}

// The order here must match ChequeInColumn, since lines are read by index: the remaining amount is
// the ninth entry and ciRemain is 8. A column inserted in one place only would shift every field
// after it.
LineDescriptor chequeInLines() {
    LineDescriptor d;
    d.rows = P::kRows;
    // Not editable because it is derived: it follows the amount of a new cheque, or comes from the
    // register for an earlier one.
    LineColumn remain = amountColumn("chqremain", "ยอดคงเหลือ", 1290, false);
    remain.editable = false;
    d.columns = {codeColumn("bankid", "รหัสธนาคาร", CodeKind::Bank, 1100, true),
                 nameColumn(P::ciBank, "", 0),
                 codeColumn("bankbranchid", "รหัสสาขา ธ/ค", CodeKind::BankBranch, 1150, false),
                 nameColumn(P::ciBranch, "ชื่อสาขาธนาคาร", 1850),
                 chequeKind(),
                 chequeNumber(),
                 column("chqdate", "วันที่บนเช็ค", LineKind::Date, 1065),
                 amountColumn("amount", "จำนวนเงิน", 1290, false),
                 remain,
                 amountColumn("chqpayment", "ยอดตัดจ่าย", 1290, true)};
    return d;
}

// Must match ChequeOutColumn entry for entry. An issued cheque is identified by its bank book, so
// the book's type, bank and branch are not typed but carried in three hidden columns at the end,
// for chequeRow() to read when the line is recorded.
LineDescriptor chequeOutLines() {
    LineDescriptor d;
    d.rows = P::kRows;
    LineColumn remain = amountColumn("chqremain", "ยอดคงเหลือ", 1290, false);
    remain.editable = false;
    // Zero width and not editable: the column exists only to hold a value in the line.
    auto hidden = [](const char* name) {
        LineColumn c = column(name, "", LineKind::Text, 0);
        c.editable = false;
        return c;
    };
    d.columns = {codeColumn("acc_id", "เลขที่สมุดบัญชี", CodeKind::BankBook, 1410, true),
                 nameColumn(P::coBook, "ชื่อสมุดบัญชี", 2680),
                 chequeKind(),
                 chequeNumber(),
                 column("chqdate", "วันที่บนเช็ค", LineKind::Date, 1065),
                 amountColumn("amount", "จำนวนเงิน", 1290, false),
                 remain,
                 amountColumn("chqpayment", "ยอดตัดจ่าย", 1290, true),
                 hidden("acc_type"),
                 hidden("bankid"),
                 hidden("bankbranchid")};
    return d;
}

// Values follow the member order of ChequeColumns: bank, branch, kind, number, date, amount,
// remaining, paid. All are plain ints, so two swapped entries would still compile and silently
// exchange fields.
constexpr P::ChequeColumns kChequesIn{P::ciBank, P::ciBranch, P::ciKind,   P::ciChqno,
                                      P::ciDate, P::ciAmount, P::ciRemain, P::ciPaid};
constexpr P::ChequeColumns kChequesOut{P::coBank, P::coBranch, P::coKind,   P::coChqno,
                                       P::coDate, P::coAmount, P::coRemain, P::coPaid};

// Codes compare case-blind on both engines.
QString codeKey(const QString& code) { return code.toCaseFolded(); }

}  // namespace

// The reference is to a constant with static storage, so callers may keep it.
const P::ChequeColumns& PaymentLines::chequeColumns(ChequeDirection direction) {
    return direction == ChequeDirection::Received ? kChequesIn : kChequesOut;
}

// The codes, the number, the person and the description are trimmed here, while `emprec` is stored
// as given. The line is not validated: a blank number or a zero amount passes straight into the
// row.
postings::ChequeRow PaymentLines::chequeRow(const DocumentLine& line, ChequeDirection direction, const QDate& docdate,
                                            const QString& personid, const QString& description,
                                            const QString& emprec) {
    const ChequeColumns& c = chequeColumns(direction);
    postings::ChequeRow q;
    q.direction = direction;
    q.docdate = storedDate(docdate);
    q.personid = personid.trimmed();
    if (direction == ChequeDirection::Issued) {
        // An issued cheque is drawn on the company's bank book; it is never deposited.
        q.bankBook = line.text(coBook).trimmed();
        q.accType = line.text(coAccType).trimmed();
        q.depositchq = QString();
    }
    q.bankid = line.text(c.bank).trimmed();
    q.bankBranchid = line.text(c.branch).trimmed();
    q.chqno = line.text(c.chqno).trimmed();
    q.chqdate = storedDate(line.date(c.date));
    q.amount = line.amount(c.amount);
    q.remain = line.amount(c.remain);
    q.payment = line.amount(c.paid);
    q.description = description.trimmed();
    q.paydesc = QStringLiteral("-");
    const QString kind = line.text(c.kind).trimmed();
    // A line can reach this point without a kind, for instance a received cheque whose branch is
    // not on file, as followChequeLine() marks only lines with a known code. It is recorded as a
    // new cheque.
    q.status = kind.isEmpty() ? QStringLiteral("N") : kind;
    q.emprec = emprec;
    return q;
}

// In the order of TransferColumn. The bank and branch names have no code column of their own on a
// transfer line, hence the -1 where the book's name gives tfBook.
LineDescriptor PaymentLines::transfers() {
    LineDescriptor d;
    d.rows = kRows;
    d.columns = {codeColumn("acc_bookid", "รหัส สมุดบัญชี", CodeKind::BankBook, 1695, true),
                 nameColumn(tfBook, "ชื่อสมุดบัญชี", 2550),
                 nameColumn(-1, "ธนาคาร", 1610),
                 nameColumn(-1, "สาขาธนาคาร", 1930),
                 amountColumn("amount", "จำนวนเงิน", 1380, true),
                 amountColumn("amount_Cenvention", "ค่าธรรมเนียม", 1350, true)};
    return d;
}

LineDescriptor PaymentLines::cheques(ChequeDirection direction) {
    return direction == ChequeDirection::Received ? chequeInLines() : chequeOutLines();
}

// Table and column names are placed in the SQL text and only the code is bound, so they must be
// fixed identifiers. The cache key holds the table and the code but not the columns: one table
// must be asked with the same key and name columns throughout, or the first answer is returned for
// both.
QString CodeNames::of(const QString& table, const QString& key, const QString& name, const QString& code) {
    if (code.isEmpty()) return QString();
    // The separator keeps table and code apart, so that "ab" + "c" and "a" + "bc" do not share a
    // key.
    const QString k = table + QChar(0x1f) + code;
    auto it = m_names.find(k);
    if (it == m_names.end()) {
        ReusedQuery q =
            m_conn.QueryReused(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(name, table, key), {code});
        // A code not on file is cached as an empty name, so it too is queried only once.
        it = m_names.insert(k, nextRow(*q) ? textFromDb(q->value(0)) : QString());
    }
    return *it;
}

// An empty name counts as known, and of() will then answer it without a query.
void CodeNames::know(const QString& table, const QString& code, const QString& name) {
    if (code.isEmpty()) return;
    const QString k = table + QChar(0x1f) + code;
    if (!m_names.contains(k)) m_names.insert(k, name);
}

void CodeNames::knowBook(const QString& code, const QStringList& names) {
    if (!m_books.contains(code)) m_books.insert(code, names);
}

// A read gives three texts, all empty when the book is not on file. The outer joins keep the
// book's own name when its bank or branch is missing. A list given through knowBook() comes back
// as it was given, whatever its length.
QStringList CodeNames::book(const QString& code) {
    auto it = m_books.find(code);
    if (it == m_books.end()) {
        QStringList n{QString(), QString(), QString()};
        ReusedQuery q = m_conn.QueryReused(QStringLiteral("SELECT k.acc_name, b.BankName, r.bankbranchname FROM "
                                                          "tb_sys_bankbook k "
                                                          "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid "
                                                          "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = "
                                                          "k.bankbranchid WHERE k.acc_id = ?"),
                                           {code});
        if (nextRow(*q)) n = {textFromDb(q->value(0)), textFromDb(q->value(1)), textFromDb(q->value(2))};
        it = m_books.insert(code, n);
    }
    return *it;
}

// Each part of the UNION ALL selects its own number as the first column, 0 for the books and i + 1
// for asked[i], which tells the rows apart afterwards. With two tables asked and no codes for the
// first, the parts are 0 and 2: a skipped part does not renumber the others. All parts must keep
// the same five columns.
void CodeNames::readAll(QStringList books, const QVector<Asked>& asked) {
    QStringList parts;
    QVariantList params;
    // Cleans the list in place, appends its codes to the parameters and returns the marks: {"A",
    // "", "A", "B"} becomes {"A", "B"} and "?, ?". Marks are bound by position, so it has to be
    // called in the order in which the parts are added.
    const auto in = [&params](QStringList& codes) {
        codes.removeAll(QString());
        codes.removeDuplicates();
        for (const QString& c : std::as_const(codes)) params << c;
        return QStringList(codes.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    };
    if (const QString marks = in(books); !marks.isEmpty())
        parts << QStringLiteral(
                     "SELECT 0, k.acc_id, k.acc_name, b.BankName, r.bankbranchname FROM tb_sys_bankbook k "
                     "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid LEFT OUTER JOIN tb_sys_bankbranch r ON "
                     "r.bankbranchid = k.bankbranchid WHERE k.acc_id IN (%1)")
                     .arg(marks);
    // Working copies, because the cleaned lists are needed again below to store the answers.
    QVector<QStringList> codes;
    for (int i = 0; i < asked.size(); ++i) {
        codes << asked[i].codes;
        if (const QString marks = in(codes.last()); !marks.isEmpty())
            parts << QStringLiteral("SELECT %1, %2, %3, NULL, NULL FROM %4 WHERE %2 IN (%5)")
                         .arg(QString::number(i + 1), asked[i].key, asked[i].name, asked[i].table, marks);
    }
    if (parts.isEmpty()) return;
    QVector<QHash<QString, QStringList>> found(asked.size() + 1);
    ReusedQuery q = m_conn.QueryReused(parts.join(QStringLiteral(" UNION ALL ")), params);
    while (nextRow(*q)) {
        const int part = int(toInteger(q->value(0)));
        if (part < 0 || part >= found.size()) continue;
        // The first row of a code, as a read of the code alone answers.
        const QString key = codeKey(textFromDb(q->value(1)));
        if (!found[part].contains(key))
            found[part].insert(key, {textFromDb(q->value(2)), textFromDb(q->value(3)), textFromDb(q->value(4))});
    }
    // Every code asked gets an entry, empty when no row came back, so later calls do not query for
    // it. The lookup is by folded code but the entry is stored under the spelling asked: "ab"
    // finds the row of "AB" and is cached as "ab". Unlike know(), this replaces what was known
    // before.
    for (const QString& b : std::as_const(books))
        m_books.insert(b, found[0].value(codeKey(b), {QString(), QString(), QString()}));
    for (int i = 0; i < asked.size(); ++i)
        for (const QString& c : std::as_const(codes[i]))
            m_names.insert(asked[i].table + QChar(0x1f) + c, found[i + 1].value(codeKey(c)).value(0));
}

// Reads on each call, without a cache, and also gives the type and the codes that
// CodeNames::book() does not. The id is bound as given, so the caller trims it.
BankBookNames readBankBook(Connection& conn, const QString& bookId) {
    BankBookNames n;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT k.acc_name, b.BankName, r.bankbranchname, k.acc_type, k.bankid, k.bankbranchid "
                       "FROM tb_sys_bankbook k LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid "
                       "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid WHERE k.acc_id = ?"),
        {bookId});
    if (nextRow(q))
        n = {textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
             textFromDb(q.value(3)), textFromDb(q.value(4)), textFromDb(q.value(5))};
    return n;
}

// Rows of the other direction are skipped, so one mixed list can be passed once for each
// direction, as storedChequeLines() does.
DocumentLines chequeLines(const QVector<ChequeRow>& rows, ChequeDirection direction, CodeNames* names) {
    const bool in = direction == ChequeDirection::Received;
    const LineDescriptor d = P::cheques(direction);
    const P::ChequeColumns& col = P::chequeColumns(direction);
    DocumentLines out;
    for (const ChequeRow& q : rows) {
        if (q.direction != direction) continue;
        DocumentLine l = blankLine(d);
        l.setText(col.bank, q.bankid);
        l.setText(col.branch, q.bankBranchid);
        l.setText(col.kind, q.status);
        l.setText(col.chqno, q.chqno);
        l.setDate(col.date, shownDate(q.chqdate));
        l.setAmount(col.amount, q.amount);
        l.setAmount(col.remain, q.remain);
        l.setAmount(col.paid, q.payment);
        if (in) {
            if (names) {
                l.setText(P::ciBankName, names->of(QStringLiteral("tb_sys_bank"), QStringLiteral("BankID"),
                                                   QStringLiteral("BankName"), q.bankid));
                l.setText(P::ciBranchName,
                          names->of(QStringLiteral("tb_sys_bankbranch"), QStringLiteral("bankbranchid"),
                                    QStringLiteral("bankbranchname"), q.bankBranchid));
            }
        } else {
            l.setText(P::coBook, q.bankBook);
            // value(0) gives an empty text should the list known for the book be empty.
            if (names) l.setText(P::coBookName, names->book(q.bankBook).value(0));
            l.setText(P::coAccType, q.accType);
        }
        out << l;
    }
    return out;
}

// The name cache lives for this call only: a code repeated over several rows is read once, and the
// next call reads afresh.
DocumentLines chequeLines(Connection& conn, const QVector<ChequeRow>& rows, ChequeDirection direction, bool withNames) {
    CodeNames names(conn);
    return chequeLines(rows, direction, withNames ? &names : nullptr);
}

StoredChequeLines storedChequeLines(Connection& conn, const PostingSource& source, const QString& claimedFor,
                                    ShownAct act) {
    StoredChequeLines out;
    if (source.docno.trimmed().isEmpty()) return out;
    // One read serves both directions, so the claim check and the two lists see the same rows.
    const QVector<ChequeRow> rows = ChequeWriter(conn).find(source);
    if (!claimedFor.trimmed().isEmpty())
        for (const ChequeRow& r : rows)
            DocumentDelete::requireClaimed(
                conn,
                {rules::chequeClaim(
                    r.chqno, r.bankid,
                    r.direction == ChequeDirection::Issued ? QStringLiteral("O") : QStringLiteral("I"))},
                claimedFor, act);
    out.received = chequeLines(rows, ChequeDirection::Received, nullptr);
    out.issued = chequeLines(rows, ChequeDirection::Issued, nullptr);
    return out;
}

void followChequeLine(Connection& conn, ChequeDirection direction, const LineDescriptor& d, DocumentLine& line,
                      int column) {
    const bool in = direction == ChequeDirection::Received;
    const P::ChequeColumns& col = P::chequeColumns(direction);
    if (d.columns.value(column).kind == LineKind::Code) {
        const DocumentLine blank = blankLine(d);
        // Clearing starts two columns on, past the code and its name. A changed bank (0) clears
        // from the branch (2); a changed branch (2) clears from the kind (4) and keeps the bank; a
        // changed bank book (0) clears everything from the kind on, the hidden columns included.
        for (int c = column + 2; c < blank.values.size(); ++c) line.values[c] = blank.values[c];
        bool found = false;
        if (in) {
            const QString branch = line.text(P::ciBranch).trimmed();
            // Only a branch on file makes a received line a new cheque; a bank alone leaves the
            // kind as cleared.
            found = column == P::ciBranch && !branch.isEmpty() &&
                    toInteger(conn.Scalar(
                        QStringLiteral("SELECT COUNT(*) FROM tb_sys_bankbranch WHERE bankbranchid = ?"), {branch})) > 0;
        } else {
            // Refills the hidden columns just cleared. For a book not on file all three become
            // empty, so nothing of the previous book stays behind.
            const BankBookNames b = readBankBook(conn, line.text(P::coBook).trimmed());
            line.setText(P::coAccType, b.accType);
            line.setText(P::coBank, b.bankid);
            line.setText(P::coBranch, b.branchid);
            // A book on file without a name counts as not found here.
            found = !b.name.isEmpty();
        }
        if (found && line.text(col.kind).isEmpty()) line.setText(col.kind, QStringLiteral("N"));
    }
    // Typing 1,500.00 on an "N" line sets remaining and paid to 1,500.00 too, replacing a paid
    // amount entered earlier. Since the test is on the kind, the code has to be entered before the
    // amount for this to happen.
    if (column == col.amount && line.text(col.kind) == QLatin1String("N")) {
        line.setAmount(col.remain, line.amount(col.amount));
        line.setAmount(col.paid, line.amount(col.amount));
    }
}

// The comparison is exact, so pass a trimmed value: " - " would count as a person.
bool noChequePerson(const QString& person) { return person.isEmpty() || person == QLatin1String("-"); }

QString anotherPersonsCheque(const QString& chqno, const QString& person) {
    return QStringLiteral("เช็คเลขที่ %1 เป็นเช็คของ %2 ไม่อนุญาติให้บันทึกในเอกสารนี้ ..").arg(chqno, person);
}

namespace {

// The earlier cheques of the direction grouped per cheque, the document's own rows left
// out; `where` narrows the rows. Columns: the group's codes, then chqdate, bankname,
// bankbranchname, acc_name, amount, used, remain, personid.
QString chequeGroupsSql(const OwnChequeRows& own, const QString& where) {
    // Without a kind the condition and its mark are both left out; groupParams() makes the same
    // choice, and the two must change together.
    const QString kind = own.kind.isEmpty() ? QString() : QStringLiteral(" AND COALESCE(t.doctype, '') = ?");
    return schema::chequeRemainderSql(
        own.direction == ChequeDirection::Received, QStringLiteral("?"),
        QStringLiteral(" AND NOT (COALESCE(t.apprecord, '') = ?%1 AND COALESCE(t.docno, '') = ?)").arg(kind) + where);
}

// Bound by position: direction, module, kind if given, number. Whatever a caller adds to the
// statement comes after these.
QVariantList groupParams(const OwnChequeRows& own) {
    QVariantList p{own.direction == ChequeDirection::Received ? QStringLiteral("I") : QStringLiteral("O"), own.module};
    if (!own.kind.isEmpty()) p << own.kind;
    p << own.docno;
    return p;
}

}  // namespace

ChequeSearch earlierChequeSearch(const OwnChequeRows& own, const QString& personCondition, const QVariant& person) {
    const bool in = own.direction == ChequeDirection::Received;
    ChequeSearch s;
    // The issued search also selects acc_id because its key field names it.
    s.select = QStringLiteral("SELECT chqno, bankid, bankbranchname, amount, remain%1 FROM (%2) c")
                   .arg(in ? QString() : QStringLiteral(", acc_id"), chequeGroupsSql(own, QString()));
    s.where.text = personCondition;
    s.where.values = groupParams(own);
    // Last, because the person's condition stands outside the grouped subquery, after all of its
    // marks.
    s.where.values << person;
    s.keyField = in ? QStringLiteral("chqno,bankid,bankbranchname") : QStringLiteral("chqno,acc_id,bankid");
    return s;
}

// A blank number gives an empty result without a query. The result is all or nothing: either lines
// or a refusal.
EarlierCheques earlierCheques(Connection& conn, const OwnChequeRows& own, const LineDescriptor& d,
                              const QString& personid, const QString& chqno) {
    const bool in = own.direction == ChequeDirection::Received;
    const P::ChequeColumns& col = P::chequeColumns(own.direction);
    EarlierCheques found;
    const QString number = chqno.trimmed();
    if (number.isEmpty()) return found;
    QVariantList params = groupParams(own);
    params << number;
    // The sort is appended to the grouped statement and uses its alias t, so that statement must
    // end where an ORDER BY may follow.
    QSqlQuery q = conn.Query(
        chequeGroupsSql(own, QStringLiteral(" AND t.chqno = ?")) + QStringLiteral(" ORDER BY t.bankid, t.bankbranchid"),
        params);
    // Columns are found by name because the leading group columns differ between the directions.
    const QSqlRecord r = q.record();
    const auto text = [&](const char* name) { return textFromDb(q.value(r.indexOf(QLatin1String(name)))).trimmed(); };
    while (nextRow(q)) {
        const Decimal amount = decimalFromDb(q.value(r.indexOf(QStringLiteral("amount"))));
        const Decimal remain = decimalFromDb(q.value(r.indexOf(QStringLiteral("remain"))));
        // Tested before the person, so a used-up cheque of someone else neither appears nor causes
        // a refusal.
        if (remain <= Decimal()) continue;
        const QString person = text("personid");
        // Persons compare case-blind, and a cheque held by no one (empty or "-") is open to any
        // document. With an empty `personid`, a cheque that does have a person is refused.
        if (!noChequePerson(person) && person.compare(personid.trimmed(), Qt::CaseInsensitive) != 0) {
            // Drops the lines gathered from earlier rows, as one number may cover cheques of
            // several banks.
            found.lines.clear();
            found.refusal = anotherPersonsCheque(number, person);
            return found;
        }
        DocumentLine l = blankLine(d);
        l.setText(col.bank, text("bankid"));
        if (in) {
            l.setText(P::ciBankName, text("bankname"));
            l.setText(P::ciBranch, text("bankbranchid"));
            l.setText(P::ciBranchName, text("bankbranchname"));
        } else {
            l.setText(P::coBook, text("acc_id"));
            l.setText(P::coBookName, text("acc_name"));
            l.setText(P::coAccType, text("acc_type"));
            l.setText(P::coBranch, text("bankbranchid"));
        }
        // "R" keeps followChequeLine() from overwriting the remaining and paid amounts when the
        // amount changes.
        l.setText(col.kind, QStringLiteral("R"));
        l.setText(col.chqno, text("chqno"));
        l.setDate(col.date, dateFromDb(q.value(r.indexOf(QStringLiteral("chqdate")))));
        l.setAmount(col.amount, amount);
        l.setAmount(col.remain, remain);
        // A cheque of 1,000.00 with 400.00 used comes in with amount 1,000.00, remaining 600.00
        // and paid 600.00.
        l.setAmount(col.paid, remain);
        found.lines.append(l);
    }
    return found;
}

// `cash` itself is left out, being the value sought. Total 1,000, other income 50, cheques 300,
// transfer 200, withholding 30 and no other payments give 520. Cheques of 1,200 against a total of
// 1,000 alone give -200.
Decimal cashRemainder(const CashPayments& p) {
    try {
        return p.grandTotal + p.otherIncome - p.cheques - p.transfer - p.otherPayments - p.withholding;
    } catch (const std::overflow_error&) {
        // Decimal arithmetic out of range is turned into the SvError that callers handle for
        // database failures as well.
        throw SvError(SvError::Overflow, decimalOutOfRangeMessage());
    }
}

// Mirrors cashRemainder() with cash and transfer exchanged: in the example there, cash of 520
// gives back the transfer of 200. A term added to one formula belongs in the other, or the two
// stop agreeing.
Decimal transferRemainder(const CashPayments& p) {
    try {
        return p.grandTotal + p.otherIncome - p.cheques - p.cash - p.otherPayments - p.withholding;
    } catch (const std::overflow_error&) {
        throw SvError(SvError::Overflow, decimalOutOfRangeMessage());
    }
}
