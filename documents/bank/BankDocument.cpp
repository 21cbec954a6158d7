#include "documents/bank/BankDocument.h"

#include "core/SvError.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/StoredRows.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PostedState.h"
#include "documents/bank/BankVoucher.h"
#include "postings/DocumentPostings.h"
#include "rules/DocumentRules.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <stdexcept>

const QString kBankPostedEdit = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kBankPostedDelete = QStringLiteral("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");
const QString kBankLockedPeriod =
    QStringLiteral("ข้อมูลในงวดนี้ได้ทำการ LOCK แล้ว \nถ้าต้องการแก้ไขให้ทำการ ปลด LOCK ข้อมูลในงวดนี้ก่อน..");

namespace {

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
// lies among the periods, whether the books are on file, and the kind's pattern with the
// books' accounts; for a new document's take, also whether its series numbers, the series
// row and whether a document holds the proposal.
struct BankLookups {
    bool outside = false;
    bool locked = false;
    bool bookOnFile = true;
    bool otherBookOnFile = true;
    bool proposal = false;  // the pattern and the accounts below were read
    std::optional<postings::StoredPattern> pattern;
    postings::Account bookAccount;
    postings::Account otherBookAccount;
    bool automatic = false;
    std::optional<SeriesRowRead> seriesRow;  // with the series: its row, for the number's take
    bool proposalHeld = false;
};

// The series a new document's take reads, asked with the look-ups: the source's and the
// proposal to ask about (empty: none).
struct SeriesAsk {
    const NumberSource& source;
    QString proposed;
};

BankLookups bankLookups(Connection& conn, const BankDocument& doc, bool askProposal,
                        const std::optional<SeriesAsk>& series = std::nullopt) {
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
    const int automatic = series ? ask.add(rules::seriesAutomaticPart(seriesId(*series->source.series))) : -1;
    const SeriesRowAsked seriesRow = series ? askSeriesRow(ask, *series->source.series) : SeriesRowAsked{};
    const int held = series && !series->proposed.isEmpty()
                         ? ask.add({QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 = ?)")
                                        .arg(series->source.table, series->source.numberColumn),
                                    {series->proposed}})
                         : -1;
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
    if (series) {
        out.automatic = ask.count(automatic) > 0;
        out.seriesRow = seriesRowOf(ask, seriesRow);
        if (held >= 0) out.proposalHeld = ask.count(held) > 0;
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
        return DocumentFault::header(u8("จำนวนเงินรวมค่าธรรมเนียม เกินกว่าที่บันทึกได้ (ไม่เกิน ") +
                                         Decimal::fromRaw(Decimal::kMaxRaw).format(4) + u8(") โปรดระบุใหม่ "),
                                     QStringLiteral("fee_account"));
    }
    return std::nullopt;
}

std::optional<DocumentFault> firstBankFault(const BankDocument& doc, bool numberFromSeries, const BankLookups& found) {
    const BankKindRow& k = doc.row();
    if (const QString far = gobjKeelwork().DateOutOfRange(u8("วันที่เอกสาร"), doc.docdate); !far.isEmpty())
        return DocumentFault::header(far, u8("docdate"));
    if (found.outside)
        return DocumentFault::header(rules::outsidePeriodsMessage(doc.docdate), QStringLiteral("docdate"), true);
    if (found.locked) return DocumentFault::header(kBankLockedPeriod, QStringLiteral("docdate"), true);
    if (doc.docno.trimmed().isEmpty() && !numberFromSeries)
        return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่เอกสาร"), QStringLiteral("docno"));
    if (k.twoBooks) {
        const QString in = QStringLiteral("acc_id_in");
        const QString out = QStringLiteral("acc_id_out");
        if (doc.bookId.trimmed().isEmpty()) return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), in);
        if (doc.otherBookId.trimmed().isEmpty()) return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), out);
        if (sameCode(doc.bookId, doc.otherBookId))
            return DocumentFault::header(
                u8("โปรดตรวจสอบ เลขที่สมุดเงินฝาก\r\nเลขที่สมุดเงินฝากโอนออก และโอนเข้า ต้องเป็นเลขที่ ที่ต่างกัน !!"), out);
        if (!found.bookOnFile) return DocumentFault::header(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.bookId + u8("]"), in);
        if (!found.otherBookOnFile)
            return DocumentFault::header(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.otherBookId + u8("]"), out);
    } else {
        const QString field = QStringLiteral("acc_id");
        if (doc.bookId.trimmed().isEmpty()) return DocumentFault::header(u8("ไม่มีการบันทึก เลขที่สมุดเงินฝาก"), field);
        if (!found.bookOnFile) return DocumentFault::header(u8("ไม่พบ เลขที่สมุดเงินฝาก [") + doc.bookId + u8("]"), field);
    }
    if (doc.amount < Decimal()) return DocumentFault::header(u8("จำนวนเงิน ต้องไม่ติดลบ"), QStringLiteral("amount"));
    if (k.twoBooks) {
        if (doc.amount.isZero()) return DocumentFault::header(u8("จำนวนเงิน ต้องมากกว่า 0"), QStringLiteral("amount"));
        if (doc.accountFee < Decimal())
            return DocumentFault::header(u8("ค่าธรรมเนียม ต้องไม่ติดลบ"), QStringLiteral("fee_account"));
        if (doc.cashFee < Decimal())
            return DocumentFault::header(u8("ค่าธรรมเนียม ต้องไม่ติดลบ"), QStringLiteral("fee_cash"));
        if (doc.accountFee > doc.amount)
            return DocumentFault::header(u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน"), QStringLiteral("fee_account"));
        // Both fees together are charged on the amount.
        if (doc.cashFee > doc.amount - doc.accountFee)
            return DocumentFault::header(u8("ค่าธรรมเนียม ต้องไม่มากกว่า จำนวนเงิน"), QStringLiteral("fee_cash"));
    }
    if (k.withholding) {
        if (doc.withholding < Decimal())
            return DocumentFault::header(k.withholdingCaption + u8(" ต้องไม่ติดลบ"), QStringLiteral("amountpsd"));
        if (doc.withholding > doc.amount)
            return DocumentFault::header(k.withholdingCaption + u8(" ต้องไม่มากกว่า จำนวนเงิน"),
                                         QStringLiteral("amountpsd"));
    }
    return std::nullopt;
}

}  // namespace

std::optional<DocumentFault> checkBankDocument(Connection& conn, const BankDocument& doc, bool numberFromSeries) {
    return firstBankFault(doc, numberFromSeries, bankLookups(conn, doc, false));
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
    const std::optional<StoredRecord> r = readRecord(m_conn, lock ? locked : loadQuery(kind), params);
    if (!r) return std::nullopt;
    auto value = [&](const char* c) { return r->value(int(k.columns.indexOf(QLatin1String(c)))); };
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
        frozen->inLockedPeriod = d.docdate.isValid() && toInteger(r->value(after)) > 0;
        frozen->posted = toInteger(r->value(after + 1)) > 0;
    }
    return d;
}

std::optional<BankDocument> BankDocumentStore::load(BankKind kind, const QString& docno) { return read(kind, docno); }

// The bank document's save: its lookups asked at once, the voucher typed or proposed, the
// number with what it decides asked together.
class BankDocumentStore::Saving : public DocumentSave {
public:
    Saving(BankDocumentStore& store, const BankDocument& doc, const QString& storedNumber, const QString& proposed)
        : DocumentSave(store.m_conn, "a bank document is saved", storedNumber),
          m_store(store),
          m_doc(doc),
          m_row(doc.row()),
          m_proposed(proposed),
          m_typed(typedVoucher(doc.ledger)),
          m_source(store.numberSource(doc.kind)) {}

private:
    // What a number decides: whether other sources' staged vouchers use it in the voucher's
    // book, whether the book and branch are on file.
    struct ByNumber {
        QString number;
        bool used = false;
        bool bookOnFile = true;
        bool branchOnFile = true;
    };

    void takeNumber() override;
    QStringList claims() override {
        return m_doc.ledger.post ? QStringList{rules::voucherNumberClaim(m_taken.number)} : QStringList();
    }
    void lockStored() override;
    std::optional<postings::PostingSource> stagedSource() const override { return m_doc.postingSource(); }
    void check() override;
    void stageVoucher() override;
    void checkNumbered() override;
    void writeRow() override;
    void writePostings() override;
    ByNumber askByNumber(const QString& number);

    BankDocumentStore& m_store;
    const BankDocument& m_doc;
    const BankKindRow& m_row;
    const QString m_proposed;
    // The ledger entry when it was typed or is kept by hand; none: the pattern's proposal.
    const std::optional<postings::StagedVoucher> m_typed;
    NumberSource m_source;
    qint64 m_storedVersion = 0;
    BankLookups m_found;
    bool m_asked = false;  // m_found was read with the series row
    BankDocument m_w;
    std::optional<postings::StagedVoucher> m_staged;
};

void BankDocumentStore::Saving::lockStored() {
    // The stored row, locked: no other workstation posts or changes it until the commit.
    Frozen frozen;
    const std::optional<BankDocument> was = m_store.read(m_doc.kind, m_stored, &frozen);
    if (!was) throw storedDocumentMissing(m_stored);
    m_storedVersion = was->version.value_or(0);
    // Another workstation's save since this one read it is not overwritten.
    if (const auto f = changedSinceShown(m_conn, m_stored, m_doc.version, QVariant(m_storedVersion), was->emprec))
        throw *f;
    if (frozen.posted) throw DocumentFault::header(kBankPostedEdit);
    if (frozen.inLockedPeriod) throw DocumentFault::header(kBankLockedPeriod, QStringLiteral("docdate"), true);
}

void BankDocumentStore::Saving::check() {
    const bool proposes = m_doc.ledger.post && !m_typed;
    m_w = m_doc;
    m_w.docno = m_taken.number.trimmed();
    if (!m_asked) m_found = bankLookups(m_conn, m_w, proposes);
    if (const std::optional<DocumentFault> f = firstBankFault(m_w, m_isNew && m_taken.fromSource, m_found)) throw *f;
    if (const std::optional<DocumentFault> f = paidOutFault(m_w)) throw *f;
    m_w.bookId = m_w.bookId.trimmed();
    m_w.otherBookId = m_w.otherBookId.trimmed();
    m_w.description = m_w.description.trimmed();
    m_w.chqno = m_w.chqno.trimmed();
}

// The voucher: the one typed, else the pattern's proposal; none without lines. Its number
// and date follow once the number is taken.
void BankDocumentStore::Saving::stageVoucher() {
    if (!m_w.ledger.post) return;
    postings::StagedVoucher v;
    if (m_typed) {
        v = *m_typed;
    } else {
        postings::PatternProposer proposer(m_conn);
        proposer.know(m_row.patternId, m_found.pattern);
        if (!m_w.bookId.isEmpty()) proposer.knowBankBook(m_w.bookId, m_found.bookAccount);
        if (m_row.twoBooks && !m_w.otherBookId.isEmpty())
            proposer.knowBankBook(m_w.otherBookId, m_found.otherBookAccount);
        if (const std::optional<postings::ProposedVoucher> p = proposedVoucher(proposer, m_w)) {
            v.book = p->bookid;
            v.branchid = p->branchid;
            v.lines = p->lines;
        }
        if (m_w.ledger.fixDescription) v.description = m_w.ledger.description;  // locked on the page
    }
    if (v.description.trimmed().isEmpty()) v.description = m_w.description;
    const bool anyLine = std::any_of(v.lines.cbegin(), v.lines.cend(), [](const postings::VoucherLine& l) {
        return !l.accno.trimmed().isEmpty() || !l.debit.isZero() || !l.credit.isZero();
    });
    if (anyLine) m_staged = v;
}

BankDocumentStore::Saving::ByNumber BankDocumentStore::Saving::askByNumber(const QString& number) {
    ByNumber a;
    a.number = number.trimmed();
    const QString voucherBook = m_staged ? m_staged->book.trimmed() : QString();
    const QString voucherBranch = m_staged ? m_staged->branchid.trimmed() : QString();
    rules::LookUps lookUps;
    int used = -1;
    int bookOnFile = -1;
    int branchOnFile = -1;
    if (m_staged) {
        used = lookUps.add(rules::voucherNumberUsedPart(voucherBook, a.number, m_w.postingSource(), m_stored));
        if (!voucherBook.isEmpty()) bookOnFile = lookUps.add(rules::codeOnFilePart(CodeKind::Book, voucherBook));
        if (!voucherBranch.isEmpty())
            branchOnFile = lookUps.add(rules::codeOnFilePart(CodeKind::Branch, voucherBranch));
    }
    lookUps.run(m_conn);
    if (lookUps.asked(used)) a.used = lookUps.count(used) > 0;
    if (lookUps.asked(bookOnFile)) a.bookOnFile = lookUps.count(bookOnFile) > 0;
    if (lookUps.asked(branchOnFile)) a.branchOnFile = lookUps.count(branchOnFile) > 0;
    return a;
}

// A new document numbered by its series asks the rules with the series row, in one
// statement before the take: they read nothing the claims that follow guard.
void BankDocumentStore::Saving::takeNumber() {
    const QString typed = m_doc.docno.trimmed();
    const QString proposed = m_proposed.trimmed();
    if (m_isNew && m_source.series && (typed.isEmpty() || typed == proposed)) {
        m_found = bankLookups(m_conn, m_doc, m_doc.ledger.post && !m_typed, SeriesAsk{m_source, proposed});
        m_source.automatic = m_found.automatic;
        m_source.seriesRow = m_found.seriesRow;
        if (!proposed.isEmpty()) m_source.known = std::pair{proposed, m_found.proposalHeld};
        m_asked = true;
    }
    m_taken = DocumentNumbering(m_conn).take(m_source, m_isNew, m_doc.docno.trimmed(), m_proposed, m_stored);
}

void BankDocumentStore::Saving::checkNumbered() {
    if (!m_staged) return;
    const ByNumber byNumber = askByNumber(m_w.docno);
    m_staged->docno = m_w.docno;
    m_staged->docdate = storedDate(m_w.docdate);
    VoucherCheck check;
    check.rules = m_row.ledger;
    m_staged = checkedVoucher(m_conn, *m_staged, check, false, {byNumber.bookOnFile, byNumber.branchOnFile});
    // The voucher number is used once per book among the staged vouchers of other sources.
    if (byNumber.used) throw DocumentFault::header(rules::voucherNumberUsedMessage(m_w.docno), QStringLiteral("docno"));
}

void BankDocumentStore::Saving::writeRow() {
    const BankKindRow& k = m_row;
    QHash<QString, QVariant> values{
        {QStringLiteral("docno"), m_w.docno},
        {QStringLiteral("docdate"), storedDate(m_w.docdate)},
        {QStringLiteral("description"), m_w.description},
        {QStringLiteral("acc_id"), m_w.bookId},
        {QStringLiteral("acc_id_in"), m_w.bookId},
        {QStringLiteral("acc_id_out"), m_w.otherBookId},
        {QStringLiteral("amount"), money(m_w.amount)},
        {QStringLiteral("amountpsd"), money(m_w.withholding)},
        {QStringLiteral("fee_account"), money(m_w.accountFee)},
        {QStringLiteral("fee_cash"), money(m_w.cashFee)},
        {QStringLiteral("chqno"), m_w.chqno},
        {QStringLiteral("flagstatus"), k.flag},
        {QStringLiteral("postgl"), m_w.ledger.post ? 1 : 0},
        {QStringLiteral("editgl"), m_w.ledger.edit ? 1 : 0},
        {QStringLiteral("emprec"), m_w.emprec},
    };
    // Values the table cannot hold never reach the engine.
    if (std::optional<DocumentFault> f = unstorableValue(k.table, values, QString(), LineDescriptor{}, {}, QString()))
        throw *f;
    // Each column's value bound, the version the save's stamp.
    QVariantList row;
    QStringList marks, sets;
    for (const QString& c : k.columns) {
        const QString mark = c == kVersionColumn ? m_conn.versionStamp() : QStringLiteral("?");
        if (c != kVersionColumn) row << values.value(c);
        marks << mark;
        sets << c + QStringLiteral(" = ") + mark;
    }
    if (m_isNew) {
        m_conn.ExecuteReused(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(k.table, k.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                             row);
    } else {
        updateStoredHeader(
            m_conn, QStringLiteral("UPDATE %1 SET %2 WHERE docno = ?").arg(k.table, sets.join(QStringLiteral(", "))),
            row << m_stored, m_stored);
    }
}

// Its voucher through the declared postings; a new document has none to replace.
void BankDocumentStore::Saving::writePostings() {
    const postings::PostingSource own = m_w.postingSource();
    DeclaredPostings p;
    p.source = own;
    if (m_staged || !m_isNew) p.stagedVoucher.set(m_staged);
    if (m_staged) p.source.book = m_staged->book;
    if (m_isNew) p.earlier = postings::Earlier::None;
    std::optional<postings::PostingSource> before;
    if (!m_isNew && m_stored != m_w.docno) before = own.withDocno(m_stored);
    writeDeclaredPostings(m_conn, p, before);
}

TakenNumber BankDocumentStore::save(const BankDocument& doc, const QString& storedNumber, const QString& proposed) {
    return Saving(*this, doc, storedNumber, proposed).run();
}

void BankDocumentStore::remove(BankKind kind, const QString& docno, std::optional<qint64> shown) {
    const BankKindRow& k = bankKind(kind);
    Frozen frozen;
    std::optional<BankDocument> stored;
    DocumentDelete steps;
    steps.number = docno;
    steps.shown = shown;
    steps.staged = postings::PostingSource{postings::module::Cheque, k.postingKind, docno.trimmed(), QString()};
    // The row locked, read with its posted flag and its period's lock.
    steps.lockStored = [&] {
        stored = read(kind, docno, &frozen);
        return storedVersionOf(stored);
    };
    steps.check = [&] {
        if (frozen.posted) throw DocumentFault::header(kBankPostedDelete);
        if (frozen.inLockedPeriod) throw DocumentFault::header(kBankLockedPeriod);
    };
    // The staged voucher and the row, in one statement where the engine allows.
    steps.remove = [&] {
        postings::PostingKinds kinds;
        kinds.stagedVoucher = true;
        postings::removeDocumentPostings(
            m_conn, stored->postingSource(), kinds,
            {{QStringLiteral("d"), QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {stored->docno}}});
    };
    steps.run(m_conn, "a bank document is deleted");
}
