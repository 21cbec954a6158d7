/*
 * Copies staged ledger vouchers, their lines and their tax rows from the company database to three
 * tables of an outside source. exportGlLink first loads all three sets into memory over one shared
 * HeaderRange, keyed by sourceKey, then opens the outside transaction and goes voucher by voucher:
 * check what the outside holds, delete the old rows, insert the new ones. The lookups work only
 * while the reading side and the loop build their keys in the same way. The commit comes after the
 * last cancel check, and an exception before it rolls the outside back.
 */
#include "upkeep/copying/GlLinkExport.h"

#include "core/Decimal.h"
#include "core/SvError.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "db/OutsideSource.h"
#include "postings/PostingSource.h"
#include "runs/LedgerRun.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <memory>

namespace {

const QString kTrans = QStringLiteral("gl_trans");
const QString kTransSub = QStringLiteral("gl_transsub");
const QString kDocRef = QStringLiteral("gl_docref");
// Empty text, never NULL.
const QString kEmpty = QStringLiteral("");

// One row of tb_gl_trans2plm. appRec, doctype, docnoRef and bookid together find its lines and tax
// rows; bookid and docno find it in the outside tables.
struct StagedHeader {
    QString branchid;
    QDate docdate;
    QString bookid, docno, description;
    Decimal totalbalance;
    qint64 postYn = 0;
    QDate recdate;
    qint64 commitpost = 0;
    QString docnoRef, appRec, doctype;
};

// A staged voucher's source as its lines and its document's tax rows carry it.
QString sourceKey(const QString& module, const QString& kind, const QString& docnoRef, const QString& book) {
    // The NUL between the parts keeps neighbours from running together: "AB", "C" and "A", "BC"
    // would otherwise give the same key. Trimming and case folding let rows meet although their
    // tables pad or capitalise the codes differently.
    return QStringList{module.trimmed(), kind.trimmed(), docnoRef.trimmed(), book.trimmed()}
        .join(QChar(0))
        .toCaseFolded();
}
// The book under which the document's tax rows are filed, which need not be the voucher's own. It
// must agree with the CASE in readTaxRows, or the lookup in exportGlLink finds no tax rows.
QString taxBook(const StagedHeader& h) {
    postings::PostingSource s{h.appRec, h.doctype, h.docnoRef, h.bookid};
    return s.rowBook();
}

QVariant dec(const Decimal& d) { return QVariant::fromValue(d); }
// An invalid date becomes a NULL that still has the date type, so the bound value keeps its type.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }
QString folded(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed().toCaseFolded(); }

// The staged vouchers of the options (alias h) as a condition with its bound values.
struct HeaderRange {
    // Either empty or a complete clause with its leading blank, ready to be appended to a query
    // that names tb_gl_trans2plm as h.
    QString where;
    QVariantList values;
};
// Each condition adds its placeholder and its value together, so the two stay in step. With only
// dateTo and bookFrom given, the clause is " WHERE h.docdate <= ? AND h.bookid >= ?" with two
// values in that order. Both ends are inclusive, and with no bounds all staged vouchers are taken.
HeaderRange headerRange(const GlExportOptions& o) {
    QStringList parts;
    HeaderRange r;
    if (o.dateFrom.isValid()) {
        parts << QStringLiteral("h.docdate >= ?");
        r.values << o.dateFrom;
    }
    if (o.dateTo.isValid()) {
        parts << QStringLiteral("h.docdate <= ?");
        r.values << o.dateTo;
    }
    if (!o.bookFrom.trimmed().isEmpty()) {
        parts << QStringLiteral("h.bookid >= ?");
        r.values << o.bookFrom.trimmed();
    }
    if (!o.bookTo.trimmed().isEmpty()) {
        parts << QStringLiteral("h.bookid <= ?");
        r.values << o.bookTo.trimmed();
    }
    if (!parts.isEmpty()) r.where = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    return r;
}

// The order by book and number fixes the order in which vouchers are sent, and so which one a
// refusal names first.
QVector<StagedHeader> readHeaders(Connection& conn, const HeaderRange& range) {
    QVector<StagedHeader> out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT h.branchid, h.docdate, h.bookid, h.docno, h.description, h.totalbalance, h.post_yn, "
                       "h.recdate, h.commitpost, h.docno_ref, h.app_rec, h.doctype FROM tb_gl_trans2plm h") +
            range.where + QStringLiteral(" ORDER BY h.bookid, h.docno, h.app_rec, h.doctype, h.docno_ref"),
        range.values);
    while (nextRow(q)) {
        StagedHeader h;
        h.branchid = textFromDb(q.value(0));
        h.docdate = dateFromDb(q.value(1));
        h.bookid = textFromDb(q.value(2));
        h.docno = textFromDb(q.value(3));
        h.description = textFromDb(q.value(4));
        h.totalbalance = decimalFromDb(q.value(5));
        h.postYn = toInteger(q.value(6));
        h.recdate = dateFromDb(q.value(7));
        h.commitpost = toInteger(q.value(8));
        h.docnoRef = textFromDb(q.value(9));
        h.appRec = textFromDb(q.value(10));
        h.doctype = textFromDb(q.value(11));
        out << h;
    }
    return out;
}

// The outside gl_transsub rows of every voucher of the range, by its source, in row order.
QHash<QString, QVector<QVariantList>> readLines(Connection& conn, const HeaderRange& range) {
    // The join to the headers applies the same range to the lines. One query serves all vouchers,
    // and sorting by rowitem within a source leaves each list in line order.
    QHash<QString, QVector<QVariantList>> out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT l.app_rec, l.doctype, l.docno_ref, l.bookid, l.branchid, l.docno, l.accno, l.accname, "
                       "l.amount, l.docdate, l.drcr, l.rowitem FROM tb_gl_trans2plm h JOIN tb_gl_transsub2plm l ON "
                       "l.app_rec = h.app_rec AND l.doctype = h.doctype AND l.docno_ref = h.docno_ref AND "
                       "l.bookid = h.bookid") +
            range.where + QStringLiteral(" ORDER BY l.app_rec, l.doctype, l.docno_ref, l.bookid, l.rowitem"),
        range.values);
    while (nextRow(q)) {
        const QVariant drcr = q.value(10);
        // A line without a side cannot be posted as debit or credit, so the export stops here,
        // before the outside transaction is opened.
        if (drcr.isNull())
            throw SvError(SvError::InvalidCall,
                          QStringLiteral("รายการบัญชีของเอกสาร %1 สมุด %2 ไม่ได้ระบุเดบิต/เครดิต")
                              .arg(textFromDb(q.value(5)), textFromDb(q.value(3))),
                          QStringLiteral("uf_transfer_transsub"));
        // branchid, bookid, docno, accno, depid, accname, accnameeng, amount, date, movement,
        // drcr, proveok, itemno
        out[sourceKey(textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), textFromDb(q.value(3)))]
            << QVariantList{textFromDb(q.value(4)),
                            textFromDb(q.value(3)),
                            textFromDb(q.value(5)),
                            textFromDb(q.value(6)),
                            kEmpty,
                            textFromDb(q.value(7)),
                            kEmpty,
                            dec(decimalFromDb(q.value(8))),
                            dateValue(dateFromDb(q.value(9))),
                            qint64(1),
                            toInteger(drcr),
                            qint64(0),
                            toInteger(q.value(11))};
    }
    return out;
}

// A tax row as the company keeps it, with the sign apart in negative; exportGlLink applies the
// sign to both amounts when it writes the row.
struct TaxRow {
    QString taxno;
    QDate taxdate;
    QString description;
    Decimal amount, vat;
    bool negative = false;
    bool purchase = false;
    QVariant taxmonth;
    QString personid;
};

// The tax rows of the documents behind the range's vouchers, by their source, the lowest
// tax number first.
QHash<QString, QVector<TaxRow>> readTaxRows(Connection& conn, const HeaderRange& range) {
    // Rows of module 'GL' are matched on the voucher's book, others on an empty book. Two vouchers
    // of one such document in different books therefore join to the same tax rows, and DISTINCT
    // keeps these from being listed twice under their common key.
    QHash<QString, QVector<TaxRow>> out;
    QSqlQuery q = conn.Query(
        QStringLiteral("SELECT DISTINCT t.apprecord, t.doctype, t.docno_ref, t.bookid, t.taxno, t.taxdate, "
                       "t.description, t.amount, t.vat, t.effact_tax, t.statustax, t.taxmonth, t.personid "
                       "FROM tb_gl_trans2plm h JOIN tb_vat_doctax t ON t.apprecord = h.app_rec AND "
                       "t.doctype = h.doctype AND t.docno_ref = h.docno_ref AND t.bookid = CASE WHEN h.app_rec = "
                       "'GL' THEN h.bookid ELSE '' END") +
            range.where +
            QStringLiteral(" ORDER BY t.apprecord, t.doctype, t.docno_ref, t.bookid, t.taxno, t.personid, t.statustax"),
        range.values);
    while (nextRow(q)) {
        TaxRow t;
        t.taxno = textFromDb(q.value(4));
        t.taxdate = dateFromDb(q.value(5));
        t.description = textFromDb(q.value(6));
        t.amount = decimalFromDb(q.value(7));
        t.vat = decimalFromDb(q.value(8));
        t.negative = textFromDb(q.value(9)).trimmed() == QLatin1String("-");
        t.purchase = textFromDb(q.value(10)).trimmed().compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
        // A missing month is sent as 0, not NULL.
        t.taxmonth = q.value(11).isNull() ? QVariant(qint64(0)) : QVariant(toInteger(q.value(11)));
        t.personid = textFromDb(q.value(12));
        out[sourceKey(textFromDb(q.value(0)), textFromDb(q.value(1)), textFromDb(q.value(2)), textFromDb(q.value(3)))]
            << t;
    }
    return out;
}

// What the outside holds under a book and number: whether posted, and its modules.
struct OutsideVoucher {
    // Set as soon as one outside row with this book and number is posted; a later unposted row
    // does not clear it.
    bool posted = false;
    // One entry per outside row, a NULL module as empty text, so that exportGlLink can compare
    // every row's module with the voucher's.
    QStringList modules;
};

// Reads the outside header table once and whole, which spares a query per voucher. The key is the
// folded book, a NUL and the folded number, as the loop in exportGlLink builds it.
QHash<QString, OutsideVoucher> readOutsideVouchers(outside::Source& dest) {
    QHash<QString, OutsideVoucher> out;
    std::unique_ptr<outside::Rows> rows = dest.read(kTrans, {QStringLiteral("bookid"), QStringLiteral("docno"),
                                                             QStringLiteral("post_yn"), QStringLiteral("apprecord")});
    while (rows->next()) {
        OutsideVoucher& v = out[folded(rows->value(0)) + QChar(0) + folded(rows->value(1))];
        const QVariant posted = rows->value(2);
        if (!posted.isNull() && posted.toString().trimmed() == QLatin1String("1")) v.posted = true;
        v.modules << (rows->value(3).isNull() ? QString() : rows->value(3).toString().trimmed());
    }
    return out;
}

QString countLine(const QString& label, qint64 n) {
    return label + QString::number(n) + QStringLiteral("     รายการ\r\n");
}

}  // namespace

QString GlExportResult::summary() const {
    return countLine(QStringLiteral("ทำการโอนข้อมูล      "), vouchers) +
           countLine(QStringLiteral("  - gl_trans      "), trans) +
           countLine(QStringLiteral("  - gl_transsub      "), transsub) +
           countLine(QStringLiteral("  - gl_docref      "), docref);
}

QString glExportAccessText() {
    return QStringLiteral(
        "ไม่สามารถโอนข้อมูลไปยังกลุ่มข้อมูลที่เป็นแฟ้ม Access ได้ (ระบบนี้เขียนแฟ้ม Access ไม่ได้) "
        "โปรดเลือกกลุ่มข้อมูลที่เชื่อมต่อผ่าน ODBC..");
}

QString glExportOtherModuleText(const QString& book, const QString& docno, const QString& module) {
    return QStringLiteral("ไม่สามารถโอนเอกสาร %1 สมุด %2 ได้ เนื่องจาก GL SYSTEM มีเอกสารเลขที่นี้ของระบบ %3 อยู่แล้ว..")
        .arg(docno, book, module);
}

GlExportResult exportGlLink(LedgerRun& run, outside::Source& dest, const GlExportOptions& o) {
    if (!dest.canWrite()) throw RunRefusal(glExportAccessText());
    dest.setSide(outside::Source::Side::Destination);
    Connection& conn = run.conn();
    // One step for each of the run.step calls below: reading, sending and finishing.
    run.setSteps(3);
    run.step(QStringLiteral("กำลังทำการอ่านข้อมูลการบันทึกบัญชี.."));
    const HeaderRange range = headerRange(o);
    const QVector<StagedHeader> headers = readHeaders(conn, range);
    const QHash<QString, QVector<QVariantList>> lines = readLines(conn, range);
    const QHash<QString, QVector<TaxRow>> taxes = readTaxRows(conn, range);

    GlExportResult result;
    // The company's data is all in memory by now, so a fault found while reading it needs no
    // rollback outside.
    dest.begin();
    try {
        run.step(QStringLiteral("กำลังทำการโอนข้อมูล.."));
        const QHash<QString, OutsideVoucher> held = readOutsideVouchers(dest);
        const QStringList bookAndNumber{QStringLiteral("bookid"), QStringLiteral("docno")};
        // The statements are prepared once and run for each voucher. The values passed to run must
        // follow the column order given here.
        auto deleteTrans = dest.prepareDelete(kTrans, bookAndNumber);
        auto deleteLines = dest.prepareDelete(kTransSub, bookAndNumber);
        auto deleteTaxes = dest.prepareDelete(kDocRef, {QStringLiteral("bookid"), QStringLiteral("docnovoucher")});
        auto insertTrans = dest.prepareInsert(
            kTrans, {QStringLiteral("branchid"), QStringLiteral("date"), QStringLiteral("bookid"),
                     QStringLiteral("docno"), QStringLiteral("desc"), QStringLiteral("tax_no"),
                     QStringLiteral("totalbalance"), QStringLiteral("post_yn"), QStringLiteral("recdate"),
                     QStringLiteral("commitpost"), QStringLiteral("apprecord")});
        auto insertLine = dest.prepareInsert(
            kTransSub,
            {QStringLiteral("branchid"), QStringLiteral("bookid"), QStringLiteral("docno"), QStringLiteral("accno"),
             QStringLiteral("depid"), QStringLiteral("accname"), QStringLiteral("accnameeng"), QStringLiteral("amount"),
             QStringLiteral("date"), QStringLiteral("movement"), QStringLiteral("drcr"), QStringLiteral("proveok"),
             QStringLiteral("itemno")});
        auto insertTax = dest.prepareInsert(
            kDocRef, {QStringLiteral("branchid"), QStringLiteral("bookid"), QStringLiteral("docnovoucher"),
                      QStringLiteral("date"), QStringLiteral("docno"), QStringLiteral("tax_no"), QStringLiteral("desc"),
                      QStringLiteral("amountnet"), QStringLiteral("amounttax"), QStringLiteral("movement"),
                      QStringLiteral("statustax"), QStringLiteral("month"), QStringLiteral("statusvoid"),
                      QStringLiteral("reason"), QStringLiteral("vattype"), QStringLiteral("description"),
                      QStringLiteral("custcode"), QStringLiteral("iscancel")});

        const qint64 total = headers.size();
        for (qsizetype i = 0; i < headers.size(); ++i) {
            const StagedHeader& h = headers[i];
            const auto outsideRow =
                held.constFind(h.bookid.trimmed().toCaseFolded() + QChar(0) + h.docno.trimmed().toCaseFolded());
            if (outsideRow != held.constEnd()) {
                // This check comes before the one for posted vouchers: a number that belongs to
                // another module refuses the export even when its outside row is posted and would
                // be skipped.
                for (const QString& m : outsideRow->modules)
                    if (m.compare(h.appRec.trimmed(), Qt::CaseInsensitive) != 0)
                        throw RunRefusal(glExportOtherModuleText(h.bookid, h.docno, m));
                if (o.skipPosted && outsideRow->posted) {
                    ++result.skipped;
                    // A skipped voucher still counts as progress, so the count reaches the total.
                    run.rows(i + 1, total);
                    continue;
                }
            }
            const QString key = sourceKey(h.appRec, h.doctype, h.docnoRef, h.bookid);
            // value() gives an empty list for an unknown key, so a voucher without lines or tax
            // rows is sent as a header alone.
            const QVector<QVariantList> ownLines = lines.value(key);
            const QVector<TaxRow> ownTaxes = taxes.value(sourceKey(h.appRec, h.doctype, h.docnoRef, taxBook(h)));

            // The old rows go from all three tables before the first insert; that is what keeps a
            // second export of the same range from doubling them.
            deleteTrans->run({h.bookid, h.docno});
            deleteLines->run({h.bookid, h.docno});
            deleteTaxes->run({h.bookid, h.docno});
            QString lowestTax = kEmpty;
            // The empty start value stands for "none yet" and gives way to the first number. For
            // "IV002" and "IV001" the result is "IV001"; without tax rows the header gets empty
            // text.
            for (const TaxRow& t : ownTaxes)
                if (lowestTax.isEmpty() || t.taxno < lowestTax) lowestTax = t.taxno;
            insertTrans->run({h.branchid, dateValue(h.docdate), h.bookid, h.docno, h.description, lowestTax,
                              dec(h.totalbalance), h.postYn, dateValue(h.recdate), h.commitpost, h.appRec});
            ++result.trans;
            for (const QVariantList& l : ownLines) {
                insertLine->run(l);
                ++result.transsub;
            }
            for (const TaxRow& t : ownTaxes) {
                // The company keeps the amount and the sign apart, the outside table wants signed
                // numbers: 100.00 and 7.00 marked "-" are written as -100.00 and -7.00.
                const Decimal net = t.negative ? Decimal() - t.amount : t.amount;
                const Decimal tax = t.negative ? Decimal() - t.vat : t.vat;
                // The row takes its branch, book and voucher number from the header, which ties it
                // to the voucher and lets deleteTaxes find it next time. The tax description fills
                // both desc and description.
                insertTax->run({h.branchid, h.bookid, h.docno, dateValue(t.taxdate), kEmpty, t.taxno, t.description,
                                dec(net), dec(tax), qint64(1), qint64(82), t.taxmonth, qint64(0), kEmpty,
                                qint64(t.purchase ? 1 : 2), t.description, t.personid, QStringLiteral("N")});
                ++result.docref;
            }
            ++result.vouchers;
            run.rows(i + 1, total);
        }
        run.step(QStringLiteral("สิ้นสุดการโอนข้อมูล.."));
        // The last point at which a cancel can still undo the export; it throws into the handler
        // below, ahead of the commit.
        run.checkCancel();
        dest.commit();
        run.outsideCommitted();
    } catch (...) {
        // An exception can also arrive once the commit has closed the transaction, so the rollback
        // depends on one still being open. The exception goes on to the caller in either case.
        if (dest.inTransaction()) dest.rollback();
        throw;
    }
    // The run's row counts are added only after the commit, so a rolled-back export adds none.
    run.addRows(kTrans, result.trans);
    run.addRows(kTransSub, result.transsub);
    run.addRows(kDocRef, result.docref);
    return result;
}
