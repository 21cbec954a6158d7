/*
 * Keeps a trading document's totals in step with its lines, discount, VAT and transport charge,
 * and shows them in boxes that can partly be typed in. Changes to the figures go through apply,
 * which alters m_state, rewrites the boxes by show and raises the signals. While show writes, the
 * m_showing counter is above zero and the boxes' change handlers return at once, so a shown figure
 * is not mistaken for a typed one. Lines arrive through follow or setLines and are kept in
 * m_lines; m_stale forces a full read when those cannot be matched with the grid's single edited
 * line.
 */
#include "trading/TradingTotalsPanel.h"

#include "control/Inkfield.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/trading/SalesPricing.h"
#include "forms/LineGrid.h"
#include "forms/LookupBox.h"
#include "trading/TradingLineGrid.h"
#include "widgets/ChoiceLists.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace {

// Raises the counter for as long as the object lives, exceptions included. A counter instead of a
// flag lets scopes nest: 0, 1, 2, 1, 0, and the handlers wake only when the outermost scope ends.
struct Showing {
    explicit Showing(int& n) : n(n) { ++n; }
    ~Showing() { --n; }
    int& n;
};

// A box that is not typed in is read-only and takes no focus, so Tab passes over the computed
// figures.
TallyField* numberBox(QWidget* parent, const char* name, bool typed) {
    auto* t = new TallyField(parent);
    t->setObjectName(QLatin1String(name));
    if (!typed) {
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
    }
    return t;
}

}  // namespace

// Only the top and bottom margins change; left and right stay as the style gave them.
void compactVertically(QLayout* layout) {
    constexpr int kMargin = 3;
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(m.left(), kMargin, m.right(), kMargin);
}

SalesTransportPanel::SalesTransportPanel(QWidget* parent) : QWidget(parent) {
    txtTransportID =
        new LookupBox(this, QStringLiteral("txtTransportID"), QStringLiteral("lblTransportName"), CodeKind::Transport);
    txtTransport_unitid = new LookupBox(this, QStringLiteral("txtTransport_unitid"),
                                        QStringLiteral("lblTransport_Unitname"), CodeKind::Unit);
    lblTransportRate = new QLabel(QStringLiteral("0.00"), this);
    lblTransportRate->setObjectName(QStringLiteral("lblTransportRate"));
    txtTransport_Qty = numberBox(this, "txtTransport_Qty", true);
    txtTransport_Value = numberBox(this, "txtTransport_Value", false);
    cmdCalPack = new QPushButton(QStringLiteral("คำนวนจำนวนหน่วยบรรจุ"), this);
    cmdCalPack->setObjectName(QStringLiteral("cmdCalPack"));
    cmdCalPack->setMaximumHeight(txtTransport_Qty->sizeHint().height());  // a row as high as a box
    // Three rows: the carrier and its unit, then the rate, quantity and charge.
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    compactVertically(grid);
    grid->setColumnMinimumWidth(2, 12);
    grid->setColumnStretch(5, 1);
    // Group 0 uses columns 0 and 1, group 1 columns 3 and 4. Column 2 is left free as the gap of
    // 12 pixels, and column 5 takes up spare width.
    auto place = [&](int row, int group, const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, group * 3);
        grid->addWidget(w, row, group * 3 + 1);
    };
    place(0, 0, QStringLiteral("ขนส่งโดย"), txtTransportID->row());
    place(1, 0, QStringLiteral("หน่วยบรรจุ"), txtTransport_unitid->row());
    place(2, 0, QString(), cmdCalPack);
    place(0, 1, QStringLiteral("อัตรา"), lblTransportRate);
    place(1, 1, QStringLiteral("จำนวน"), txtTransport_Qty);
    place(2, 1, QStringLiteral("รวมเงิน"), txtTransport_Value);
}

// Builds the boxes, shows the starting state and only then connects the handlers, so filling the
// VAT list and the first figures sets off no calculation.
TradingTotalsPanel::TradingTotalsPanel(QWidget* parent) : QWidget(parent) {
    txttotal = numberBox(this, "txttotal", false);
    txtSumAmount = numberBox(this, "txtSumAmount", false);
    txtCalVat = numberBox(this, "txtCalVat", false);
    txtDiscount_percent = numberBox(this, "txtDiscount_percent", true);
    txtdiscount = numberBox(this, "txtdiscount", true);
    txtafterdiscount = numberBox(this, "txtafterdiscount", false);
    txtvatrate = numberBox(this, "txtvatrate", true);
    txtvatrate->setDecimalPlaces(0);
    txtAmountvat = numberBox(this, "txtAmountvat", true);
    txtBaseVat = numberBox(this, "txtBaseVat", false);
    txtGrandTotal = numberBox(this, "txtGrandTotal", false);
    cboVatType = new QComboBox(this);
    cboVatType->setObjectName(QStringLiteral("cboVatType"));
    us_fill_vattype(cboVatType);
    transport = new SalesTransportPanel(this);
    transport->hide();  // the owner places it on its transport page

    // Two groups side by side, so that the panel takes four rows of the window's height.
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    compactVertically(grid);
    grid->setColumnMinimumWidth(3, 12);
    int rows[2] = {0, 0};
    // Group 0 fills columns 0 to 2 and group 1 columns 4 to 6, with column 3 as the gap. Each
    // group counts its own rows, here four on the left and three on the right.
    auto line = [&](int group, const QString& caption, QWidget* a, QWidget* b = nullptr) {
        const int c = group * 4;
        grid->addWidget(new QLabel(caption, this), rows[group], c);
        grid->addWidget(a, rows[group], c + 1);
        if (b) grid->addWidget(b, rows[group], c + 2);
        ++rows[group];
    };
    line(0, QStringLiteral("ประเภทภาษี"), cboVatType);
    // The quantity beside the total is captioned: a bare number there reads as money.
    auto* quantity = new QWidget(this);
    auto* quantityRow = new QHBoxLayout(quantity);
    quantityRow->setContentsMargins(0, 0, 0, 0);
    auto* quantityCaption = new QLabel(QStringLiteral("จำนวน"), quantity);
    quantityCaption->setBuddy(txtSumAmount);
    txtSumAmount->setParent(quantity);
    quantityRow->addWidget(quantityCaption);
    quantityRow->addWidget(txtSumAmount, 1);
    line(0, QStringLiteral("ราคารวม"), txttotal, quantity);
    line(0, QStringLiteral("ส่วนลดการค้า (%)"), txtDiscount_percent, txtdiscount);
    line(0, QStringLiteral("ยอดหลังหักส่วนลด"), txtafterdiscount, txtCalVat);
    line(1, QStringLiteral("ภาษีมูลค่าเพิ่ม (%)"), txtvatrate, txtAmountvat);
    line(1, QStringLiteral("ฐานภาษี"), txtBaseVat);
    line(1, QStringLiteral("ยอดรวมทั้งสิ้น"), txtGrandTotal);

    // nullptr means that no box is being typed in, so every figure is written.
    show(nullptr);

    // The inner handler copies box and change, because it runs long after this constructor and its
    // locals are gone. Passing the box to apply keeps show from rewriting the field under the
    // user's cursor.
    const auto typed = [this](TallyField* box, std::function<void(const Decimal&)> change) {
        connect(box, &TallyField::Change, this, [this, box, change] {
            if (m_showing) return;
            apply([&] { change(box->Value()); }, QStringLiteral("us_calc_vattotal"), box, true);
        });
    };
    typed(txtDiscount_percent, [this](const Decimal& v) { m_state.setDiscountPercent(v); });
    typed(txtdiscount, [this](const Decimal& v) { m_state.setDiscountAmount(v); });
    typed(txtvatrate, [this](const Decimal& v) { m_state.setVatRate(v); });
    typed(txtAmountvat, [this](const Decimal& v) { m_state.setTypedVat(v); });
    connect(transport->txtTransport_Qty, &TallyField::Change, this, [this] {
        if (m_showing) return;
        TallyField* box = transport->txtTransport_Qty;
        apply([&] { setTransportQuantity(box->Value()); }, QStringLiteral("us_calc_transportvalue"), box, true);
    });
    connect(cboVatType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index that stands for no VAT mode is ignored and the state keeps the mode it had.
        const std::optional<VatMode> mode = sales::vatModeAt(index);
        if (m_showing || !mode) return;
        apply([&] { m_state.setVatMode(*mode); }, QStringLiteral("cboVatType_Click"), cboVatType, true);
    });
    for (LookupBox* b : {transport->txtTransportID, transport->txtTransport_unitid})
        connect(b->box(), &Inkfield::Change, this, [this] {
            if (!m_showing) transportCodesChanged();
        });
    // No box is named as being typed in, so the computed pack count is written into the quantity
    // box. The count is taken from m_lines, which therefore has to match the grid.
    connect(transport->cmdCalPack, &QPushButton::clicked, this, [this] {
        apply(
            [this] {
                sales::SalesPricer pricer(gobjConnection());
                setTransportQuantity(Decimal(sales::packCount(pricer, m_lines)));
            },
            QStringLiteral("cmdCalPack_Click"), nullptr, true);
    });
}

// Connects only; the totals stay as they are until the grid next raises linesChanged. Calling it
// twice for the same grid would handle each change twice.
void TradingTotalsPanel::follow(const TradingLineGrid* grid) {
    connect(grid, &TradingLineGrid::linesChanged, this, [this, grid](bool byUser) { followLines(*grid, byUser); });
}

// The user's edit of one line, the other lines as they were (the last one added by it or
// not): that line alone is read again. Anything else reads every line.
void TradingTotalsPanel::followLines(const TradingLineGrid& grid, bool byUser) {
    LineGrid* lines = grid.Matrixpad1;
    // Counted first: a line whose cell is still being typed counts as changed.
    const int count = lines->lineCount();
    const int row = lines->editedLine(LineGrid::EditReader::Totals);
    const int had = int(m_lines.size());
    // Example with 3 lines held: 3 in the grid and edited index 1 replaces that line, 4 in the
    // grid and index 3 appends one. With 4 and index 1, or with 2 lines left, the positions no
    // longer correspond and every line is read.
    const bool one = (count == had && row >= 0 && row < had) || (count == had + 1 && row == had);
    if (!byUser || m_stale || !one) {
        const DocumentLines all = grid.lines();
        // The count starts again from the lines as read, before anything follows the totals.
        lines->takeEditedLine(LineGrid::EditReader::Totals);
        takeLines(all, byUser);
        return;
    }
    // The line is read before takeEditedLine, and m_lines is updated before the calculation, so
    // the pack count and setTerms work on the new line even if the calculation fails.
    const DocumentLine line = lines->line(row);
    lines->takeEditedLine(LineGrid::EditReader::Totals);
    if (row == had)
        m_lines.append(line);
    else
        m_lines[row] = line;
    apply(
        [&] {
            // m_stale is cleared only if setLine returns. After an exception it stays true, and
            // the next edit reads every line instead of building on a half-made state.
            m_stale = true;
            m_state.setLine(row, line);
            m_stale = false;
        },
        QStringLiteral("us_calc_sumtotal"), nullptr, false);
}

// takeLines clears m_stale on success, so it has to be set afterwards. The next edit in the grid
// then reads all its lines once.
void TradingTotalsPanel::setLines(const DocumentLines& lines, bool byUser) {
    takeLines(lines, byUser);
    m_stale = true;  // lines not counted from the grid
}

// A user's change goes to setLines of the state; a load starts again from the terms already held.
// apply is told false in both cases, since the grid raises its own changed signal after
// linesChanged and the panel need not report the edit too.
void TradingTotalsPanel::takeLines(const DocumentLines& lines, bool byUser) {
    m_lines = lines;
    apply(
        [&] {
            m_stale = true;
            byUser ? m_state.setLines(lines) : m_state.load(lines, m_state.terms());
            m_stale = false;
        },
        QStringLiteral("us_calc_sumtotal"), nullptr, false);
}

// Works on the lines already held in m_lines. Setting the lines later is fine too, because
// takeLines loads them with the terms kept here.
void TradingTotalsPanel::setTerms(const TotalsTerms& terms) {
    apply([&] { m_state.load(m_lines, terms); }, QStringLiteral("us_calc_sumtotal"), nullptr, false);
}

// Call this after the lines are set: a later load in takeLines passes the terms but no stored VAT.
void TradingTotalsPanel::setTerms(const TotalsTerms& terms, const Decimal& storedVat) {
    apply([&] { m_state.load(m_lines, terms, storedVat); }, QStringLiteral("MoveDb2FM"), nullptr, false);
}

void TradingTotalsPanel::setTransportCodes(const QString& transportId, const QString& unitId) {
    // Without this the two setText calls would run transportCodesChanged, which reads the rate
    // from the database and would replace the one that came with the terms.
    Showing showing(m_showing);
    transport->txtTransportID->box()->setText(transportId);
    transport->txtTransport_unitid->box()->setText(unitId);
}

QString TradingTotalsPanel::transportId() const { return transport->txtTransportID->box()->Text().trimmed(); }

QString TradingTotalsPanel::transportUnitId() const { return transport->txtTransport_unitid->box()->Text().trimmed(); }

// A new transport kind or packing unit: its rate read afresh, the charge following.
void TradingTotalsPanel::transportCodesChanged() {
    apply(
        [this] {
            sales::SalesPricer pricer(gobjConnection());
            // The quantity is kept from the state; only the rate is new.
            m_state.setTransport(m_state.terms().transportQuantity,
                                 pricer.transportRate(transportId(), transportUnitId()));
        },
        QStringLiteral("us_calc_transportvalue"), nullptr, true);
}

// A new number of packs: the rate read afresh, the charge following.
void TradingTotalsPanel::setTransportQuantity(const Decimal& quantity) {
    // Reading the rate can throw, so this is to be called inside apply, as both callers do; the
    // state is then left untouched and the error is shown there.
    sales::SalesPricer pricer(gobjConnection());
    m_state.setTransport(quantity, pricer.transportRate(transportId(), transportUnitId()));
}

// A failed change is reported under the procedure's name and the rest still runs: the boxes are
// written from the state again, apart from the one being typed in, and the signals go out.
// totalsChanged follows every call, changed only what the user did in this panel.
void TradingTotalsPanel::apply(const std::function<void()>& change, const QString& procedure, const QWidget* typing,
                               bool byUser) {
    try {
        change();
    } catch (const std::exception& e) {
        us_show_error(procedure, e);
    }
    show(typing);
    emit totalsChanged();
    if (byUser) emit changed();
}

void TradingTotalsPanel::show(const QWidget* typing) {
    Showing showing(m_showing);
    const DocumentTotals& t = m_state.totals();
    const TotalsTerms& terms = m_state.terms();
    // Computed figures come from the totals, while the VAT rate and the transport quantity come
    // from the terms as entered.
    const std::pair<TallyField*, Decimal> figures[] = {
        {txttotal, t.total},
        {txtSumAmount, t.quantity},
        {txtCalVat, t.vatLines},
        {txtDiscount_percent, t.discountPercent},
        {txtdiscount, t.discount},
        {txtafterdiscount, t.afterDiscount},
        {txtvatrate, terms.vatRate},
        {txtAmountvat, t.vat},
        {txtBaseVat, t.baseVat},
        {txtGrandTotal, t.grandTotal},
        {transport->txtTransport_Qty, terms.transportQuantity},
        {transport->txtTransport_Value, t.transport},
    };
    for (const auto& [box, value] : figures)
        if (box != typing) box->setValue(value);
    // The typing exemption covers number boxes only. The list is set when it differs from the
    // state, so after a failed change it goes back to the mode the state holds.
    if (cboVatType->currentIndex() != sales::indexOf(terms.vat)) cboVatType->setCurrentIndex(sales::indexOf(terms.vat));
    transport->lblTransportRate->setText(terms.transportRate.format(2));
}
