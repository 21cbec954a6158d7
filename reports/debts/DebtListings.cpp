/*
 * Turns the debt kinds, and the customer and supplier lists, into printable listings, each with a
 * dialog, a query and a layout. The kinds are expanded once into declarations; a form name finds
 * its declaration, and the dialog built on it yields the parameters from which query() makes the
 * SELECT and makeReport() the layout. The two must agree: the layout binds its fields to the
 * selected column names, and its group breaks need rows sorted by the same key, so both read the
 * same order choice. While printing, the layouts adjust each row in formatSection.
 */
#include "reports/debts/DebtListings.h"

#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "reportengine/ReportFormat.h"

using namespace rpt;

namespace reports {

namespace {

const QString kMoney = QStringLiteral("#,##0.00;(#,##0.00)");
constexpr double kLeft = ListingFrame::kLeft;

QString personWord(Side side) { return side == Side::Sales ? u8("ลูกหนี้") : u8("เจ้าหนี้"); }

// A listing per kind row, receivable ones first: its dialog and layouts are the window's
// twins ("frm_Ar_CreateAr": "Rep_Ar_CreateAr", "Dsr_Ar_CreateAr"), its word the window's
// heading after "ข้อมูลการ".
QVector<DebtListingDecl> makeListings() {
    const QString headingStem = u8("ข้อมูลการ");
    QVector<DebtListingDecl> out;
    // The outer loop puts the sales kinds first; within a side the order of debtKinds() is kept.
    for (Side side : {Side::Sales, Side::Purchase})
        for (const DebtKindRow& k : debtKinds()) {
            if (k.side != side) continue;
            // The cut keeps the underscore: "frm_Ar_CreateAr" leaves "_Ar_CreateAr", so a bare
            // "Rep" or "Dsr" can go in front.
            const QString twin = k.windowName.mid(k.windowName.indexOf(QLatin1Char('_')));
            // A title that does not start with the stem is used whole.
            const QString word = k.title.startsWith(headingStem) ? k.title.mid(headingStem.size()) : k.title;
            // The kind's table "tb_ar_adjustar" is listed through "v_ar_rep_adjustar"; an
            // adjustment's rows are those of its sign.
            const QString module = k.module.toLower();
            // The 4 counts "tb_" and the underscore after the module. For "ar" the cut is at 6, so
            // "tb_ar_adjustar" leaves "adjustar". This needs table names of exactly that shape.
            const QString view = QStringLiteral("v_%1_rep_%2").arg(module, k.table.mid(module.size() + 4));
            // The last value becomes the row filter of debtListingQuery; it is empty for a
            // creation, which therefore lists its whole view.
            out.append({k.kind, QStringLiteral("Rep") + twin, u8("รายงาน - ") + word, QStringLiteral("Dsr") + twin,
                        word, view, k.isCreation() ? QString() : k.sign});
        }
    return out;
}

// A date as the listings print it; no date, or the empty date of 1900, prints nothing.
QString dateText(const QVariant& v) {
    const QDate d = v.toDate();
    if (!d.isValid() || d.year() == 1900) return QString();
    return gobjKeelwork().Date2Str(d);
}

// The listing of one kind in one order. The group (a date or a person) prints its key
// column on its first row only, also when the group goes on over a page break; the money
// columns blank a zero except the net amount; the sums are the engine's, in fixed point.
class DebtListing : public ListingFrame {
public:
    DebtListing(const DebtListingDecl& d, bool byPerson, const ReportParams& p)
        : ListingFrame(d.stem + (byPerson ? QStringLiteral("_Order_Person") : QStringLiteral("_Order_Docdate")),
                       title(d, byPerson), d.side() == Side::Sales ? QStringLiteral("AR") : QStringLiteral("AP"), p),
          m_byPerson(byPerson) {
        layout.title = title(d, byPerson);
        // Bound to no column, because formatSection writes the date's text itself. In both orders
        // the four widths before the money columns add up to 6540, so the money columns start at
        // the same place; keep that sum when changing a width.
        const Column date(u8("วันที่เอกสาร"), QStringLiteral("txtDocdate"), QString(), byPerson ? 900 : 945);
        const Column number(u8("เลขที่เอกสาร"), QStringLiteral("txtDocNo"), QStringLiteral("docno"),
                            byPerson ? 1086 : 1005);
        const Column tax(u8("เลขที่ใบกำกับ"), QStringLiteral("txtBankID"), QStringLiteral("taxno"),
                         byPerson ? 1074 : 1080);
        const Column name(u8("ชื่อ") + personWord(d.side()), QStringLiteral("txtPersonName"),
                          QStringLiteral("personname"), byPerson ? 3480 : 3510);
        // The group's key column comes first, since it is the one printed once per group.
        QVector<Column> cols =
            byPerson ? QVector<Column>{name, date, number, tax} : QVector<Column>{date, number, tax, name};
        auto money = [](const char* heading, const char* item, const char* field, double width) {
            return Column::money(u8(heading), QLatin1String(item), QLatin1String(field), width, kMoney,
                                 SumScope::Group);
        };
        cols << money("จำนวนเงิน", "txtAmount", "amount", 1170) << money("ส่วนลด", "txtDiscount", "discount", 900)
             << money("ภาษี", "txtAmountVat", "amountvat", 900) << money("รวมทั้งสิ้น", "txtNetAmount", "netamount", 1170);
        setColumns(cols);

        // The group breaks where this column changes, so debtListingQuery has to sort by it first;
        // otherwise one person or date would be split into several groups.
        Group& g = addCountedGroup(byPerson ? QStringLiteral("personid") : QStringLiteral("docdate"),
                                   QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"));
        // The header takes no space on paper but is still needed: its turn in formatSection is
        // where m_previous is cleared.
        g.header.height = 0;
        setReportFooter(QStringLiteral("txtCount_Grand"));
        // Comes after the calls that set up the group and the footer, because it can only move
        // items that already exist.
        countAtLeft(g.footer, {"Label5", "txtCount_Sub", "Label6"});
        countAtLeft(layout.reportFooter, {"Text25", "txtCount_Grand", "Text26"});
    }

    // Static because the constructor calls it for the base class's arguments, before the object
    // itself is built.
    static QString title(const DebtListingDecl& d, bool byPerson) {
        return u8("รายงาน %1 (เรียงตาม%2)").arg(d.word, byPerson ? personWord(d.side()) : u8("วันที่เอกสาร"));
    }

protected:
    // The dates and the persons; the document numbers narrow the rows but are not printed.
    QString rangeLine() const override {
        QString text = rpt::rangeText(m_params.range(QStringLiteral("txtDate")), QString());
        text = rpt::rangeText(m_params.range(QStringLiteral("txtPersonid")), text);
        return QStringLiteral("จาก ") + text;
    }

    void formatSection(SectionRun& s) override {
        if (s.kind() == SectionKind::GroupHeader) {
            // Without this, two persons with different codes but the same name, one after the
            // other, would lose the name on the second group's first row.
            m_previous.clear();
            return;
        }
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        const QString date = dateText(s.value(QStringLiteral("docdate")));
        s.setText(QStringLiteral("txtDocdate"), date);
        // The group's key column once: the date by date, the name by person.
        const QString key = m_byPerson ? s.text(QStringLiteral("personname")) : date;
        // Compares the printed text, not the group's column. With three rows of one date, the
        // first keeps its date and the next two are blanked.
        if (key == m_previous)
            s.setText(m_byPerson ? QStringLiteral("txtPersonName") : QStringLiteral("txtDocdate"), {});
        // Keeps the full key even when the field was blanked, so that the third row of a group is
        // still recognised as a repeat.
        m_previous = key;
        // These names must match the money columns set in the constructor; txtNetAmount is left
        // out so that its zero prints.
        for (const char* item : {"txtAmount", "txtDiscount", "txtAmountVat"}) {
            const QString column = s.section().find(QLatin1String(item))->dataField;
            // A value that gives no number counts as 0 and is hidden; a negative one stays.
            // Visibility is set both ways on every row, so a hidden zero does not carry over to
            // the next row.
            s.setVisible(QLatin1String(item), !decimalOf(s.value(column)).value_or(DecimalSum()).isZero());
        }
    }

private:
    // "*** รวม n รายการ ***" and "รวมทั้งหมด n รายการ" at the left of their bands.
    static void countAtLeft(Section& s, std::initializer_list<const char*> names) {
        // Widths go by position: caption, count, caption. At most three names may be passed. The
        // items start 250, 1170 and 1790 right of kLeft, each 20 after the end of the one before.
        const double widths[] = {900, 600, 1100};
        double x = kLeft + 250;
        int i = 0;
        for (const char* n : names) {
            if (Item* it = s.find(QLatin1String(n))) {
                it->rect = {x, it->rect.top(), widths[i], it->rect.height()};
                // The count in the middle keeps the alignment it already has.
                if (i != 1) it->align = Align::Left;
            }
            // Moves on even when the name was not found, so the remaining items keep their places.
            x += widths[i++] + 20;
        }
    }

    bool m_byPerson;
    QString m_previous;  // the key column of the row before, in this group
};

// The customer or supplier list.
class PersonList : public ListingFrame {
public:
    PersonList(Side side, const ReportParams& p)
        : ListingFrame(side == Side::Sales ? QStringLiteral("Dsr_Ar_Person") : QStringLiteral("Dsr_Ap_Person"),
                       u8("รายงาน ข้อมูล") + personWord(side), QStringLiteral("SYS"), p) {
        layout.title = u8("รายงาน ข้อมูล") + personWord(side);
        setColumns(
            {Column(u8("รหัส") + personWord(side), QStringLiteral("txtpersonid"), QStringLiteral("personid"), 900),
             Column(u8("ชื่อ") + personWord(side), QStringLiteral("txtPersonName"), QStringLiteral("personname"), 2640),
             Column(u8("ที่อยู่"), QStringLiteral("txtAddress"), QStringLiteral("address"), 5145),
             Column(u8("เบอร์โทรศัพท์"), QStringLiteral("txtTelephone"), QStringLiteral("telephone"), 1535),
             Column(u8("เครดิต"), QStringLiteral("txtcredit"), QStringLiteral("credit_term"), 570, Align::Center)});
        setReportFooter(QStringLiteral("txtCount_Grand"));
    }

protected:
    // A credit term of 0 prints blank.
    void formatSection(SectionRun& s) override {
        if (s.kind() != SectionKind::Detail || !s.hasRow()) return;
        // A null term is blank as well, and so is one that gives no number; a term of 30 prints.
        const QVariant credit = s.value(QStringLiteral("credit_term"));
        s.setVisible(QStringLiteral("txtcredit"),
                     !credit.isNull() && !decimalOf(credit).value_or(DecimalSum()).isZero());
    }
};

}  // namespace

// Built on the first call and kept until the program ends, so the pointers debtListing() hands out
// into it stay valid.
const QVector<DebtListingDecl>& debtListings() {
    static const QVector<DebtListingDecl> listings = makeListings();
    return listings;
}

// Letter case is ignored: "rep_ar_createar" finds "Rep_Ar_CreateAr". An unknown form gives null,
// which callers must check.
const DebtListingDecl* debtListing(const QString& form) {
    for (const DebtListingDecl& d : debtListings())
        if (d.form.compare(form, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

std::unique_ptr<Report> makeDebtListing(const DebtListingDecl& decl, bool byPerson, const ReportParams& p) {
    return std::make_unique<DebtListing>(decl, byPerson, p);
}

ReportQuery debtListingQuery(const DebtListingDecl& decl, bool byPerson, const ReportParams& p) {
    Criteria c;
    // Adjustments of both signs can share a view, so the sign picks out this kind's rows.
    if (!decl.effect.isEmpty()) c.add(QStringLiteral("doc_effact = ?"), {decl.effect});
    p.addRange(c, QStringLiteral("txtDate"), QStringLiteral("docdate"));
    p.addRange(c, QStringLiteral("txtDocno"), QStringLiteral("docno"));
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
    // One number may stand in several modules (a credit sale and a creation): the module
    // and kind keep the order the same from run to run.
    const QString tail =
        debtKind(decl.kind).isCreation() ? QStringLiteral("apprecord") : QStringLiteral("apprecord, doctype");
    // The view's name is put into the text because a placeholder cannot stand for a table. By
    // person, the order begins "personid, docdate, docno, taxno", which keeps each person's rows
    // together for the layout's group.
    return buildQuery(QStringLiteral("SELECT docdate, docno, taxno, taxdate, personid, personname, duedate, amount, "
                                     "discount, amountvat, netamount FROM %1")
                          .arg(decl.view),
                      c,
                      QStringLiteral("ORDER BY %1docdate, docno, taxno, %2")
                          .arg(byPerson ? QStringLiteral("personid, ") : QString(), tail));
}

// Runs before the base class is built, so it works from its argument alone. The range names given
// here are the ones debtListingQuery and rangeLine look up; change them together.
DialogDecl DebtListingDialog::dialogDecl(const DebtListingDecl& d) {
    const DebtKindRow& k = debtKind(d.kind);
    CodeSearch documents = k.search;
    // Reuses the source of the kind's own search: whatever follows the last lower-case " from " is
    // kept, including any condition there. The search is a copy, so the kind's own stays as it
    // was.
    documents.sql = QStringLiteral("select docno,docdate,taxno,personid,personname,description,total,apprecord from %1")
                        .arg(k.search.sql.section(QStringLiteral(" from "), -1).trimmed());
    documents.field = QStringLiteral("docno");
    return DialogDecl(d.form, d.caption,
                      {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                       RangePairDecl(QStringLiteral("txtDocno"), u8("เลขที่เอกสาร")).find(documents).addNew(k.windowName),
                       RangePairDecl(QStringLiteral("txtPersonid"), k.personCaption).codes(k.person)});
}

DebtListingDialog::DebtListingDialog(const DebtListingDecl& decl) : ReportDialog(dialogDecl(decl)), m_decl(decl) {
    // The position of the choice is its value: 0 is by date, 1 by person, as query() and
    // makeReport() test it.
    addChoice(QStringLiteral("optShow"), u8("เรียงข้อมูล"), {u8("วันที่เอกสาร"), debtKind(decl.kind).personCaption});
}

ReportQuery DebtListingDialog::query(const ReportParams& p) const {
    // A missing choice converts to 0 and so sorts by date; makeReport() does the same, which keeps
    // rows and groups in step.
    return debtListingQuery(m_decl, p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

std::unique_ptr<Report> DebtListingDialog::makeReport(const ReportParams& p) const {
    return makeDebtListing(m_decl, p.option(QStringLiteral("optShow")).toInt() == 1, p);
}

// The caller takes ownership of the new dialog; a form that is no debt listing gives null.
ReportDialog* makeDebtListingDialog(const QString& form) {
    const DebtListingDecl* d = debtListing(form);
    return d ? new DebtListingDialog(*d) : nullptr;
}

PersonListDialog::PersonListDialog(Side side)
    : ReportDialog(DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_Person") : QStringLiteral("Rep_AP_Person"),
                              u8("รายงาน - ข้อมูล") + personWord(side),
                              {RangePairDecl(QStringLiteral("txtPersonid"), u8("รหัส") + personWord(side))
                                   .names(QStringLiteral("lblPersonname"), side == Side::Sales ? 4 : 1)
                                   .codes(side == Side::Sales ? CodeKind::Customer : CodeKind::Supplier)})),
      m_side(side) {}

ReportQuery PersonListDialog::query(const ReportParams& p) const {
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("personid"));
    // The column names are those PersonList binds its fields to, and credit_term is also read by
    // its formatSection.
    return buildQuery(
        QStringLiteral("SELECT personid, personname, address, telephone, credit_term FROM %1")
            .arg(m_side == Side::Sales ? QStringLiteral("v_ar_rep_arperson") : QStringLiteral("v_ap_rep_apperson")),
        c, QStringLiteral("ORDER BY personid"));
}

std::unique_ptr<Report> PersonListDialog::makeReport(const ReportParams& p) const {
    return std::make_unique<PersonList>(m_side, p);
}

}  // namespace reports
