/*
 * Turns a document's ledger entry into the voucher to be staged, and checks that voucher.
 * typedVoucher follows the choice of stagedFrom and builds the voucher from the entry's fields,
 * which setStored may have filled from a stored one. checkedVoucher gathers the codes not yet
 * known into one look-up, hands the answers to ledgerEntryFault, and only then drops the rows
 * without an amount. The fault functions return what they find, while checkedVoucher throws it as
 * a DocumentFault.
 */
#include "documents/LedgerEntry.h"

#include "documents/PostedState.h"
#include "rules/DocumentRules.h"

const QString kVoucherUnbalanced = QStringLiteral("การบันทึกบัญชีไม่ถูกต้อง โปรดตรวจสอบอีกครั้ง..");
// checkedVoucher recognises this fault by comparing its text, so ledgerEntryFault must return the
// message unaltered.
const QString kVoucherAccountsIncomplete =
    QStringLiteral("โปรดตรวจสอบ รูปแบบหรือการบันทึกบัญชี \r\nว่ามีการกำหนดผังบัญชีครบถ้วนถูกต้อง หรือไม่..");
// %1 takes the row number counted from 1.
const QString kVoucherNegativeRow = QStringLiteral("บรรทัดที่ %1 จำนวนเงินติดลบ โปรดตรวจสอบอีกครั้ง");
const QString kVoucherBothSides = QStringLiteral("บรรทัดที่ %1 มีทั้งเดบิตและเครดิต โปรดระบุด้านเดียว");

postings::StagedVoucher LedgerEntry::voucher() const {
    postings::StagedVoucher v;
    v.book = book.trimmed();
    v.branchid = branch.trimmed();
    v.docno = docno.trimmed();
    v.description = description.trimmed();
    v.lines = stagedRows(lines);
    return v;
}

// With nothing staged only the flag changes, and the other fields keep what they held.
void LedgerEntry::setStored(const std::optional<postings::StagedVoucher>& staged) {
    stored = bool(staged);
    if (!staged) return;
    book = staged->book;
    branch = staged->branchid;
    docno = staged->docno;
    description = staged->description;
    lines = staged->lines;
}

void readStoredEntry(Connection& conn, LedgerEntry& entry, const postings::PostingSource& source) {
    entry.setStored(stagedVoucherOf(conn, source));
    // setStored leaves the number alone when no voucher is stored, so it is taken from the source
    // here.
    if (!entry.stored) entry.docno = source.docno;
}

// The order is the rule: an entry that does not post stages nothing even if it was edited, and an
// edit outranks the stored voucher. The stored one is used only when the caller says the document
// is unchanged; otherwise a proposal is due.
StagedFrom stagedFrom(const LedgerEntry& entry, bool unchangedStored) {
    if (!entry.post) return StagedFrom::Nothing;
    if (entry.edited || entry.edit) return StagedFrom::Entry;
    if (unchangedStored && entry.stored) return StagedFrom::Stored;
    return StagedFrom::Proposal;
}

std::optional<postings::StagedVoucher> typedVoucher(const LedgerEntry& entry, bool unchangedStored) {
    switch (stagedFrom(entry, unchangedStored)) {
        case StagedFrom::Entry:
        case StagedFrom::Stored:
            // The stored case reads the entry as well, because setStored copied the stored voucher
            // into these fields.
            return entry.voucher();
        case StagedFrom::Nothing:
        case StagedFrom::Proposal:
            break;
    }
    // Empty stands for both "nothing posts" and "use the proposal"; stagedFrom tells the two
    // apart.
    return std::nullopt;
}

// Keeps the rows with a debit or a credit other than zero, in their order, with trimmed accounts
// and the placeholder mark cleared. A debit of 100, a blank row and a credit of 100 come out as
// two rows.
postings::VoucherLines stagedRows(const postings::VoucherLines& rows) {
    postings::VoucherLines out;
    for (const postings::VoucherLine& row : rows) {
        const bool hasAmount = !row.debit.isZero() || !row.credit.isZero();
        // A row with an amount and no account stays, for the check to refuse.
        if (!hasAmount) continue;
        postings::VoucherLine line = row;
        line.accno = line.accno.trimmed();
        line.placeholder = false;
        out << line;
    }
    return out;
}

// Returns the first fault found, in a fixed order: negative rows, balance, book and branch, then
// row by row. Rows are numbered from 1, and 0 means the voucher as a whole. Without `codes` the
// book and branch are not judged.
std::optional<DocumentFault> ledgerEntryFault(const postings::VoucherLines& rows, const LedgerEntryRules& rules,
                                              const QVector<bool>& onFile,
                                              const std::optional<LedgerEntryCodes>& codes) {
    const auto fault = [](const QString& message, int row, bool warning, const QString& field = QString()) {
        return std::optional<DocumentFault>(DocumentFault::ledger(message, row, warning, field));
    };
    // Tested before the balance, which cannot see it: -100 on both sides adds up equal.
    if (rules.negativeRowsRefused)
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].debit.isNegative() || rows[i].credit.isNegative())
                return fault(kVoucherNegativeRow.arg(i + 1), i + 1, false);
    Decimal debit;
    Decimal credit;
    for (const postings::VoucherLine& row : rows) {
        debit += row.debit;
        credit += row.credit;
    }
    if (debit != credit) return fault(kVoucherUnbalanced, 0, true);
    if (codes) {
        const QString book = QStringLiteral("bookid");
        const QString branch = QStringLiteral("branchid");
        if (codes->book.trimmed().isEmpty()) return fault(QStringLiteral("ไม่มีการบันทึก สมุดรายวัน"), 0, false, book);
        if (!codes->bookOnFile)
            return fault(QStringLiteral("ไม่พบ สมุดรายวัน [") + codes->book + QStringLiteral("]"), 0, false, book);
        if (codes->branch.trimmed().isEmpty()) return fault(QStringLiteral("ไม่มีการบันทึก สาขา"), 0, false, branch);
        if (!codes->branchOnFile)
            return fault(QStringLiteral("ไม่พบ สาขา [") + codes->branch + QStringLiteral("]"), 0, false, branch);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const postings::VoucherLine& row = rows[i];
        const bool hasAmount = !row.debit.isZero() || !row.credit.isZero();
        const QString acc = row.accno.trimmed();
        if (acc.isEmpty()) {
            if (hasAmount) return fault(kVoucherAccountsIncomplete, i + 1, false);
            continue;
        }
        // A row with 50 on each side keeps the voucher balanced, so it needs a test of its own.
        if (!row.debit.isZero() && !row.credit.isZero()) return fault(kVoucherBothSides.arg(i + 1), i + 1, false);
        // onFile runs parallel to the rows. A row past its end is not judged, so an empty list
        // turns the account look-up test off.
        if (i < onFile.size() && !onFile[i])
            return fault(QStringLiteral("ไม่พบ รหัสบัญชี [") + acc + QStringLiteral("]"), i + 1, false);
    }
    return std::nullopt;
}

// Adds the debits alone: checkedVoucher calls this after the balance check, so a debit sum of zero
// means the credits come to zero too.
std::optional<DocumentFault> emptyVoucherFault(const postings::VoucherLines& staged) {
    Decimal debits;
    for (const postings::VoucherLine& l : staged) debits += l.debit;
    if (!debits.isZero()) return std::nullopt;
    DocumentFault f;
    f.message = kVoucherUnbalanced;
    f.page = DocumentPage::Ledger;
    f.warning = true;
    return f;
}

namespace {

// The proposer writes "-" for an account it could not find.
bool unknownMark(const QString& acc) { return acc == QLatin1String("-"); }

// Counts from 1 and returns 0 when every row with an amount has an account.
int firstRowWithoutAccount(const postings::VoucherLines& rows) {
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].accno.trimmed().isEmpty() && (!rows[i].debit.isZero() || !rows[i].credit.isZero())) return i + 1;
    return 0;
}

}  // namespace

// Returns the voucher with trimmed codes and only its rows with amounts, or throws the first
// fault. Answers the caller already has in `known` save their part of the look-up.
postings::StagedVoucher checkedVoucher(Connection& conn, const postings::StagedVoucher& voucher,
                                       const VoucherCheck& check, bool amountPosts, const VoucherCodesKnown& known) {
    postings::StagedVoucher v = voucher;
    v.book = voucher.book.trimmed();
    v.branchid = voucher.branchid.trimmed();
    // Every code not known yet in one look-up: the book, the branch, the accounts.
    QVector<std::pair<CodeKind, QString>> codes;
    // Returns the code's position in the list, which is also the position of its answer in onFile.
    const auto ask = [&codes](CodeKind kind, const QString& code) {
        codes.push_back({kind, code});
        return int(codes.size()) - 1;
    };
    // When the caller gives its own book refusal, the book is judged ahead of the rows and the
    // branch not at all. Otherwise ledgerEntryFault judges both, after the balance.
    const bool judgedWithRows = !check.book;
    // -1 marks a code that was not asked, so *known.book below is read only when it holds a value.
    const int book = known.book ? -1 : ask(CodeKind::Book, v.book);
    const int branch = judgedWithRows && !known.branch ? ask(CodeKind::Branch, v.branchid) : -1;
    // Where the account answers begin: with book and branch both asked this is 2, and line i is
    // answered at onFile[2 + i].
    const int accounts = int(codes.size());
    // Known answers are matched to lines by position, so a list of another length is ignored and
    // the accounts are asked again.
    const bool accountsKnown = known.accounts && known.accounts->size() == v.lines.size();
    if (check.accounts && !accountsKnown)
        for (const postings::VoucherLine& l : v.lines) {
            const QString acc = l.accno.trimmed();
            // The mark is asked as an empty code rather than skipped, to keep one answer per line;
            // its answer is not used below.
            ask(CodeKind::Account, unknownMark(acc) ? QString() : acc);
        }
    const QVector<bool> onFile = codes.isEmpty() ? QVector<bool>() : rules::codesOnFile(conn, codes);
    const bool bookOnFile = book < 0 ? *known.book : onFile[book];
    const bool branchOnFile = branch < 0 ? known.branch.value_or(true) : onFile[branch];

    if (check.book) {
        const VoucherBookRefusal& r = *check.book;
        const auto refusal = [&r](const QString& message) {
            DocumentFault f = DocumentFault::header(message, r.field, r.warning);
            f.page = r.page;
            return f;
        };
        if (v.book.isEmpty()) throw refusal(r.missing);
        if (!bookOnFile) throw refusal(r.notOnFile.arg(v.book));
    }
    QVector<bool> accountsOnFile;
    // Without the account check the list stays empty, and ledgerEntryFault then skips that test.
    if (check.accounts)
        for (int i = 0; i < v.lines.size(); ++i)
            accountsOnFile << (!unknownMark(v.lines[i].accno.trimmed()) &&
                               (accountsKnown ? known.accounts->at(i) : onFile[accounts + i]));
    std::optional<LedgerEntryCodes> judged;
    if (judgedWithRows) judged = LedgerEntryCodes{voucher.book, bookOnFile, voucher.branchid, branchOnFile};
    if (std::optional<DocumentFault> f = ledgerEntryFault(v.lines, check.rules, accountsOnFile, judged)) {
        if (check.atFirstRowWithoutAccount) {
            // Whatever the fault, it is shown at the first row with an amount and no account, or
            // at 0 when there is none. Only the missing-account fault is then not a warning.
            f->row = firstRowWithoutAccount(v.lines);
            f->warning = f->message != kVoucherAccountsIncomplete;
        }
        throw *f;
    }
    // Done after the checks, so that the row numbers in a fault match the rows as the caller
    // passed them.
    v.lines = stagedRows(v.lines);
    if (amountPosts)
        if (const std::optional<DocumentFault> f = emptyVoucherFault(v.lines)) throw *f;
    // Reached with no rows only when amountPosts is false, as emptyVoucherFault has already
    // refused an empty voucher otherwise.
    if (check.noRows && v.lines.isEmpty()) throw DocumentFault::ledger(*check.noRows, 0, true);
    return v;
}
