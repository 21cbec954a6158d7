/*
 * Runs the line-entry area of a trading document: a line grid with its row tools, and boxes
 * underneath that show the current line. An edit goes through applyRule, which fills or prices the
 * line with the sales or purchase functions, while the grid's changed signal refreshes the boxes
 * and raises linesChanged and then changed. Lines given by setLines bypass the rule and raise
 * linesChanged(false) alone. Customer and date reach the pricing through m_context, so the owner
 * has to set the context before any edit that depends on it.
 */
#include "trading/TradingLineGrid.h"

#include "control/Inkfield.h"
#include "core/MsgBox.h"
#include "core/UserSettings.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/trading/LastPrices.h"
#include "documents/trading/PurchaseLines.h"
#include "documents/trading/SalesLines.h"
#include "documents/trading/SalesTotals.h"
#include "forms/DocumentForm.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "forms/NamedWidgets.h"
#include "forms/mLookup.h"
#include "popups/frm_Sys_Lastprice.h"
#include "popups/frm_Sys_ProductRemain.h"
#include "popups/frm_Sys_RowDescription.h"
#include "session/cSaleConstant.h"
#include "widgets/Matrixpad.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace salesline;

namespace {

// These are Windows virtual-key numbers, not Qt::Key values, which is the form setLineKey is given
// below.
constexpr int kF9 = 120;
constexpr int kF10 = 121;
const QString kAppName = QStringLiteral("Norvel Sumvera ...");
// Loading and storing the print choice must use the same application name, section and key, or a
// stored choice is not found again.
const QString kRowDescKey = QStringLiteral("ROWDESC");

}  // namespace

// Only the cash and credit sale forms price by quantity, and only the return skips the price on
// entry. The names are compared exactly, so an unknown form name gets a price on entry and no
// quantity price.
SalesGridOptions salesGridOptions(const QString& formName, const cSaleConstant& settings) {
    SalesGridOptions o;
    o.formName = formName;
    o.priceOnEntry = formName != QLatin1String("frm_Sal_Salereturn");
    o.priceByQuantity = formName == QLatin1String("frm_Sal_Salecash") || formName == QLatin1String("frm_Sal_Saledebit");
    o.editProductName = settings.editproductname();
    o.editAmount = settings.editprice();
    o.useDefaultStore = settings.storeini();
    o.defaultStore = settings.storedefault();
    return o;
}

// Both pricing switches are set off explicitly because priceOnEntry is true by default in
// SalesGridOptions.
SalesGridOptions purchaseGridOptions(const QString& formName, const LineOptions& settings) {
    SalesGridOptions o;
    o.formName = formName;
    o.side = Side::Purchase;
    o.priceOnEntry = false;
    o.priceByQuantity = false;
    o.editProductName = settings.editproductname();
    o.editAmount = settings.editprice();
    o.useDefaultStore = settings.storeini();
    o.defaultStore = settings.storedefault();
    return o;
}

// The options are moved into m_options first, so the body reads the member; the parameter is
// empty-handed by then.
TradingLineGrid::TradingLineGrid(SalesGridOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    // A descriptor given in the options wins over the side's own. The edit switches for name and
    // amount go into the side's descriptor only, so a given descriptor must already carry them.
    const LineDescriptor d = m_options.lines ? *m_options.lines
                             : m_options.side == Side::Sales
                                 ? salesLineDescriptor(m_options.editProductName, m_options.editAmount)
                                 : purchaseLineDescriptor(m_options.editProductName, m_options.editAmount);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Matrixpad1 = new LineGrid(d, QStringLiteral("Matrixpad1"), this);
    root->addWidget(Matrixpad1, 1);
    // At least eight lines show whatever else the window holds, at their rows' heights
    // (not the font's: a Thai face's line is higher than a grid row).
    Matrixpad1->grid->setShownRows(DocumentForm::kShownRows);

    cmdRowDesc = gridCommand(this, "cmdRowDesc", QStringLiteral("อธิบายรายการ"));
    chkPrintRowDesc = new QCheckBox(QStringLiteral("พิมพ์ อธิบายรายการ (ในฟอร์ม)"), this);
    chkPrintRowDesc->setObjectName(QStringLiteral("chkPrintRowDesc"));
    chkPrintRowDesc->setFocusPolicy(Qt::NoFocus);
    cmdLastPrice = gridCommand(this, "cmdLastPrice", QStringLiteral("ราคาล่าสุด"));
    cmdProductRemain = gridCommand(this, "cmdProductRemain", QStringLiteral("สินค้าคงเหลือ แยกตามคลังสินค้า"));
    Matrixpad1->tools->addWidget(cmdRowDesc);
    Matrixpad1->tools->addWidget(chkPrintRowDesc);
    Matrixpad1->tools->addWidget(cmdLastPrice);
    Matrixpad1->tools->addWidget(cmdProductRemain);

    // The current line under the grid.
    auto* detail = new QHBoxLayout;
    // Each call adds exactly two items to the row, a caption and its box. The hiding of the store
    // box below counts on that.
    auto box = [this, detail](const char* name, const QString& caption) {
        QLineEdit* e = namedShownBox(this, name);
        detail->addWidget(new QLabel(caption, this));
        detail->addWidget(e, 2);
        return e;
    };
    txtProductName = box("txtProductName", QStringLiteral("สินค้า"));
    detail->addWidget(new QLabel(QStringLiteral("หน่วยนับ"), this));
    txtunit = new LookupBox(this, QStringLiteral("txtunit"), QStringLiteral("lblUnitName"), CodeKind::Unit);
    txtunit->box()->setLocked(true);
    detail->addWidget(txtunit->row(), 1);
    txtStoreName = box("txtStoreName", QStringLiteral("คลังสินค้า"));
    // This has to run right after the store box is added, because it hides the last two items of
    // the row. With product, unit and store placed the row holds 6 items, so items 4 and 5 go: the
    // store's caption and box. After the description box it would hide that one instead.
    if (d.columns[Store].column.isEmpty()) {
        // Lines without a store show no store box.
        for (int i = detail->count() - 2; i < detail->count(); ++i) detail->itemAt(i)->widget()->hide();
    }
    txtLine_Description = box("txtLine_Description", QStringLiteral("คำอธิบาย"));
    root->addLayout(detail);

    Matrixpad1->setLineRule(
        [this](DocumentLine& line, int column, const QVariant& before) { applyRule(line, column, before); });
    // F9 is bound to the discount column alone, while F10 opens the description editor from
    // whichever column the cursor is in.
    Matrixpad1->setLineKey(kF9, Discount, [this](DocumentLine& line) { percentDiscount(line); });
    for (int c = 0; c < ColumnCount; ++c)
        Matrixpad1->setLineKey(kF10, c, [this](DocumentLine&) { editRowDescription(); });

    // The order matters: linesChanged lets the totals follow first, so a listener to changed
    // already finds totals that match the lines.
    connect(Matrixpad1, &LineGrid::changed, this, [this] {
        showRow(Matrixpad1->currentRow());
        emit linesChanged(true);
        emit changed();
    });
    connect(Matrixpad1->grid, &Matrixpad::CellEnter, this, [this] { showRow(Matrixpad1->currentRow()); });
    connect(cmdRowDesc, &QPushButton::clicked, this, &TradingLineGrid::editRowDescription);
    connect(cmdLastPrice, &QPushButton::clicked, this, &TradingLineGrid::showLastPrices);
    connect(cmdProductRemain, &QPushButton::clicked, this, &TradingLineGrid::showStock);
    // The box is also set by loadPrintChoice and while a form fills itself; m_ready keeps those
    // changes from being written back as if the user had made them.
    connect(chkPrintRowDesc, &QCheckBox::toggled, this, [this] {
        if (!m_ready) return;
        try {
            storePrintChoice();
        } catch (const std::exception&) {
            // A choice that cannot be stored stays on the box until the form closes.
        }
    });
}

DocumentLines TradingLineGrid::lines() const { return Matrixpad1->lines(); }

// The held store name is dropped so that it is read afresh for the new document. With no lines,
// row 1 lies beyond the line count and showRow empties the boxes.
void TradingLineGrid::setLines(const DocumentLines& lines) {
    m_storeCode.clear();
    Matrixpad1->setLines(lines);
    showRow(1);
    emit linesChanged(false);
}

// Counts texts, not lines: two counted lines with two and one description filled give 3. The loop
// relies on Desc1 to Desc5 being consecutive columns.
int TradingLineGrid::descriptionLineCount() const {
    int n = 0;
    for (const DocumentLine& l : lines()) {
        if (!sales::isCounted(l)) continue;
        for (int c = Desc1; c <= Desc5; ++c)
            if (!l.text(c).isEmpty()) ++n;
    }
    return n;
}

void TradingLineGrid::setGridVisible(bool visible) {
    Matrixpad1->grid->setVisible(visible);
    Matrixpad1->grid->setRedraw(visible);
}

// The former m_ready is put back rather than true, so a form that had switched it off to fill
// itself stays switched off. A missing setting reads as "0", and text that is no number also
// converts to 0, so both leave the box unticked.
void TradingLineGrid::loadPrintChoice() {
    const bool was = m_ready;
    m_ready = false;
    chkPrintRowDesc->setChecked(GetSetting(kAppName, m_options.formName, kRowDescKey, QStringLiteral("0")).toInt() !=
                                0);
    m_ready = was;
}

// Errors go to the caller; the handler of the check box catches them, and another caller has to do
// so itself.
void TradingLineGrid::storePrintChoice() const {
    SaveSetting(kAppName, m_options.formName, kRowDescKey,
                chkPrintRowDesc->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Prices a copy of the lines, so a failure leaves the grid as it was. An empty result means either
// that nothing changed or that the pricing failed, the latter after a message. The customer is the
// one passed in, not the one in m_context, but the date is the context's.
QVector<int> TradingLineGrid::reprice(const QString& customerId) {
    // A cell still being typed is taken into the lines first; otherwise its text would be missing
    // from the copy that is priced and put back.
    Matrixpad1->commit();
    DocumentLines ls = lines();
    QVector<int> rows;
    try {
        sales::SalesPricer pricer(gobjConnection());
        rows = sales::repriceLines(pricer, m_context.docDate, customerId, ls);
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("us_recalc_pricesale_allproduct"), e);
        return {};
    }
    if (rows.isEmpty()) return rows;
    const int row = Matrixpad1->currentRow();
    const int column = Matrixpad1->currentColumn();
    // The grid's own setLines is used, not this class's, which would raise linesChanged(false) and
    // make the totals load the lines instead of treating them as an edit.
    Matrixpad1->setLines(ls);
    if (row > 0) Matrixpad1->grid->GotoCell(row, column + 1);
    // The pricing counts lines from 0 and callers count rows from 1: {0, 2} is returned as {1, 3}.
    for (int& r : rows) ++r;
    showRow(Matrixpad1->currentRow());
    emit linesChanged(true);
    emit changed();
    return rows;
}

// Built anew for each use, so an edit sees the header as it is now. A quotation switches off the
// quantity price but not the price on entry, and defaultStore stays unset unless the option is on.
sales::SalesLineContext TradingLineGrid::lineContext() const {
    sales::SalesLineContext c;
    c.date = m_context.docDate;
    c.customerId = m_context.customerId;
    c.priceOnEntry = m_options.priceOnEntry;
    c.priceOnQuantity = m_options.priceByQuantity && !m_context.fromQuotation;
    if (m_options.useDefaultStore) c.defaultStore = m_options.defaultStore;
    return c;
}

// For an edit of the product code, the free text test looks at the code before the edit, since the
// line already holds the new one. For other columns it looks at the line's present code.
void TradingLineGrid::applyRule(DocumentLine& l, int column, const QVariant& before) {
    // A free text line: no product behind it, a text of its own.
    const QString code = column == ProductCode ? before.toString() : l.text(ProductCode);
    if (code.isEmpty() && sales::isCounted(l)) return;
    sales::SalesPricer pricer(gobjConnection());
    const sales::SalesLineContext ctx = lineContext();
    switch (column) {
        case ProductCode:
            try {
                fillProduct(l);
            } catch (const std::exception& e) {
                us_show_error(QStringLiteral("us_FillDetailOfProduct_Err"), e);
            }
            break;
        case Quantity: {
            // The pricing compares the new quantity with the one the line had.
            const Decimal quantity = l.amount(Quantity);
            // Example: a line with 2 has 12 typed over it. The 12 is kept in quantity, the line
            // goes back to 2, and setQuantity receives 12 while the line still says 2.
            l.values[Quantity] = before;
            try {
                sales::setQuantity(pricer, ctx, l, quantity);
            } catch (const std::exception& e) {
                us_show_error(QStringLiteral("uf_get_pricesale_pricelist"), e);
            }
            // Set again outside the try, so that the typed quantity stands even when the pricing
            // failed and left the old one in the line.
            l.setAmount(Quantity, quantity);
            break;
        }
        case Price:
        case Discount:
            try {
                sales::computeLineAmount(l);
            } catch (const std::exception& e) {
                us_show_error(QStringLiteral("us_calc_rowamount"), e);
            }
            break;
        default:
            break;
    }
}

// A sale takes the customer's level price and the product's description lines; a purchase
// starts at price 0.
void TradingLineGrid::fillProduct(DocumentLine& l) {
    const QString code = l.text(ProductCode);
    if (m_options.side == Side::Purchase) {
        // nullopt says that no default store applies, which is different from a default store
        // whose code happens to be empty.
        const std::optional<QString> store =
            m_options.useDefaultStore ? std::optional<QString>(m_options.defaultStore) : std::nullopt;
        purchase::fillProduct(gobjConnection(), store, l, code);
        return;
    }
    sales::SalesPricer pricer(gobjConnection());
    sales::fillProduct(pricer, lineContext(), l, code);
}

// F9 in the discount: the number typed there taken as a percent of quantity x price.
void TradingLineGrid::percentDiscount(DocumentLine& l) {
    // The figure in the discount cell is read as a percent here and overwritten with an amount
    // below, so pressing the key again would take that amount as a percent.
    const Decimal percent = l.amount(Discount);
    const QString prompt =
        QStringLiteral("คำนวนส่วนลด [") + showLineAmount(percent, 2) + QStringLiteral("] เป็นอัตราเปอร์เซ็น ใช่หรือไม่?");
    // A sale asks under the line's text, a purchase under the program's title.
    const QString title = m_options.side == Side::Sales ? l.text(Name) : kAppTitle;
    // Any answer but Yes leaves the typed figure standing as an amount of money.
    if (MsgBox(prompt, MsgStyle::YesNo + MsgStyle::Information, title) != MsgAnswer::Yes) return;
    try {
        // Example: quantity 4, price 50 and a typed 10 give 10 percent of 200, so the discount
        // becomes 20.
        l.setAmount(Discount, sales::lineDiscountOfPercent(l.amount(Quantity), l.amount(Price), percent));
    } catch (const std::exception& e) {
        us_show_error(QStringLiteral("Matrixpad1_KeyDown"), e);
    }
}

// Does nothing without a current row. The commit comes before the line is read so that a
// description being typed in the grid reaches the dialog, and a cancelled dialog leaves the
// descriptions alone.
void TradingLineGrid::editRowDescription() {
    const int row = Matrixpad1->currentRow();
    if (row < 1) return;
    Matrixpad1->commit();
    const DocumentLine l = Matrixpad1->lines().value(row - 1, blankLine(Matrixpad1->descriptor()));
    QStringList current;
    for (int c = Desc1; c <= Desc5; ++c) current << l.text(c);
    const std::optional<QStringList> edited = frm_Sys_RowDescription::edit(current, this);
    if (!edited) return;
    // Grid rows count from 1, hence row here but row - 1 for the line above. Each text goes to the
    // column it was read from, and a list that is too short fills up with empty texts.
    for (int i = 0; i < frm_Sys_RowDescription::kLines; ++i) Matrixpad1->setValue(row, Desc1 + i, edited->value(i));
    showRow(row);
}

// With no current row the index is -1, which value() answers with the blank line, so callers get
// empty texts and need no check of their own.
DocumentLine TradingLineGrid::currentLine() const {
    const int row = Matrixpad1->currentRow();
    return Matrixpad1->lines().value(row - 1, blankLine(Matrixpad1->descriptor()));
}

// personId is the supplier on a purchase; the side tells the query which of the two is meant.
void TradingLineGrid::showLastPrices() {
    const DocumentLine l = currentLine();
    priceHistory::LastPriceQuery q;
    q.side = m_options.side;
    q.personId = m_context.customerId.trimmed();
    q.productId = l.text(ProductCode).trimmed();
    q.asAt = m_context.docDate;
    frm_Sys_Lastprice::open(q, l.text(Name).trimmed(), this);
}

void TradingLineGrid::showStock() {
    const DocumentLine l = currentLine();
    frm_Sys_ProductRemain::open(l.text(ProductCode).trimmed(), l.text(Name).trimmed(), m_context.docDate, this);
}

void TradingLineGrid::showRow(int row) {
    // The row's line alone, not every line; a box showing its text already is left as it is
    // (each text set is laid out again).
    const DocumentLine l =
        row < 1 || row > Matrixpad1->lineCount() ? blankLine(Matrixpad1->descriptor()) : Matrixpad1->line(row - 1);
    const auto show = [](QLineEdit* box, const QString& text) {
        if (box->text() != text) box->setText(text);
    };
    show(txtProductName, l.text(Name));
    if (txtunit->box()->Text() != l.text(Unit)) txtunit->box()->setText(l.text(Unit));
    show(txtStoreName, storeName(l.text(Store)));
    // Only the first of the five descriptions has a box here; the others are seen in the
    // description editor.
    show(txtLine_Description, l.text(Desc1));
}

// A line's store by name: none for no store, the one last named without reading it again.
QString TradingLineGrid::storeName(const QString& code) {
    if (code.trimmed().isEmpty()) return QString();
    // An empty m_storeCode means that no name is held. It cannot match by accident, because blank
    // codes have returned above.
    if (code == m_storeCode) return m_storeName;
    try {
        // The code is recorded only after its name was read, so a failed lookup never ties a code
        // to another store's name and is tried again next time.
        m_storeName = codeName(CodeKind::Store, code);
        m_storeCode = code;
    } catch (const std::exception&) {
        // A store that cannot be named shows none.
        m_storeCode.clear();
        return QString();
    }
    return m_storeName;
}
