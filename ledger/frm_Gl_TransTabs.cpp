// The voucher's transfer, cheque and tax tabs, read and stored through the posting
// writers under the voucher's source: module GL, kind JV and the voucher's number. Both
// directions of a pair of tabs are one writer's rows, written together by the second tab.
#include "control/Inkfield.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "forms/LineGrid.h"
#include "forms/cUser.h"
#include "ledger/frm_Gl_Trans.h"
#include "postings/ChequeWriter.h"
#include "postings/TaxRowWriter.h"
#include "postings/TransferWriter.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSqlQuery>

#include <functional>
#include <type_traits>

using namespace postings;

namespace {

// Load, store and remove all build their source from this kind, so rows stored under one value are
// found only while it stays the same.
const QString kVoucherKind = QStringLiteral("JV");
// The position in this list is the index in the state boxes of the cheque tabs: "P" shows as index
// 1, and index 1 is stored as "P". Reordering one without the other would change the state of
// cheques on their next save.
const QStringList kChequeStates = {QStringLiteral("W"), QStringLiteral("P"), QStringLiteral("R")};

// The number is trimmed, so "JV01 " and "JV01" name the same source. Callers pass element 1 of the
// form's key, the voucher's number; the rest of the key plays no part in finding the rows.
PostingSource voucherSource(const QVariant& docno) {
    return PostingSource{module::Ledger, kVoucherKind, docno.toString().trimmed(), QString()};
}

// Names of a bank book: its own, its bank's and its branch's.
struct BookNames {
    QString name, bank, branch;
};

// The outer joins keep the book's own name when it has no bank or branch on record; those names
// then come from null columns. A code that finds no book gives three empty names.
BookNames bookNames(Connection& conn, const QString& book) {
    BookNames n;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT k.acc_name, b.BankName, r.bankbranchname FROM tb_sys_bankbook k "
                       "LEFT OUTER JOIN tb_sys_bank b ON b.BankID = k.bankid "
                       "LEFT OUTER JOIN tb_sys_bankbranch r ON r.bankbranchid = k.bankbranchid WHERE k.acc_id = ?"),
        {book});
    if (q.next()) n = {textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2))};
    return n;
}

// Names of codes, each read once per list shown.
class Names {
public:
    explicit Names(Connection& conn) : m_conn(conn) {}
    // The table, key and name columns are put into the statement as text and so must come from
    // code, while the code searched for is bound as a parameter. An empty code is answered without
    // a query.
    QString of(const QString& table, const QString& key, const QString& name, const QString& code) {
        if (code.isEmpty()) return QString();
        // The cache key holds the table and the code, split by a control character so that the two
        // can't run together, but not the name column. One object must therefore ask a table for
        // the same name column throughout, as the loads below do.
        const QString k = table + QChar(0x1f) + code;
        auto it = m_names.find(k);
        if (it == m_names.end())
            it =
                m_names.insert(k, textFromDb(m_conn.Scalar(
                                      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(name, table, key), {code})));
        return *it;
    }
    // One query gives all three names, so they are kept together apart from the single names. An
    // unknown book is kept too, with empty names, and is not asked for again.
    BookNames book(const QString& code) {
        auto it = m_books.find(code);
        if (it == m_books.end()) it = m_books.insert(code, bookNames(m_conn, code));
        return *it;
    }

private:
    // A reference, so the object must not outlive the connection; each load makes its own and
    // drops it on return, which also means that names changed in between are read afresh by the
    // next load.
    Connection& m_conn;
    QHash<QString, QString> m_names;
    QHash<QString, BookNames> m_books;
};

// Where a cheque tab keeps the fields both directions have.
struct ChequeColumns {
    // The two constants below fill these by position, so a field added or moved here must be moved
    // in both of them. The columns only one direction has (book and account type, or bank and
    // branch names) are set apart from this table.
    int bank, branch, kind, chqno, date, amount, remain, paid;
};
constexpr ChequeColumns kChequesIn{frm_Gl_Trans::ciBank,   frm_Gl_Trans::ciBranch, frm_Gl_Trans::ciKind,
                                   frm_Gl_Trans::ciChqno,  frm_Gl_Trans::ciDate,   frm_Gl_Trans::ciAmount,
                                   frm_Gl_Trans::ciRemain, frm_Gl_Trans::ciPaid};
constexpr ChequeColumns kChequesOut{frm_Gl_Trans::coBank,   frm_Gl_Trans::coBranch, frm_Gl_Trans::coKind,
                                    frm_Gl_Trans::coChqno,  frm_Gl_Trans::coDate,   frm_Gl_Trans::coAmount,
                                    frm_Gl_Trans::coRemain, frm_Gl_Trans::coPaid};

// One tab of a pair stored by one writer.
struct TabSet {
    QString name, loadName, rowsName;
    LineGrid* grid;
    std::function<DocumentLines(Connection&, const QVariantList&)> load;
    // Transfers give none; cheques give the number together with the bank, tax rows the number
    // together with the person.
    QVector<int> uniqueColumns;
};

// Copies what the two tabs of a pair have in common; the caller adds the table for the text
// lengths and, on the second tab, the write and remove steps. storedWith is the index of the set
// that writes this one's rows, or -1 for a set that has its own write.
DocumentLineSet tabLineSet(const TabSet& t, int storedWith) {
    DocumentLineSet set;
    set.name = t.name;
    set.loadName = t.loadName;
    set.rowsName = t.rowsName;
    set.lines = t.grid->descriptor();
    set.editor = t.grid;
    set.load = t.load;
    set.uniqueColumns = t.uniqueColumns;
    set.storedWith = storedWith;
    return set;
}

}  // namespace

void frm_Gl_Trans::declarePostingTabs() {
    // A pair of tabs whose rows one writer stores: the first list is written by the second
    // tab, together with its own rows. `rowsOf` makes the writer's rows of both lists.
    // Old rows go with the number they were stored under when the number changes.
    auto declarePair = [this]<class Writer, class RowsOf>(std::type_identity<Writer>, const TabSet& first,
                                                          const TabSet& second, RowsOf rowsOf) {
        // The writer's table bounds the texts typed on both tabs.
        const QString table = QLatin1String(std::is_same_v<Writer, TransferWriter> ? "tb_Sys_TransferMoney"
                                            : std::is_same_v<Writer, ChequeWriter> ? "tb_chq_chequetrans"
                                                                                   : "tb_vat_doctax");
        // The index is worked out before either set is added: with one set declared, the first tab
        // becomes 1 and points to 2. The second tab must therefore be added straight after the
        // first, with no other set between them.
        DocumentLineSet firstTab = tabLineSet(first, lineSetCount() + 1);  // stored by the next list
        firstTab.lengthsFrom = table;
        const int firstSet = addLineSet(firstTab);
        DocumentLineSet set = tabLineSet(second, -1);
        set.lengthsFrom = table;
        // Runs for the pair as a whole: the second tab's lines come as an argument, the first
        // tab's are fetched from the form by their index. The lambda outlives this function, so it
        // captures the index and rowsOf by value.
        set.write = [this, firstSet, rowsOf](const LinesWrite& w, const DocumentLines& secondLines) {
            const auto rows = rowsOf(lines(firstSet), secondLines);
            Writer writer(w.conn);
            // Numbers are compared trimmed, as voucherSource trims them, so a difference in outer
            // blanks is not a new number. When the number does change, say from JV01 to JV02, the
            // rows of JV01 are removed first, because the write names only JV02.
            if (!w.isNew && w.oldKey.value(1).toString().trimmed() != w.newKey.value(1).toString().trimmed())
                writer.remove(voucherSource(w.oldKey.value(1)));
            writer.write(voucherSource(w.newKey.value(1)), rows);
        };
        // Only the second set has a remove step. It names the source and no direction, since both
        // tabs' rows stand under the one source.
        set.remove = [](Connection& c, const QVariantList& key) { Writer(c).remove(voucherSource(key.value(1))); };
        addLineSet(set);
    };

    // ---- transfers --------------------------------------------------------------------------
    auto loadTransfers = [this](MoneyFlow flow) {
        // flow is captured by value because this inner function is kept in the line set and called
        // long after loadTransfers has returned.
        return [this, flow](Connection& c, const QVariantList& key) {
            DocumentLines lines;
            const LineGrid* grid = flow == MoneyFlow::In ? Grd_TfIn : Grd_TfOut;
            bool first = true;
            Names names(c);
            // The writer finds the rows of both directions, so each tab reads them all and keeps
            // its own.
            for (const TransferRow& t : TransferWriter(c).find(voucherSource(key.value(1)))) {
                if (t.flow != flow) continue;
                DocumentLine l = blankLine(grid->descriptor());
                // The names of book, bank and branch are for display; a save takes only the book's
                // code, the amount and the fee from the line.
                const BookNames n = names.book(t.bankBook);
                l.setText(tfBook, t.bankBook);
                l.setText(tfBookName, n.name);
                l.setText(tfBank, n.bank);
                l.setText(tfBranch, n.branch);
                l.setAmount(tfAmount, t.amount);
                l.setAmount(tfFee, t.fee);
                lines << l;
                // The fee box of the received tab reads "charged", that of the paid tab the opposite.
                if (first)
                    (flow == MoneyFlow::In ? chkPayFeeIN : chkPayFeeOut)
                        ->setChecked(t.feeCharged == (flow == MoneyFlow::In));
                first = false;
            }
            return lines;
        };
    };
    declarePair(std::type_identity<TransferWriter>(),
                {QStringLiteral("us_MoveTFin2DB"),
                 QStringLiteral("us_MoveTFin2FM"),
                 QStringLiteral("รายการเงินโอน(รับ)"),
                 Grd_TfIn,
                 loadTransfers(MoneyFlow::In),
                 {}},
                {QStringLiteral("us_MoveTFout2DB"),
                 QStringLiteral("us_MoveTFout2FM"),
                 QStringLiteral("รายการเงินโอน(จ่าย)"),
                 Grd_TfOut,
                 loadTransfers(MoneyFlow::Out),
                 {}},
                [this](const DocumentLines& in, const DocumentLines& out) {
                    QVector<TransferRow> rows;
                    // Taken from the header when the rows are made, so every transfer carries the
                    // voucher's date as it stands at the save.
                    const QDate date = txtDocdate->Date();
                    // The fee box is one per tab while the flag is stored on each row, so all rows
                    // of a tab get the same value. On loading, the tab's first row sets the box.
                    auto add = [&](const DocumentLines& lines, MoneyFlow flow, bool charged) {
                        for (const DocumentLine& l : lines) {
                            if (l.isBlank(Grd_TfIn->descriptor())) continue;
                            rows << TransferRow{date, l.text(tfBook), l.amount(tfAmount), l.amount(tfFee),
                                                flow, charged};
                        }
                    };
                    add(in, MoneyFlow::In, chkPayFeeIN->isChecked());
                    // The negation mirrors the load: a paid transfer stored as not charged ticks
                    // the box, and the ticked box stores not charged again. Changing one side
                    // alone would flip the flag on each load and save.
                    add(out, MoneyFlow::Out, !chkPayFeeOut->isChecked());
                    return rows;
                });

    // ---- cheques ----------------------------------------------------------------------------
    auto loadCheques = [this](ChequeDirection direction) {
        return [this, direction](Connection& c, const QVariantList& key) {
            const bool in = direction == ChequeDirection::Received;
            const LineGrid* grid = in ? Grd_ChqIn : Grd_ChqOut;
            DocumentLines lines;
            bool first = true;
            Names names(c);
            for (const ChequeRow& q : ChequeWriter(c).find(voucherSource(key.value(1)))) {
                if (q.direction != direction) continue;
                DocumentLine l = blankLine(grid->descriptor());
                const ChequeColumns& col = in ? kChequesIn : kChequesOut;
                l.setText(col.bank, q.bankid);
                l.setText(col.branch, q.bankBranchid);
                l.setText(col.kind, q.status);
                l.setText(col.chqno, q.chqno);
                // The table's empty date stands for "no date" and is shown as a blank cell; the
                // save turns a blank or invalid date back into it.
                l.setDate(col.date, q.chqdate == gobjKeelwork().EmptyDate() ? QDate() : q.chqdate);
                l.setAmount(col.amount, q.amount);
                l.setAmount(col.remain, q.remain);
                l.setAmount(col.paid, q.payment);
                // The tabs differ here: a received cheque shows the names of its bank and branch,
                // an issued one the bank book it is drawn on and the account type.
                if (in) {
                    l.setText(ciBankName, names.of(QStringLiteral("tb_sys_bank"), QStringLiteral("BankID"),
                                                   QStringLiteral("BankName"), q.bankid));
                    l.setText(ciBranchName,
                              names.of(QStringLiteral("tb_sys_bankbranch"), QStringLiteral("bankbranchid"),
                                       QStringLiteral("bankbranchname"), q.bankBranchid));
                } else {
                    l.setText(coBook, q.bankBook);
                    l.setText(coBookName, names.book(q.bankBook).name);
                    l.setText(coAccType, q.accType);
                }
                lines << l;
                // The state is one box per tab, set from the tab's first cheque. A state not in
                // the list gives -1 from indexOf, which is raised to 0 and so shows as "W".
                if (first)
                    (in ? cboStatusChqIn : cboStatusChqOut)
                        ->setCurrentIndex(std::max(0, int(kChequeStates.indexOf(q.chqstatus))));
                first = false;
            }
            return lines;
        };
    };
    declarePair(std::type_identity<ChequeWriter>(),
                {QStringLiteral("us_MoveChqIN2DB"),
                 QStringLiteral("us_MoveChqIN2FM"),
                 QStringLiteral("รายการเช็ครับ"),
                 Grd_ChqIn,
                 loadCheques(ChequeDirection::Received),
                 {ciChqno, ciBank}},
                {QStringLiteral("us_MoveChqOUT2DB"),
                 QStringLiteral("us_MoveChqOUT2FM"),
                 QStringLiteral("รายการเช็คจ่าย"),
                 Grd_ChqOut,
                 loadCheques(ChequeDirection::Issued),
                 {coChqno, coBank}},
                [this](const DocumentLines& in, const DocumentLines& out) {
                    QVector<ChequeRow> rows;
                    const QDate date = txtDocdate->Date();
                    // Without a signed-in user object the recording employee is left empty.
                    const QString emp = gobjUser ? gobjUser->EmpID() : QString();
                    const QString description = txtDescription->text().trimmed();
                    auto add = [&](const DocumentLines& lines, ChequeDirection direction) {
                        const bool in = direction == ChequeDirection::Received;
                        const ChequeColumns& col = in ? kChequesIn : kChequesOut;
                        // Every cheque of the tab gets the state of the tab's box. With nothing
                        // chosen the index is -1 and value() gives an empty text.
                        const QString state =
                            kChequeStates.value((in ? cboStatusChqIn : cboStatusChqOut)->currentIndex());
                        for (const DocumentLine& l : lines) {
                            // The two cheque tabs have separate column sets, so each line is
                            // tested against the descriptor of its own tab.
                            if (l.isBlank((in ? Grd_ChqIn : Grd_ChqOut)->descriptor())) continue;
                            ChequeRow q;
                            q.direction = direction;
                            q.docdate = date;
                            // The tab has no column for a person, so a fixed dash is stored.
                            q.personid = QStringLiteral("-");
                            if (!in) {
                                q.bankBook = l.text(coBook);
                                q.accType = l.text(coAccType);
                                q.depositchq = QString();  // issued cheques are never deposited
                            }
                            q.bankid = l.text(col.bank);
                            q.bankBranchid = l.text(col.branch);
                            q.chqno = l.text(col.chqno);
                            q.chqdate = l.date(col.date).isValid() ? l.date(col.date) : gobjKeelwork().EmptyDate();
                            q.chqstatus = state;
                            q.amount = l.amount(col.amount);
                            q.remain = l.amount(col.remain);
                            q.payment = l.amount(col.paid);
                            // The voucher's own description goes onto each cheque; the load does
                            // not bring it back to the tab.
                            q.description = description;
                            // status holds the kind typed on the line and chqstatus the state from
                            // the tab's box; the two are easily confused. An empty kind is stored
                            // as "N".
                            q.status = l.text(col.kind).isEmpty() ? QStringLiteral("N") : l.text(col.kind);
                            q.emprec = emp;
                            rows << q;
                        }
                    };
                    add(in, ChequeDirection::Received);
                    add(out, ChequeDirection::Issued);
                    return rows;
                });

    // ---- tax rows -----------------------------------------------------------------------------
    auto loadTax = [this](Side side) {
        return [this, side](Connection& c, const QVariantList& key) {
            const bool purchase = side == Side::Purchase;
            const LineGrid* grid = purchase ? grd_VatPur : grd_VatSal;
            // The side decides which code table names the person: suppliers for purchases,
            // customers for sales. The lookup supplies the table and column names used below.
            const CodeLookup& person = codeLookup(purchase ? CodeKind::Supplier : CodeKind::Customer);
            DocumentLines lines;
            Names names(c);
            for (const TaxRow& t : TaxRowWriter(c).find(voucherSource(key.value(1)))) {
                if (t.side != side) continue;
                DocumentLine l = blankLine(grid->descriptor());
                l.setText(txNo, t.taxno);
                l.setDate(txDate, t.taxdate == gobjKeelwork().EmptyDate() ? QDate() : t.taxdate);
                // An empty sign is shown as "+", the same value the save gives to anything that is
                // not a minus.
                l.setText(txEffect, t.effect.isEmpty() ? QStringLiteral("+") : t.effect);
                l.setText(txPerson, t.personid);
                l.setText(txPersonName, names.of(person.table, person.keyColumn, person.nameColumn, t.personid));
                l.setText(txDescription, t.description);
                l.setAmount(txBase, t.amount);
                l.setAmount(txRate, t.vatRate);
                l.setAmount(txVat, t.vat);
                lines << l;
            }
            return lines;
        };
    };
    declarePair(std::type_identity<TaxRowWriter>(),
                {QStringLiteral("us_MoveVatPur2DB"),
                 QStringLiteral("us_MoveVatPur2FM"),
                 QStringLiteral("รายการภาษีซื้อ"),
                 grd_VatPur,
                 loadTax(Side::Purchase),
                 {txNo, txPerson}},
                {QStringLiteral("us_MoveVatSale2DB"),
                 QStringLiteral("us_MoveVatSale2FM"),
                 QStringLiteral("รายการภาษีขาย"),
                 grd_VatSal,
                 loadTax(Side::Sales),
                 {txNo, txPerson}},
                [this](const DocumentLines& purchases, const DocumentLines& sales) {
                    QVector<TaxRow> rows;
                    const QString emp = gobjUser ? gobjUser->EmpID() : QString();
                    auto add = [&](const DocumentLines& lines, Side side) {
                        for (const DocumentLine& l : lines) {
                            if (l.isBlank(grd_VatPur->descriptor())) continue;
                            TaxRow t;
                            t.taxno = l.text(txNo);
                            t.taxdate = l.date(txDate).isValid() ? l.date(txDate) : gobjKeelwork().EmptyDate();
                            // An underscore counts as a minus. Any other text, an empty one
                            // included, becomes "+", so only the two signs reach the table.
                            t.effect = l.text(txEffect).trimmed() == QLatin1String("-") ||
                                               l.text(txEffect).trimmed() == QLatin1String("_")
                                           ? QStringLiteral("-")
                                           : QStringLiteral("+");
                            t.personid = l.text(txPerson);
                            t.description = l.text(txDescription);
                            t.vatRate = l.amount(txRate);
                            t.amount = l.amount(txBase);
                            t.vat = l.amount(txVat);
                            // The total is made from the base and the tax as they stand on the
                            // line; the rate is stored but not used here. A base of 1000 with tax
                            // of 70 gives 1070, and a "-" row with the same figures also gives
                            // 1070, its sign being held in effect alone.
                            t.total = t.amount + t.vat;
                            t.side = side;
                            t.emprec = emp;
                            rows << t;
                        }
                    };
                    add(purchases, Side::Purchase);
                    add(sales, Side::Sales);
                    return rows;
                });
}
