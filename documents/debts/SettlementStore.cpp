#include "documents/debts/SettlementStore.h"

#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/Dialect.h"
#include "db/StoredRows.h"
#include "documents/DeclaredPostings.h"
#include "documents/DocumentSave.h"
#include "documents/DocumentVersion.h"
#include "documents/PaymentLines.h"
#include "documents/PostedState.h"
#include "documents/debts/SettlementRules.h"
#include "documents/debts/SettlementVoucher.h"
#include "opendebts/KeptOpenDebts.h"
#include "rules/DocumentRules.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <stdexcept>

using namespace settlement;

namespace {

using J = PaymentLines;

const QString kPostedEdit = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการแก้ไขข้อมูล ..");
const QString kPostedDelete = u8("เอกสารนี้ผ่านรายการไปแล้ว ไม่อนุญาติให้ทำการลบข้อมูล ..");

}  // namespace

NumberSource SettlementStore::numberSource() const {
    const SettlementKind& k = settlementKind(m_side);
    return NumberSource::inSeries(k.series, k.table);
}

std::optional<Settlement> SettlementStore::read(const QString& docno, Frozen* frozen) {
    const SettlementKind& k = settlementKind(m_side);
    const bool lock = frozen != nullptr;
    QString sql = QStringLiteral(
        "SELECT docno, docdate, taxno, taxdate, personid, description, holdbill, product_type, taxtype, "
        "vattype, vatrate, refmas, basevat, amountvat, discount, discount_percent, pay_chash, "
        "pay_cheque, pay_transfer, pay_other, pay_psd, "
        "pay_convention, income_other, remark_1, remark_2, remark_3, postgl, editgl, emprec, docversion");
    QVariantList params{docno.trimmed()};
    if (lock) {
        // Whether its date lies in a locked period and whether the journal holds its voucher
        // as posted, with the row (locked inside a transaction) in one statement.
        sql += QStringLiteral(", %1 AS inlockedperiod FROM %2 d WHERE d.docno = ?%3")
                   .arg(rules::lockedPeriodCount(QStringLiteral("d.docdate")), k.table,
                        m_conn.TransactionLevel() > 0 ? m_conn.dialect().lockRowsClause() : QString());
        sql = readWithSourceVoucherPosted(m_conn, sql, params,
                                          postings::PostingSource{k.module, k.postingKind, docno.trimmed(), QString()});
    } else {
        sql += QStringLiteral(" FROM %1 WHERE docno = ?").arg(k.table);
    }
    const std::optional<StoredRecord> found = readRecord(m_conn, sql, params);
    if (!found) return std::nullopt;
    const StoredRecord& r = *found;
    auto v = [&](const char* c) { return r.value(QLatin1String(c)); };
    Settlement s;
    s.side = m_side;
    s.docno = textFromDb(v("docno"));
    s.docdate = shownDate(dateFromDb(v("docdate")));
    s.taxno = textFromDb(v("taxno"));
    s.taxdate = shownDate(dateFromDb(v("taxdate")));
    s.personid = textFromDb(v("personid"));
    s.description = textFromDb(v("description"));
    s.holdbill = textFromDb(v("holdbill")).trimmed();
    s.productType = int(toInteger(v("product_type")));
    s.taxType = int(toInteger(v("taxtype")));
    s.vatType = int(toInteger(v("vattype")));
    s.vatRate = decimalFromDb(v("vatrate"));
    // Stored before the box was kept: the documents' own.
    s.vatFromDocuments = v("refmas").isNull() || toInteger(v("refmas")) != 0;
    if (!s.vatFromDocuments) {
        s.typedBaseVat = decimalFromDb(v("basevat"));
        s.typedVat = decimalFromDb(v("amountvat"));
    }
    s.discount = decimalFromDb(v("discount"));
    s.discountPercent = decimalFromDb(v("discount_percent"));
    s.payCash = decimalFromDb(v("pay_chash"));
    s.payCheque = decimalFromDb(v("pay_cheque"));
    s.payTransfer = decimalFromDb(v("pay_transfer"));
    s.payOther = decimalFromDb(v("pay_other"));
    s.payWithholding = decimalFromDb(v("pay_psd"));
    s.feeBySeller = textFromDb(v("pay_convention")).trimmed() == QLatin1String("S");
    s.incomeOther = decimalFromDb(v("income_other"));
    s.remark1 = textFromDb(v("remark_1"));
    s.remark2 = textFromDb(v("remark_2"));
    s.remark3 = textFromDb(v("remark_3"));
    s.ledger.post = toInteger(v("postgl")) != 0;
    s.ledger.edit = toInteger(v("editgl")) != 0;
    s.emprec = textFromDb(v("emprec")).trimmed();
    s.version = toInteger(v("docversion"));
    if (frozen) {
        frozen->posted = toInteger(v("posted_copies")) > 0;
        frozen->lockedPeriod = s.docdate.isValid() && toInteger(v("inlockedperiod")) > 0;
    }
    // A save or delete asks the locked row for its frozen state, not its lines, transfer or
    // cheques (refuseFrozen asks the cheques' later uses by the source).
    if (lock) return s;
    s.lines = loadLines(m_conn, Settlement::lineDescriptor(), Settlement::lineTable(m_side), {s.docno});
    const postings::PostingSource source = s.postingSource();
    for (const postings::TransferRow& t : postings::TransferWriter(m_conn).find(source)) {
        s.transferBookId = t.bankBook;
        s.transferFee = t.fee;
    }
    // Shown with the names of their codes (a bank book with its name).
    s.cheques = chequeLines(m_conn, postings::ChequeWriter(m_conn).find(source), k.cheques, true);
    return s;
}

std::optional<Settlement> SettlementStore::load(const QString& docno) {
    const ReadAtOnce moment = m_conn.readAtOnce();
    return read(docno, nullptr);
}

std::optional<DocumentFault> SettlementStore::deleteRefusal(const QString& docno) {
    Frozen frozen;
    const std::optional<Settlement> stored = read(docno, &frozen);
    if (!stored) return std::nullopt;
    try {
        refuseFrozen(*stored, frozen, true);
    } catch (const DocumentFault& fault) {
        return fault;
    }
    return std::nullopt;
}

void SettlementStore::refuseFrozen(const Settlement& stored, const Frozen& frozen, bool deleting) {
    const QString refused = QStringLiteral(" ไม่อนุญาติให้ทำการ%1ข้อมูล ..").arg(deleting ? u8("ลบ") : u8("แก้ไข"));
    if (frozen.posted) refuse(headerFault(deleting ? kPostedDelete : kPostedEdit, "docno"));
    if (frozen.lockedPeriod) refuse(headerFault(kLockedPeriod, "docdate", true));
    // The stored cheques, not the grid: a cheque removed from the grid is still the document's.
    const postings::ChequeDirection direction = settlementKind(m_side).cheques;
    const rules::LaterCheques later = rules::laterChequesOf(
        m_conn, postings::ChequeWriter(m_conn).numbersPart(stored.postingSource(), direction), direction);
    if (direction == postings::ChequeDirection::Received && !later.deposited.isEmpty())
        refuse(headerFault(u8("ได้มีการนำฝากเช็คแล้ว") + refused, "docno"));
    if (!later.adjusted.isEmpty()) refuse(headerFault(u8("ได้มีการปรับปรุงสถานะเช็คแล้ว") + refused, "docno"));
}

namespace {
// A list of n values filled up to the next of 1, 2, 4, 8 ... or to `most`.
int paddedCount(int n, int most) {
    int size = 1;
    while (size < n) size *= 2;
    return std::min(size, most);
}
}  // namespace

namespace {
// Up to this many of a person's debts in one run are locked by a statement kept prepared.
constexpr int kKeptLockKeys = 50;
}  // namespace

QVector<SettlementStore::DebtLock> SettlementStore::debtLocks(const QString& personid, QVector<DebtKey> keys) const {
    // Where the transaction holds every other writer off there is no row to lock.
    const QString lock = m_conn.dialect().lockRowsOfClause(u8("d"));
    if (lock.isEmpty()) return {};
    // One order for every workstation, so that two saves never wait on each other in a ring:
    // the keys in identity order, a statement for each run of one table and code, each
    // locking the person's rows it names in number order.
    {
        QVector<std::pair<QString, DebtKey>> ordered;
        ordered.reserve(keys.size());
        for (const DebtKey& k : keys) ordered.push_back({identity(k), k});
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int i = 0; i < ordered.size(); ++i) keys[i] = ordered[i].second;
    }
    const QString p = debtTablePrefix(m_side);
    const QString own = m_side == Side::Sales ? u8("ar") : u8("ap");
    const QString numbers = m_conn.dialect().textListTable(u8("k"));
    QVector<DebtLock> locks;
    for (int first = 0; first < keys.size();) {
        const DebtKey& k = keys[first];
        int last = first + 1;
        while (last < keys.size() && keys[last].debtClass == k.debtClass &&
               keys[last].module.compare(k.module, Qt::CaseInsensitive) == 0 &&
               keys[last].kind.compare(k.kind, Qt::CaseInsensitive) == 0)
            ++last;
        DebtLock run;
        // The numbers go as one list: one text however many they are.
        run.listed.reserve(last - first);
        for (int i = first; i < last; ++i) run.listed << keys[i].docno.trimmed();
        run.params = {m_conn.dialect().textListParam(run.listed), personid};
        QString table;
        QString number = u8("docno");
        QString more;
        switch (k.debtClass) {
            case DebtClass::Opening:
                table = p + u8("beginterm");
                break;
            case DebtClass::Creation:
                table = p + u8("create") + own;
                more = u8(" AND d.apprecord = ?");
                run.params << k.module;
                break;
            case DebtClass::Adjustment:
                table = p + u8("adjust") + own;
                more = u8(" AND d.apprecord = ? AND d.doctype = ?");
                run.params << k.module << k.kind;
                break;
            case DebtClass::ReturnedCheque:
                // The return lines of the cheques: the bank is the kind, the side the direction.
                table = u8("tb_chq_chequeresult_sub");
                number = u8("chqno");
                more = u8(" AND d.doctype = ? AND d.bankid = ?");
                run.params = {run.params.first(), m_side == Side::Sales ? u8("IR") : u8("OR"), k.kind};
                break;
        }
        // The rows named, locked in number order. A run of a few numbers is kept prepared, as
        // any list of them is planned alike (each looked up by its key); many are planned for
        // the list they are given, picked from the person's debts where that reads less.
        run.few = last - first <= kKeptLockKeys;
        const QString person = k.debtClass == DebtClass::ReturnedCheque ? u8("1 = 1") : u8("d.personid = ?");
        const auto named = [&](const QString& rowLock) {
            return QStringLiteral(
                       "SELECT d.%4 AS held_number FROM %1 d INNER JOIN %2 ON d.%4 = k.value WHERE %5%3 ORDER BY "
                       "d.%4%6")
                .arg(table, numbers, more, number, person, rowLock);
        };
        run.locking = named(lock);
        run.unlocked = named(QString());
        locks << run;
        first = last;
    }
    return locks;
}

void SettlementStore::lockDebts(const QVector<DebtLock>& locks, const std::optional<QSet<QString>>& firstHeld) {
    for (int i = 0; i < locks.size(); ++i) {
        const DebtLock& run = locks[i];
        auto rowsOf = [&](const QString& sql) {
            QSet<QString> found;
            if (run.few) {
                ReusedQuery q = m_conn.QueryReused(sql, run.params);
                while (nextRow(*q)) found.insert(textFromDb(q->value(0)).trimmed());
            } else {
                QSqlQuery q = m_conn.Query(sql, run.params);
                while (nextRow(q)) found.insert(textFromDb(q.value(0)).trimmed());
            }
            return found;
        };
        // The first run's rows locked already by the look-up of the rules, where it went there.
        const QSet<QString> held = i == 0 && firstHeld ? *firstHeld : rowsOf(run.locking);
        // A row changed meanwhile by a delete and an insert is not the row waited on: the lock
        // holds nothing of it, and what is open would be read unguarded.
        if (held.size() < QSet<QString>(run.listed.cbegin(), run.listed.cend()).size())
            for (const QString& docno : rowsOf(run.unlocked))
                if (!held.contains(docno)) refuseChangedMeanwhile(docno);
    }
}

SettlementStore::NamedDebts SettlementStore::namedBy(const QString& docno) {
    NamedDebts named;
    ReusedQuery q = m_conn.QueryReused(
        QStringLiteral("SELECT doctype_ref, apprecord_ref, kind_ref, docno_ref FROM %1 WHERE docno = ?")
            .arg(Settlement::lineTable(m_side).table),
        {docno.trimmed()});
    while (nextRow(*q)) {
        const QString number = textFromDb(q->value(3)).trimmed();
        if (number.isEmpty()) continue;
        if (const std::optional<DebtClass> cls = DebtKey::classOf(textFromDb(q->value(0))))
            named.keys << DebtKey{*cls, textFromDb(q->value(1)).trimmed(), textFromDb(q->value(2)).trimmed(), number};
        else if (!named.numbers.contains(number, Qt::CaseInsensitive))
            named.numbers << number;
    }
    return named;
}

void SettlementStore::keepOpen(const QVector<std::pair<DebtKey, Decimal>>& settled, const QString& before,
                               const NamedDebts& named) {
    KeptOpenDebts kept(m_conn, m_side);
    QVector<std::pair<DebtKey, bool>> flags;
    QSet<QString> paid;
    for (const auto& [key, open] : settled) {
        flags.push_back({key, !open.isZero()});
        paid.insert(identity(key));
    }
    kept.set(flags);
    // The debts the stored lines named that the lines no longer pay, as what is left on them.
    QVector<DebtKey> others;
    for (const DebtKey& k : named.keys)
        if (!paid.contains(identity(k))) others << k;
    kept.keep(others);
    kept.keepNumbers(before, named.numbers);
}

void SettlementStore::flagBill(const QString& billno) {
    const SettlementKind& k = settlementKind(m_side);
    const QString number = billno.trimmed();
    if (number.isEmpty()) return;
    const qint64 holders =
        toInteger(m_conn.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE holdbill = ?").arg(k.table), {number}));
    m_conn.ExecuteReused(QStringLiteral("UPDATE %1 SET use_yn = ? WHERE docno = ?").arg(k.billTable),
                         {holders > 0 ? u8("Y") : u8("N"), number});
}

DeclaredPostings SettlementStore::postingsOf(const Settlement& s, const std::optional<postings::StagedVoucher>& voucher,
                                             const VoucherCodesKnown& known) {
    const SettlementKind& k = s.kind();
    const bool in = s.receives();
    DeclaredPostings p;
    p.source = s.postingSource();
    QVector<postings::TransferRow> transfers;
    if (!s.payTransfer.isZero())
        transfers << postings::TransferRow{storedDate(s.docdate),
                                           s.transferBookId.trimmed(),
                                           s.payTransfer,
                                           s.transferFee,
                                           in ? postings::MoneyFlow::In : postings::MoneyFlow::Out,
                                           in == s.feeBySeller};
    p.transfers.set(transfers);
    QVector<postings::ChequeRow> cheques;
    for (const DocumentLine& l : numberedCheques(s))
        cheques << PaymentLines::chequeRow(l, k.cheques, s.docdate, s.personid, s.description, s.emprec);
    p.cheques.set(cheques);
    QVector<postings::TaxRow> tax;
    if (s.recordsTaxInvoice()) {
        postings::TaxRow t;
        t.taxno = s.taxno.trimmed();
        t.taxdate = storedDate(s.taxdate.isValid() ? s.taxdate : s.docdate);
        t.effect = QStringLiteral("+");
        t.personid = s.personid.trimmed();
        t.description = s.description.trimmed();
        t.productType = s.productType;
        t.vatType = s.vatType;
        t.vatRate = s.vatRate;
        t.amount = s.baseVat();
        t.vat = s.vat();
        t.total = t.amount + t.vat;
        t.side = s.side;
        t.emprec = s.emprec;
        tax << t;
    }
    p.taxRows.set(tax);
    std::optional<postings::StagedVoucher> staged;
    if (s.ledger.post && voucher) {
        VoucherCheck check;
        check.rules = s.kind().ledger;
        check.book = VoucherBookRefusal{u8("ไม่พบ สมุดรายวัน []"), u8("ไม่พบ สมุดรายวัน [%1]"), QStringLiteral("bookid"),
                                        DocumentPage::Ledger, false};
        check.accounts = true;
        postings::StagedVoucher v = checkedVoucher(m_conn, *voucher, check, false, known);
        v.docno = s.docno.trimmed();
        v.docdate = storedDate(s.docdate);
        if (v.description.trimmed().isEmpty()) v.description = s.description.trimmed();
        if (!v.lines.isEmpty()) {
            staged = v;
            p.source.book = v.book;
        }
    }
    p.stagedVoucher.set(staged);
    return p;
}

namespace {

// Whether a transfer, cheque, tax or staged voucher row is stored under the source (any
// book; a voucher's lines are written and removed with their header).
rules::LookUps::Part postingRowsPart(const postings::PostingSource& s) {
    QVariantList params;
    for (int i = 0; i < 4; ++i) params << s.module << s.kind << s.docno;
    return {
        QStringLiteral("(SELECT CASE WHEN EXISTS (SELECT 1 FROM tb_Sys_TransferMoney WHERE apprecord IN (?, '') AND "
                       "doctype IN (?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM tb_chq_chequetrans WHERE "
                       "apprecord = ? AND doctype IN (?, '') AND docno = ?) OR EXISTS (SELECT 1 FROM tb_vat_doctax "
                       "WHERE apprecord = ? AND doctype IN (?, '') AND docno_ref = ?) OR EXISTS (SELECT 1 FROM "
                       "tb_gl_trans2plm WHERE app_rec IN (?, '') AND doctype IN (?, '') AND docno_ref = ?) THEN 1 "
                       "ELSE 0 END)"),
        params};
}

}  // namespace

// The receipt's or payment's save: the stored row locked and compared, the rules asked,
// the bill and the settled debts locked, the lines settled against what is open now, the
// voucher staged, the number taken, the header and lines written, the cheques' uses
// checked, the postings declared.
class SettlementStore::Saving : public DocumentSave {
public:
    Saving(SettlementStore& store, const Settlement& given, const QString& storedNumber, const QString& proposal)
        : DocumentSave(store.m_conn, "a settlement is saved", storedNumber),
          m_store(store),
          m_s(given),
          m_proposed(proposal) {
        m_s.side = store.m_side;
    }

private:
    // The number taken, the tax number following it.
    void takeNumber() override;
    // Its cheques and its sales tax invoice.
    QStringList claims() override;
    std::optional<postings::PostingSource> stagedSource() const override { return m_s.postingSource(); }
    // The stored row read and locked, refused when another workstation saved it since it
    // was shown or when it is frozen.
    void lockStored() override;
    // The rules, the bill, then the lines under the debts' locks.
    void check() override;
    // The voucher to stage, from the settlement as settled: the entry as typed, else the
    // pattern's proposal.
    void stageVoucher() override { m_voucher = settlementVoucher(m_conn, m_s); }
    // A supplier's tax invoice recorded once.
    void checkNumbered() override;
    // The header, its row version moved on; the lines, and the flags of the bills held
    // before and now. A new settlement's header goes in with its lines.
    void writeRow() override {
        writeHeader();
        writeLines();
    }
    // No cheque used beyond its face nor taken from another person, every use counted; then
    // the transfer, cheques, tax row and staged voucher under the settlement's source.
    void writePostings() override;

    // The rules and whether a new settlement's source holds rows already, in one look-up;
    // asked with the number where the take needs to know whether it is held (takeNumber).
    void askRules();
    void checkRules();
    // The bill named: the person's own, locked, so that its bill's save waits for this one.
    void lockBill();
    // The lines as what is open now, without this settlement's old lines, under the debts'
    // locks; a line paying more than is open, or against its sign, refused.
    void settleLines();
    // The debts the lines name.
    QVector<DebtKey> debtKeys() const;
    void writeHeader();
    void writeLines();
    void checkCheques();

    SettlementStore& m_store;
    Settlement m_s;
    const QString m_proposed;
    std::optional<postings::StagedVoucher> m_voucher;  // none: nothing to stage
    std::optional<Settlement> m_was;                   // the stored row, locked
    WriteBefore m_newHeader;                           // a new settlement's INSERT, sent with its lines
    QString m_person;
    QString m_bill;
    rules::LookUps m_ask;
    bool m_rulesAsked = false;
    QVector<SettlementStore::DebtLock> m_debtLocks;  // as askRules() found them
    SettlementStore::NamedDebts m_named;             // the debts the stored lines named
    QVector<std::pair<DebtKey, Decimal>> m_settled;  // each debt the lines pay, what it has open after
    bool m_debtsLockedWithRules = false;             // their first run locked by the rules' look-up
    SettlementCheckParts m_parts;
    int m_sourceRows = -1;   // whether a new settlement's source holds rows
    int m_taxRecorded = -1;  // whether a supplier's tax invoice is recorded elsewhere
    // The typed voucher's book and accounts, asked with the rules; used when it is the one staged.
    std::optional<rules::CodeChecks> m_voucherCodes;
    QString m_codesBook;
    QSet<QString> m_codesAccounts;
};

TakenNumber SettlementStore::save(const Settlement& given, const QString& storedNumber, const QString& proposed) {
    return Saving(*this, given, storedNumber, proposed).run();
}

void SettlementStore::Saving::lockStored() {
    Frozen frozen;
    m_was = m_store.read(m_stored, &frozen);
    if (!m_was) refuse(storedDocumentMissing(m_stored, QStringLiteral("docno")));
    // Another workstation's save since this one read it is not overwritten.
    if (const auto f =
            changedSinceShown(m_conn, m_stored, m_s.version, QVariant(m_was->version.value_or(0)), m_was->emprec))
        refuse(*f);
    m_store.refuseFrozen(*m_was, frozen, false);
}

void SettlementStore::Saving::check() {
    checkRules();
    lockBill();
    settleLines();
}

void SettlementStore::Saving::askRules() {
    rules::LookUps& ask = m_ask;
    m_parts = askSettlementChecks(ask, m_s);
    m_sourceRows = m_isNew && !m_s.docno.isEmpty() ? ask.add(postingRowsPart(m_s.postingSource())) : -1;
    // Refused once the lines are settled (checkNumbered), asked here with the rest.
    if (!m_s.receives() && m_s.recordsTaxInvoice()) {
        const SettlementKind& k = settlementKind(m_store.m_side);
        m_taxRecorded =
            ask.add({QStringLiteral(
                         "(SELECT COUNT(*) FROM tb_vat_doctax WHERE statustax = 'P' AND taxno = ? AND "
                         "UPPER(personid) = UPPER(?) AND NOT (apprecord = ? AND doctype = ? AND docno_ref IN (?, ?)))"),
                     {m_s.taxno.trimmed(), m_s.personid.trimmed(), k.module, k.postingKind, m_s.docno,
                      rules::ownNumber(m_stored)}});
    }
    // The typed voucher's book and accounts too, judged when it is staged.
    if (const std::optional<postings::StagedVoucher> typed =
            m_s.ledger.post ? typedVoucher(m_s.ledger) : std::nullopt) {
        m_voucherCodes.emplace();
        m_codesBook = typed->book.trimmed();
        m_voucherCodes->need(CodeKind::Book, m_codesBook);
        for (const postings::VoucherLine& l : typed->lines) {
            m_codesAccounts.insert(l.accno.trimmed());
            m_voucherCodes->need(CodeKind::Account, l.accno.trimmed());
        }
        m_voucherCodes->addTo(ask, m_conn.dialect());
    }
    // A new settlement that holds no bill and claims nothing locks nothing before its debts:
    // their first run is locked by this look-up, in the order its own statement would lock
    // them, and what is open on them is read after it, in a statement of its own that sees
    // what a save waited on committed.
    m_debtLocks = m_store.debtLocks(m_s.personid.trimmed(), debtKeys());
    if (m_isNew && m_s.holdbill.trimmed().isEmpty() && !ask.asksRows() && !m_debtLocks.isEmpty() &&
        m_debtLocks.first().few && claims().isEmpty()) {
        ask.with(QStringLiteral("held_debts AS (%1)").arg(m_debtLocks.first().locking), m_debtLocks.first().params);
        ask.rows(QStringLiteral("SELECT held_number FROM held_debts"), {}, QStringLiteral("held_number"));
        m_debtsLockedWithRules = true;
    }
    ask.run(m_conn);
    if (m_voucherCodes) m_voucherCodes->readFrom(ask);
    m_rulesAsked = true;
}

void SettlementStore::Saving::checkRules() {
    if (!m_rulesAsked) askRules();
    if (std::optional<DocumentFault> f = settlementFault(m_s, m_isNew && m_taken.fromSource, m_ask, m_parts))
        refuse(*f);
    m_person = m_s.personid.trimmed();
}

void SettlementStore::Saving::lockBill() {
    const SettlementKind& k = settlementKind(m_store.m_side);
    m_bill = m_s.holdbill.trimmed();
    if (m_bill.isEmpty()) return;
    const QVariant owner = m_conn.Scalar(
        QStringLiteral("SELECT personid FROM %1 WHERE docno = ?%2").arg(k.billTable, m_conn.dialect().lockRowsClause()),
        {m_bill});
    if (!owner.isValid() || owner.isNull() || textFromDb(owner).trimmed().compare(m_person, Qt::CaseInsensitive) != 0)
        refuse(
            headerFault(u8("ไม่พบ ใบวางบิล [") + m_bill + u8("] ของ") + k.personCaption.mid(4) + u8("รายนี้"), "holdbill"));
}

QVector<DebtKey> SettlementStore::Saving::debtKeys() const {
    QVector<DebtKey> keys;
    for (const DocumentLine& l : m_s.writtenLines()) keys << *Settlement::keyOf(l);
    return keys;
}

void SettlementStore::Saving::settleLines() {
    const SettlementKind& k = settlementKind(m_store.m_side);
    const DocumentLines typed = m_s.writtenLines();
    const QVector<DebtKey> keys = debtKeys();
    if (m_debtsLockedWithRules) {
        QSet<QString> held;
        for (const QVector<QVariant>& row : m_ask.rowValues()) held.insert(textFromDb(row.value(0)).trimmed());
        m_store.lockDebts(m_debtLocks, held);
    } else {
        // The debts the stored lines named too, whose open amounts the old lines' removal
        // raises: with the person's own in the one order, another person's after them.
        QVector<DebtKey> locked = keys;
        QVector<DebtKey> before;
        if (!m_isNew) {
            m_named = m_store.namedBy(m_stored);
            const bool samePerson = m_was->personid.trimmed().compare(m_person, Qt::CaseInsensitive) == 0;
            (samePerson ? locked : before) << m_named.keys;
        }
        m_store.lockDebts(m_store.debtLocks(m_person, locked));
        if (!before.isEmpty()) m_store.lockDebts(m_store.debtLocks(m_was->personid.trimmed(), before));
    }
    if (!m_isNew) deleteLines(m_conn, Settlement::lineTable(m_store.m_side), {m_stored});
    // Each line's debt is looked up below: the person's debts need not be picked first.
    const QVector<OpenDebt> debts = OpenDebts(m_conn, m_store.m_side).list({m_person, {}, {}, keys, true, true});
    QHash<QString, const OpenDebt*> byIdentity;
    byIdentity.reserve(debts.size());
    for (const OpenDebt& d : debts) byIdentity.insert(identity(d.key), &d);
    DocumentLines lines;
    lines.reserve(typed.size());
    // What each debt has open once the lines pay it: what was open on it, read under its lock,
    // less the lines' payments.
    QHash<QString, qsizetype> settledAt;
    m_settled.clear();
    for (int i = 0; i < typed.size(); ++i) {
        const DebtKey& key = keys[i];
        const OpenDebt* debt = byIdentity.value(identity(key));
        if (!debt)
            refuse(lineFault(u8("ไม่พบเอกสารค้างชำระ [") + key.docno + u8("] ของ") + k.personCaption.mid(4) +
                                 u8("รายนี้ โปรดตรวจสอบอีกครั้ง .."),
                             i + 1, settleline::DocnoRef));
        const Decimal pay = typed[i].amount(settleline::Payment);
        if (!pay.isZero() && pay.isNegative() != debt->open.isNegative())
            refuse(lineFault(lineName(i + 1) + u8(" ยอดชำระ ต้องเป็นเครื่องหมายเดียวกับยอดค้างชำระ ") + debt->open.format(2),
                             i + 1, settleline::Payment));
        if (pay.abs() > debt->open.abs())
            refuse(lineFault(lineName(i + 1) + u8(" ยอดชำระ เกินยอดค้างชำระ ") + debt->open.format(2), i + 1,
                             settleline::Payment));
        DocumentLine l = Settlement::lineOf(*debt);
        l.setAmount(settleline::Payment, pay);
        lines << l;
        auto at = settledAt.constFind(identity(key));
        if (at == settledAt.cend()) {
            at = settledAt.insert(identity(key), m_settled.size());
            m_settled.push_back({debt->key, debt->open});
        }
        m_settled[*at].second -= pay;
    }
    m_s.lines = lines;
    if (const std::optional<DocumentFault> f = negativePaymentFault(m_s)) refuse(*f);
}

void SettlementStore::Saving::takeNumber() {
    Settlement& s = m_s;
    NumberSource source = m_store.numberSource();
    // A new settlement's own number, typed and not the series' proposal, is the one it takes:
    // whether a stored settlement holds it is asked with the rules, in one look-up, the
    // rules judged after the take as ever. A number the table cannot hold is refused by the
    // take before it reaches the engine.
    const QString typed = s.docno.trimmed();
    if (m_isNew && !typed.isEmpty() && typed != m_proposed.trimmed() &&
        rules::unstorableCharacters(typed, QStringLiteral("เลขที่เอกสาร")).isEmpty()) {
        s.docno = typed;
        if (s.taxnoFollowsDocno) s.taxno = typed;
        const int held = m_ask.add(
            {QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 = ?)").arg(source.table, source.numberColumn), {typed}});
        askRules();
        source.known = std::pair{typed, m_ask.count(held) > 0};
    }
    m_taken = DocumentNumbering(m_conn).take(source, m_isNew, s.docno.trimmed(), m_proposed, m_stored);
    s.docno = m_taken.number.trimmed();
    if (s.taxnoFollowsDocno) s.taxno = s.docno;
}

QStringList SettlementStore::Saving::claims() {
    const Settlement& s = m_s;
    const PaymentLines::ChequeColumns& cc = chequeCols(s.side);
    const QString inout = s.receives() ? u8("I") : u8("O");
    QStringList names;
    for (const DocumentLine& l : numberedCheques(s))
        names << rules::chequeClaim(l.text(cc.chqno), l.text(cc.bank), inout);
    if (s.receives() && s.recordsTaxInvoice())
        names << rules::taxInvoiceClaims({{s.taxno.trimmed(), s.personid.trimmed()}}, u8("S"));
    return names;
}

void SettlementStore::Saving::checkNumbered() {
    const Settlement& s = m_s;
    // A supplier's tax invoice is recorded once.
    if (!s.receives() && s.recordsTaxInvoice()) {
        if (m_ask.count(m_taxRecorded) > 0)
            refuse(headerFault(u8("เลขที่ใบกำกับภาษี [") + s.taxno.trimmed() + u8("] ของเจ้าหนี้รายนี้ มีการบันทึกแล้ว"), "taxno"));
    }
}

void SettlementStore::Saving::writeHeader() {
    const SettlementKind& k = settlementKind(m_store.m_side);
    const Settlement& s = m_s;
    const QStringList columns{u8("docno"),
                              u8("docdate"),
                              u8("taxno"),
                              u8("taxdate"),
                              u8("personid"),
                              u8("description"),
                              u8("holdbill"),
                              u8("product_type"),
                              u8("vattype"),
                              u8("total"),
                              u8("discount"),
                              u8("grandtotal"),
                              u8("discount_percent"),
                              u8("refmas"),
                              u8("pay_chash"),
                              u8("pay_cheque"),
                              u8("pay_transfer"),
                              u8("pay_other"),
                              u8("pay_psd"),
                              u8("pay_convention"),
                              u8("income_other"),
                              u8("basevat"),
                              u8("vatrate"),
                              u8("amountvat"),
                              u8("remark_1"),
                              u8("remark_2"),
                              u8("remark_3"),
                              u8("postgl"),
                              u8("editgl"),
                              u8("emprec"),
                              u8("taxtype")};
    // Goods carry no tax invoice of their own: no number, the empty date, no VAT base, rate
    // or VAT. The VAT mode stays: a receipt of goods prints the settled documents' VAT by it.
    const bool services = s.productType == 1;
    QVariantList row{s.docno,
                     storedDate(s.docdate),
                     services ? s.taxno.trimmed() : QStringLiteral(""),
                     storedDate(!services             ? QDate()
                                : s.taxdate.isValid() ? s.taxdate
                                                      : s.docdate),
                     m_person,
                     s.description.trimmed(),
                     m_bill,
                     s.productType,
                     s.vatType,
                     money(s.total()),
                     money(s.discountTaken()),
                     money(s.grandTotal()),
                     money(s.discountPercent),
                     s.vatFromDocuments ? 1 : 0,
                     money(s.payCash),
                     money(s.payCheque),
                     money(s.payTransfer),
                     money(s.payOther),
                     money(s.payWithholding),
                     s.feeBySeller ? u8("S") : u8("C"),
                     money(s.incomeOther),
                     money(services ? s.baseVat() : Decimal()),
                     money(services ? s.vatRate : Decimal()),
                     money(services ? s.vat() : Decimal()),
                     s.remark1.trimmed(),
                     s.remark2.trimmed(),
                     s.remark3.trimmed(),
                     s.ledger.post ? 1 : 0,
                     s.ledger.edit ? 1 : 0,
                     s.emprec.trimmed(),
                     s.taxType};
    if (m_isNew) {
        // Written with the lines (writeLines).
        QStringList named = columns, marks(columns.size(), QStringLiteral("?"));
        addVersionColumn(m_conn, named, marks);
        m_newHeader = WriteBefore{QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(k.table, named.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                  row};
    } else {
        updateStoredHeader(m_conn,
                           QStringLiteral("UPDATE %1 SET %2 = ?, %3 WHERE docno = ?")
                               .arg(k.table, columns.join(QStringLiteral(" = ?, ")), nextVersionAssignment(m_conn)),
                           row << m_stored, m_stored, QStringLiteral("docno"));
    }
}

void SettlementStore::Saving::writeLines() {
    // A new settlement's header and lines in one statement where the engine allows.
    if (m_isNew)
        insertLines(m_conn, m_newHeader, Settlement::lineDescriptor(), Settlement::lineTable(m_store.m_side),
                    {m_s.docno}, m_s.lines);
    else
        saveLines(m_conn, Settlement::lineDescriptor(), Settlement::lineTable(m_store.m_side), {}, {m_s.docno},
                  m_s.lines);
    if (m_was && m_was->holdbill.compare(m_bill, Qt::CaseInsensitive) != 0) m_store.flagBill(m_was->holdbill);
    m_store.flagBill(m_bill);
    m_store.keepOpen(m_settled, m_was ? m_was->personid : QString(), m_named);
}

void SettlementStore::Saving::checkCheques() {
    const SettlementKind& k = settlementKind(m_store.m_side);
    const Settlement& s = m_s;
    const QString& person = m_person;
    // Every other use of the cheques read at once.
    const PaymentLines::ChequeColumns& cc = chequeCols(m_store.m_side);
    const DocumentLines cheques = numberedCheques(s);
    struct Use {
        QStringList holders;
        Decimal used;
        bool settled = false;  // cleared or returned: frozen for every later document
    };
    QHash<QString, Use> uses;
    auto chequeKey = [](const QString& chqno, const QString& bankid) {
        return chqno.trimmed().toUpper() + QLatin1Char('\x1f') + bankid.trimmed().toUpper();
    };
    for (int first = 0; first < cheques.size(); first += 100) {
        const int last = std::min<int>(first + 100, cheques.size());
        QVariantList params{s.receives() ? u8("I") : u8("O"), k.module, k.postingKind, s.docno,
                            rules::ownNumber(m_stored)};
        // The numbers filled up with the last one again, to a few sizes of texts kept prepared.
        QStringList numbers;
        for (int i = first; i < last; ++i)
            if (!numbers.contains(cheques[i].text(cc.chqno).trimmed())) numbers << cheques[i].text(cc.chqno).trimmed();
        for (const QString& n : numbers) params << n;
        const int listed = paddedCount(int(numbers.size()), 100);
        for (int i = int(numbers.size()); i < listed; ++i) params << numbers.last();
        ReusedQuery q = m_conn.QueryReused(
            QStringLiteral("SELECT chqno, bankid, personid, chqpayment, CASE WHEN %2 THEN 1 ELSE 0 END FROM "
                           "tb_chq_chequetrans t WHERE inout = ? AND NOT (apprecord = ? AND doctype = ? AND docno IN "
                           "(?, ?)) AND chqno IN (%1)")
                .arg(QStringList(listed, QStringLiteral("?")).join(QStringLiteral(", ")),
                     rules::chequeSettledSql(QStringLiteral("t.chqno"), QStringLiteral("t.bankid"), k.cheques)),
            params);
        while (nextRow(*q)) {
            Use& u = uses[chequeKey(textFromDb(q->value(0)), textFromDb(q->value(1)))];
            u.holders << textFromDb(q->value(2)).trimmed();
            u.used += decimalFromDb(q->value(3));
            if (toInteger(q->value(4)) > 0) u.settled = true;
        }
    }
    DocumentFault f;
    f.page = s.receives() ? DocumentPage::ChequesReceived : DocumentPage::ChequesPaid;
    for (const DocumentLine& l : cheques) {
        const QString chqno = l.text(cc.chqno).trimmed();
        if (uses.value(chequeKey(chqno, l.text(cc.bank))).settled) {
            f.message =
                rules::chequeSettledMessage(chqno, rules::chequeSettledBy(m_conn, chqno, l.text(cc.bank), k.cheques));
            refuse(f);
        }
    }
    // A new cheque, not one referred to ("R"), that another document registered is refused,
    // as the cash documents refuse it; asked only of those another document uses.
    QVector<rules::HeldNumber> fresh;
    for (const DocumentLine& l : cheques)
        if (l.text(cc.kind).trimmed().compare(QLatin1String("R"), Qt::CaseInsensitive) != 0 &&
            uses.contains(chequeKey(l.text(cc.chqno), l.text(cc.bank))))
            fresh << rules::HeldNumber{l.text(cc.chqno).trimmed(), l.text(cc.bank).trimmed()};
    const QString inout = s.receives() ? u8("I") : u8("O");
    if (const QStringList held = rules::chequesHeld(m_conn, fresh, inout, {m_isNew ? s.docno : m_stored, k.module});
        !held.isEmpty()) {
        f.message = rules::chequesHeldMessage(inout, held);
        refuse(f);
    }
    for (const DocumentLine& l : cheques) {
        const QString chqno = l.text(cc.chqno).trimmed();
        const Use u = uses.value(chequeKey(chqno, l.text(cc.bank)));
        for (const QString& holder : u.holders)
            if (!holder.isEmpty() && holder != QLatin1String("-") && holder.compare(person, Qt::CaseInsensitive) != 0) {
                f.message = QStringLiteral("เช็คเลขที่ %1 เป็นเช็คของ %2 ไม่อนุญาติให้บันทึกในเอกสารนี้ ..").arg(chqno, holder);
                refuse(f);
            }
        const Decimal face = l.amount(cc.amount);
        if (l.amount(cc.paid) + u.used > face && !face.isZero()) {
            f.message = u8("เช็คเลขที่ ") + chqno + u8(" ใช้เกินยอดเช็ค คงเหลือ ") + (face - u.used).format(2);
            refuse(f);
        }
    }
}

void SettlementStore::Saving::writePostings() {
    checkCheques();
    VoucherCodesKnown known;
    const auto asked = [this](const postings::VoucherLine& l) { return m_codesAccounts.contains(l.accno.trimmed()); };
    if (m_voucherCodes && m_voucher && m_voucher->book.trimmed() == m_codesBook &&
        std::all_of(m_voucher->lines.begin(), m_voucher->lines.end(), asked)) {
        known.book = m_voucherCodes->onFile(CodeKind::Book, m_codesBook);
        known.accounts.emplace();
        for (const postings::VoucherLine& l : m_voucher->lines)
            *known.accounts << m_voucherCodes->onFile(CodeKind::Account, l.accno.trimmed());
    }
    DeclaredPostings p = m_store.postingsOf(m_s, m_voucher, known);
    // A new settlement whose source holds no rows has none to replace.
    if (m_ask.asked(m_sourceRows) && m_ask.count(m_sourceRows) == 0) p.earlier = postings::Earlier::None;
    std::optional<postings::PostingSource> before;
    if (!m_isNew) before = m_was->postingSource();
    writeDeclaredPostings(m_conn, p, before);
}

void SettlementStore::remove(const QString& docno, std::optional<qint64> shown) {
    Frozen frozen;
    std::optional<Settlement> stored;
    DocumentDelete steps;
    steps.number = docno.trimmed();
    steps.shown = shown;
    steps.staged = postings::PostingSource{settlementKind(m_side).module, settlementKind(m_side).postingKind,
                                           docno.trimmed(), QString()};
    // No name: its stored cheques are locked by their rows as the check reads them, and a
    // deposit or result of one locks the same rows.
    steps.lockStored = [&] {
        stored = read(docno, &frozen);
        if (!stored) refuse(storedDocumentMissing(docno, QStringLiteral("docno")));
        return storedVersionOf(*stored);
    };
    // The debts its lines name are locked as a save locks them, and whether each is still open
    // kept once the lines are gone.
    NamedDebts named;
    steps.check = [&] {
        refuseFrozen(*stored, frozen, true);
        named = namedBy(docno);
        lockDebts(debtLocks(stored->personid.trimmed(), named.keys));
    };
    steps.remove = [&] {
        removeStored(*stored);
        keepOpen({}, stored->personid, named);
    };
    steps.run(m_conn, "a settlement is deleted");
}

void SettlementStore::removeStored(const Settlement& stored) {
    const SettlementKind& k = settlementKind(m_side);
    DeclaredPostings p;
    p.source = stored.postingSource();
    p.transfers.set({});
    p.cheques.set({});
    p.taxRows.set({});
    p.stagedVoucher.set(std::nullopt);
    // The postings, the lines and the header in one statement where the engine allows.
    const auto [lines, lineKey] = linesRemoval(Settlement::lineTable(m_side), {stored.docno});
    removeDeclaredPostings(
        m_conn, p,
        {{QStringLiteral("settled_lines"), lines, lineKey},
         {QStringLiteral("header"), QStringLiteral("DELETE FROM %1 WHERE docno = ?").arg(k.table), {stored.docno}}});
    flagBill(stored.holdbill);
}
