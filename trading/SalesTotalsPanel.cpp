/*
 * Keeps the totals of a sales document in one state object, m_state, and mirrors that state in the
 * boxes. A typed discount, VAT or transport figure, a chosen VAT type, new lines or new terms go
 * through apply(), which changes the state, redraws the boxes from it and then signals. The redraw
 * writes to the same widgets whose change signals feed the state, so the m_showing count is held
 * above zero meanwhile and the handlers return early. The last lines are also kept in m_lines, for
 * loading new terms and for counting packs.
 */
#include "trading/SalesTotalsPanel.h"

#include "control/Inkfield.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "documents/SalesPricing.h"
#include "forms/mMasterForm.h"
#include "trading/SalesLineGrid.h"
#include "widgets/ChoiceLists.h"
#include "widgets/TallyField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace {

// Raises the count for the life of the scope and lowers it on any exit, including an exception. A
// count rather than a flag lets scopes nest: 0 to 1 to 2, and back to 1 when the inner one ends,
// so the outer one still holds. It keeps a reference, so the counter must outlive it.
struct Showing {
    explicit Showing(int& n) : n(n) { ++n; }
    ~Showing() { --n; }
    int& n;
};

// A box that is not typed is a result: read-only and skipped by the Tab key and the mouse.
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

// Only builds and lays out the transport boxes. SalesTotalsPanel connects them, fills them and
// reads the codes back.
SalesTransportPanel::SalesTransportPanel(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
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
    form->addRow(QStringLiteral("ขนส่งโดย"), txtTransportID->row());
    form->addRow(QStringLiteral("หน่วยบรรจุ"), txtTransport_unitid->row());
    form->addRow(QStringLiteral("อัตรา"), lblTransportRate);
    form->addRow(QStringLiteral("จำนวน"), txtTransport_Qty);
    form->addRow(QStringLiteral("รวมเงิน"), txtTransport_Value);
    form->addRow(QString(), cmdCalPack);
}

SalesTotalsPanel::SalesTotalsPanel(QWidget* parent) : QWidget(parent) {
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
    // Has to exist before show() and the connections below, since both reach into its boxes.
    transport = new SalesTransportPanel(this);
    transport->hide();  // the owner places it on its transport page

    auto* grid = new QGridLayout(this);
    int row = 0;
    auto line = [&](const QString& caption, QWidget* a, QWidget* b = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(a, row, 1);
        if (b) grid->addWidget(b, row, 2);
        ++row;
    };
    line(QStringLiteral("ประเภทภาษี"), cboVatType);
    line(QStringLiteral("ราคารวม"), txttotal, txtSumAmount);
    line(QStringLiteral("ส่วนลดการค้า (%)"), txtDiscount_percent, txtdiscount);
    line(QStringLiteral("ยอดหลังหักส่วนลด"), txtafterdiscount, txtCalVat);
    line(QStringLiteral("ภาษีมูลค่าเพิ่ม (%)"), txtvatrate, txtAmountvat);
    line(QStringLiteral("ฐานภาษี"), txtBaseVat);
    line(QStringLiteral("ยอดรวมทั้งสิ้น"), txtGrandTotal);

    // Fills the boxes from the initial state before anything is connected, so no handler runs
    // during construction.
    show(nullptr);

    // Wires a box the user may type in. The box is handed on as the one being typed, so the redraw
    // leaves its text alone: a typed discount percent rewrites txtdiscount and the totals but not
    // txtDiscount_percent itself.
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
    // Quantity and rate are set together, so the rate already in the terms is passed back
    // unchanged.
    typed(transport->txtTransport_Qty,
          [this](const Decimal& v) { m_state.setTransport(v, m_state.terms().transportRate); });
    connect(cboVatType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index that stands for no VAT mode leaves the state as it is.
        const std::optional<VatMode> mode = sales::vatModeAt(index);
        if (m_showing || !mode) return;
        apply([&] { m_state.setVatMode(*mode); }, QStringLiteral("cboVatType_Click"), cboVatType, true);
    });
    for (LookupBox* b : {transport->txtTransportID, transport->txtTransport_unitid})
        connect(b->box(), &Inkfield::Change, this, [this] {
            if (!m_showing) transportCodesChanged();
        });
    connect(transport->cmdCalPack, &QPushButton::clicked, this, [this] {
        apply(
            [this] {
                // Counts from the lines last given to setLines(). No box is named as being typed,
                // so the redraw puts the count into txtTransport_Qty.
                sales::SalesPricer pricer(gobjConnection());
                m_state.setTransport(Decimal(sales::packCount(pricer, m_lines)), m_state.terms().transportRate);
            },
            QStringLiteral("cmdCalPack_Click"), nullptr, true);
    });
}

// The panel is the context object of the connection, so it ends with whichever of panel and grid
// is destroyed first.
void SalesTotalsPanel::follow(const SalesLineGrid* grid) {
    connect(grid, &SalesLineGrid::linesChanged, this, [this, grid](bool byUser) { setLines(grid->lines(), byUser); });
}

// Lines edited by the user go in through the state's setLines(); lines set by the program reload
// the state with its present terms. Either way only totalsChanged() is emitted here, not
// changed().
void SalesTotalsPanel::setLines(const DocumentLines& lines, bool byUser) {
    m_lines = lines;
    apply([&] { byUser ? m_state.setLines(lines) : m_state.load(lines, m_state.terms()); },
          QStringLiteral("us_calc_sumtotal"), nullptr, false);
}

void SalesTotalsPanel::setTerms(const TotalsTerms& terms) {
    apply([&] { m_state.load(m_lines, terms); }, QStringLiteral("us_calc_sumtotal"), nullptr, false);
}

// Call this after the lines are in: a later setLines() not made by the user loads again without
// the stored VAT.
void SalesTotalsPanel::setTerms(const TotalsTerms& terms, const Decimal& storedVat) {
    apply([&] { m_state.load(m_lines, terms, storedVat); }, QStringLiteral("MoveDb2FM"), nullptr, false);
}

// Shows the codes without reading a rate. Without the guard each setText() could start
// transportCodesChanged(), replacing the rate in the terms and emitting changed() as if the user
// had typed. The rate belonging to the codes comes in with the terms.
void SalesTotalsPanel::setTransportCodes(const QString& transportId, const QString& unitId) {
    Showing showing(m_showing);
    transport->txtTransportID->box()->setText(transportId);
    transport->txtTransport_unitid->box()->setText(unitId);
}

QString SalesTotalsPanel::transportId() const { return transport->txtTransportID->box()->Text().trimmed(); }

QString SalesTotalsPanel::transportUnitId() const { return transport->txtTransport_unitid->box()->Text().trimmed(); }

// A new transport kind or packing unit: its rate read afresh, the charge following.
void SalesTotalsPanel::transportCodesChanged() {
    // The rate is read before setTransport() is entered, so when the read fails the error is shown
    // and the former quantity and rate stay.
    apply(
        [this] {
            sales::SalesPricer pricer(gobjConnection());
            m_state.setTransport(m_state.terms().transportQuantity,
                                 pricer.transportRate(transportId(), transportUnitId()));
        },
        QStringLiteral("us_calc_transportvalue"), nullptr, true);
}

// The one way a change reaches the state. An exception is reported under the given procedure name
// and goes no further; the redraw and the signals follow even then, so the boxes show what the
// state really holds. totalsChanged() comes first, and changed() is added only for a change made
// by the user.
void SalesTotalsPanel::apply(const std::function<void()>& change, const QString& procedure, const QWidget* typing,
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

// Writes the state out to the widgets, with their handlers held off until it returns. The box
// given as typing is skipped, as rewriting it could disturb a half-typed number; null, or a widget
// that is not among the figures such as cboVatType, means that all of them are written.
void SalesTotalsPanel::show(const QWidget* typing) {
    Showing showing(m_showing);
    const DocumentTotals& t = m_state.totals();
    const TotalsTerms& terms = m_state.terms();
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
    if (cboVatType->currentIndex() != sales::indexOf(terms.vat)) cboVatType->setCurrentIndex(sales::indexOf(terms.vat));
    transport->lblTransportRate->setText(terms.transportRate.format(2));
}
