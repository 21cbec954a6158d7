/*
 * Saves, loads and deletes the documents that clear or return cheques in hand, with one kind row
 * per document kind steering direction, resulting cheque state, fee and bank book rules. A save
 * takes the number, claims and locks the cheques, replaces the screen's dates and amounts with the
 * register's, and only then builds the voucher and writes. A cheque moves from "W" to the kind's
 * state when a document takes it and back to "W" when the document is changed or deleted. The
 * header, its lines, the cheque states and the staged voucher must change together, so the steps
 * share one working copy and run in a fixed order.
 */
#include "documents/cheques/ChequeResult.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PostedState.h"
#include "documents/cheques/ChequeStates.h"
#include "rules/DocumentRules.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <stdexcept>

const QString kResultPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kResultPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
// Used for two different dates: the one being saved (checkChequeResult) and the one already stored
// (lockStored and remove). Neither may lie in a locked period.
const QString kResultLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

namespace {

using postings::ChequeDirection;

// A cheque as the database compares codes: trailing blanks and letter case do not count.
QString pairKey(const QString& chqno, const QString& bankid) {
    // The line break between the parts keeps different pairs apart: cheque "12" at bank "3A" and
    // cheque "123" at bank "A" would otherwise both read "123A". With it, " ab1 " at "b1" and
    // "AB1" at "B1" give the same key.
    return chqno.trimmed().toUpper() + QLatin1Char('\n') + bankid.trimmed().toUpper();
}

// A line without a cheque number counts as blank whatever else it holds. Totals, checks, locks and
// writes skip it, but it still takes up a row when messages number the lines.
bool hasCheque(const ChequeResultLine& l) { return !l.chqno.trimmed().isEmpty(); }

DocumentFault fault(const QString& message, const QString& field, bool warning = false, int row = 0) {
    // With a row given the fault belongs to that line, and the field and warning arguments are
    // dropped.
    if (row > 0) return DocumentFault::line(message, row);
    return DocumentFault::header(message, field, warning);
}

// The two kinds of a direction: a cheque is cleared or returned once.
QStringList typesOf(ChequeDirection direction) {
    // lockedLines looks through both kinds for the document that holds a cheque, because one that
    // was cleared can't be returned as well, nor the other way round.
    return direction == ChequeDirection::Received ? QStringList{QStringLiteral("IP"), QStringLiteral("IR")}
                                                  : QStringList{QStringLiteral("OP"), QStringLiteral("OR")};
}

QString lineText(const ChequeResultKindRow& k, int row) { return k.linesCaption + QString::number(row); }

// The register's cheques in hand of the kind's direction; the person's table by side.
QString inHandSelect(const ChequeResultKindRow& k) {
    // inHandLine reads these columns by position, so their order must not change alone. The outer
    // joins keep a cheque whose branch or person is not on file. The direction is the first
    // parameter, and callers append their own conditions with values in the same order.
    return QStringLiteral(
               "SELECT t.chqno, t.bankid, b.bankbranchname, p.name, t.chqdate, t.amount\n"
               "FROM tb_chq_chequetrans t\n"
               "  LEFT OUTER JOIN tb_sys_bankbranch b ON b.bankbranchid = t.bankbranchid\n"
               "  LEFT OUTER JOIN %1 p ON p.id = t.personid\n"
               "WHERE t.inout = ? AND t.status = 'N' AND t.chqstatus = 'W'")
        .arg(personTable(k.side));
}

// Shared by the in-hand queries and readLines, whose first six columns must therefore keep this
// order. The fee stays at its default here; readLines fills it from a seventh column.
ChequeResultLine inHandLine(QSqlQuery& q) {
    ChequeResultLine l;
    l.chqno = textFromDb(q.value(0)).trimmed();
    l.bankid = textFromDb(q.value(1)).trimmed();
    l.branchName = textFromDb(q.value(2));
    l.personName = textFromDb(q.value(3));
    l.chqdate = shownDate(dateFromDb(q.value(4)));
    l.amount = decimalFromDb(q.value(5));
    return l;
}

}  // namespace

// ---- the value --------------------------------------------------------------------------------

Decimal ChequeResultDocument::amount() const {
    // An amount left on a line whose cheque number was cleared does not count. On the working copy
    // of a save the lines already carry the register's amounts, so the stored header follows
    // those.
    Decimal sum;
    for (const ChequeResultLine& l : lines)
        if (hasCheque(l)) sum += l.amount;
    return sum;
}

Decimal ChequeResultDocument::fee() const {
    Decimal sum;
    for (const ChequeResultLine& l : lines)
        if (hasCheque(l)) sum += l.fee;
    return sum;
}

// Adds up the same net() that writeRow stores on each line, so the kind's way of combining amount
// and fee is applied line by line and not to the two sums.
Decimal ChequeResultDocument::total() const {
    Decimal sum;
    for (const ChequeResultLine& l : lines)
        if (hasCheque(l)) sum += net(l);
    return sum;
}

postings::PostingSource ChequeResultDocument::postingSource() const {
    // The book is left empty because it is known only once a voucher has been built; writePostings
    // adds it then. The trimmed number keeps a number typed with blanks on the same source.
    return postings::PostingSource{postings::module::Cheque, row().doctype, docno.trimmed(), QString()};
}

namespace resultline {

LineDescriptor descriptor(ChequeResultDocKind kind) {
    return chequelines::descriptor(chequeResultKind(kind).feeTyped, 1695);
}

DocumentLine of(ChequeResultDocKind kind, const ChequeResultLine& l) {
    // The net amount is worked out here from amount and fee and never taken from the line. A blank
    // line gets none, which differs from a net of zero.
    return chequelines::of(
        descriptor(kind), l,
        hasCheque(l) ? std::optional<Decimal>(chequeResultKind(kind).net(l.amount, l.fee)) : std::nullopt);
}

DocumentLines of(ChequeResultDocKind kind, const QVector<ChequeResultLine>& lines) {
    DocumentLines out;
    for (const ChequeResultLine& l : lines) out << of(kind, l);
    return out;
}

QVector<ChequeResultLine> from(const DocumentLines& lines) { return chequelines::from<ChequeResultLine>(lines); }

}  // namespace resultline

ChequeInHandSearch chequeResultInHandSearch(ChequeResultDocKind kind, const QString& bookId) {
    // Offers the same cheques as inHand: right direction, introduced, still "W", and of the given
    // book where the kind asks it. What is picked here is not yet reserved; lockedLines tests each
    // cheque again under lock at save time.
    const ChequeResultKindRow& k = chequeResultKind(kind);
    const bool received = k.side == Side::Sales;
    ChequeInHandSearch out;
    out.where.text = QStringLiteral("t.inout = ? AND t.status = 'N' AND t.chqstatus = 'W'");
    out.where.values = {k.inout()};
    // The added condition and its value go in together, after the direction, since the
    // placeholders are filled by position. The text relies on the alias t used in the search
    // below.
    if (k.bookNarrows) {
        out.where.text += QStringLiteral(" AND t.acc_id = ?");
        out.where.values << bookId.trimmed();
    }
    // The nine columns match nine captions in each half of the caption text, Thai before the bar
    // and English after it. A column added here needs a caption in both halves of both texts.
    out.search.sql = QStringLiteral(
                         "select t.docno, t.docdate, t.bankid, t.chqno, t.chqstatus, t.personid, p.name as "
                         "personname, t.description, t.amount from tb_chq_chequetrans t left outer join %1 p on "
                         "p.id = t.personid")
                         .arg(personTable(k.side));
    // A cheque is identified by number and bank together, so the find gives back both; the number
    // alone can occur at several banks.
    out.search.field = QStringLiteral("chqno,bankid");
    out.search.captions = received ? u8("เลขที่เอกสาร,วันที่เอกสาร,ธนาคาร,เลขที่เช็ค,สถานะ,รหัสลูกค้า,ชื่อลูกค้า,อธิบาย,จำนวนเงิน|docno,"
                                        "docdate,bankid,chq no.,status,personid,personname,description,total")
                                   : u8("เลขที่เอกสาร,วันที่เอกสาร,ธนาคาร,เลขที่เช็ค,สถานะ,รหัสผู้ขาย,ชื่อผู้ขาย,อธิบาย,จำนวนเงิน|docno,"
                                        "docdate,bankid,chq no.,status,personid,personname,description,total");
    out.search.title = received ? 23 : 24;
    out.search.column = 1;
    return out;
}

// ---- rules ------------------------------------------------------------------------------------

std::optional<DocumentFault> checkChequeResult(Connection& conn, const ChequeResultDocument& doc,
                                               bool numberFromSeries) {
    // The first broken rule is returned and the rest are not asked, so the order decides which
    // message the user sees. These rules need no row locks; whether the cheques are really in hand
    // is tested later in lockedLines.
    const ChequeResultKindRow& k = doc.row();
    // Values the tables cannot hold are refused before any rule reads them.
    const QHash<QString, QVariant> header{{u8("docno"), doc.docno.trimmed()},
                                          {u8("docdate"), doc.docdate},
                                          {u8("acc_id"), doc.bookId.trimmed()},
                                          {u8("description"), doc.description.trimmed()},
                                          {u8("emprec"), doc.emprec}};
    const LineDescriptor descriptor = resultline::descriptor(doc.kind);
    DocumentLines lines;
    // No net amount is passed, as it is derived from the amount and fee already on the line.
    for (const ChequeResultLine& l : doc.lines) lines << chequelines::of(descriptor, l, std::nullopt);
    if (std::optional<DocumentFault> f =
            unstorableValue(QStringLiteral("tb_chq_chequeresult"), header, QStringLiteral("tb_chq_chequeresult_sub"),
                            descriptor, lines, u8("รายการ") + k.amountCaption))
        return f;
    // The validity test comes first so that a missing date is refused without looking up its
    // period. Both date refusals carry the warning flag, unlike the ones after them.
    if (!doc.docdate.isValid() || rules::outsideAccountingPeriods(conn, doc.docdate))
        return fault(rules::outsidePeriodsMessage(doc.docdate), QStringLiteral("docdate"), true);
    if (rules::inLockedPeriod(conn, doc.docdate)) return fault(kResultLockedPeriod, QStringLiteral("docdate"), true);
    // A blank number passes only when the series will supply it, which Saving::check decides for
    // new documents.
    if (doc.docno.trimmed().isEmpty() && !numberFromSeries)
        return fault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    const QString book = doc.bookId.trimmed();
    if (book.isEmpty()) return fault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), QStringLiteral("acc_id"));
    if (!rules::codeOnFile(conn, CodeKind::BankBook, book))
        return fault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.bookId + u8("]"), QStringLiteral("acc_id"));
    // Finds a cheque listed twice, by its normalised pair. With "ab1"/"b1" on row 1, a blank row 2
    // and "AB1"/"B1" on row 3, the fault names row 3: the blank row is skipped but counted.
    // Without this the same cheque would be stored and totalled twice.
    QSet<QString> seen;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const ChequeResultLine& l = doc.lines[i];
        if (!hasCheque(l)) continue;
        const QString key = pairKey(l.chqno, l.bankid);
        if (seen.contains(key)) return fault(lineText(k, i + 1) + u8(" ซ้ำ โปรดระบุใหม่ "), QString(), false, i + 1);
        seen.insert(key);
        // A kind without fees refuses a fee that is not zero instead of dropping it, so the
        // document never differs silently from what was entered.
        if (!k.feeTyped && !l.fee.isZero())
            return fault(lineText(k, i + 1) + u8(" ค่าธรรมเนียม ต้องเป็น 0 (") + k.title + u8(" ไม่มีค่าธรรมเนียม)"), QString(),
                         false, i + 1);
        if (l.fee < Decimal()) return fault(lineText(k, i + 1) + u8(" ค่าธรรมเนียม ต้องไม่ติดลบ"), QString(), false, i + 1);
        // A fee equal to the amount passes: 1000.00 on a cheque of 1000.00 is accepted, 1000.01 is
        // refused. The amount here is the one the screen held, so lockedLines repeats the test
        // with the register's amount.
        if (l.fee > l.amount)
            return fault(lineText(k, i + 1) + u8(" ค่าธรรมเนียม ต้องไม่มากกว่า มูลค่าเช็ค"), QString(), false, i + 1);
    }
    return std::nullopt;
}

postings::StagedVoucher checkedChequeResultVoucher(Connection& conn, const postings::StagedVoucher& voucher,
                                                   const LedgerEntryRules& entryRules) {
    VoucherCheck check;
    check.rules = entryRules;
    check.accounts = true;
    check.noRows = u8("ไม่มีรายการบันทึกบัญชี โปรดตรวจสอบอีกครั้ง..");
    return checkedVoucher(conn, voucher, check, false);
}

// ---- the voucher ------------------------------------------------------------------------------

postings::Account ChequeResultProposer::chequePersonAccount(const ChequeResultDocument& doc,
                                                            const ChequeResultLine& line) {
    const ChequeResultKindRow& k = doc.row();
    // Remembers the account per cheque so that repeated proposals do not query again. The
    // direction is part of the key because a received and an issued cheque may share number and
    // bank.
    const QString key = k.inout() + QLatin1Char('\n') + pairKey(line.chqno, line.bankid);
    auto it = m_chequePersons.constFind(key);
    if (it == m_chequePersons.constEnd()) {
        // "-" for a cheque or person not on file, an empty account for a person without one.
        ReusedQuery q = connection().QueryReused(
            QStringLiteral("SELECT p.id, p.acc_no, c.accname FROM tb_chq_chequetrans t\n"
                           "  LEFT OUTER JOIN %1 p ON p.id = t.personid\n"
                           "  LEFT OUTER JOIN tb_gl_accchart c ON c.accno = p.acc_no\n"
                           "WHERE t.chqno = ? AND t.bankid = ? AND t.inout = ? AND t.status = 'N' ORDER BY t.personid")
                .arg(personTable(k.side)),
            {line.chqno.trimmed(), line.bankid.trimmed(), k.inout()});
        postings::Account a{QStringLiteral("-"), QStringLiteral("-")};
        // The outer join gives a row with a null person id when the cheque is known but its person
        // is not, so both tests are needed to keep "-" for either case. Where several rows
        // introduced the cheque, the ordering by person makes the first one a stable choice.
        if (nextRow(*q) && !q->value(0).isNull()) a = {textFromDb(q->value(1)), textFromDb(q->value(2))};
        it = m_chequePersons.insert(key, a);
    }
    return *it;
}

// Accounts already looked up are answered from memory until this runs, so a change to a person's
// account shows in a proposal only afterwards. The base class drops its own first.
void ChequeResultProposer::forget() {
    PatternProposer::forget();
    m_chequePersons.clear();
}

VoucherHeading voucherHeading(const ChequeResultDocument& d) {
    VoucherHeading h;
    h.formName = d.row().windowName;
    h.docno = d.docno;
    h.docdate = d.docdate;
    h.description = d.description;
    return h;
}

std::optional<postings::ProposedVoucher> proposedVoucher(ChequeResultProposer& proposer,
                                                         const ChequeResultDocument& doc) {
    using postings::AccountFrom;
    return proposer.propose(doc.row().patternId, [&](const postings::PatternUse& use, postings::DocumentAmounts& a,
                                                     postings::PatternAccounts& accounts) {
        // The bank amount is the gross sum and the fee is passed beside it. Cheques of 100 and 250
        // with a fee of 5 on each give 350 and 10; how the two are combined is left to the
        // pattern.
        a.bankAmount = doc.amount();
        a.accountFee = doc.fee();
        // The accounts are looked up only if the pattern uses them. Each cheque gets its own
        // entry, so two cheques of one person appear as two amounts and not as one sum.
        if (use.uses(AccountFrom::ChequePersons))
            for (const ChequeResultLine& l : doc.lines) {
                if (!hasCheque(l)) continue;
                const postings::Account person = proposer.chequePersonAccount(doc, l);
                a.personLines.append({person.accno, person.accname, l.amount});
            }
        if (use.uses(AccountFrom::BankBook)) accounts.bankBook = proposer.bankBookAccount(doc.bookId);
    });
}

// ---- the store --------------------------------------------------------------------------------

NumberSource ChequeResultStore::numberSource(ChequeResultDocKind kind) {
    const ChequeResultKindRow& k = chequeResultKind(kind);
    NumberSource s = NumberSource::inSeries(k.series, QStringLiteral("tb_chq_chequeresult"));
    // The function below copies the connection pointer and the doctype and does not hold this
    // store. It may outlive the store, but not the connection.
    Connection* conn = &m_conn;
    const QString doctype = k.doctype;
    // Asked by the table's key: the engine compares the number without letter case.
    s.holds = [conn, doctype](const QString& number) {
        // The doctype is part of the question, so a number used by one kind does not count as
        // taken for another.
        return toInteger(conn->Scalar(
                   QStringLiteral("SELECT COUNT(*) FROM tb_chq_chequeresult WHERE docno = ? AND doctype = ?"),
                   {number.trimmed(), doctype})) > 0;
    };
    return s;
}

QVector<ChequeResultLine> ChequeResultStore::readLines(const ChequeResultDocument& doc) {
    const ChequeResultKindRow& k = doc.row();
    // The branch and the person are look-ups of the cheque's introducing row: one line
    // per stored line, in its order.
    const QString sql =
        QStringLiteral(
            "SELECT s.chqno, s.bankid,\n"
            "  (SELECT MIN(b.bankbranchname) FROM tb_chq_chequetrans t INNER JOIN tb_sys_bankbranch b ON "
            "b.bankbranchid = t.bankbranchid WHERE t.chqno = s.chqno AND t.bankid = s.bankid AND t.inout = ? AND "
            "t.status = 'N'),\n"
            "  (SELECT MIN(p.name) FROM tb_chq_chequetrans t INNER JOIN %1 p ON p.id = t.personid WHERE t.chqno = "
            "s.chqno AND t.bankid = s.bankid AND t.inout = ? AND t.status = 'N'),\n"
            "  s.chqdate, s.amount, s.feeamount\n"
            "FROM tb_chq_chequeresult_sub s WHERE s.docno = ? AND s.doctype = ? ORDER BY s.rowitem")
            .arg(personTable(k.side));
    // The select gives the first six columns in inHandLine's order and the fee as the seventh. MIN
    // reduces several introducing rows to one name, where a plain join would repeat the stored
    // line and double its amount. The direction is bound twice, once for each look-up, before the
    // number and doctype.
    QVector<ChequeResultLine> lines;
    ReusedQuery q = m_conn.QueryReused(sql, {k.inout(), k.inout(), doc.docno, k.doctype});
    while (nextRow(*q)) {
        ChequeResultLine l = inHandLine(*q);
        l.fee = decimalFromDb(q->value(6));
        lines << l;
    }
    return lines;
}

std::optional<ChequeResultDocument> ChequeResultStore::read(ChequeResultDocKind kind, const QString& docno, bool lock) {
    const ChequeResultKindRow& k = chequeResultKind(kind);
    const QString columns = QStringLiteral(
        "SELECT docno, docdate, acc_id, description, postgl, editgl, emprec, docversion FROM tb_chq_chequeresult ");
    std::optional<ChequeResultDocument> d;
    // Reads the columns by position, in the order of the select above. The number kept is the
    // stored spelling, which the line query and later deletes then use.
    const auto take = [&](QSqlQuery& q) {
        d.emplace();
        d->kind = kind;
        d->docno = textFromDb(q.value(0));
        d->docdate = shownDate(dateFromDb(q.value(1)));
        d->bookId = textFromDb(q.value(2));
        d->description = textFromDb(q.value(3));
        d->ledger.post = toInteger(q.value(4)) != 0;
        d->ledger.edit = toInteger(q.value(5)) != 0;
        d->emprec = textFromDb(q.value(6)).trimmed();
        d->version = toInteger(q.value(7));
    };
    {
        // The row lock goes on the exact number only. The block ends this reused query before
        // another statement is run.
        ReusedQuery q = m_conn.QueryReused(columns + QStringLiteral("WHERE docno = ? AND doctype = ?") +
                                               (lock ? m_conn.dialect().lockRowsClause() : QString()),
                                           {docno.trimmed(), k.doctype});
        if (nextRow(*q)) take(*q);
    }
    // Not tried for a locking read, which must name its row exactly. Typing "ab-1" can so open
    // "AB-1", and the document returned carries the number "AB-1".
    if (!d && !lock) {
        // A number typed in another letter case finds its document.
        ReusedQuery q = m_conn.QueryReused(columns + QStringLiteral("WHERE UPPER(docno) = UPPER(?) AND doctype = ?"),
                                           {docno.trimmed(), k.doctype});
        if (nextRow(*q)) take(*q);
    }
    if (d) d->lines = readLines(*d);
    return d;
}

std::optional<ChequeResultDocument> ChequeResultStore::load(ChequeResultDocKind kind, const QString& docno) {
    // Held until the function returns, so it spans both the header and the line queries, which
    // belong to one document.
    const ReadAtOnce moment = m_conn.readAtOnce();
    return read(kind, docno, false);
}

// Each line's cheque locked and found in hand in the kind's direction (or held by this
// document), drawn on the header's book where the kind asks it; the register's date and
// amount replace what the screen held.
QVector<ChequeResultLine> ChequeResultStore::lockedLines(const ChequeResultDocument& doc,
                                                         const ChequeResultDocument* was) {
    const ChequeResultKindRow& k = doc.row();
    // Cheques this document already holds are no longer "W" in the register. Without this set,
    // saving a document again with the same cheques would be refused.
    QSet<QString> own;
    if (was)
        for (const ChequeResultLine& l : was->lines) own.insert(pairKey(l.chqno, l.bankid));
    const QStringList types = typesOf(k.direction());
    // The lines' cheques and those the stored document releases, locked at once in key order.
    QVector<cheques::ChequeKey> keys;
    for (const ChequeResultLine& l : doc.lines)
        if (hasCheque(l)) keys << cheques::ChequeKey{l.chqno.trimmed(), l.bankid.trimmed(), k.direction()};
    // Marks where the typed cheques end and the released ones begin. With typed lines A, blank, B
    // and stored lines A, C the keys are A, B, A, C and this is 2. The loop then pairs row 1 with
    // entry 0 and row 3 with entry 1, which relies on the results keeping the order of the keys.
    const qsizetype typed = keys.size();
    if (was)
        for (const ChequeResultLine& l : was->lines)
            keys << cheques::ChequeKey{l.chqno.trimmed(), l.bankid.trimmed(), was->row().direction()};
    const QVector<cheques::HeldCheque> held = cheques::ChequeStates(m_conn).lockAll(keys);
    QVector<ChequeResultLine> lines;
    for (int i = 0, next = 0; i < doc.lines.size() && next < typed; ++i) {
        const ChequeResultLine& l = doc.lines[i];
        if (!hasCheque(l)) continue;
        const int row = i + 1;
        const QString chqno = l.chqno.trimmed();
        const cheques::HeldCheque& h = held[next++];
        if (!h.introduced)
            throw DocumentFault::line(lineText(k, row) + u8(" ไม่พบเช็คเลขที่ ") + chqno + u8(" โปรดระบุใหม่ "), row);
        // Being listed in the stored document is not enough: the cheque must also still stand in
        // the state this kind gave it. If something else has moved it on, it is treated like any
        // cheque not in hand.
        const bool ours = own.contains(pairKey(l.chqno, l.bankid)) && h.chqstatus == k.state;
        if (!ours && h.chqstatus != QLatin1String("W")) {
            // Runs only to word the refusal: it names another document of either kind holding the
            // cheque, or says the cheque is not in hand when none is found.
            const QString holder = textFromDb(m_conn.Scalar(
                QStringLiteral("SELECT MIN(docno) FROM tb_chq_chequeresult_sub WHERE chqno = ? AND bankid = ? AND "
                               "doctype IN (?, ?) AND NOT (docno = ? AND doctype = ?)"),
                {chqno, l.bankid.trimmed(), types.value(0), types.value(1), was ? was->docno : QStringLiteral(""),
                 k.doctype}));
            throw DocumentFault::line(lineText(k, row) + u8(" เช็คเลขที่ ") + chqno +
                                          (holder.isEmpty() ? u8(" ไม่ใช่เช็คในมือ โปรดระบุใหม่ ")
                                                            : u8(" อยู่ในเอกสารเลขที่ ") + holder.trimmed() + u8(" แล้ว")),
                                      row);
        }
        // The in-hand lists already narrow by book, but the number can be typed or the book
        // changed after the lines were picked, so the locked row decides.
        if (k.bookNarrows && h.bookId.compare(doc.bookId.trimmed(), Qt::CaseInsensitive) != 0)
            throw DocumentFault::line(lineText(k, row) + u8(" เช็คเลขที่ ") + chqno + u8(" ไม่ได้จ่ายจากสมุดเงินฝาก [") +
                                          doc.bookId.trimmed() + u8("] โปรดระบุใหม่ "),
                                      row);
        ChequeResultLine w = l;
        w.chqno = chqno;
        w.bankid = l.bankid.trimmed();
        w.chqdate = h.chqdate;
        w.amount = h.amount;
        // Asked again because the amount may just have been replaced. With 1000 on the screen, a
        // fee of 900 and 800 in the register, the earlier check passes and this one refuses.
        if (w.fee > w.amount) throw DocumentFault::line(lineText(k, row) + u8(" ค่าธรรมเนียม ต้องไม่มากกว่า มูลค่าเช็ค"), row);
        lines << w;
    }
    return lines;
}

// Gives back what the stored document holds: its cheques return to "W" and its lines go, while the
// header stays. A change and a delete share this; the caller then either writes new lines or
// deletes the header.
void ChequeResultStore::release(const ChequeResultDocument& stored) {
    const ChequeResultKindRow& k = stored.row();
    cheques::ChequeStates states(m_conn);
    QVector<cheques::ChequeKey> keys;
    for (const ChequeResultLine& l : stored.lines) keys << cheques::ChequeKey{l.chqno, l.bankid, k.direction()};
    states.lockAll(keys);
    for (const cheques::ChequeKey& key : keys) states.setState(key, QStringLiteral("W"));
    m_conn.ExecuteReused(QStringLiteral("DELETE FROM tb_chq_chequeresult_sub WHERE docno = ? AND doctype = ?"),
                         {stored.docno, k.doctype});
}

// The clearance's or return's save: its cheques' rows locked, the voucher staged once the
// number is taken.
class ChequeResultStore::Saving : public DocumentSave {
public:
    Saving(ChequeResultStore& store, const ChequeResultDocument& doc, const QString& storedNumber,
           const QString& proposed)
        : DocumentSave(store.m_conn, "a cheque-result document is saved", storedNumber),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_proposed(proposed),
          m_typed(typedVoucher(doc.ledger)),
          m_source(store.numberSource(doc.kind)) {}

private:
    // The steps build on each other in the order declared here. takeNumber fills m_w, whose number
    // claims needs; claims reads the document lockStored may reuse; check compares with the locked
    // one and puts the register's lines into m_w; checkNumbered builds the voucher from those; the
    // two writes come last. Moving check before takeNumber would lose its lines, as takeNumber
    // overwrites m_w.
    void takeNumber() override;
    QStringList claims() override;
    void lockStored() override;
    std::optional<postings::PostingSource> stagedSource() const override { return m_doc.postingSource(); }
    void check() override;
    void checkNumbered() override;
    void writeRow() override;
    void writePostings() override;
    postings::StagedVoucher draftVoucher() const;

    ChequeResultStore& m_store;
    // Held by reference, so the caller's document must live until run() returns; save() builds and
    // runs this object in one expression.
    const ChequeResultDocument& m_doc;
    const ChequeResultKindRow& m_row;
    const QString m_proposed;
    // The ledger entry when it was typed or is kept by hand; none: the pattern's proposal.
    const std::optional<postings::StagedVoucher> m_typed;
    const NumberSource m_source;
    std::optional<ChequeResultDocument> m_named;  // the stored document as the claims read it
    std::optional<ChequeResultDocument> m_was;    // the stored header, locked
    // The typed lines without the blank ones, with dates and amounts from the register; set by
    // check.
    QVector<ChequeResultLine> m_lines;
    // The document as it will be written: number taken, texts trimmed, lines replaced by m_lines.
    // Writes and the voucher use this, not m_doc.
    ChequeResultDocument m_w;
    // Stays empty when the document is not to be posted.
    std::optional<postings::StagedVoucher> m_staged;
};

void ChequeResultStore::Saving::lockStored() {
    // The stored header, locked: no other workstation changes, deletes or posts it until the
    // commit. Where the writers take turns nothing has changed it since the claims read it.
    m_was = m_named && !m_conn.claimsNames() ? m_named : m_store.read(m_doc.kind, m_stored, true);
    if (!m_was) throw storedDocumentMissing(m_stored);
    // Another workstation's save since this one read it is not overwritten.
    if (const auto f =
            changedSinceShown(m_conn, m_stored, m_doc.version, QVariant(m_was->version.value_or(0)), m_was->emprec))
        throw *f;
    if (sourceVoucherPosted(m_conn, m_was->postingSource())) throw DocumentFault::header(kResultPostedEdit);
    // Tests the stored date, while check tests the new one. A document dated in a locked period
    // can't be moved out by giving it an open date, because it is refused here first.
    if (rules::inLockedPeriod(m_conn, m_was->docdate))
        throw DocumentFault::header(kResultLockedPeriod, QStringLiteral("docdate"), true);
}

void ChequeResultStore::Saving::check() {
    const QString typed = m_doc.docno.trimmed();
    // An untouched proposal counts as a number from the series, like a blank one, because the
    // number finally taken may differ from it. A stored document never qualifies, so clearing its
    // number is refused.
    const bool fromSeries =
        m_isNew && (typed.isEmpty() || typed == m_proposed.trimmed()) && DocumentNumbering(m_conn).automatic(m_source);
    if (const std::optional<DocumentFault> f = checkChequeResult(m_conn, m_doc, fromSeries)) throw *f;
    m_lines = m_store.lockedLines(m_doc, m_was ? &*m_was : nullptr);
    // From here on the totals and the voucher proposal follow the register's amounts instead of
    // the screen's.
    m_w.lines = m_lines;
}

void ChequeResultStore::Saving::takeNumber() {
    m_taken = DocumentNumbering(m_conn).take(m_source, m_isNew, m_doc.docno.trimmed(), m_proposed, m_stored);
    // The whole document is copied first and then the cleaned values are set over it. The lines
    // are still the typed ones until check replaces them.
    m_w = m_doc;
    m_w.docno = m_taken.number.trimmed();
    m_w.bookId = m_doc.bookId.trimmed();
    m_w.description = m_doc.description.trimmed();
}

// The cheques typed and those stored (read before their locks), and the voucher number.
QStringList ChequeResultStore::Saving::claims() {
    // The stored document's cheques are included because the save releases them, even those no
    // longer typed. Changing lines A, B to B, C names A, B and C.
    QVector<cheques::ChequeKey> keys;
    for (const ChequeResultLine& l : m_doc.lines)
        if (hasCheque(l)) keys << cheques::ChequeKey{l.chqno.trimmed(), l.bankid.trimmed(), m_row.direction()};
    if (!m_isNew) {
        m_named = m_store.read(m_doc.kind, m_stored, false);
        if (m_named)
            for (const ChequeResultLine& l : m_named->lines)
                keys << cheques::ChequeKey{l.chqno.trimmed(), l.bankid.trimmed(), m_named->row().direction()};
    }
    QStringList names = cheques::ChequeStates::claimsOf(keys);
    // Needs the number already taken. A document that is not posted uses no voucher number and
    // names none.
    if (m_doc.ledger.post) names << rules::voucherNumberClaim(m_w.docno);
    return names;
}

// The voucher: the one typed, else the pattern's proposal.
postings::StagedVoucher ChequeResultStore::Saving::draftVoucher() const {
    postings::StagedVoucher v;
    // A typed voucher is kept as it is and no pattern is asked. If there is no proposal either,
    // the voucher goes on without lines and is judged by checkedChequeResultVoucher.
    if (m_typed) {
        v = *m_typed;
    } else if (const std::optional<postings::ProposedVoucher> p = [&] {
                   ChequeResultProposer proposer(m_conn);
                   return proposedVoucher(proposer, m_w);
               }()) {
        v.book = p->bookid;
        v.branchid = p->branchid;
        v.lines = p->lines;
        if (m_w.ledger.fixDescription) v.description = m_w.ledger.description;  // locked on the page
    }
    if (v.description.trimmed().isEmpty()) v.description = m_w.description;
    // Number and date always come from the document, also for a typed voucher, which may still
    // hold a proposed number that the series has since replaced.
    v.docno = m_w.docno;
    v.docdate = storedDate(m_w.docdate);
    return v;
}

void ChequeResultStore::Saving::checkNumbered() {
    if (!m_w.ledger.post) return;
    // The voucher is checked first because the use of its number is counted per book, and the book
    // is read from the checked voucher.
    m_staged = checkedChequeResultVoucher(m_conn, draftVoucher(), m_w.row().ledger);
    // The voucher number is used once per book among the staged vouchers of other sources.
    const qint64 used = rules::voucherNumberUses(m_conn, m_staged->book, m_w.docno, m_w.postingSource(), m_stored);
    if (used > 0) throw DocumentFault::header(rules::voucherNumberUsedMessage(m_w.docno), QStringLiteral("docno"));
}

void ChequeResultStore::Saving::writeRow() {
    const ChequeResultKindRow& k = m_row;
    const ChequeResultDocument& w = m_w;
    // Must come before the new lines and states. A cheque that stays on the document goes to "W"
    // here and back to the kind's state below; in the opposite order it would end as "W" while
    // still listed. It also clears the old lines before rows are numbered from 1 again.
    if (m_was) m_store.release(*m_was);
    // Eleven values in the column order of both statements below. The update appends two more for
    // its condition, the stored number and the doctype, so a changed number still finds the old
    // row. The version is written as SQL text and takes no value from this list.
    const QVariantList header{w.docno,
                              k.doctype,
                              storedDate(w.docdate),
                              w.bookId,
                              w.description,
                              money(w.amount()),
                              money(w.fee()),
                              money(w.total()),
                              w.ledger.post ? 1 : 0,
                              w.ledger.edit ? 1 : 0,
                              w.emprec};
    if (m_isNew) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO tb_chq_chequeresult (docno, doctype, docdate, acc_id, "
                                            "description, amount, feeamount, total, postgl, editgl, emprec, %1) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, %2)")
                                 .arg(kVersionColumn, m_conn.versionStamp()),
                             header);
    } else {
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE tb_chq_chequeresult SET docno = ?, doctype = ?, docdate = ?, "
                                          "acc_id = ?, description = ?, amount = ?, feeamount = ?, total = ?, "
                                          "postgl = ?, editgl = ?, emprec = ?, %1 WHERE docno = ? AND doctype = ?")
                               .arg(nextVersionAssignment(m_conn)),
                           QVariantList(header) << m_stored << k.doctype, m_stored);
    }
    cheques::ChequeStates states(m_conn);
    // Counts written lines, not screen rows: cheques on rows 1 and 3 with a blank between them are
    // stored as 1 and 2.
    int rowitem = 0;
    for (const ChequeResultLine& l : m_lines) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO tb_chq_chequeresult_sub (docno, doctype, chqno, bankid, "
                                            "chqdate, amount, feeamount, netamount, rowitem) VALUES (?, ?, ?, ?, ?, "
                                            "?, ?, ?, ?)"),
                             {w.docno, k.doctype, l.chqno, l.bankid, storedDate(l.chqdate), money(l.amount),
                              money(l.fee), money(w.net(l)), ++rowitem});
        // Done for each line right after it is written, so a listed cheque and its state change
        // together in the caller's transaction.
        states.setState({l.chqno, l.bankid, k.direction()}, k.state);
    }
}

// Its voucher through the declared postings; a new document has none to replace.
void ChequeResultStore::Saving::writePostings() {
    const postings::PostingSource own = m_w.postingSource();
    DeclaredPostings p;
    p.source = own;
    // Three cases: a voucher is declared when there is one; a stored document that is no longer
    // posted declares an empty one, so that its earlier voucher is not left unmentioned; a new
    // document without a voucher declares nothing.
    if (m_staged || !m_isNew) p.stagedVoucher.set(m_staged);
    if (m_staged) p.source.book = m_staged->book;
    if (m_isNew) p.earlier = postings::Earlier::None;
    std::optional<postings::PostingSource> before;
    // When "A1" is saved as "A2" the earlier voucher stands under "A1", so that source is passed
    // along. With an unchanged number there is no second source.
    if (!m_isNew && m_stored != m_w.docno) before = own.withDocno(m_stored);
    writeDeclaredPostings(m_conn, p, before);
}

TakenNumber ChequeResultStore::save(const ChequeResultDocument& doc, const QString& storedNumber,
                                    const QString& proposed) {
    return Saving(*this, doc, storedNumber, proposed).run();
}

void ChequeResultStore::remove(ChequeResultDocKind kind, const QString& docno, std::optional<qint64> shown) {
    const auto chequeClaims = [](const ChequeResultDocument& d) {
        QVector<cheques::ChequeKey> keys;
        for (const ChequeResultLine& l : d.lines) keys << cheques::ChequeKey{l.chqno, l.bankid, d.row().direction()};
        return cheques::ChequeStates::claimsOf(keys);
    };
    // Filled by one step and read by later ones through references. The check and remove steps use
    // the locked document without testing it, so they may run only after lockStored has found it.
    std::optional<ChequeResultDocument> named, stored;
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    steps.staged =
        postings::PostingSource{postings::module::Cheque, chequeResultKind(kind).doctype, docno.trimmed(), QString()};
    // The cheques it gives back, as stored (read before their locks).
    steps.claims = [&] {
        named = read(kind, docno, false);
        return named ? chequeClaims(*named) : QStringList();
    };
    // Where the writers take turns nothing has changed it since the claims read it.
    steps.lockStored = [&] {
        stored = named && !m_conn.claimsNames() ? named : read(kind, docno, true);
        return storedVersionOf(stored);
    };
    steps.check = [&] {
        // The claims came from a read without a lock. The locked document may list other cheques
        // by now, so they are compared again before one of them is given back.
        DocumentDelete::requireClaimed(m_conn, chequeClaims(*stored), stored->docno);
        if (sourceVoucherPosted(m_conn, stored->postingSource())) throw DocumentFault::header(kResultPostedDelete);
        if (rules::inLockedPeriod(m_conn, stored->docdate)) throw DocumentFault::header(kResultLockedPeriod);
    };
    steps.remove = [&] {
        // The lines are needed to know which cheques go back to "W", so this comes before the
        // header is deleted. The steps use the stored number, not the one passed in, which may
        // differ in letter case.
        release(*stored);
        postings::StagedVoucherWriter(m_conn).remove(stored->postingSource());
        m_conn.ExecuteReused(QStringLiteral("DELETE FROM tb_chq_chequeresult WHERE docno = ? AND doctype = ?"),
                             {stored->docno, stored->row().doctype});
    };
    steps.run(m_conn, "a cheque-result document is deleted");
}

QVector<ChequeResultLine> ChequeResultStore::inHand(ChequeResultDocKind kind, const InHandCriteria& c,
                                                    const QString& bookId) {
    const ChequeResultKindRow& k = chequeResultKind(kind);
    QString sql = inHandSelect(k);
    // Query text and parameters grow side by side: direction, then book, then the date criteria. A
    // condition added to one without the other would shift the values behind it.
    QVariantList params{k.inout()};
    if (k.bookNarrows) {
        sql += QStringLiteral(" AND t.acc_id = ?");
        params << bookId.trimmed();
    }
    appendInHandDates(c, sql, params);
    QVector<ChequeResultLine> lines;
    QSqlQuery q = m_conn.Query(sql + QStringLiteral(" ORDER BY t.chqdate, t.chqno, t.bankid"), params);
    while (nextRow(q)) lines << inHandLine(q);
    return lines;
}

QVector<ChequeResultLine> ChequeResultStore::inHandByNumber(ChequeResultDocKind kind, const QString& chqno,
                                                            const QString& bookId) {
    // Gives back a list because several banks may have a cheque with the same number; the order by
    // bank keeps the choice stable. An empty result means no such cheque is in hand for this kind,
    // not that the number is unknown to the register.
    const ChequeResultKindRow& k = chequeResultKind(kind);
    QString sql = inHandSelect(k) + QStringLiteral(" AND t.chqno = ?");
    QVariantList params{k.inout(), chqno.trimmed()};
    if (k.bookNarrows) {
        sql += QStringLiteral(" AND t.acc_id = ?");
        params << bookId.trimmed();
    }
    QVector<ChequeResultLine> lines;
    ReusedQuery q = m_conn.QueryReused(sql + QStringLiteral(" ORDER BY t.bankid"), params);
    while (nextRow(*q)) lines << inHandLine(*q);
    return lines;
}
