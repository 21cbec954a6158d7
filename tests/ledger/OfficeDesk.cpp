#include "ledger/OfficeDesk.h"

#include "core/SvError.h"
#include "costing/StockCosting.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/NextRow.h"
#include "documents/DocumentFault.h"
#include "documents/DocumentSave.h"
#include "documents/bank/BankDocument.h"
#include "documents/cheques/ChequeResult.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/Settlement.h"
#include "documents/debts/SettlementStore.h"
#include "documents/ledger/JournalVoucher.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/trading/TradingDocument.h"
#include "ledger/LedgerRuns.h"
#include "opendebts/OpenDebts.h"
#include "runs/LedgerRun.h"
#include "support/FlatChart.h"
#include "support/KeptBankMonths.h"
#include "support/KeptLedgerMonths.h"
#include "support/OpenPeriods.h"
#include "support/PlainDocuments.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace office {

namespace {

using J = JournalVoucher;

const QDate kDay(2024, 3, 15);

postings::VoucherLine debit(const char* accno, const Decimal& amount) {
    postings::VoucherLine l;
    l.accno = QLatin1String(accno);
    l.debit = amount;
    return l;
}
postings::VoucherLine credit(const char* accno, const Decimal& amount) {
    postings::VoucherLine l;
    l.accno = QLatin1String(accno);
    l.credit = amount;
    return l;
}

// The voucher typed on a document's ledger page, in book JV under the document's number.
LedgerEntry typed(const QString& docno, postings::VoucherLines lines) {
    LedgerEntry e;
    e.post = e.edit = e.edited = true;
    e.book = QStringLiteral("JV");
    e.branch = QStringLiteral("BR1");
    e.docno = docno;
    e.description = docno;
    e.lines = std::move(lines);
    return e;
}

template <class Work>
void committed(Connection& c, Work work) {
    Transaction tx(c);
    work();
    tx.commit();
}

const TradingKindRow& tradingKindOf(Side side, TradingTerms terms) {
    for (const TradingKindRow& k : tradingKinds())
        if (k.side == side && k.terms == terms) return k;
    throw std::logic_error("no such trading kind");
}

// One kind of document a workstation saves, changes and deletes: `save(c, docno, i, isNew)`
// writes the document numbered `docno` of size `i` (new or over the stored one), inside the
// caller's transaction; false when there is nothing to save (a settlement with no open debt).
struct DeskKind {
    const char* code;
    std::function<bool(Connection&, const QString& docno, int i, bool isNew)> save;
    std::function<void(Connection&, const QString& docno)> remove;
    int weight = 1;  // how often it is saved against the others
    QString table;   // where its documents are stored, by docno
};

// The version of a stored document as its workstation shows it before it deletes it (none: gone).
template <class Doc>
std::optional<qint64> shownVersion(const std::optional<Doc>& d) {
    return d ? d->version : std::nullopt;
}

// The key of a debt document of the kind numbered `docno`.
DebtDocumentKey debtKey(DebtKind kind, const QString& docno) {
    DebtDocument d = DebtDocument::blank(kind);
    d.docno = docno;
    return d.key();
}

// A workstation's writes written down as they go (WriteLog), where a file is named.
class Writes {
public:
    explicit Writes(const QString& path) {
        if (!path.isEmpty())
            m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    ~Writes() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;
    void begin(const QString& table, const QString& docno, const char* op, int i) {
        line(QStringLiteral("B\t%1\t%2\t%3\t%4\t%5").arg(table, docno, QLatin1String(op)).arg(i).arg(monotonicNs()));
    }
    void told() { line(QStringLiteral("T\t%1").arg(monotonicNs())); }
    void ended(const char* how) { line(QLatin1String(how)); }

private:
    // One write(2) a line: a workstation killed leaves whole lines.
    void line(const QString& text) {
        if (m_fd < 0) return;
        const QByteArray bytes = text.toUtf8() + '\n';
        if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) m_fd = -1;
    }
    int m_fd = -1;
};

class Desk {
public:
    Desk(Connection& conn, int desk, const QString& log = {}) : m_conn(conn), m_desk(desk), m_writes(log) {
        m_customer = QStringLiteral("C%1").arg(desk);
        m_supplier = QStringLiteral("V%1").arg(desk);
        m_kinds = kinds();
        for (const DeskKind& k : m_kinds) m_weights += k.weight;
    }

    Tally day(int seconds, unsigned seed, int first) {
        std::mt19937 random(seed);
        QElapsedTimer since;
        since.start();
        Tally t;
        // A receipt or payment is changed or deleted again a moment after it was saved, as a
        // clerk corrects one: often while a transfer holds it.
        struct FollowUp {
            qint64 dueMs;
            QString docno;
        };
        QVector<FollowUp> followUps;
        for (int n = first; since.elapsed() < seconds * 1000; ++n) {
            const int roll = int(random() % 100);
            const auto due = std::find_if(followUps.begin(), followUps.end(),
                                          [&](const FollowUp& f) { return f.dueMs <= since.elapsed(); });
            if (due != followUps.end()) {
                const QString docno = due->docno;
                followUps.erase(due);
                const auto at =
                    std::find_if(m_stored.begin(), m_stored.end(), [&](const Stored& x) { return x.docno == docno; });
                if (at != m_stored.end()) act(t, qsizetype(at - m_stored.begin()), roll % 2 == 0, n);
            } else if (roll < 50 || m_stored.isEmpty()) {
                int pick = int(random() % unsigned(m_weights));
                const DeskKind* chosen = nullptr;
                for (const DeskKind& k : m_kinds)
                    if (!chosen && (pick -= k.weight) < 0) chosen = &k;
                const DeskKind& k = *chosen;
                const QString docno = QStringLiteral("W%1-%2-%3").arg(m_desk).arg(QLatin1String(k.code)).arg(n);
                if (written(t, k, docno, "new", n, [&] {
                        bool saved = false;
                        committed(m_conn, [&] { saved = k.save(m_conn, docno, n, true); });
                        return saved;
                    })) {
                    ++t.saved;
                    m_stored << Stored{&k, docno};
                    if (k.weight > 1) followUps << FollowUp{since.elapsed() + 1000 + qint64(random() % 2000), docno};
                }
            } else {
                // One of the later ones: the older ones are mostly posted by now.
                const qsizetype recent = std::min<qsizetype>(m_stored.size(), 60);
                act(t, m_stored.size() - 1 - qsizetype(random() % recent), roll < 75, n);
            }
        }
        return t;
    }

    // A second workstation at this desk's documents: changes and deletes of the latest of each
    // kind, often of one the desk is changing or deleting at that moment (a receipt corrected
    // a moment after its save, above all).
    Tally beside(int seconds, unsigned seed, int first) {
        std::mt19937 random(seed);
        QElapsedTimer since;
        since.start();
        Tally t;
        for (int n = first; since.elapsed() < seconds * 1000; ++n) {
            int pick = int(random() % unsigned(m_weights));
            const DeskKind* chosen = nullptr;
            for (const DeskKind& k : m_kinds)
                if (!chosen && (pick -= k.weight) < 0) chosen = &k;
            const QString prefix = QStringLiteral("W%1-%2-").arg(m_desk).arg(QLatin1String(chosen->code));
            QVector<int> stored;
            {
                QSqlQuery q = m_conn.Query(QStringLiteral("SELECT docno FROM %1 WHERE docno LIKE ?").arg(chosen->table),
                                           {prefix + u'%'});
                while (q.next()) stored << textFromDb(q.value(0)).mid(prefix.size()).toInt();
            }
            if (stored.isEmpty()) continue;
            std::sort(stored.begin(), stored.end());
            const QString docno =
                prefix + QString::number(
                             stored[stored.size() - 1 - qsizetype(random() % std::min<qsizetype>(stored.size(), 3))]);
            if (random() % 100 < 60) {
                if (written(t, *chosen, docno, "change", n, [&] {
                        committed(m_conn, [&] { chosen->save(m_conn, docno, n, false); });
                        return true;
                    }))
                    ++t.changed;
            } else if (written(t, *chosen, docno, "delete", n, [&] {
                           committed(m_conn, [&] { chosen->remove(m_conn, docno); });
                           return true;
                       })) {
                ++t.deleted;
            }
        }
        return t;
    }

private:
    struct Stored {
        const DeskKind* kind;
        QString docno;
    };

    // The stored document at `at` changed (as of size `n`) or deleted.
    void act(Tally& t, qsizetype at, bool change, int n) {
        const Stored s = m_stored[at];
        if (change) {
            if (written(t, *s.kind, s.docno, "change", n, [&] {
                    committed(m_conn, [&] { s.kind->save(m_conn, s.docno, n, false); });
                    return true;
                }))
                ++t.changed;
        } else if (written(t, *s.kind, s.docno, "delete", n, [&] {
                       committed(m_conn, [&] { s.kind->remove(m_conn, s.docno); });
                       return true;
                   })) {
            ++t.deleted;
            m_stored.removeAt(at);
        }
    }

    // The write `work` (true where it saved something) written down as it goes; whether it saved.
    bool written(Tally& t, const DeskKind& k, const QString& docno, const char* op, int i,
                 const std::function<bool()>& work) {
        m_writes.begin(k.table, docno, op, i);
        bool saved = false;
        const bool went = tried(t, [&] { saved = work(); });
        if (!went)
            m_writes.ended("R");
        else if (saved)
            m_writes.told();
        else
            m_writes.ended("N");
        return went && saved;
    }

public:
    // The kinds' codes and the tables their documents are stored in.
    QVector<QPair<QString, QString>> kindTables() const {
        QVector<QPair<QString, QString>> out;
        for (const DeskKind& k : m_kinds) out << qMakePair(QLatin1String(k.code), k.table);
        return out;
    }

private:
    // Whether the work went through; a refusal or a wait past the limit counted, anything
    // else a fault.
    static bool tried(Tally& t, const std::function<void()>& work) {
        try {
            work();
            return true;
        } catch (const DocumentFault&) {
            ++t.refused;
        } catch (const DbLockTimeout&) {
            ++t.busy;
        } catch (const SvError& e) {
            t.faults << e.description();
        } catch (const std::exception& e) {
            t.faults << QString::fromLocal8Bit(e.what());
        }
        return false;
    }

    // A trading document of one line of 100 · (1 + i % 5) with 7% VAT, its voucher on `debitAcc`
    // for the total (or crediting it for a purchase).
    bool saveTrading(Connection& c, const TradingKindRow& k, const QString& docno, int i, bool isNew) {
        TradingDocument d = plainTradingDocument(k.kind);
        if (!isNew) {
            const std::optional<TradingDocument> stored = TradingDocumentStore(c).load(k.kind, docno);
            // Deleted at another workstation, before its header was read or between the reads
            // of its header and its lines.
            if (!stored || stored->lines.isEmpty()) throw storedDocumentMissing(docno);
            d = *stored;
        }
        const Decimal net(100 * (1 + i % 5)), vat = net * Decimal(7) / Decimal(100), total = net + vat;
        d.docno = docno;
        d.taxno = docno;
        d.personid = k.side == Side::Sales ? m_customer : m_supplier;
        d.description = QStringLiteral("office %1").arg(i);
        d.afterDiscount = d.basevat = net;
        d.amountvat = vat;
        DocumentLine& l = d.lines.first();
        l.setAmount(salesline::Price, net);
        l.setAmount(salesline::Amount, net);
        l.setAmount(salesline::LineVat, vat);
        if (k.terms == TradingTerms::Cash) d.payCash = total;
        const char* own = k.terms == TradingTerms::Cash ? "1110" : k.side == Side::Sales ? "1130" : "2110";
        d.ledger = k.side == Side::Sales ? typed(docno, {debit(own, total), credit("4110", net), credit("2150", vat)})
                                         : typed(docno, {debit("5110", net), debit("1150", vat), credit(own, total)});
        TradingDocumentStore(c).save(d, isNew ? QVariantList() : d.key());
        return true;
    }

    // A receipt or a payment of every debt the workstation's person has open, by one cheque;
    // a payment on every third by a transfer from the bank book B1 instead.
    bool saveSettlement(Connection& c, Side side, const QString& docno, int i, bool isNew) {
        const bool in = side == Side::Sales;
        // Its voucher from what it pays and how.
        const auto voucher = [&](const Settlement& x) {
            if (!x.payTransfer.isZero())
                return typed(docno, {debit("2110", x.payTransfer), credit("1120", x.payTransfer)});
            return in ? typed(docno, {debit("1140", x.payCheque), credit("1130", x.payCheque)})
                      : typed(docno, {debit("2110", x.payCheque), credit("2120", x.payCheque)});
        };
        Settlement s;
        if (!isNew) {
            const std::optional<Settlement> stored = SettlementStore(c, side).load(docno);
            if (!stored) throw storedDocumentMissing(docno);  // deleted at another workstation
            s = *stored;
            s.description = QStringLiteral("office %1").arg(i);
            s.ledger = voucher(s);
            SettlementStore(c, side).save(s, docno);
            return true;
        }
        s.side = side;
        s.productType = 1;
        s.docno = docno;
        s.docdate = kDay;
        s.taxno = docno;
        s.personid = side == Side::Sales ? m_customer : m_supplier;
        s.description = QStringLiteral("office %1").arg(i);
        s.emprec = QStringLiteral("E1");
        Decimal total;
        for (const OpenDebt& d : OpenDebts(c, side).list({s.personid, {}, {}, {}})) {
            s.lines << Settlement::lineOf(d);
            total += d.open;
        }
        if (s.lines.isEmpty() || total.isZero() || total.isNegative()) return false;
        if (!in && i % 3 == 0) {
            s.payTransfer = total;
            s.transferBookId = QStringLiteral("B1");
        } else {
            DocumentLine q = blankLine(Settlement::chequeDescriptor(side));
            q.setText(in ? int(J::ciBank) : int(J::coBank), QStringLiteral("BBL"));
            q.setText(in ? int(J::ciChqno) : int(J::coChqno), docno);
            q.setDate(in ? int(J::ciDate) : int(J::coDate), kDay);
            const std::array<int, 3> amounts = in ? std::array<int, 3>{J::ciAmount, J::ciRemain, J::ciPaid}
                                                  : std::array<int, 3>{J::coAmount, J::coRemain, J::coPaid};
            for (const int col : amounts) q.setAmount(col, total);
            if (!in) q.setText(J::coBook, QStringLiteral("B1"));
            s.cheques << q;
            s.payCheque = total;
        }
        s.ledger = voucher(s);
        SettlementStore(c, side).save(s, QString());
        return true;
    }

    // A receivable or payable created of 1,000 + i, without VAT.
    bool saveDebt(Connection& c, DebtKind kind, const QString& docno, int i, bool isNew) {
        DebtDocument d = DebtDocument::blank(kind);
        if (!isNew) {
            const std::optional<DebtDocument> stored = DebtDocumentStore(c).load(kind, debtKey(kind, docno));
            if (!stored) throw storedDocumentMissing(docno);  // deleted at another workstation
            d = *stored;
        }
        const bool receivable = kind == DebtKind::ReceivableCreation;
        const Decimal amount(1000 + i);
        d.docno = docno;
        d.docdate = kDay;
        d.sendno = docno;
        d.taxno = docno;
        d.taxdate = kDay;
        d.personid = receivable ? m_customer : m_supplier;
        d.description = QStringLiteral("office %1").arg(i);
        d.total = d.calvat = amount;
        d.vatRate = Decimal(0);
        d.applyAmounts(debtAmounts(d.amountTerms()));
        d.emprec = QStringLiteral("E1");
        d.ledger = receivable ? typed(docno, {debit("1130", amount), credit("4200", amount)})
                              : typed(docno, {debit("5200", amount), credit("2110", amount)});
        DebtDocumentStore(c).save(d, isNew ? DebtDocumentKey() : d.key());
        return true;
    }

    // A deposit of cash into the bank book B1, or a transfer from B1 to B2, of 500 + i.
    static bool saveBank(Connection& c, BankKind kind, const QString& docno, int i, bool isNew) {
        BankDocument d;
        if (!isNew) {
            const std::optional<BankDocument> stored = BankDocumentStore(c).load(kind, docno);
            if (!stored) throw storedDocumentMissing(docno);  // deleted at another workstation
            d = *stored;
        }
        const Decimal amount(500 + i);
        d.kind = kind;
        d.docno = docno;
        d.docdate = kDay;
        d.bookId = QStringLiteral("B1");
        if (bankKind(kind).twoBooks) d.otherBookId = QStringLiteral("B2");
        d.amount = amount;
        d.description = QStringLiteral("office %1").arg(i);
        d.emprec = QStringLiteral("E1");
        d.ledger = kind == BankKind::Deposit ? typed(docno, {debit("1120", amount), credit("1110", amount)})
                                             : typed(docno, {debit("1120", amount), credit("1120", amount)});
        BankDocumentStore(c).save(d, isNew ? QString() : docno);
        return true;
    }

    // An other income or expense of 300 + i in cash, without VAT.
    bool saveOther(Connection& c, OtherKind kind, const QString& docno, int i, bool isNew) {
        OtherIncomeExpense d;
        if (!isNew) {
            const std::optional<OtherIncomeExpense> stored = OtherIncomeExpenseStore(c).load(kind, docno);
            if (!stored) throw storedDocumentMissing(docno);  // deleted at another workstation
            d = *stored;
        }
        const Decimal amount(300 + i);
        d.kind = kind;
        d.docno = docno;
        d.docdate = d.taxdate = kDay;
        d.taxno = docno;
        d.personid = kind == OtherKind::Income ? m_customer : m_supplier;
        d.description = QStringLiteral("office %1").arg(i);
        d.amounts.vat = VatMode::None;
        d.amounts.vatRate = Decimal(0);
        d.amounts.total = d.amounts.calvat = amount;
        d.tempid = kind == OtherKind::Income ? QStringLiteral("TI") : QStringLiteral("TE");
        d.emprec = QStringLiteral("E1");
        d.ledger = kind == OtherKind::Income ? typed(docno, {debit("1110", amount), credit("4200", amount)})
                                             : typed(docno, {debit("5200", amount), credit("1110", amount)});
        OtherIncomeExpenseStore(c).save(d, isNew ? QString() : docno);
        return true;
    }

    // A clearing of the workstation's own cheques in hand (received by its receipts, issued by
    // its payments from the bank book B1), at most two, into or out of B1; false when it has
    // none in hand. Changed, it keeps its cheques and takes a new description.
    bool saveChequeResult(Connection& c, ChequeResultDocKind kind, const QString& docno, int i, bool isNew) {
        ChequeResultStore store(c);
        ChequeResultDocument d;
        if (!isNew) {
            const std::optional<ChequeResultDocument> stored = store.load(kind, docno);
            if (!stored) throw storedDocumentMissing(docno);  // deleted at another workstation
            d = *stored;
        } else {
            d.kind = kind;
            d.docno = docno;
            d.docdate = kDay;
            d.bookId = QStringLiteral("B1");
            d.emprec = QStringLiteral("E1");
            const QString own = QStringLiteral("W%1-").arg(m_desk);
            for (const ChequeResultLine& l : store.inHand(kind, {}, d.bookId))
                if (l.chqno.startsWith(own) && d.lines.size() < 2) d.lines << l;
            if (d.lines.isEmpty()) return false;
        }
        d.description = QStringLiteral("office %1").arg(i);
        const Decimal total = d.total();
        d.ledger = kind == ChequeResultDocKind::ReceivedCleared
                       ? typed(docno, {debit("1120", total), credit("1140", total)})
                       : typed(docno, {debit("2120", total), credit("1120", total)});
        store.save(d, isNew ? QString() : docno);
        return true;
    }

    // A journal voucher of 200 + i from cash to the other expense.
    static bool saveJournal(Connection& c, const QString& docno, int i, bool isNew) {
        JournalVoucher v = plainJournalVoucher();
        const QVariantList key{QStringLiteral("JV"), docno};
        if (!isNew) {
            const std::optional<JournalVoucher> stored = JournalVoucherStore(c).load(key);
            // Deleted at another workstation, before its header was read or between the reads
            // of its header and its lines.
            if (!stored || stored->lines(J::Ledger).size() < 2) throw storedDocumentMissing(docno);
            v = *stored;
        }
        const Decimal amount(200 + i);
        v.docno = docno;
        v.docdate = kDay;
        v.description = QStringLiteral("office %1").arg(i);
        QVector<DocumentLine>& lines = v.lines(J::Ledger);
        lines.resize(2);
        lines[0].setText(ledgerline::accno, QStringLiteral("5200"));
        lines[0].setAmount(ledgerline::amountdr, amount);
        lines[0].setAmount(ledgerline::amountcr, Decimal(0));
        lines[1].setText(ledgerline::accno, QStringLiteral("1110"));
        lines[1].setAmount(ledgerline::amountdr, Decimal(0));
        lines[1].setAmount(ledgerline::amountcr, amount);
        JournalVoucherStore(c).save(v, isNew ? QVariantList() : key);
        return true;
    }

    QVector<DeskKind> kinds() {
        QVector<DeskKind> out;
        for (const auto& [code, side, terms] :
             {std::tuple{"S", Side::Sales, TradingTerms::Credit}, std::tuple{"H", Side::Sales, TradingTerms::Cash},
              std::tuple{"P", Side::Purchase, TradingTerms::Credit}}) {
            const TradingKindRow* k = &tradingKindOf(side, terms);
            out << DeskKind{code,
                            [this, k](Connection& c, const QString& no, int i, bool isNew) {
                                return saveTrading(c, *k, no, i, isNew);
                            },
                            [k](Connection& c, const QString& no) {
                                TradingDocumentStore(c).remove(
                                    k->kind, {no}, shownVersion(TradingDocumentStore(c).loadHeader(k->kind, no)));
                            },
                            1, k->table};
        }
        for (const auto& [code, side] : {std::pair{"R", Side::Sales}, std::pair{"Y", Side::Purchase}})
            out << DeskKind{code,
                            [this, side](Connection& c, const QString& no, int i, bool isNew) {
                                return saveSettlement(c, side, no, i, isNew);
                            },
                            [side](Connection& c, const QString& no) {
                                SettlementStore(c, side).remove(no, shownVersion(SettlementStore(c, side).load(no)));
                            },
                            // Receipts and payments most of all: what the transfer met worst.
                            4, settlementKind(side).table};
        for (const auto& [code, kind] :
             {std::pair{"A", DebtKind::ReceivableCreation}, std::pair{"B", DebtKind::PayableCreation}})
            out << DeskKind{code,
                            [this, kind](Connection& c, const QString& no, int i, bool isNew) {
                                return saveDebt(c, kind, no, i, isNew);
                            },
                            [kind](Connection& c, const QString& no) {
                                DebtDocumentStore(c).remove(
                                    kind, debtKey(kind, no),
                                    shownVersion(DebtDocumentStore(c).load(kind, debtKey(kind, no))));
                            },
                            1, debtKind(kind).table};
        for (const auto& [code, kind] : {std::pair{"D", BankKind::Deposit}, std::pair{"T", BankKind::Transfer}})
            out << DeskKind{
                code,
                [kind](Connection& c, const QString& no, int i, bool isNew) { return saveBank(c, kind, no, i, isNew); },
                [kind](Connection& c, const QString& no) {
                    BankDocumentStore(c).remove(kind, no, shownVersion(BankDocumentStore(c).load(kind, no)));
                },
                1, bankKind(kind).table};
        for (const auto& [code, kind] : {std::pair{"I", OtherKind::Income}, std::pair{"E", OtherKind::Expense}})
            out << DeskKind{code,
                            [this, kind](Connection& c, const QString& no, int i, bool isNew) {
                                return saveOther(c, kind, no, i, isNew);
                            },
                            [kind](Connection& c, const QString& no) {
                                OtherIncomeExpenseStore(c).remove(
                                    kind, no, shownVersion(OtherIncomeExpenseStore(c).load(kind, no)));
                            },
                            1, otherKind(kind).table};
        // Cheque results stage a voucher of their own: changed and deleted while a transfer
        // holds it, as receipts and payments are.
        for (const auto& [code, kind] :
             {std::pair{"Q", ChequeResultDocKind::ReceivedCleared}, std::pair{"K", ChequeResultDocKind::IssuedCleared}})
            out << DeskKind{code,
                            [this, kind](Connection& c, const QString& no, int i, bool isNew) {
                                return saveChequeResult(c, kind, no, i, isNew);
                            },
                            [kind](Connection& c, const QString& no) {
                                ChequeResultStore(c).remove(kind, no,
                                                            shownVersion(ChequeResultStore(c).load(kind, no)));
                            },
                            2, QStringLiteral("tb_chq_chequeresult")};
        out << DeskKind{
            "G", [](Connection& c, const QString& no, int i, bool isNew) { return saveJournal(c, no, i, isNew); },
            [](Connection& c, const QString& no) {
                const QVariantList key{QStringLiteral("JV"), no};
                JournalVoucherStore(c).remove(key, shownVersion(JournalVoucherStore(c).loadHeader(key)));
            },
            1, QStringLiteral("tb_gl_trans")};
        return out;
    }

    Connection& m_conn;
    int m_desk;
    Writes m_writes;
    QString m_customer, m_supplier;
    QVector<DeskKind> m_kinds;
    int m_weights = 0;
    QVector<Stored> m_stored;
};

QStringList allModules() {
    QStringList modules;
    for (const TransferModule& m : transferModules()) modules << m.code;
    return modules;
}

TransferOptions everyModule() {
    TransferOptions o;
    o.modules = allModules();
    o.dateFrom = {2024, 1, 1};
    o.dateTo = {2024, 12, 31};
    o.employee = QStringLiteral("E1");
    return o;
}

// A journal line (x) that says what a staged line (y) of its voucher says.
const QString kSameLine = QStringLiteral(
    "x.rowitem = y.rowitem AND x.accno = y.accno AND COALESCE(x.amountdr, 0) = CASE WHEN y.drcr = 1 THEN "
    "y.amount ELSE 0 END AND COALESCE(x.amountcr, 0) = CASE WHEN y.drcr = 2 THEN y.amount ELSE 0 END");

QString moduleMarks() { return QStringList(allModules().size(), QStringLiteral("?")).join(QStringLiteral(", ")); }
QVariantList moduleValues() {
    QVariantList modules;
    for (const QString& m : allModules()) modules << m;
    return modules;
}

// What a transfer left against what it told, voucher by voucher, watched from its own steps on its
// own connection (inside its transaction, where nothing it claimed changes: on SQLite it holds the
// write lock from its first copy to its commit): each staged voucher with lines it read (those
// standing as it began) that stands at its end as it stood as its claims began, not posted, and
// has no copy in the journal, is one it told passed over; and no voucher it told passed over is
// one it copied (a copy the journal holds at its end that was not there, or not so, as it began
// is the run's: a save only ever takes a copy away).
class TransferWatch {
public:
    explicit TransferWatch(Connection& conn) : m_conn(conn) {}
    // A new try of the run's body.
    void begin() {
        m_began = false;
        m_read.clear();
        m_claiming.clear();
        m_journal.clear();
    }
    // Told at each step, with its text: the run's own check, then at its part's claims.
    void stepped(const QString& text) {
        if (!m_began && text == QStringLiteral("ตรวจสอบข้อมูล...")) {
            m_began = true;
            m_read = versions(false);
            m_journal = journalVersions();
        } else if (text == QStringLiteral("โอนรายการ...")) {
            m_claiming = versions(false);
        }
    }
    // At the run's end, before its commit.
    QStringList faults(const TransferCounts& counts) {
        std::set<QString> told;
        for (const TransferCounts::Passed& p : counts.passedVouchers)
            told.insert(QStringLiteral("%1 %2/%3").arg(p.module, p.bookid, p.docno));
        const std::map<QString, QString> without = versions(true);
        QStringList untold, wrong;
        for (const auto& [key, version] : without) {
            const auto read = m_read.find(key), claiming = m_claiming.find(key);
            if (read != m_read.end() && claiming != m_claiming.end() && claiming->second == version && !told.count(key))
                untold << key;
        }
        const std::map<QString, QString> journal = journalVersions();
        for (const QString& key : told) {
            const auto now = journal.find(key);
            const auto before = m_journal.find(key);
            const bool copiedByTheRun = now != journal.end() && !without.count(key) &&
                                        (before == m_journal.end() || before->second != now->second);
            if (copiedByTheRun)
                wrong << key +
                             QStringLiteral(" (its copy's version %1, %2 as the run began)")
                                 .arg(now->second, before == m_journal.end() ? QStringLiteral("none") : before->second);
        }
        QStringList out;
        if (!untold.isEmpty())
            out << QStringLiteral("a transfer told %1 passed over and left without their copy, untold, %2 it read: %3")
                       .arg(told.size())
                       .arg(untold.size())
                       .arg(untold.join(QStringLiteral(", ")));
        if (!wrong.isEmpty())
            out << QStringLiteral("a transfer told passed over %1 it copied: %2")
                       .arg(wrong.size())
                       .arg(wrong.join(QStringLiteral(", ")));
        return out;
    }

private:
    // The staged vouchers of the modules with lines, and none of their key posted, each with
    // the version of its header (on the server the transaction that wrote it; on SQLite nothing
    // changes between the claims and the end); where `withoutCopy`, only those the journal holds
    // no copy of.
    std::map<QString, QString> versions(bool withoutCopy) {
        const QString noCopy = QStringLiteral(
                                   " AND NOT (EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = s.bookid AND "
                                   "j.docno = s.docno AND j.apprecord = s.app_rec AND j.docdate = s.docdate AND "
                                   "j.total = COALESCE(s.totalbalance, 0)) AND NOT EXISTS (SELECT 1 FROM "
                                   "tb_gl_transsub x WHERE x.bookid = s.bookid AND x.docno = s.docno AND NOT EXISTS "
                                   "(SELECT 1 FROM tb_gl_transsub2plm y WHERE y.bookid = x.bookid AND y.docno = "
                                   "x.docno AND %1)) AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE "
                                   "y.bookid = s.bookid AND y.docno = s.docno AND NOT EXISTS (SELECT 1 FROM "
                                   "tb_gl_transsub x WHERE x.bookid = y.bookid AND x.docno = y.docno AND %1)))")
                                   .arg(kSameLine);
        QSqlQuery q = m_conn.Query(
            QStringLiteral("SELECT s.app_rec || ' ' || s.bookid || '/' || s.docno, %1 FROM tb_gl_trans2plm s WHERE "
                           "s.app_rec IN (%2) AND EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE y.bookid = "
                           "s.bookid AND y.docno = s.docno) AND NOT EXISTS (SELECT 1 FROM tb_gl_trans p WHERE "
                           "p.bookid = s.bookid AND p.docno = s.docno AND p.postgl = 1)%3")
                .arg(m_conn.dialect().claimsRows() ? QStringLiteral("CAST(s.xmin AS TEXT)") : QStringLiteral("''"),
                     moduleMarks(), withoutCopy ? noCopy : QString()),
            moduleValues());
        std::map<QString, QString> found;
        while (q.next()) found[textFromDb(q.value(0))] = textFromDb(q.value(1));
        return found;
    }

    // The journal's vouchers of the modules, each with its version.
    std::map<QString, QString> journalVersions() {
        QSqlQuery q = m_conn.Query(
            QStringLiteral("SELECT j.apprecord || ' ' || j.bookid || '/' || j.docno, CAST(COALESCE(j.docversion, 0) AS "
                           "TEXT) FROM tb_gl_trans j WHERE j.apprecord IN (%1)")
                .arg(moduleMarks()),
            moduleValues());
        std::map<QString, QString> found;
        while (q.next()) found[textFromDb(q.value(0))] = textFromDb(q.value(1));
        return found;
    }

    Connection& m_conn;
    bool m_began = false;
    std::map<QString, QString> m_read, m_claiming, m_journal;
};

// A module's unposted copy in the journal of a staged voucher with lines, deleted in the journal
// window of another workstation (JournalVoucherStore::remove, as shown now); nothing where none
// stands or the delete is refused.
void removeACopy(Connection& conn) {
    try {
        QVariantList key;
        {
            QSqlQuery q = conn.Query(
                QStringLiteral("SELECT j.bookid, j.docno FROM tb_gl_trans j JOIN tb_gl_trans2plm s ON s.bookid = "
                               "j.bookid AND s.docno = j.docno AND s.app_rec = j.apprecord WHERE j.apprecord IN (%1) "
                               "AND COALESCE(j.postgl, 0) = 0 AND EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE "
                               "y.bookid = s.bookid AND y.docno = s.docno) ORDER BY j.bookid, j.docno")
                    .arg(moduleMarks()),
                moduleValues());
            if (!nextRow(q)) return;
            key = {q.value(0), q.value(1)};
        }
        Transaction tx(conn);
        JournalVoucherStore store(conn);
        store.remove(key, shownVersion(store.loadHeader(key)));
        tx.commit();
    } catch (const DocumentFault&) {
    } catch (const SvError&) {
        // Held by a save or the run, or a lock waited for past its limit: the next transfer tries.
    }
}

// The posted balance of an account: its debits less its credits.
Decimal postedBalance(Connection& conn, const char* accno) {
    return decimalFromDb(
        conn.Scalar(QStringLiteral("SELECT COALESCE(SUM(COALESCE(l.amountdr, 0) - COALESCE(l.amountcr, 0)), 0) FROM "
                                   "tb_gl_transsub l JOIN tb_gl_trans j ON j.bookid = l.bookid AND j.docno = l.docno "
                                   "WHERE j.postgl = 1 AND l.accno = ?"),
                    {QLatin1String(accno)}));
}

}  // namespace

QString Tally::text() const {
    QStringList said{QString::number(saved),        QString::number(changed), QString::number(deleted),
                     QString::number(refused),      QString::number(busy),    QString::number(done),
                     QString::number(staleRefused), QString::number(passed)};
    for (const QString& f : faults) said << QString(f).replace(u'\n', u' ').replace(u'\t', u' ');
    return said.join(u'\t');
}

Tally Tally::fromText(const QString& text) {
    const QStringList said = text.trimmed().split(u'\t');
    Tally t;
    if (said.size() < 8) {
        t.faults << QStringLiteral("a workstation told nothing: ") + text;
        return t;
    }
    t.saved = said[0].toInt();
    t.changed = said[1].toInt();
    t.deleted = said[2].toInt();
    t.refused = said[3].toInt();
    t.busy = said[4].toInt();
    t.done = said[5].toInt();
    t.staleRefused = said[6].toInt();
    t.passed = said[7].toInt();
    t.faults = said.mid(8);
    return t;
}

void fillMasters(Connection& conn, int desks) {
    Transaction tx(conn);
    openPeriods(conn);
    addFlatChart(conn, {{"1110", "cash", 1},
                        {"1120", "bank", 1},
                        {"1130", "debtors", 1},
                        {"1140", "cheques in", 1},
                        {"1150", "purchase vat", 1},
                        {"2110", "creditors", 2},
                        {"2120", "cheques out", 2},
                        {"2150", "sales vat", 2},
                        {"4110", "sales", 4},
                        {"4200", "other income", 4},
                        {"5110", "purchases", 5},
                        {"5200", "other expense", 5}});
    const char* masters[] = {
        "INSERT INTO tb_ic_unit (unitid, unitname) VALUES ('U1', 'unit')",
        "INSERT INTO tb_ic_store (storeid, storename) VALUES ('S1', 'store')",
        "INSERT INTO tb_ic_product (productid, productname, default_unit) VALUES ('G1', 'goods', 'U1')",
        "INSERT INTO tb_gl_book (bookid, bookname) VALUES ('JV', 'general')",
        "INSERT INTO tb_sys_branch (branchid, branchname) VALUES ('BR1', 'main')",
        "INSERT INTO tb_sys_bank (BankID, BankName) VALUES ('BBL', 'bangkok')",
        "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid) VALUES ('B1', 'SAV', 'one', "
        "'1120', 'BBL')",
        "INSERT INTO tb_sys_bankbook (acc_id, acc_type, acc_name, acc_no, bankid) VALUES ('B2', 'CUR', 'two', "
        "'1120', 'BBL')",
        "INSERT INTO tb_gl_template (tempid, tempname, bookid) VALUES ('TI', 'income', 'JV')",
        "INSERT INTO tb_gl_template (tempid, tempname, bookid) VALUES ('TE', 'expense', 'JV')",
        // Numbers as typed.
        "UPDATE tb_sys_docruning SET running_yn = 0",
    };
    for (const char* sql : masters) conn.Execute(QString::fromUtf8(sql));
    for (int d = 1; d <= desks; ++d) {
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, 'customer')"),
                     {QStringLiteral("C%1").arg(d)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, 'supplier')"),
                     {QStringLiteral("V%1").arg(d)});
        // The other income's person is looked up on both sides.
        conn.Execute(QStringLiteral("INSERT INTO tb_ar_person (id, name) VALUES (?, 'supplier')"),
                     {QStringLiteral("V%1").arg(d)});
        conn.Execute(QStringLiteral("INSERT INTO tb_ap_person (id, name) VALUES (?, 'customer')"),
                     {QStringLiteral("C%1").arg(d)});
    }
    tx.commit();
}

Tally workAtDesk(Connection& conn, int desk, int seconds, unsigned seed, int first, const QString& log) {
    return Desk(conn, desk, log).day(seconds, seed, first);
}

Tally workBesideDesk(Connection& conn, int desk, int seconds, unsigned seed, int first, const QString& log) {
    return Desk(conn, desk, log).beside(seconds, seed, first);
}

qint64 monotonicNs() {
    return qint64(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

QStringList toldWriteFaults(Connection& conn, const QVector<WriteLog>& logs) {
    struct Write {
        QString op;
        int i = 0;
        qint64 begin = 0, end = 0;
        char how = '?';  // T told, R refused or failed, N nothing saved, ? its workstation killed first
        QString text() const { return QStringLiteral("%1 %2 %3").arg(op).arg(i).arg(QLatin1Char(how)); }
    };
    using Key = QPair<QString, QString>;  // table, docno
    std::map<Key, QVector<Write>> writes;
    QStringList faults;
    for (const WriteLog& l : logs) {
        QFile f(l.path);
        if (!f.open(QIODevice::ReadOnly)) {
            faults << QStringLiteral("no log %1").arg(l.path);
            continue;
        }
        std::optional<std::pair<Key, Write>> open;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList p = line.split(u'\t');
            if (p[0] == QLatin1String("B") && p.size() >= 6) {
                if (open) faults << QStringLiteral("%1: a write began before the one before it ended").arg(l.path);
                open = std::pair{Key{p[1], p[2]}, Write{p[3], p[4].toInt(), p[5].toLongLong(), 0, '?'}};
            } else if (open) {
                open->second.how = p[0].isEmpty() ? '?' : p[0].at(0).toLatin1();
                if (p[0] == QLatin1String("T")) open->second.end = p.value(1).toLongLong();
                writes[open->first] << open->second;
                open.reset();
            }
        }
        if (!open) continue;
        if (l.killedNs < 0) {
            faults << QStringLiteral("%1: a write was neither told nor refused").arg(l.path);
        } else {
            open->second.end = l.killedNs;
            writes[open->first] << open->second;
        }
    }
    // The desks' documents as the company holds them, with the size their description names.
    std::map<Key, int> stored;
    Desk kinds(conn, 1);
    for (const auto& [code, table] : kinds.kindTables()) {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT docno, description FROM %1 WHERE docno LIKE ?").arg(table),
                                 {QStringLiteral("W%-%1-%").arg(code)});
        while (q.next()) stored[{table, textFromDb(q.value(0))}] = textFromDb(q.value(1)).section(u' ', -1).toInt();
    }
    std::set<Key> keys;
    for (const auto& w : writes) keys.insert(w.first);
    for (const auto& s : stored) keys.insert(s.first);
    for (const Key& key : keys) {
        const QVector<Write>& ws = writes[key];
        const auto at = stored.find(key);
        // The writes that may have been its last: saved or maybe, and no write told saved began
        // after they ended.
        bool explained = false, any = false;
        for (const Write& x : ws) {
            if (x.how != 'T' && x.how != '?') continue;
            const bool last = std::none_of(ws.begin(), ws.end(),
                                           [&](const Write& y) { return &y != &x && y.how == 'T' && y.begin > x.end; });
            if (!last) continue;
            any = true;
            if (at != stored.end())
                explained = explained || (x.op != QLatin1String("delete") && x.i == at->second);
            else
                explained =
                    explained || x.op == QLatin1String("delete") || (x.how == '?' && x.op == QLatin1String("new"));
        }
        if (at == stored.end() && !any) explained = true;  // never saved
        if (explained) continue;
        QStringList told;
        for (const Write& w : ws) told << w.text();
        faults << QStringLiteral("%1 %2 %3; its writes: %4")
                      .arg(key.first, key.second,
                           at == stored.end() ? QStringLiteral("is gone")
                                              : QStringLiteral("stands as of %1").arg(at->second),
                           told.isEmpty() ? QStringLiteral("none") : told.join(QStringLiteral(", ")));
    }
    return faults;
}

Tally transferAndPost(Connection& conn, const QString& text, int seconds) {
    Tally t;
    Connection beside;  // the journal window of another workstation
    if (!beside.Open(text)) t.faults << QStringLiteral("opening beside the runs: ") + beside.lastError();
    bool besideNotes = false;  // whether saves went beside a transfer's notes
    QElapsedTimer since;
    since.start();
    for (int n = 0; since.elapsed() < seconds * 1000; ++n) {
        // Two transfers, then a post, then a costing of every product.
        const bool transfer = n % 4 < 2, post = n % 4 == 2;
        TransferWatch watch(conn);
        LedgerRun* running = nullptr;
        bool copyRemoved = false;
        LedgerRun run(conn,
                      transfer ? QStringLiteral("gl_transfer")
                      : post   ? QStringLiteral("gl_post")
                               : QStringLiteral("ic_cal"),
                      1, [&](int, int, const QString& step) {
                          if (!transfer) return;
                          watch.stepped(step);
                          // After a piece's notes, before its copy: where saves go beside them, a
                          // copy the piece noted as the journal's goes, until a transfer passed one over.
                          if (t.passed > 0 || copyRemoved || !running || !beside.IsOpen() ||
                              !step.startsWith(QStringLiteral("โอนรายการ (")))
                              return;
                          copyRemoved = true;
                          if (!running->conn().dialect().claimsRows() && !running->readingBesideNow()) return;
                          besideNotes = true;
                          removeACopy(beside);
                      });
        running = &run;
        const RunOutcome outcome = run.run([&] {
            if (transfer) {
                watch.begin();
                const TransferCounts counts = transferJournal(run, everyModule(), nullptr);
                for (const QString& f : watch.faults(counts)) t.faults << f;
                t.passed += int(counts.passedVouchers.size());
            } else if (post) {
                postVouchers(run, {}, false);
            } else {
                costing::costStock(run.conn(), {}, {}, &run);
            }
        });
        switch (outcome) {
            case RunOutcome::Done:
                ++t.done;
                // Whatever the workstations do meanwhile, the journal follows the documents as
                // committed at any moment: a copy of each one's staged voucher, or none.
                for (const QString& f : journalFaults(conn)) t.faults << QStringLiteral("after a run: ") + f;
                break;
            case RunOutcome::Busy:
                ++t.busy;
                break;
            case RunOutcome::Refused:
                if (run.message().startsWith(staleTransferText().left(20)))
                    ++t.staleRefused;
                else
                    t.faults << run.message();
                break;
            default:
                t.faults << run.message();
        }
    }
    if (besideNotes && t.passed == 0)
        t.faults << QStringLiteral("no transfer passed a voucher over: what they told was never compared");
    return t;
}

QStringList journalFaults(Connection& conn) {
    const QVariantList modules = moduleValues();
    const QString marks = moduleMarks();
    // A journal line of the voucher (alias j) that no staged line of its key stands for, or
    // the other way round.
    const QString& sameLine = kSameLine;
    QSqlQuery q = conn.Query(
        QStringLiteral(
            "SELECT j.apprecord, j.bookid, j.docno, COALESCE(j.postgl, 0), CASE WHEN s.bookid IS NULL THEN 'none "
            "staged' WHEN s.docdate <> j.docdate OR COALESCE(s.totalbalance, 0) <> j.total THEN 'its header' ELSE "
            "'its lines' END FROM tb_gl_trans j LEFT JOIN tb_gl_trans2plm s ON s.bookid = j.bookid AND s.docno = "
            "j.docno AND s.app_rec = j.apprecord WHERE j.apprecord IN (%1) AND (s.bookid IS NULL OR s.docdate <> "
            "j.docdate OR COALESCE(s.totalbalance, 0) <> j.total OR EXISTS (SELECT 1 FROM tb_gl_transsub x WHERE "
            "x.bookid = j.bookid AND x.docno = j.docno AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub2plm y WHERE "
            "y.bookid = x.bookid AND y.docno = x.docno AND %2)) OR EXISTS (SELECT 1 FROM tb_gl_transsub2plm y "
            "WHERE y.bookid = j.bookid AND y.docno = j.docno AND NOT EXISTS (SELECT 1 FROM tb_gl_transsub x WHERE "
            "x.bookid = y.bookid AND x.docno = y.docno AND %2))) ORDER BY 2, 3")
            .arg(marks, sameLine),
        modules);
    QStringList faults;
    while (q.next())
        faults << QStringLiteral("%1 %2/%3 %4 differs from its document: %5")
                      .arg(textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)),
                           q.value(3).toInt() == 1 ? QStringLiteral("posted") : QStringLiteral("unposted"),
                           textFromDb(q.value(4)));
    // Lines of a module left without their voucher.
    QSqlQuery lines = conn.Query(
        QStringLiteral("SELECT DISTINCT l.apprecord, l.bookid, l.docno FROM tb_gl_transsub l WHERE l.apprecord IN (%1) "
                       "AND NOT EXISTS (SELECT 1 FROM tb_gl_trans j WHERE j.bookid = l.bookid AND j.docno = l.docno) "
                       "ORDER BY 2, 3")
            .arg(marks),
        modules);
    while (lines.next())
        faults << QStringLiteral("%1 %2/%3 has lines without its voucher")
                      .arg(textFromDb(lines.value(0)), textFromDb(lines.value(1)), textFromDb(lines.value(2)));
    return faults;
}

QStringList bookFaults(Connection& conn) {
    QStringList faults;
    const auto agree = [&](const QString& book, const Decimal& books, const char* accno, bool creditSide) {
        const Decimal ledger = postedBalance(conn, accno);
        const Decimal expected = creditSide ? Decimal(0) - books : books;
        if (!(ledger == expected))
            faults << QStringLiteral("%1 %2 against account %3 at %4")
                          .arg(book, books.toString(2), QLatin1String(accno), ledger.toString(2));
    };
    QStringList customers, suppliers;
    {
        QSqlQuery q = conn.Query(QStringLiteral("SELECT id FROM tb_ar_person WHERE id LIKE 'C%' ORDER BY id"));
        while (q.next()) customers << textFromDb(q.value(0));
        QSqlQuery p = conn.Query(QStringLiteral("SELECT id FROM tb_ap_person WHERE id LIKE 'V%' ORDER BY id"));
        while (p.next()) suppliers << textFromDb(p.value(0));
    }
    const auto open = [&](Side side, const QStringList& persons) {
        Decimal total;
        for (const QString& p : persons)
            for (const OpenDebt& d : OpenDebts(conn, side).list({p, {}, {}, {}})) total += d.open;
        return total;
    };
    agree(QStringLiteral("debtors"), open(Side::Sales, customers), "1130", false);
    agree(QStringLiteral("creditors"), open(Side::Purchase, suppliers), "2110", true);
    agree(QStringLiteral("bank books"),
          decimalFromDb(conn.Scalar(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM v_chq_accremain"))), "1120",
          false);
    const auto cheques = [&](const char* inout) {
        return decimalFromDb(
            conn.Scalar(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM tb_chq_chequetrans WHERE inout = ? "
                                       "AND chqstatus = 'W'"),
                        {QLatin1String(inout)}));
    };
    agree(QStringLiteral("cheques received"), cheques("I"), "1140", false);
    agree(QStringLiteral("cheques issued"), cheques("O"), "2120", true);
    const auto [keptLedger, rebuiltLedger] = keptAndRebuiltLedgerMonths(conn);
    if (keptLedger != rebuiltLedger) faults << QStringLiteral("the journal's kept months differ from a rebuild");
    const auto [keptBank, rebuiltBank] = keptAndRebuiltBankMonths(conn);
    if (keptBank != rebuiltBank) faults << QStringLiteral("the bank books' kept months differ from a rebuild");
    return faults;
}

}  // namespace office
