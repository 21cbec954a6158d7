// Every template a new company starts with, printed from a stored document of several
// lines, of as many lines as a page of the template holds and of one more, on both
// engines and read from the pages' laid-out texts: each line's values on a row of their
// own below the one before and inside the form's frame, every text inside the paper, no
// text over another and no rule of the form through a text.
#include "core/Utf8.h"
#include "documents/debts/BillDocument.h"
#include "documents/debts/DebtDocument.h"
#include "documents/debts/SettlementStore.h"
#include "documents/orders/OrderDocument.h"
#include "documents/otherincome/OtherIncomeExpense.h"
#include "documents/stock/StockCount.h"
#include "documents/stock/StockDocument.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/TradingDocument.h"
#include "formprint/DefaultTemplates.h"
#include "formprint/FieldFormat.h"
#include "formprint/FormPrintJob.h"
#include "formprint/FormPrintOutput.h"
#include "formprint/TextFit.h"
#include "printsources/LetterSource.h"
#include "printsources/debts/BillSource.h"
#include "printsources/debts/DebtDocumentSource.h"
#include "printsources/debts/SettlementSource.h"
#include "printsources/ledger/JournalVoucherSource.h"
#include "printsources/orders/OrderDocumentSource.h"
#include "printsources/otherincome/OtherIncomeExpenseSource.h"
#include "printsources/stock/CountSheetSource.h"
#include "printsources/stock/StockDocumentSource.h"
#include "printsources/trading/TradingDocumentSource.h"
#include "schema/SchemaRegistry.h"
#include "support/PdfText.h"
#include "support/PrintedCompany.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>

#include <memory>

using namespace formprint;
using namespace printsources;

namespace {

Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

// A printed text and the rectangle its ink covers on the page, in twips.
struct LaidText {
    QString text;
    QRectF ink;
};

QVector<LaidText> laidTexts(const PrintedPage& page) {
    QVector<LaidText> out;
    for (const PageOp& op : page.ops) {
        if (op.kind != PageOp::Kind::Text || op.text.trimmed().isEmpty()) continue;
        const QFontMetricsF fm(fontInTwips(op.font));
        out.append({op.text, fm.tightBoundingRect(op.text).translated(op.from + QPointF(0, fm.ascent()))});
    }
    return out;
}

QString where(const LaidText& t) {
    return QStringLiteral("\"%1\" at %2,%3-%4,%5")
        .arg(t.text)
        .arg(t.ink.left(), 0, 'f', 0)
        .arg(t.ink.top(), 0, 'f', 0)
        .arg(t.ink.right(), 0, 'f', 0)
        .arg(t.ink.bottom(), 0, 'f', 0);
}

// What is wrong with the layout of one page: a text off the paper, two texts over each
// other, a rule through a text. The ink of neighbouring rows may touch by a hair (a mark
// above a letter, a tail below): a few twips are allowed.
QStringList layoutFaults(const PrintedPage& page) {
    constexpr double kHair = 12;
    QStringList faults;
    const QRectF paper(QPointF(0, 0), page.pageSize.size(QPageSize::Inch) * kTwipsPerInch);
    const QVector<LaidText> texts = laidTexts(page);
    for (const LaidText& t : texts)
        if (!paper.contains(t.ink)) faults << QStringLiteral("off the paper: ") + where(t);
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRectF both = texts[i].ink.intersected(texts[j].ink);
            if (both.width() > kHair && both.height() > kHair)
                faults << QStringLiteral("over each other: ") + where(texts[i]) + QStringLiteral(" and ") +
                              where(texts[j]);
        }
    for (const PageOp& op : page.ops) {
        if (op.kind != PageOp::Kind::Line) continue;
        const QRectF rule = QRectF(op.from, op.to).normalized();
        for (const LaidText& t : texts) {
            const QRectF inner = t.ink.adjusted(kHair, kHair, -kHair, -kHair);
            const bool across = rule.height() < 1 && rule.top() > inner.top() && rule.top() < inner.bottom() &&
                                rule.left() < inner.right() && rule.right() > inner.left();
            const bool down = rule.width() < 1 && rule.left() > inner.left() && rule.left() < inner.right() &&
                              rule.top() < inner.bottom() && rule.bottom() > inner.top();
            if (across || down)
                faults << QStringLiteral("a rule at %1,%2-%3,%4 through ")
                                  .arg(rule.left(), 0, 'f', 0)
                                  .arg(rule.top(), 0, 'f', 0)
                                  .arg(rule.right(), 0, 'f', 0)
                                  .arg(rule.bottom(), 0, 'f', 0) +
                              where(t);
        }
    }
    return faults;
}

// The first text of the page that holds the value, null when none does.
const LaidText* rowOf(const QVector<LaidText>& texts, const QString& value) {
    for (const LaidText& t : texts)
        if (t.text.contains(value)) return &t;
    return nullptr;
}

// The lines of one page that stand outside the form's frame: the cell between the rules
// just above and just below the page's first line holds every line of the page.
QStringList outsideTheFrame(const PrintedPage& page, const QVector<const LaidText*>& rows) {
    constexpr double kHair = 12;
    if (rows.isEmpty()) return {};
    const QRectF first = rows.first()->ink;
    double top = -1, bottom = -1;
    for (const PageOp& op : page.ops) {
        if (op.kind != PageOp::Kind::Line || std::abs(op.from.y() - op.to.y()) >= 1) continue;
        const double y = op.from.y();
        if (std::min(op.from.x(), op.to.x()) > first.left() || std::max(op.from.x(), op.to.x()) < first.right())
            continue;
        if (y <= first.center().y() && (top < 0 || y > top)) top = y;
        if (y > first.center().y() && (bottom < 0 || y < bottom)) bottom = y;
    }
    QStringList faults;
    for (const LaidText* row : rows) {
        if (bottom >= 0 && row->ink.bottom() > bottom + kHair)
            faults << QStringLiteral("below the frame's rule at %1: ").arg(bottom, 0, 'f', 0) + where(*row);
        if (top >= 0 && row->ink.top() < top - kHair)
            faults << QStringLiteral("above the frame's rule at %1: ").arg(top, 0, 'f', 0) + where(*row);
    }
    return faults;
}

// The figure printed after a label on its row: the last number before the next text
// that is not a number, a rate's "%" passed over; 0 when the label's figure prints
// nothing (a zero), none when the label is not on the page.
std::optional<Decimal> figureAfter(const QVector<LaidText>& texts, const QString& label) {
    static const QRegularExpression number(QStringLiteral("^\\(?-?[\\d,]+\\.\\d\\d\\)?$"));
    const LaidText* at = nullptr;
    for (const LaidText& t : texts)
        if (t.text.trimmed() == label) at = &t;
    if (!at) return std::nullopt;
    QVector<const LaidText*> row;
    for (const LaidText& t : texts)
        if (&t != at && t.ink.left() > at->ink.right() && t.ink.top() < at->ink.bottom() &&
            t.ink.bottom() > at->ink.top())
            row << &t;
    std::sort(row.begin(), row.end(),
              [](const LaidText* a, const LaidText* b) { return a->ink.left() < b->ink.left(); });
    Decimal figure;
    for (const LaidText* t : row) {
        const QString text = t->text.trimmed();
        if (text == QLatin1String("%")) continue;
        if (!number.match(text).hasMatch()) break;
        QString bare = text;
        bare.remove(QLatin1Char(','));
        const bool negative = bare.startsWith(QLatin1Char('('));
        bare.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        figure = Decimal::parse(bare).value_or(Decimal());
        if (negative) figure = -figure;
    }
    return figure;
}

// Figures a field's width cut short of their places ("987,654,321."), and texts that
// start inside the form's frame (its leftmost to its rightmost rule down the page) and
// reach out of it.
QStringList cutOrOutsideTheForm(const PrintedPage& page, const QVector<LaidText>& texts) {
    constexpr double kHair = 12;
    static const QRegularExpression cut(QStringLiteral("^\\(?-?\\d{1,3}(,\\d{3})+(\\.\\d?)?$"));
    double left = -1, right = -1;
    for (const PageOp& op : page.ops)
        if (op.kind == PageOp::Kind::Line && std::abs(op.from.x() - op.to.x()) < 1) {
            left = left < 0 ? op.from.x() : std::min(left, op.from.x());
            right = std::max(right, op.from.x());
        }
    QStringList out;
    for (const LaidText& t : texts) {
        if (cut.match(t.text.trimmed()).hasMatch()) out << QStringLiteral("a figure cut short: ") + where(t);
        const bool starts = t.ink.left() > left && t.ink.left() < right;
        const bool ends = t.ink.right() > left && t.ink.right() < right;
        if (left >= 0 && (starts != ends) && t.ink.right() > left + kHair && t.ink.left() < right - kHair)
            out << QStringLiteral("out of the form's frame %1-%2: ").arg(left).arg(right) + where(t);
    }
    return out;
}

// The sums a page's figures must make, each told when its labels are on the page and the
// figures beside them do not add up.
QStringList figuresThatDoNotAddUp(const QVector<LaidText>& texts) {
    const auto f = [&](const char* label) { return figureAfter(texts, u8(label)); };
    const auto first = [&](std::initializer_list<const char*> labels) {
        for (const char* l : labels)
            if (const auto v = f(l)) return v;
        return std::optional<Decimal>();
    };
    QStringList out;
    const auto expect = [&](const char* what, std::optional<Decimal> got, std::optional<Decimal> want) {
        if (got && want && *got != *want)
            out << QStringLiteral("%1: %2, not %3").arg(u8(what), got->toString(2), want->toString(2));
    };
    const auto sum = [](std::optional<Decimal> a, std::optional<Decimal> b, int sign) {
        return a && b ? std::optional<Decimal>(sign > 0 ? *a + *b : *a - *b) : std::nullopt;
    };
    expect("หลังหักส่วนลด", f("หลังหักส่วนลด"), sum(first({"รวมเงิน", "ยอดเงิน", "จำนวนเงิน"}), f("ส่วนลด"), -1));
    expect("ยอดหลังหักส่วนลด", f("ยอดหลังหักส่วนลด"), sum(f("ผลต่าง"), f("ส่วนลดการค้า"), -1));
    const std::optional<Decimal> vat = first({"ภาษีมูลค่าเพิ่ม"});
    expect("รวมทั้งสิ้น", f("รวมทั้งสิ้น"), sum(first({"ยอดหลังหักส่วนลด", "หลังหักส่วนลด", "จำนวนเงิน"}), vat, +1));
    expect("ยอดสุทธิ", f("ยอดสุทธิ"), sum(f("รวมทั้งสิ้น"), first({"หักภาษี ณ ที่จ่าย", "หัก ณ ที่จ่าย"}), -1));
    expect("รับสุทธิ", f("รับสุทธิ"),
           sum(sum(sum(first({"รวมทั้งสิ้น", "รวมเงิน"}), f("รายได้อื่น"), +1), f("ค่าใช้จ่ายอื่น"), -1), f("ภาษีหัก ณ ที่จ่าย"), -1));
    return out;
}

using printtest::Item;
using printtest::kItems;

constexpr int kLongest = 45;  // lines of the longest document printed

// Line `index` of a long document: products P01 to P45, without description lines.
Item plainItem(int index) {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> c;
        for (int i = 1; i <= kLongest; ++i)
            c.push_back(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
        return c;
    }();
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 1; i <= kLongest; ++i) n.push_back((u8("สินค้าลำดับ ") + QString::number(i)).toStdString());
        return n;
    }();
    return {codes.at(index).c_str(), names.at(index).c_str(), "1", "10", "0", "10", "", ""};
}

class ShippedTemplateLayoutTest : public printtest::PrintedCompanyTest {
protected:
    void SetUp() override {
        PrintedCompanyTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        conn.Execute(QStringLiteral("UPDATE tb_sys_docruning SET running_yn = 0"));
        conn.Execute(QStringLiteral("INSERT INTO tb_ic_store (storeid, storename) VALUES ('S2', ?)"), {u8("คลังสำรอง")});
        // Two debts of the person on each side: IV-1 1,070.00 and IV-2 200.00.
        for (const char* t : {"tb_ar_createar", "tb_ap_createap"}) {
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, duedate, personid, taxno, taxdate, "
                                        "afterdiscount, basevat, amountvat) VALUES ('SAL', 'IV-1', '2024-02-01', "
                                        "'2024-03-02', 'C01', 'TX-1', '2024-02-03', 1000, 1000, 70)")
                             .arg(QLatin1String(t)));
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                        "amountvat) VALUES ('AR', 'IV-2', '2024-02-05', 'C01', 'TX-2', 200, 0)")
                             .arg(QLatin1String(t)));
        }
        for (const char* status : {"S", "P"})
            conn.Execute(QStringLiteral("INSERT INTO tb_vat_doctax (apprecord, doctype, docno_ref, taxno, taxdate, "
                                        "personid, statustax, amount) VALUES ('X', 'X', 'ORIG', 'INV-9', '2024-02-01', "
                                        "'C01', ?, 5000)"),
                         {QLatin1String(status)});
        // A second person on each side with a long list of open debts, BV-01 to BV-45.
        for (const char* t : {"tb_ar_person", "tb_ap_person"})
            conn.Execute(
                QStringLiteral("INSERT INTO %1 (id, prefixid, name) VALUES ('C02', '01', ?)").arg(QLatin1String(t)),
                {u8("ลูกค้าประจำ")});
        for (int i = 1; i <= kLongest; ++i)
            for (const char* t : {"tb_ar_createar", "tb_ap_createap"})
                conn.Execute(
                    QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                   "amountvat) VALUES ('AR', ?, '2024-02-10', 'C02', ?, 100, 0)")
                        .arg(QLatin1String(t)),
                    {QStringLiteral("BV-%1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("TB-%1").arg(i, 2, 10, QLatin1Char('0'))});
        for (int i = int(std::size(kItems)); i < kLongest; ++i) {
            const Item it = plainItem(i);
            conn.Execute(QStringLiteral("INSERT INTO tb_ic_product (productid, productname, default_unit) "
                                        "VALUES (?, ?, 'U1')"),
                         {u8(it.code), u8(it.name)});
        }
        for (int i = 1; i <= kLongest; ++i)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES (?, ?, 5, 0)"),
                {QStringLiteral("5%1").arg(100 + i), u8("ค่าใช้จ่ายหมวด ") + QString::number(i)});
        conn.Execute(QStringLiteral("INSERT INTO tb_sys_person (id, prefixid, name) VALUES ('E1', '02', ?)"),
                     {u8("สมชาย เบิกของ")});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_book (bookid, bookname, formname) VALUES ('JV', ?, "
                                    "'VOUCHER.VOU')"),
                     {u8("สมุดรายวันทั่วไป")});
        conn.Execute(
            QStringLiteral("INSERT INTO tb_gl_accchart (accno, accname, typeid, flag) VALUES ('1110', ?, 1, 0), "
                           "('4100', ?, 4, 0), ('2150', ?, 2, 0)"),
            {u8("เงินสด"), u8("รายได้จากการขาย"), u8("ภาษีขาย")});
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', 'JV-1', ?, ?, 1070, 1)"),
                     {QDate(2024, 3, 15), u8("ขายสินค้าเงินสด")});
        const struct {
            const char *accno, *dr, *cr;
        } voucher[] = {{"1110", "1070", "0"}, {"4100", "0", "1000"}, {"2150", "0", "70"}};
        int row = 0;
        for (const auto& l : voucher)
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                               "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', 'JV-1', ?, '-', '-', ?, ?, ?)"),
                {QLatin1String(l.accno), QVariant::fromValue(dec(l.dr)), QVariant::fromValue(dec(l.cr)), ++row});
    }

    // ---- a stored document of several lines for each print code ----

    QString docno;  // of the document being printed

    // The grand total the document is printed at, with a discount of about a tenth before
    // it and VAT at 7% on the rest; none: the sample's own figures.
    std::optional<Decimal> amount;
    int amountDocs = 0;  // printed at an amount, for their numbers
    struct Figures {
        Decimal gross, discount, after, vat, total;
    };
    Figures figures() const {
        Figures f;
        f.total = *amount;
        f.after = (f.total * Decimal(100) / Decimal(107)).rounded(2);
        f.vat = f.total - f.after;
        f.discount = (f.after / Decimal(9)).rounded(2);
        f.gross = f.after + f.discount;
        return f;
    }
    // The one line of a document printed at the amount, priced at `price`.
    std::string linePrice;
    Item amountItem(const Decimal& price) {
        linePrice = price.toString(2).toStdString();
        return {kItems[0].code, kItems[0].name, "1", linePrice.c_str(), "0", linePrice.c_str(), "", ""};
    }
    // A debt of C03 standing open at the amount, as a sale on credit.
    void storeAmountDebt() {
        const Figures f = figures();
        for (const char* t : {"tb_ar_createar", "tb_ap_createap"}) {
            conn.Execute(QStringLiteral("DELETE FROM %1 WHERE personid = 'C03'").arg(QLatin1String(t)));
            conn.Execute(QStringLiteral("INSERT INTO %1 (apprecord, docno, docdate, personid, taxno, afterdiscount, "
                                        "amountvat) VALUES ('SAL', 'AM-1', '2024-02-12', 'C03', 'TM-1', ?, ?)")
                             .arg(QLatin1String(t)),
                         {QVariant::fromValue(f.after), QVariant::fromValue(f.vat)});
        }
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit WHERE docno = 'AM-1'"));
        conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit_sub WHERE docno = 'AM-1'"));
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, duedate, credit_term, saleid, "
                                    "personid, afterdiscount, discount, discount_percent, vatrate, amountvat) VALUES "
                                    "('AM-1', '2024-02-12', '2024-03-13', 30, 'S01', 'C03', ?, ?, 0, 7, ?)"),
                     {QVariant::fromValue(f.after), QVariant::fromValue(f.discount), QVariant::fromValue(f.vat)});
        conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit_sub (docno, productid, productname, unit, quantity, "
                                    "priceperunit, discount, total, rowitem) VALUES ('AM-1', 'P01', ?, 'U1', 1, ?, 0, "
                                    "?, 1)"),
                     {u8(kItems[0].name), QVariant::fromValue(f.gross), QVariant::fromValue(f.gross)});
    }

    std::unique_ptr<PrintSource> trading(const TradingKindRow& k, const QVector<Item>& items) {
        QStringList columns;
        QVariantList values;
        const auto add = [&](const char* column, const QVariant& value) {
            if (!k.hasColumn(QLatin1String(column))) return;
            columns << QLatin1String(column);
            values << value;
        };
        const auto money = [](const char* s) { return QVariant::fromValue(dec(s)); };
        add("docno", docno);
        add("docdate", QDate(2024, 3, 15));
        add("taxno", QStringLiteral("TX-9"));
        add("personid", QStringLiteral("C01"));
        add("saleid", QStringLiteral("S01"));
        add("description", u8("ซื้อขายประจำเดือน"));
        add("docno_po", QStringLiteral("PO-77"));
        add("vattype", 0);
        add("vatrate", money("7"));
        if (amount) {
            const Figures f = figures();
            add("afterdiscount", QVariant::fromValue(f.after));
            add("amount", QVariant::fromValue(f.after));
            add("amountvat", QVariant::fromValue(f.vat));
            add("discount", QVariant::fromValue(f.discount));
        } else {
            add("afterdiscount", money("575"));
            add("amount", money("575"));
            add("amountvat", money("40.25"));
        }
        add("credit_term", 30);
        add("duedate", QDate(2024, 4, 14));
        add("taxno_ref", QStringLiteral("TX-OLD"));
        add("taxdate_ref", QDate(2024, 2, 1));
        // A note at an amount corrects an invoice of twice its lines.
        add("taxvalue_ref", amount ? QVariant::fromValue(figures().gross * Decimal(2)) : money("1000"));
        add("pay_chash", amount ? QVariant::fromValue(figures().total - Decimal(30)) : money("585.25"));
        add("pay_psd", money("30"));
        add("remark_1", u8("ส่งของภายในเจ็ดวัน"));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        conn.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(k.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
        int row = 0;
        for (const Item& it : items)
            conn.Execute(QStringLiteral("INSERT INTO %1 (docno, productid, productname, storeid, quantity, "
                                        "priceperunit, discount, total, unit, desc_1, desc_3, rowitem) "
                                        "VALUES (?, ?, ?, 'S1', ?, ?, ?, ?, 'U1', ?, ?, ?)")
                             .arg(k.lineTable()),
                         {docno, u8(it.code), u8(it.name), money(it.quantity), money(it.price), money(it.discount),
                          money(it.total), u8(it.desc1), u8(it.desc3), ++row});
        std::optional<TradingDocument> d = TradingDocumentStore(conn).load(k.kind, docno);
        EXPECT_TRUE(d.has_value());
        return std::make_unique<TradingDocumentSource>(conn, d.value_or(TradingDocument()), true);
    }

    std::unique_ptr<PrintSource> order(OrderKind kind, const QVector<Item>& items) {
        OrderDocument d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.personid = QStringLiteral("C01");
        if (d.row().isSale()) {
            d.saleid = QStringLiteral("S01");
            d.standday = 14;
            d.enddate = QDate(2024, 3, 29);
        }
        d.senddate = QDate(2024, 3, 25);
        d.creditTerm = 30;
        d.vatrate = dec("7");
        d.description = u8("สั่งประจำเดือนมีนาคม");
        Decimal total;
        for (const Item& it : items) {
            DocumentLine line = blankLine(OrderDocument::lineDescriptor(kind));
            line.setText(salesline::ProductCode, u8(it.code));
            line.setText(salesline::Name, u8(it.name));
            line.setText(salesline::VatMark, QStringLiteral("V"));
            line.setText(salesline::Unit, QStringLiteral("U1"));
            line.setAmount(salesline::Quantity, dec(it.quantity));
            line.setAmount(salesline::Price, dec(it.price));
            line.setAmount(salesline::Discount, dec(it.discount));
            line.setAmount(salesline::Amount, dec(it.total));
            line.setText(salesline::Desc1, u8(it.desc1));
            line.setText(salesline::Desc3, u8(it.desc3));
            d.lines << line;
            total += dec(it.total);
        }
        d.total = d.calvat = d.afterDiscount = d.basevat = total;
        d.amountvat = (total * dec("7") / Decimal(100)).rounded(2);
        if (amount) {
            const Figures f = figures();
            d.discount = f.discount;
            d.afterDiscount = d.basevat = f.after;
            d.amountvat = f.vat;
        }
        Transaction tx(conn);
        OrderDocumentStore(conn).save(d, QString());
        tx.commit();
        std::optional<OrderDocument> stored = OrderDocumentStore(conn).load(kind, d.docno);
        EXPECT_TRUE(stored.has_value());
        return std::make_unique<OrderDocumentSource>(conn, stored.value_or(d), true);
    }

    std::unique_ptr<PrintSource> stock(StockKind kind, const QVector<Item>& items) {
        StockDocument d;
        d.kind = kind;
        d.docno = docno;
        d.sign = QStringLiteral("+");
        d.docdate = QDate(2024, 3, 15);
        d.description = u8("เบิกใช้ในโรงงาน");
        if (d.row().hasEmployee) d.empid = QStringLiteral("E1");
        for (const Item& it : items) {
            DocumentLine line = blankLine(StockDocument::lineDescriptor(kind));
            line.setText(stockline::ProductCode, u8(it.code));
            line.setText(stockline::Name, u8(it.name));
            line.setText(stockline::Store, QStringLiteral("S1"));
            line.setText(stockline::Unit, QStringLiteral("U1"));
            line.setAmount(stockline::Quantity, dec(it.quantity));
            line.setAmount(stockline::Cost, dec(it.price));
            StockDocument::followLine(kind, line, stockline::Cost);
            d.lines << line;
        }
        Transaction tx(conn);
        StockDocumentStore(conn).save(d, {});
        tx.commit();
        std::optional<StockDocument> stored = StockDocumentStore(conn).load(kind, d.key());
        EXPECT_TRUE(stored.has_value());
        return std::make_unique<StockDocumentSource>(conn, stored.value_or(d));
    }

    std::unique_ptr<PrintSource> countSheet(const QVector<Item>& items) {
        CountDocument d;
        d.kind = CountKind::Sheet;
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.description = u8("ตรวจนับสิ้นเดือน");
        for (const Item& it : items) {
            DocumentLine line = blankLine(CountDocument::lineDescriptor(CountKind::Sheet));
            line.setText(countline::ProductCode, u8(it.code));
            line.setText(countline::Name, u8(it.name));
            line.setText(countline::Store, QStringLiteral("S1"));
            line.setText(countline::Unit, QStringLiteral("U1"));
            line.setAmount(countline::Book, dec(it.quantity));
            d.lines << line;
        }
        Transaction tx(conn);
        CountDocumentStore(conn).save(d, QString());
        tx.commit();
        std::optional<CountDocument> stored = CountDocumentStore(conn).load(CountKind::Sheet, d.docno);
        EXPECT_TRUE(stored.has_value());
        return std::make_unique<CountSheetSource>(conn, stored.value_or(d));
    }

    std::unique_ptr<PrintSource> debt(DebtKind kind) {
        // An adjustment refers to a creation of its person by its delivery number: one of the
        // same amount is stored before it.
        if (const DebtKindRow& row = debtKind(kind); !row.isCreation()) {
            const QString adjusted = docno;
            docno = QStringLiteral("CR-") + adjusted;
            debt(row.side == Side::Sales ? DebtKind::ReceivableCreation : DebtKind::PayableCreation);
            docno = adjusted;
        }
        // The invoice a note corrects: of twice the note's amount when printed at one.
        conn.Execute(QStringLiteral("UPDATE tb_vat_doctax SET amount = ? WHERE taxno = 'INV-9'"),
                     {QVariant::fromValue(amount ? figures().gross * Decimal(2) : Decimal(5000))});
        DebtDocument d = DebtDocument::blank(kind);
        d.docno = docno;
        d.docdate = QDate(2024, 3, 15);
        d.duedate = QDate(2024, 4, 14);
        d.creditTerm = 30;
        d.sendno = QStringLiteral("SN-1");
        d.taxno = d.docno;
        d.taxdate = d.docdate;
        d.sendnoRef = QStringLiteral("SN-1");
        d.taxnoRef = QStringLiteral("INV-9");
        d.personid = QStringLiteral("C01");
        d.description = u8("ค่าบริการติดตั้ง");
        d.total = d.calvat = amount ? figures().gross : Decimal(1000);
        d.vatRate = Decimal(7);
        d.discount = amount ? figures().discount : Decimal(100);
        d.applyAmounts(debtAmounts(d.amountTerms()));
        Transaction tx(conn);
        DebtDocumentStore(conn).save(d, {});
        tx.commit();
        std::optional<DebtDocument> stored = DebtDocumentStore(conn).load(kind, d.key());
        EXPECT_TRUE(stored.has_value());
        return std::make_unique<DebtDocumentSource>(conn, stored.value_or(d));
    }

    // The two debts of C01, or the first `lines` of C02's.
    QVector<OpenDebt> debtsOf(Side side, int lines) {
        if (amount) return OpenDebts(conn, side).list({QStringLiteral("C03"), {}, {}, {}});
        const QVector<OpenDebt> all =
            OpenDebts(conn, side).list({lines > 0 ? QStringLiteral("C02") : QStringLiteral("C01"), {}, {}, {}});
        return lines > 0 ? all.mid(0, lines) : all;
    }

    std::unique_ptr<PrintSource> bill(Side side, int lines) {
        BillDocument b;
        b.side = side;
        b.docno = docno;
        b.docdate = QDate(2024, 3, 15);
        b.duedate = QDate(2024, 3, 31);
        b.personid = amount ? QStringLiteral("C03") : lines > 0 ? QStringLiteral("C02") : QStringLiteral("C01");
        b.description = u8("วางบิลประจำเดือน");
        for (const OpenDebt& d : debtsOf(side, lines)) b.lines << BillDocument::lineOf(side, d);
        return std::make_unique<BillSource>(conn, b);
    }

    // Settles the debts of debtsOf(); as a delivery note, the credit sale IV-1 of C01 with
    // its two items, or with `lines` items.
    bool saleStored = false;
    std::unique_ptr<PrintSource> settlement(Side side, bool likeDeliveryNote, int lines) {
        Settlement s;
        s.side = side;
        s.docno = docno;
        s.docdate = QDate(2024, 3, 15);
        s.remark1 = u8("ชำระตามใบวางบิล");
        const QVector<OpenDebt> debts = debtsOf(side, likeDeliveryNote ? 0 : lines);
        s.personid = debts.value(0).personid;
        for (const OpenDebt& d : debts)
            if (!likeDeliveryNote || d.key.module == QLatin1String("SAL")) {
                s.lines << Settlement::lineOf(d);
                s.payCash += d.open;
            }
        if (lines == 0 && !amount) s.payCash = dec("1270");
        if (likeDeliveryNote && !amount) {
            if (!saleStored)
                conn.Execute(
                    QStringLiteral("INSERT INTO tb_sal_saledebit (docno, docdate, duedate, credit_term, saleid, "
                                   "personid, afterdiscount, discount, discount_percent, vatrate, amountvat) "
                                   "VALUES ('IV-1', '2024-02-01', '2024-03-02', 30, 'S01', 'C01', 1000, 0, 0, 7, "
                                   "70)"));
            saleStored = true;
            conn.Execute(QStringLiteral("DELETE FROM tb_sal_saledebit_sub WHERE docno = 'IV-1'"));
            const int items = lines > 0 ? lines : 2;
            for (int row = 1; row <= items; ++row) {
                const int qty = lines > 0 ? 1 : row == 1 ? 2 : 8;
                conn.Execute(QStringLiteral("INSERT INTO tb_sal_saledebit_sub (docno, productid, productname, unit, "
                                            "quantity, priceperunit, discount, total, rowitem) SELECT 'IV-1', "
                                            "productid, productname, 'U1', ?, 125, 0, ?, ? FROM tb_ic_product WHERE "
                                            "productid = ?"),
                             {qty, qty * 125, row, QStringLiteral("P%1").arg(row, 2, 10, QLatin1Char('0'))});
            }
        }
        return std::make_unique<SettlementSource>(conn, s, likeDeliveryNote);
    }

    // A posted journal voucher: JV-1 of three lines, or one of `lines` lines on the
    // accounts 5101 onwards.
    std::unique_ptr<PrintSource> voucher(int lines) {
        if (amount) {
            conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans WHERE docno = 'JV-AM'"));
            conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub WHERE docno = 'JV-AM'"));
            conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, "
                                        "total, postgl) VALUES ('GL', 'JV', 'JV-AM', ?, ?, ?, 1)"),
                         {QDate(2024, 3, 15), u8("ขายสินค้าเงินสด"), QVariant::fromValue(*amount)});
            int row = 0;
            for (const char* accno : {"1110", "4100"}) {
                const bool debit = row == 0;
                conn.Execute(QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, "
                                            "projectid, amountdr, amountcr, rowitem) VALUES ('GL', 'JV', 'JV-AM', ?, "
                                            "'-', '-', ?, ?, ?)"),
                             {QLatin1String(accno), QVariant::fromValue(debit ? *amount : Decimal()),
                              QVariant::fromValue(debit ? Decimal() : *amount), ++row});
            }
            return std::make_unique<JournalVoucherSource>(conn, QStringLiteral("JV"), QStringLiteral("JV-AM"));
        }
        if (lines == 0)
            return std::make_unique<JournalVoucherSource>(conn, QStringLiteral("JV"), QStringLiteral("JV-1"));
        const QString no = QStringLiteral("JV-%1").arg(lines);
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, "
                                    "postgl) VALUES ('GL', 'JV', ?, ?, ?, ?, 1)"),
                     {no, QDate(2024, 3, 15), u8("ค่าใช้จ่ายประจำเดือน"), lines * 100});
        for (int row = 1; row <= lines; ++row) {
            const bool debit = row < lines;
            conn.Execute(
                QStringLiteral("INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, "
                               "amountdr, amountcr, rowitem) VALUES ('GL', 'JV', ?, ?, '-', '-', ?, ?, ?)"),
                {no, QStringLiteral("5%1").arg(100 + row), debit ? 100 : 0, debit ? 0 : (lines - 1) * 100, row});
        }
        return std::make_unique<JournalVoucherSource>(conn, QStringLiteral("JV"), no);
    }

    std::unique_ptr<PrintSource> otherIncome(OtherKind kind) {
        conn.Execute(QStringLiteral("DELETE FROM tb_gl_template WHERE tempid = 'T1'"));
        conn.Execute(QStringLiteral("INSERT INTO tb_gl_template (tempid, tempname) VALUES ('T1', 'none')"));
        OtherIncomeExpense d;
        d.kind = kind;
        d.docno = docno;
        d.docdate = d.taxdate = QDate(2024, 3, 15);
        d.taxno = amount ? docno : QStringLiteral("TAX-1");
        d.personid = QStringLiteral("C01");
        d.description = u8("ค่าเช่าป้าย");
        d.amounts.total = d.amounts.calvat = amount ? figures().gross : dec("10000");
        if (amount) d.amounts.discount = DocumentDiscount::amount(figures().discount);
        d.amounts.withholdingPercent = dec("3");
        d.tempid = QStringLiteral("T1");
        d.ledger.post = false;
        Transaction tx(conn);
        OtherIncomeExpenseStore(conn).save(d, {});
        tx.commit();
        return std::make_unique<OtherIncomeExpenseSource>(conn, *OtherIncomeExpenseStore(conn).load(kind, d.docno));
    }

    // The source of a shipped template and the values that stand first on each of its
    // detail lines, in order: the sample document (`lines` 0), or a document of that many
    // lines without description lines.
    struct Printed {
        std::unique_ptr<PrintSource> source;
        QStringList lines;
    };
    Printed documentFor(const QString& code, int lines) {
        docno = QStringLiteral("DOC-%1-%2").arg(code).arg(lines);
        if (amount) docno = QStringLiteral("AM-%1-%2").arg(code).arg(++amountDocs);
        QVector<Item> items(std::begin(kItems), std::end(kItems));
        QStringList codes = {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03")};
        QStringList debts = {QStringLiteral("IV-1"), QStringLiteral("IV-2")};
        if (amount) {
            // One line: the gross before the discount, or for a stock document the amount.
            const bool stockCode = code.startsWith(QLatin1Char('W'));
            items = {amountItem(stockCode ? *amount : figures().gross)};
            codes = {QStringLiteral("P01")};
            debts = {QStringLiteral("AM-1")};
            storeAmountDebt();
        } else if (lines > 0) {
            items.clear();
            codes.clear();
            debts.clear();
            for (int i = 0; i < lines; ++i) {
                items << plainItem(i);
                codes << QString::fromUtf8(items.last().code);
                debts << QStringLiteral("BV-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            }
        }
        for (const TradingKindRow& k : tradingKinds())
            if (k.printCode == code) return {trading(k, items), codes};
        if (code == QLatin1String("P1")) return {order(OrderKind::PurchaseOrder, items), codes};
        if (code == QLatin1String("S1")) return {order(OrderKind::Quotation, items), codes};
        for (const StockKind kind : {StockKind::OpeningStock, StockKind::GoodsIssue, StockKind::IssueReturn,
                                     StockKind::FinishedReceipt, StockKind::FinishedReturn, StockKind::Adjustment})
            if (stockKind(kind).printCode == code) return {stock(kind, items), codes};
        if (code == QLatin1String("W6")) return {countSheet(items), codes};
        for (const DebtKindRow& k : debtKinds())
            if (k.printCode == code) return {debt(k.kind), {}};
        if (code == QLatin1String("AR4")) return {bill(Side::Sales, lines), debts};
        if (code == QLatin1String("AP4")) return {bill(Side::Purchase, lines), debts};
        if (code == QLatin1String("AR5")) return {settlement(Side::Sales, false, lines), debts};
        if (code == QLatin1String("AR5S"))
            return {settlement(Side::Sales, true, lines), lines > 0 ? codes : codes.mid(0, 2)};
        if (code == QLatin1String("AP5")) return {settlement(Side::Purchase, false, lines), debts};
        if (code == QLatin1String("E1")) return {otherIncome(OtherKind::Income), {}};
        if (code == QLatin1String("E2")) return {otherIncome(OtherKind::Expense), {}};
        if (code == QLatin1String("VOU")) {
            QStringList accounts = {QStringLiteral("1110"), QStringLiteral("4100"), QStringLiteral("2150")};
            if (lines > 0) {
                accounts.clear();
                for (int i = 1; i <= lines; ++i) accounts << QStringLiteral("5%1").arg(100 + i);
            }
            return {voucher(lines), accounts};
        }
        if (code == QLatin1String("LT"))
            return {std::make_unique<LetterSource>(conn, Side::Sales, QStringLiteral("C01"), u8("ขอแจ้งย้ายสำนักงาน")),
                    {}};
        return {};
    }
};

// Each template with detail lines prints the sample document, a full page and a page and
// one line; the others the sample only.
TEST_P(ShippedTemplateLayoutTest, EachLineStandsOnItsOwnRowInsideTheFrameAndNoTextCoversAnother) {
    const QStringList names = defaultTemplateNames();
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        const QString code = printCodeOf(name);
        const int perPage = FormPrintJob::rowsPerPageOf(name);
        ASSERT_GT(perPage, 0) << name.toStdString();
        ASSERT_LT(perPage, kLongest) << name.toStdString();
        const bool detail = sectionsOfCode(code).detail;
        const struct {
            const char* what;
            int lines;
            int pages;
        } cases[] = {{"the sample", 0, 1}, {"a full page", perPage, 1}, {"a page and a line", perPage + 1, 2}};
        for (const auto& c : cases) {
            if (!detail && c.lines > 0) continue;
            SCOPED_TRACE((name + QStringLiteral(", ") + QLatin1String(c.what)).toStdString());
            auto [source, lines] = documentFor(code, c.lines);
            ASSERT_TRUE(source) << "no document for the template";
            if (detail && c.lines > 0) {
                EXPECT_EQ(source->rowCount(), c.lines);
            } else if (detail) {
                EXPECT_GE(source->rowCount(), 2);
            }
            FormPrintJob job(name, source.get());
            QVector<PrintDiagnostic> failed;
            job.setDiagnosticHandler([&](const PrintDiagnostic& d) { failed << d; });
            PageList pages;
            ASSERT_TRUE(job.run(pages));
            EXPECT_TRUE(failed.isEmpty()) << failed.value(0).text().toStdString();
            ASSERT_EQ(pages.pages.size(), c.pages);

            QStringList faults;
            QVector<QVector<LaidText>> laid;
            for (const PrintedPage& page : pages.pages) {
                faults << layoutFaults(page);
                laid << laidTexts(page);
                // The sample's stored figures are its lines' (the longer documents keep the sample's).
                if (c.lines == 0) faults << figuresThatDoNotAddUp(laid.last());
                // The amount in words carries its own brackets.
                for (const LaidText& t : laid.last())
                    EXPECT_FALSE(t.text.contains(QStringLiteral("(("))) << where(t).toStdString();
                QVector<const LaidText*> rows;
                for (const QString& line : lines)
                    if (const LaidText* row = rowOf(laid.last(), line)) rows << row;
                faults << outsideTheFrame(page, rows);
            }
            // Every line, in order: below the one before on its page, or on a later page.
            qsizetype page = 0;
            double above = -1;
            for (const QString& line : lines) {
                const LaidText* row = nullptr;
                qsizetype p = page;
                while (p < laid.size() && !(row = rowOf(laid[p], line))) ++p;
                if (!row) {
                    faults << QStringLiteral("not printed after the line before it: ") + line;
                    continue;
                }
                if (p == page && row->ink.top() <= above)
                    faults << QStringLiteral("not below the line before it: ") + where(*row);
                page = p;
                above = row->ink.top();
            }
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// The number fields a template prints, by slot.
QSet<int> numberFields(const QString& templateName) {
    QFile file(QStringLiteral(":/FormPrint/") + templateName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression field(QStringLiteral("\\{\\{&N(\\d+),"));
    QSet<int> out;
    for (const QRegularExpressionMatch& m : field.globalMatch(QString::fromLatin1(file.readAll())))
        out.insert(m.captured(1).toInt());
    return out;
}

// The largest amount the program stores in any of the columns a number field is filled
// from (an amount, a quantity, a price, a rate: the money columns of the schema registry),
// 99,999,999,999,999.9999: what a field's source can hold, not what its width shows.
Decimal largestStoredAmount() {
    const schema::Column* money =
        schema::Registry::instance().table(QStringLiteral("tb_sal_saledebit_sub"))->column(QStringLiteral("total"));
    return *Decimal::parse(QString(money->length - money->scale, QLatin1Char('9')) + QLatin1Char('.') +
                           QString(money->scale, QLatin1Char('9')));
}

// A document's source with every number field of its template at the largest it holds.
class LargestFigures : public PrintSource {
public:
    LargestFigures(PrintSource& source, const QSet<int>& fields) : m_source(source), m_fields(fields) {}
    QString name() const override { return m_source.name(); }
    QString sectionName(PrintSection section) const override { return m_source.sectionName(section); }
    void fillHeader(PrintSlots& values) override {
        m_source.fillHeader(values);
        largest(values);
    }
    int rowCount() const override { return m_source.rowCount(); }
    void fillRow(int row, PrintSlots& values) override {
        m_source.fillRow(row, values);
        largest(values);
    }
    void fillFooter(PrintSlots& values) override {
        m_source.fillFooter(values);
        largest(values);
    }
    std::optional<DescriptionLines> descriptionLines() const override { return m_source.descriptionLines(); }
    QStringList rowDescriptions(int row) const override { return m_source.rowDescriptions(row); }

private:
    void largest(PrintSlots& values) const {
        for (const int slot : m_fields)
            if (slot < PrintSlots::kNumbers) values.n[slot] = largestStoredAmount();
    }
    PrintSource& m_source;
    QSet<int> m_fields;
};

// The shipped templates that print amounts, each a case of the suite below.
QStringList templatesWithAmounts() {
    QStringList out;
    for (const QString& name : defaultTemplateNames()) {
        const QString code = printCodeOf(name);
        if (code != QLatin1String("LT") && code != QLatin1String("W6")) out << name;  // no amount printed
    }
    return out;
}

// One shipped template of templatesWithAmounts() a test.
class ShippedTemplateAmountsTest : public ShippedTemplateLayoutTest {};

// A template printed at amounts an office meets up to a document's total of
// 99,999,999,999.99, with a discount where the document has one: the amount in words and
// every figure inside its room and the paper, no text over another, the figures adding up
// to the total, the total whole in the PDF and every figure of the PDF whole on one row
// with its two places, clear of its neighbours and of the rules beside it, never below
// 7 pt, a rate at its template's size with its " %" a blank after it. Past that total, and
// with every number field at the largest its source holds: printed so, or refused as a whole
// in Thai naming each figure that cannot be, nothing printed.
TEST_P(ShippedTemplateAmountsTest, EveryAmountStaysInsideItsRoomAndTheFiguresAddUp) {
    for (const char* t : {"tb_ar_person", "tb_ap_person"})
        conn.Execute(
            QStringLiteral("INSERT INTO %1 (id, prefixid, name) VALUES ('C03', '01', ?)").arg(QLatin1String(t)),
            {u8("ลูกค้ารายใหญ่")});
    static const QRegularExpression places(QStringLiteral("\\d\\.(\\d*)"));
    // A figure as a field's pattern shows it ("100,000,000,000,000.00", a count's
    // "100000000000000"), the largest stored amount or the total past the forms' room.
    static const QRegularExpression refusal(u8("^พิมพ์ไม่ได้: ตัวเลข (100[0,]*(\\.00)?|[\\d,]+\\.\\d\\d) ของช่อง &N\\d+ "));
    const QString name = caseName();
    const QString code = printCodeOf(name);
    // The last two past what the forms give room for: printed whole and clear, or refused.
    const char* const amounts[] = {"123456.78",      "377777.77",      "1234567.89",      "7777777.77",
                                   "77777777.77",    "987654321.99",   "3177777777.77",   "12345678901.23",
                                   "20512031609.40", "99999999999.99", "123456789012.34", nullptr};
    for (const char* a : amounts) {
        const bool largest = a == nullptr;
        amount = dec(largest ? "99999999999.99" : a);
        const bool mayRefuse = largest || *amount > dec("99999999999.99");
        SCOPED_TRACE((name + QStringLiteral(" at ") +
                      (largest ? QStringLiteral("the largest each field's source holds") : QLatin1String(a)))
                         .toStdString());
        auto [document, lines] = documentFor(code, 0);
        ASSERT_TRUE(document) << "no document for the template";
        LargestFigures atLargest(*document, numberFields(name));
        PrintSource* source = largest ? &atLargest : document.get();
        FormPrintJob job(name, source);
        QVector<PrintDiagnostic> failed;
        job.setDiagnosticHandler([&](const PrintDiagnostic& d) { failed << d; });
        PageList pages;
        const bool printed = job.run(pages);
        const QString pdf = tempPath() + QStringLiteral("/amount.pdf");
        QFile::remove(pdf);
        if (mayRefuse && !printed) {
            // Refused: each figure named with its field and line, and nothing printed.
            EXPECT_TRUE(pages.pages.isEmpty());
            ASSERT_FALSE(failed.isEmpty());
            for (const PrintDiagnostic& d : failed) {
                EXPECT_GT(d.line, 0) << d.text().toStdString();
                EXPECT_TRUE(refusal.match(d.message).hasMatch()) << d.text().toStdString();
            }
            EXPECT_FALSE(printToPdf(job, pdf));
            EXPECT_FALSE(QFileInfo(pdf).size() > 0) << "a refused print wrote a PDF";
            continue;
        }
        if (!printed) {
            QStringList why;
            for (const PrintDiagnostic& d : failed) why << d.text();
            ADD_FAILURE() << "refused: " << why.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_TRUE(failed.isEmpty()) << failed.value(0).text().toStdString();
        QStringList faults;
        bool total = false;
        QVector<PdfRule> rules;
        for (qsizetype p = 0; p < pages.pages.size(); ++p) {
            const PrintedPage& page = pages.pages[p];
            faults << layoutFaults(page);
            const QVector<LaidText> texts = laidTexts(page);
            if (!largest) faults << figuresThatDoNotAddUp(texts);
            faults << cutOrOutsideTheForm(page, texts);
            for (const LaidText& t : texts) total = total || t.text.contains(u8("บาท"));
            for (const PageOp& op : page.ops)
                if (op.kind == PageOp::Kind::Line && std::abs(op.from.x() - op.to.x()) < 1)
                    rules.append({int(p), op.from.x() / 20, std::min(op.from.y(), op.to.y()) / 20,
                                  std::max(op.from.y(), op.to.y()) / 20});
        }
        EXPECT_TRUE(total) << "no amount in words printed";
        // The PDF's words, as a reader finds them, end inside the form's frame too.
        double frame = 0;
        for (const PageOp& op : pages.pages.value(0).ops)
            if (op.kind == PageOp::Kind::Line) frame = std::max({frame, op.from.x(), op.to.x()});
        ASSERT_TRUE(printToPdf(job, pdf));
        const QVector<PdfWord> words = pdfWords(pdf);
        const QVector<PdfTextSize> sizes = pdfTextSizes(pdf);
        bool totalWhole = largest;
        for (const PdfWord& w : words) {
            if (w.x1 * 20 > frame + 12)
                faults << QStringLiteral("a PDF word past the frame's rule at %1: \"%2\" to %3")
                              .arg(frame)
                              .arg(w.text)
                              .arg(w.x1 * 20, 0, 'f', 0);
            // Every figure of the forms shows two places: one short of them was cut.
            if (const QRegularExpressionMatch m = places.match(w.text); m.hasMatch() && m.capturedLength(1) != 2)
                faults << QStringLiteral("a PDF figure without its two places: \"%1\"").arg(w.text);
            totalWhole = totalWhole || w.text == formatNumber(*amount, QStringLiteral("#,##0.00"));
        }
        EXPECT_TRUE(totalWhole) << "the document's total not printed whole";
        // A rate's "%" stands a blank after its figure (its own side room besides), as a reader reads
        // "7.00 %", and the rate is printed at the size of the " %" its template sets beside it.
        const auto sizeAt = [&](const PdfWord& w, double from, double to) {
            for (const PdfTextSize& t : sizes)
                if (t.x > from - 0.6 && t.x < to + 0.6 && t.y >= w.y0 - 0.5 && t.y <= w.y1 + 0.5) return t.points;
            return -1.0;
        };
        for (const PdfWord& w : words) {
            if (w.text != QLatin1String("%")) continue;
            const auto rate = std::find_if(words.cbegin(), words.cend(), [&](const PdfWord& o) {
                return o.page == w.page && std::abs(o.y1 - w.y1) < 2 && places.match(o.text).hasMatch() &&
                       w.x0 - o.x1 > 0 && w.x0 - o.x1 < 8;
            });
            if (rate != words.cend()) {
                const double rateSize = sizeAt(*rate, rate->x0, rate->x0), percentSize = sizeAt(w, rate->x1, w.x0);
                if (rateSize < 0 || rateSize != percentSize)
                    faults << QStringLiteral("the rate \"%1\" at %2 pt, its \"%\" at %3 pt")
                                  .arg(rate->text)
                                  .arg(rateSize)
                                  .arg(percentSize);
                continue;
            }
            QStringList row;
            for (const PdfWord& o : words)
                if (o.page == w.page && std::abs(o.y1 - w.y1) < 2)
                    row << QStringLiteral("\"%1\" %2-%3").arg(o.text).arg(o.x0, 0, 'f', 1).arg(o.x1, 0, 'f', 1);
            faults << QStringLiteral("a \"%\" not beside its rate: ") + row.join(QStringLiteral(", "));
        }
        faults << unreadableFigures(words, rules);
        // Every text of the PDF in a size a reader reads: a text too long for its room
        // goes on more lines or the template gives it the room.
        ASSERT_FALSE(sizes.isEmpty());
        for (const PdfTextSize& t : sizes)
            if (t.points < 0)
                faults << QStringLiteral("the PDF's texts not read");
            else if (t.points < kSmallestPointSize - 0.01)
                faults << QStringLiteral("a PDF text at %1 pt, at %2,%3 pt").arg(t.points).arg(t.x).arg(t.y);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    amount.reset();
    EXPECT_TRUE(errors.isEmpty()) << errorTexts.join(QLatin1Char('\n')).toStdString();
}

// A quotation of twenty lines of 1,025,601,580.47: its sum, 20,512,031,609.40, printed
// whole beside its label, and every figure of the PDF whole and clear.
TEST_P(ShippedTemplateLayoutTest, AQuotationOfTwentyLargeLinesPrintsItsSumWhole) {
    QVector<Item> items;
    for (int i = 0; i < 20; ++i) {
        Item it = plainItem(i);
        it.price = it.total = "1025601580.47";
        items << it;
    }
    docno = QStringLiteral("Q-LARGE");
    std::unique_ptr<PrintSource> source = order(OrderKind::Quotation, items);
    FormPrintJob job(QStringLiteral("QUOTATION.S1"), source.get());
    QVector<PrintDiagnostic> failed;
    job.setDiagnosticHandler([&](const PrintDiagnostic& d) { failed << d; });
    const QString pdf = tempPath() + QStringLiteral("/quotation.pdf");
    ASSERT_TRUE(printToPdf(job, pdf)) << failed.value(0).text().toStdString();
    EXPECT_TRUE(failed.isEmpty()) << failed.value(0).text().toStdString();
    const QVector<PdfWord> words = pdfWords(pdf);
    const auto at = [&](const QString& text) {
        return std::find_if(words.cbegin(), words.cend(), [&](const PdfWord& w) { return w.text == text; });
    };
    const auto label = at(u8("รวมเงิน")), sum = at(QStringLiteral("20,512,031,609.40"));
    ASSERT_NE(label, words.cend());
    ASSERT_NE(sum, words.cend()) << "the sum not printed whole";
    EXPECT_LT(std::abs(sum->y0 - label->y0), 2) << "the sum not on its label's row";
    EXPECT_EQ(std::count_if(words.cbegin(), words.cend(),
                            [](const PdfWord& w) { return w.text == QLatin1String("1,025,601,580.47"); }),
              40)  // each line's price and amount
    ;
    QVector<PdfRule> rules;
    PageList pages;
    ASSERT_TRUE(job.run(pages));
    for (const PageOp& op : pages.pages.value(0).ops)
        if (op.kind == PageOp::Kind::Line && std::abs(op.from.x() - op.to.x()) < 1)
            rules.append(
                {0, op.from.x() / 20, std::min(op.from.y(), op.to.y()) / 20, std::max(op.from.y(), op.to.y()) / 20});
    const QStringList faults = unreadableFigures(words, rules);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

INSTANTIATE_DB_TEST(ShippedTemplateLayoutTest);
INSTANTIATE_DB_CASES(ShippedTemplateAmountsTest, templatesWithAmounts());
