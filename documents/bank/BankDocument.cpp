#include "documents/bank/BankDocument.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentRules.h"
#include "documents/DocumentVersion.h"
#include "documents/PostedState.h"
#include "documents/bank/BankVoucher.h"
#include "postings/DocumentPostings.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <stdexcept>

const QString kBankPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kBankPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kBankLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

namespace {

DocumentFault fault(const QString& message, const QString& field, bool warning = false) {
    return DocumentFault::header(message, field, warning);
}

// A code compares as the database compares codes: letter case and trailing blanks do not count.
bool sameCode(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

}  // namespace

postings::PostingSource BankDocument::postingSource() const {
    return postings::PostingSource{postings::module::Cheque, row().postingKind, docno.trimmed(), QString()};
}

postings::DocumentAmounts BankDocument::amounts() const {
    postings::DocumentAmounts a;
    a.bankAmount = amount;
    a.withholding = withholding;
    a.accountFee = accountFee;
    a.cashFee = cashFee;
    return a;
}

// ---- rules ------------------------------------------------------------------------------------

namespace {

// What the rules and the voucher's proposal read, asked in one statement: where the date
// lies among the periods, whether the books are on file, whether the series numbers
// automatically (and its row), and the kind's pattern with the books' accounts.
struct BankLookups {
    bool outside = false;
    bool locked = false;
    bool bookOnFile = true;
    bool otherBookOnFile = true;
    bool automatic = false;
    std::optional<SeriesRowRead> seriesRow;  // with the series: its row, for the number's take
    bool proposal = false;                   // the pattern and the accounts below were read
    std::optional<postings::StoredPattern> pattern;
    postings::Account bookAccount;
    postings::Account otherBookAccount;
};

BankLookups bankLookups(Connection& conn, const BankDocument& doc, bool askSeries, bool askProposal) {
    const BankKindRow& k = doc.row();
    const QString codes[2] = {doc.bookId.trimmed(), k.twoBooks ? doc.otherBookId.trimmed() : QString()};
    rules::LookUps ask;
    const bool dated = doc.docdate.isValid();  // no date: outside the periods
    const int span = dated ? ask.add(rules::periodSpanPart(doc.docdate)) : -1;
    const int locked = dated ? ask.add(rules::lockedPeriodPart(doc.docdate)) : -1;
    struct BookParts {
        int onFile = -1;
        int accno = -1;
        int accname = -1;
    } books[2];
    for (int i = 0; i < 2; ++i) {
        if (codes[i].isEmpty()) continue;
        books[i].onFile = ask.add(rules::codeOnFilePart(CodeKind::BankBook, codes[i]));
        if (askProposal) {
            books[i].accno = ask.add(rules::bankBookAccountPart(codes[i]));
            books[i].accname = ask.add(rules::bankBookAccountNamePart(codes[i]));
        }
    }
    const int automatic = askSeries ? ask.add(rules::seriesAutomaticPart(seriesId(*k.series))) : -1;
    const SeriesRowAsked seriesRow = askSeries ? askSeriesRow(ask, *k.series) : SeriesRowAsked{};
    // The pattern's rows beside the answers above; none: no pattern.
    if (askProposal) ask.rows(postings::voucherPatternRowsQuery(), {k.patternId}, QStringLiteral("rowitem"));
    BankLookups out;
    out.outside = !dated;
    out.proposal = askProposal;
    ask.run(conn);
    if (dated) {
        out.outside = ask.count(span) == 0;
        out.locked = ask.count(locked) > 0;
    }
    for (int i = 0; i < 2; ++i) {
        if (codes[i].isEmpty()) continue;
        (i == 0 ? out.bookOnFile : out.otherBookOnFile) = ask.count(books[i].onFile) > 0;
        if (askProposal)
            (i == 0 ? out.bookAccount : out.otherBookAccount) =
                postings::Account{ask.text(books[i].accno), ask.text(books[i].accname)};
    }
    if (askSeries) {
        out.automatic = ask.count(automatic) > 0;
        out.seriesRow = seriesRowOf(ask, seriesRow);
    }
    if (askProposal) out.pattern = postings::voucherPatternOf(ask.rowValues());
    return out;
}

// What a transfer takes from its paying book, the amount and the fee charged to it, is one
// movement of the book: it must be an amount itself.
std::optional<DocumentFault> paidOutFault(const BankDocument& doc) {
    if (!doc.row().twoBooks) return std::nullopt;
    try {
        (void)(doc.amount + doc.accountFee);
    } catch (const std::overflow_error&) {
        return fault(u8("จำนวนเงินรวมค่าธรรมเนียม เกินกว่าที่บันทึกได้ (ไม่เกิน ") + Decimal::fromRaw(Decimal::kMaxRaw).format(4) +
                         u8(") โปรดระบุใหม่ "),
                     QStringLiteral("fee_account"));
    }
    return std::nullopt;
}

std::optional<DocumentFault> firstBankFault(const BankDocument& doc, bool numberFromSeries, const BankLookups& found) {
    const BankKindRow& k = doc.row();
    if (const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เอกสาร"), doc.docdate); !far.isEmpty())
        return fault(far, u8("docdate"));
    if (found.outside) return fault(rules::outsidePeriodsMessage(doc.docdate), QStringLiteral("docdate"), true);
    if (found.locked) return fault(kBankLockedPeriod, QStringLiteral("docdate"), true);
    if (doc.docno.trimmed().isEmpty() && !numberFromSeries)
        return fault(u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    if (k.twoBooks) {
        const QString in = QStringLiteral("acc_id_in");
        const QString out = QStringLiteral("acc_id_out");
        if (doc.bookId.trimmed().isEmpty()) return fault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), in);
        if (doc.otherBookId.trimmed().isEmpty()) return fault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), out);
        if (sameCode(doc.bookId, doc.otherBookId))
            return fault(u8("โปรดตรวจสอบ เลขที่สมุดเงินฝาก\r\nเลขที่สมุดเงินฝากโอนออก และโอนเข้า ต้องเป็นเลขที่ ที่ต่างกัน !!"), out);
        if (!found.bookOnFile) return fault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.bookId + u8("]"), in);
        if (!found.otherBookOnFile) return fault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.otherBookId + u8("]"), out);
    } else {
        const QString field = QStringLiteral("acc_id");
        if (doc.bookId.trimmed().isEmpty()) return fault(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), field);
        if (!found.bookOnFile) return fault(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.bookId + u8("]"), field);
    }
    if (doc.amount < Decimal()) return fault(u8("จำนวนเงิน ต้องไม่ติดลบ"), QStringLiteral("amount"));
    if (k.twoBooks) {
        if (doc.accountFee < Decimal()) return fault(u8("ค่าธรรมเนียม ต้องไม่ติดลบ"), QStringLiteral("fee_account"));
        if (doc.cashFee < Decimal()) return fault(u8("ค่าธรรมเนียม ต้องไม่ติดลบ"), QStringLiteral("fee_cash"));
        if (doc.accountFee > doc.amount)
            return fault(u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน"), QStringLiteral("fee_account"));
        if (doc.cashFee > doc.amount) return fault(u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน"), QStringLiteral("fee_cash"));
    }
    if (k.withholding) {
        if (doc.withholding < Decimal())
            return fault(k.withholdingCaption + u8(" ต้องไม่ติดลบ"), QStringLiteral("amountpsd"));
        if (doc.withholding > doc.amount)
            return fault(k.withholdingCaption + u8(" ต้องไม่มากกว่า จำนวนเงิน"), QStringLiteral("amountpsd"));
    }
    return std::nullopt;
}

// The voucher checked, with whether its book and branch are on file.
postings::StagedVoucher checkedVoucher(const BankDocument& doc, const postings::StagedVoucher& voucher, bool bookOnFile,
                                       bool branchOnFile) {
    if (std::optional<DocumentFault> f =
            ledgerEntryFault(voucher.lines, doc.row().ledger, {},
                             LedgerEntryCodes{voucher.book, bookOnFile, voucher.branchid, branchOnFile}))
        throw *f;
    postings::StagedVoucher v = voucher;
    v.book = voucher.book.trimmed();
    v.branchid = voucher.branchid.trimmed();
    v.lines = stagedRows(voucher.lines);
    return v;
}

}  // namespace

std::optional<DocumentFault> checkBankDocument(Connection& conn, const BankDocument& doc, bool numberFromSeries) {
    return firstBankFault(doc, numberFromSeries, bankLookups(conn, doc, false, false));
}

// ---- the store --------------------------------------------------------------------------------

NumberSource BankDocumentStore::numberSource(BankKind kind) {
    const BankKindRow& k = bankKind(kind);
    return NumberSource::inSeries(k.series, k.table);
}

namespace {

// The read of a kind's row by its number (and flag): its columns in the row's order.
QString rowQuery(const BankKindRow& k, const QString& columnsAfter = QString()) {
    QString sql = QStringLiteral("SELECT %1%2 FROM %3 d WHERE docno = ?")
                      .arg(k.columns.join(QLatin1Char(',')), columnsAfter, k.table);
    if (k.hasFlag()) sql += QStringLiteral(" AND flagstatus = ?");
    return sql;
}

// The same for each kind, made once: a show reads it again and again.
const QString& loadQuery(BankKind kind) {
    static const auto queries = [] {
        std::array<QString, kBankKindCount> q;
        for (const BankKind k : bankKinds()) q[size_t(k)] = rowQuery(bankKind(k));
        return q;
    }();
    return queries[size_t(kind)];
}

}  // namespace

std::optional<BankDocument> BankDocumentStore::read(BankKind kind, const QString& docno, Frozen* frozen) {
    const bool lock = frozen != nullptr;
    const BankKindRow& k = bankKind(kind);
    QVariantList params{docno.trimmed()};
    if (k.hasFlag()) params << k.flag;
    // The row locked comes with whether its date lies in a locked period and whether its
    // voucher is posted, after its own columns.
    QString locked;
    if (lock)
        locked = readWithSourceVoucherPosted(
            m_conn,
            rowQuery(k, QStringLiteral(", ") + rules::lockedPeriodCount(QStringLiteral("d.docdate")) +
                            QStringLiteral(" AS inlockedperiod")) +
                m_conn.dialect().lockRowsClause(),
            params, postings::PostingSource{postings::module::Cheque, k.postingKind, docno.trimmed(), QString()});
    // Codes compare case-blind on both engines: a number typed in another letter case
    // finds its document by the key.
    ReusedQuery q = m_conn.QueryReused(lock ? locked : loadQuery(kind), params);
    if (!q->next()) return std::nullopt;
    auto value = [&](const char* c) { return q->value(int(k.columns.indexOf(QLatin1String(c)))); };
    BankDocument d;
    d.kind = kind;
    d.docno = textFromDb(value("docno"));
    d.docdate = shownDate(dateFromDb(value("docdate")));
    d.description = textFromDb(value("description"));
    d.amount = decimalFromDb(value("amount"));
    if (k.twoBooks) {
        d.bookId = textFromDb(value("acc_id_in"));
        d.otherBookId = textFromDb(value("acc_id_out"));
        d.accountFee = decimalFromDb(value("fee_account"));
        d.cashFee = decimalFromDb(value("fee_cash"));
        d.chqno = textFromDb(value("chqno"));
    } else {
        d.bookId = textFromDb(value("acc_id"));
    }
    if (k.withholding) d.withholding = decimalFromDb(value("amountpsd"));
    d.ledger.post = toInteger(value("postgl")) != 0;
    d.ledger.edit = toInteger(value("editgl")) != 0;
    d.emprec = textFromDb(value("emprec")).trimmed();
    d.version = toInteger(value("docversion"));
    if (frozen) {
        const int after = int(k.columns.size());
        frozen->inLockedPeriod = d.docdate.isValid() && toInteger(q->value(after)) > 0;
        frozen->posted = toInteger(q->value(after + 1)) > 0;
    }
    return d;
}

std::optional<BankDocument> BankDocumentStore::load(BankKind kind, const QString& docno) { return read(kind, docno); }

TakenNumber BankDocumentStore::save(const BankDocument& doc, const QString& storedNumber, const QString& proposed,
                                    const std::optional<postings::StagedVoucher>& voucher) {
    try {
        return write(doc, storedNumber, proposed, voucher);
    } catch (const std::overflow_error&) {
        throw DocumentFault::header(decimalOutOfRangeMessage());
    }
}

TakenNumber BankDocumentStore::write(const BankDocument& doc, const QString& storedNumber, const QString& proposed,
                                     const std::optional<postings::StagedVoucher>& typed) {
    if (m_conn.TransactionLevel() == 0) throw std::logic_error("a bank document is saved inside a transaction");
    const BankKindRow& k = doc.row();
    const QString stored = storedNumber.trimmed();
    const bool isNew = stored.isEmpty();
    qint64 storedVersion = 0;
    if (!isNew) {
        // The stored row, locked: no other workstation posts or changes it until the commit.
        Frozen frozen;
        const std::optional<BankDocument> was = read(doc.kind, stored, &frozen);
        if (!was) throw DocumentFault::header(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(stored));
        storedVersion = was->version.value_or(0);
        // Another workstation's save since this one read it is not overwritten.
        if (const auto f = changedSinceShown(stored, doc.version, QVariant(storedVersion), was->emprec)) throw *f;
        if (frozen.posted) throw DocumentFault::header(kBankPostedEdit);
        if (frozen.inLockedPeriod) throw DocumentFault::header(kBankLockedPeriod, QStringLiteral("docdate"), true);
    }
    NumberSource source = numberSource(doc.kind);
    const QString typedNumber = doc.docno.trimmed();
    const bool asksSeries = isNew && (typedNumber.isEmpty() || typedNumber == proposed.trimmed());
    const bool proposes = doc.ledger.post && !typed;
    const BankLookups found = bankLookups(m_conn, doc, asksSeries, proposes);
    if (asksSeries) {
        source.automatic = found.automatic;
        source.seriesRow = found.seriesRow;
    }
    const bool fromSeries = asksSeries && found.automatic;
    if (const std::optional<DocumentFault> f = firstBankFault(doc, fromSeries, found)) throw *f;
    if (const std::optional<DocumentFault> f = paidOutFault(doc)) throw *f;

    BankDocument w = doc;
    w.bookId = w.bookId.trimmed();
    w.otherBookId = w.otherBookId.trimmed();
    w.description = w.description.trimmed();
    w.chqno = w.chqno.trimmed();

    // The voucher: the one typed, else the pattern's proposal; none without lines. Its
    // number and date follow once the number is taken.
    std::optional<postings::StagedVoucher> staged;
    if (w.ledger.post) {
        postings::StagedVoucher v;
        if (typed) {
            v = *typed;
        } else {
            postings::PatternProposer proposer(m_conn);
            proposer.know(k.patternId, found.pattern);
            if (!w.bookId.isEmpty()) proposer.knowBankBook(w.bookId, found.bookAccount);
            if (k.twoBooks && !w.otherBookId.isEmpty()) proposer.knowBankBook(w.otherBookId, found.otherBookAccount);
            if (const std::optional<postings::ProposedVoucher> p = proposedVoucher(proposer, w)) {
                v.book = p->bookid;
                v.branchid = p->branchid;
                v.lines = p->lines;
            }
            if (w.ledger.fixDescription) v.description = w.ledger.description;  // locked on the page
        }
        if (v.description.trimmed().isEmpty()) v.description = w.description;
        const bool anyLine = std::any_of(v.lines.cbegin(), v.lines.cend(), [](const postings::VoucherLine& l) {
            return !l.accno.trimmed().isEmpty() || !l.debit.isZero() || !l.credit.isZero();
        });
        if (anyLine) staged = v;
    }

    // What the number decides, asked with the question whether a row holds it: whether
    // other sources' staged vouchers use it in the voucher's book, and whether the book and
    // branch are on file.
    postings::PostingSource own = w.postingSource();
    const QString voucherBook = staged ? staged->book.trimmed() : QString();
    const QString voucherBranch = staged ? staged->branchid.trimmed() : QString();
    struct ByNumber {
        QString number;
        bool held = false;
        bool used = false;
        bool bookOnFile = true;
        bool branchOnFile = true;
    };
    std::optional<ByNumber> byNumber;
    const auto ask = [&](const QString& number, bool askHeld) {
        ByNumber a;
        a.number = number.trimmed();
        rules::LookUps lookUps;
        const int held =
            askHeld ? lookUps.add({QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE docno = ?)").arg(k.table), {number}})
                    : -1;
        int used = -1;
        int bookOnFile = -1;
        int branchOnFile = -1;
        if (staged) {
            used = lookUps.add(rules::voucherNumberUsedPart(voucherBook, a.number, own, stored));
            if (!voucherBook.isEmpty()) bookOnFile = lookUps.add(rules::codeOnFilePart(CodeKind::Book, voucherBook));
            if (!voucherBranch.isEmpty())
                branchOnFile = lookUps.add(rules::codeOnFilePart(CodeKind::Branch, voucherBranch));
        }
        lookUps.run(m_conn);
        if (lookUps.asked(held)) a.held = lookUps.count(held) > 0;
        if (lookUps.asked(used)) a.used = lookUps.count(used) > 0;
        if (lookUps.asked(bookOnFile)) a.bookOnFile = lookUps.count(bookOnFile) > 0;
        if (lookUps.asked(branchOnFile)) a.branchOnFile = lookUps.count(branchOnFile) > 0;
        return a;
    };
    source.holds = [&](const QString& number) {
        byNumber = ask(number, true);
        return byNumber->held;
    };

    DocumentNumbering numbering(m_conn);
    const TakenNumber number = numbering.take(source, isNew, typedNumber, proposed, stored);
    w.docno = number.number.trimmed();
    own = w.postingSource();

    if (staged) {
        if (!byNumber || byNumber->number != w.docno) byNumber = ask(w.docno, false);
        staged->docno = w.docno;
        staged->docdate = storedDate(w.docdate);
        staged = checkedVoucher(w, *staged, byNumber->bookOnFile, byNumber->branchOnFile);
        // The voucher number is used once per book among the staged vouchers of other sources.
        if (byNumber->used)
            throw DocumentFault::header(
                u8("เลขที่เอกสาร [") + w.docno + u8("]\r\nมีการใช้บันทึกบัญชีแล้ว โปรดเปลี่ยนเลขที่เอกสารใหม่.."),
                QStringLiteral("docno"));
    }

    QHash<QString, QVariant> values{
        {QStringLiteral("docno"), w.docno},
        {QStringLiteral("docdate"), storedDate(w.docdate)},
        {QStringLiteral("description"), w.description},
        {QStringLiteral("acc_id"), w.bookId},
        {QStringLiteral("acc_id_in"), w.bookId},
        {QStringLiteral("acc_id_out"), w.otherBookId},
        {QStringLiteral("amount"), money(w.amount)},
        {QStringLiteral("amountpsd"), money(w.withholding)},
        {QStringLiteral("fee_account"), money(w.accountFee)},
        {QStringLiteral("fee_cash"), money(w.cashFee)},
        {QStringLiteral("chqno"), w.chqno},
        {QStringLiteral("flagstatus"), k.flag},
        {QStringLiteral("postgl"), w.ledger.post ? 1 : 0},
        {QStringLiteral("editgl"), w.ledger.edit ? 1 : 0},
        {QStringLiteral("emprec"), w.emprec},
        {QStringLiteral("docversion"), isNew ? qint64(0) : storedVersion + 1},
    };
    // Values the table cannot hold never reach the engine.
    if (std::optional<DocumentFault> f = unstorableValue(k.table, values, QString(), LineDescriptor{}, {}, QString()))
        throw *f;
    QVariantList row;
    for (const QString& c : k.columns) row << values.value(c);
    if (isNew) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(k.table, k.columns.join(QStringLiteral(", ")),
                                      QStringList(k.columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                             row);
    } else {
        m_conn.ExecuteReused(QStringLiteral("UPDATE %1 SET %2 = ? WHERE docno = ?")
                                 .arg(k.table, k.columns.join(QStringLiteral(" = ?, "))),
                             row << stored);
    }

    // Its voucher through the declared postings; a new document has none to replace.
    DeclaredPostings p;
    p.source = own;
    if (staged || !isNew) p.stagedVoucher.set(staged);
    if (staged) p.source.book = staged->book;
    if (isNew) p.earlier = postings::Earlier::None;
    std::optional<postings::PostingSource> before;
    if (!isNew && stored != w.docno) before = own.withDocno(stored);
    writeDeclaredPostings(m_conn, p, before);
    return number;
}

void BankDocumentStore::remove(BankKind kind, const QString& docno) {
    if (m_conn.TransactionLevel() == 0) throw std::logic_error("a bank document is deleted inside a transaction");
    const BankKindRow& k = bankKind(kind);
    Frozen frozen;
    const std::optional<BankDocument> stored = read(kind, docno, &frozen);
    if (!stored) throw DocumentFault::header(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(docno.trimmed()));
    if (frozen.posted) throw DocumentFault::header(kBankPostedDelete);
    if (frozen.inLockedPeriod) throw DocumentFault::header(kBankLockedPeriod);
    // The staged voucher and the row, in one statement where the engine allows.
    postings::PostingKinds kinds;
    kinds.stagedVoucher = true;
    postings::removeDocumentPostings(
        m_conn, stored->postingSource(), kinds,
        {{QStringLiteral("d"), QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {stored->docno}}});
}
