#include "core/MsgBox.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "opendebts/OpenDebts.h"
#include "reportengine/ReportData.h"
#include "reportengine/ReportFormat.h"
#include "reports/debts/DebtAgeing.h"
#include "reports/debts/DebtFrame.h"
#include "reports/debts/DebtStatementLayouts.h"
#include "reports/debts/DebtStatements.h"
#include "schema/SchemaRegistry.h"
#include "widgets/DateBox.h"

#include <QCheckBox>

#include <array>
#include <stdexcept>

using namespace rpt;

namespace reports {

namespace {

using namespace debtframe;

// ---- cards ---------------------------------------------------------------------------------------

// The person card: the balance brought forward, every debt and settlement of the period
// with the running balance, the person's totals; with settlement detail, each
// settlement's lines under it at the right. The rows come in one ordered query: a
// brought-forward row (kind "BF"), the movements, and the lines (sub 1) after their
// settlement.
class CardReport : public ListingFrame {
public:
    CardReport(Side side, bool detail, const ReportParams& p)
        : ListingFrame(name(side, detail), u8("รายงาน การ์ด") + personWord(side), QLatin1String(words(side).margin), p),
          m_detail(detail),
          m_newPage(p.option(QStringLiteral("chkNewPage")).toBool()) {
        layout.title = u8("รายงาน การ์ด") + personWord(side);
        Section& ph = layout.pageHeader;
        // With settlement detail the card prints across landscape Letter.
        const double width = detail ? kLetterWide : kWidth;
        if (detail) widenHeader(ph, width);
        const double w = detail ? 0.954 : 1.0;  // the card line ends at about 10,430 twips beside the detail
        placeColumns(
            ph, m_headingTop, layout.detail, kLeft,
            {col("Label4", "วันที่เอกสาร", "txtDocdate", "", 1100 * w, false),
             col("Label9", "เลขที่เอกสาร", "txtDocno", "docno", 1300 * w, false),
             col("Label21", "เลขที่ใบกำกับ", "txtTaxno", "taxno", 1300 * w, false),
             col("Label17", "รายการ", "txtPersonName", "description", 3035 * w, false),
             col("Label11", "เดบิต", "txtDr", "", 1400 * w, true), col("Label14", "เครดิต", "txtCr", "", 1400 * w, true),
             col("Label20", "คงเหลือ", "txtBl", "", 1400 * w, true)});
        double bottom = m_headingTop + 330;
        if (detail) {
            ph.label(QStringLiteral("Label27"), {10465, m_headingTop, kLeft + width - 10465, 300},
                     side == Side::Sales ? u8("รายละเอียดการรับชำระ") : u8("รายละเอียดการจ่ายชำระ"))
                .bold()
                .center();
            ph.line({10465, m_headingTop + 310, kLeft + width - 10465, 0});
            placeColumns(ph, m_headingTop + 330, layout.detail, 10465,
                         {col("Label28", "เลขที่เอกสาร", "txtSubDocno", "refno", 1500, false),
                          col("Label29", "วันที่เอกสาร", "txtSubDocdate", "", 1300, false),
                          col("Label30", "จำนวนเงิน", "txtSubAmount", "payment", 1800, true)});
            bottom += 330;
        }
        closeHeadings(ph, bottom, width);

        Group& g =
            layout.addGroup(QStringLiteral("personid"), QStringLiteral("PersonID"), QStringLiteral("GroupFooter2"));
        Section& h = g.header;
        h.height = 2 * kRow;
        h.label(QStringLiteral("Label22"), {kLeft, 15, 1100, kRow - 30}, codeCaption(side)).bold();
        h.field(QStringLiteral("txtPersonid"), {1200, 15, 1500, kRow - 30}, QStringLiteral("personid")).bold();
        h.label(QStringLiteral("Label26"), {2800, 15, 1100, kRow - 30}, nameCaption(side)).bold();
        h.field(QStringLiteral("Field2074"), {3950, 15, 6000, kRow - 30}, QStringLiteral("personname")).bold();
        h.label(QStringLiteral("Label24"), {kLeft, kRow + 15, 1100, kRow - 30}, u8("ยอดยกมา"));
        for (const char* pair : {"txtDr:txtBF_Dr", "txtCr:txtBF_Cr", "txtBl:txtBF_Bl"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            const Item& over = *layout.detail.find(names[0]);
            h.field(names[1], {over.rect.left(), kRow + 15, over.rect.width(), kRow - 30}).right().fmt(kSigned);
        }
        Section& f = g.footer;
        f.height = 400;
        f.line({kLeft, 0, detail ? 10430 : kWidth, 0});
        f.label(QStringLiteral("Label25"), {kLeft, 40, 1500, 330}, u8("รวมทั้งสิ้น")).bold();
        for (const char* pair : {"txtDr:txtSumDr", "txtCr:txtSumCr", "txtBl:txtSumBal"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(f, names[1], *layout.detail.find(names[0]));
        }
        setReportFooter(QStringLiteral("txtCount_Grand"));
        reportFooterAtLeft(layout.reportFooter);
        for (const char* pair : {"txtDr:txtGrandDr", "txtCr:txtGrandCr", "txtBl:txtGrandBl"}) {
            const QStringList names = QString::fromLatin1(pair).split(QLatin1Char(':'));
            total(layout.reportFooter, names[1], *layout.detail.find(names[0]));
        }
        // One person a page: no grand totals.
        layout.reportFooter.visible = !m_newPage;
        // The payable card may print its amounts without sign.
        if (showsUnsigned(side, p))
            for (const char* item : {"txtBF_Dr", "txtBF_Cr", "txtBF_Bl", "txtDr", "txtCr", "txtBl", "txtSumDr",
                                     "txtSumCr", "txtSumBal", "txtGrandDr", "txtGrandCr", "txtGrandBl"})
                itemIn(layout, QLatin1String(item)).fmt(kUnsigned);
    }

protected:
    bool countsRow(const SectionRun&) const override { return false; }
    void formatSection(SectionRun& s) override {
        switch (s.kind()) {
            case SectionKind::GroupHeader: {
                const DecimalSum bf = s.text(QStringLiteral("kind")) == QLatin1String("BF")
                                          ? amountOf(s.value(QStringLiteral("amount")))
                                          : DecimalSum();
                m_running = bf;
                m_sumDr = bf.isNegative() ? DecimalSum() : bf;
                m_sumCr = bf.isNegative() ? -bf : DecimalSum();
                putMoney(s, QStringLiteral("txtBF_Dr"), m_sumDr, true);
                putMoney(s, QStringLiteral("txtBF_Cr"), m_sumCr, true);
                putMoney(s, QStringLiteral("txtBF_Bl"), bf, false);
                break;
            }
            case SectionKind::Detail: {
                if (!s.hasRow()) break;
                const QString kind = s.text(QStringLiteral("kind"));
                if (kind == QLatin1String("BF")) {
                    s.cancel();
                    break;
                }
                const bool line = s.value(QStringLiteral("sub")).toInt() == 1;
                if (line && !m_detail) {
                    s.cancel();
                    break;
                }
                if (line) {
                    for (const char* item :
                         {"txtDocdate", "txtDocno", "txtTaxno", "txtPersonName", "txtDr", "txtCr", "txtBl"})
                        s.setVisible(QLatin1String(item), false);
                    s.setText(QStringLiteral("txtSubDocdate"), dateText(s.value(QStringLiteral("refdate"))));
                    break;
                }
                if (m_detail)
                    for (const char* item : {"txtSubDocno", "txtSubDocdate", "txtSubAmount"})
                        s.setVisible(QLatin1String(item), false);
                DecimalSum dr, cr;
                if (kind == QLatin1String("D")) {
                    cr = amountOf(s.value(QStringLiteral("credit")));
                } else {
                    const DecimalSum amount = amountOf(s.value(QStringLiteral("amount")));
                    (amount.isNegative() ? cr : dr) = amount.isNegative() ? -amount : amount;
                }
                m_running += dr - cr;
                m_sumDr += dr;
                m_sumCr += cr;
                s.setText(QStringLiteral("txtDocdate"), dateText(s.value(QStringLiteral("docdate"))));
                putMoney(s, QStringLiteral("txtDr"), dr, true);
                putMoney(s, QStringLiteral("txtCr"), cr, true);
                putMoney(s, QStringLiteral("txtBl"), m_running, false);
                ++m_lines;
                break;
            }
            case SectionKind::GroupFooter:
                putMoney(s, QStringLiteral("txtSumDr"), m_sumDr, false);
                putMoney(s, QStringLiteral("txtSumCr"), m_sumCr, false);
                putMoney(s, QStringLiteral("txtSumBal"), m_sumDr - m_sumCr, false);
                m_grandDr += m_sumDr;
                m_grandCr += m_sumCr;
                s.setNewPageAfter(m_newPage && s.moreRows());
                break;
            case SectionKind::ReportFooter:
                s.setValue(QStringLiteral("txtCount_Grand"), m_lines);
                putMoney(s, QStringLiteral("txtGrandDr"), m_grandDr, false);
                putMoney(s, QStringLiteral("txtGrandCr"), m_grandCr, false);
                putMoney(s, QStringLiteral("txtGrandBl"), m_grandDr - m_grandCr, false);
                break;
            default:
                break;
        }
    }

private:
    static QString name(Side side, bool detail) {
        return (side == Side::Sales ? QStringLiteral("Dsr_Ar_CardAr") : QStringLiteral("Dsr_Ap_CardAp")) +
               (detail ? QStringLiteral("_Detail") : QString());
    }
    bool m_detail;
    bool m_newPage;
    DecimalSum m_running, m_sumDr, m_sumCr, m_grandDr, m_grandCr;
    qint64 m_lines = 0;
};

}  // namespace

std::unique_ptr<Report> makeDebtCard(Side side, bool detail, const ReportParams& p) {
    return std::make_unique<CardReport>(side, detail, p);
}

CardDialog::CardDialog(Side side)
    : ReportDialog(
          DialogDecl(side == Side::Sales ? QStringLiteral("Rep_Ar_CardAr") : QStringLiteral("Rep_Ap_CardAp"),
                     u8("รายงาน - การ์ด") + personWord(side),
                     {RangePairDecl(QStringLiteral("txtDate"), u8("วันที่เอกสาร"), RangeKind::Date),
                      RangePairDecl(QStringLiteral("txtPersonid"), codeCaption(side)).codes(words(side).codes)})),
      m_side(side) {
    // The supplier card breaks the page after each supplier, without a box to say otherwise.
    QWidget* perPage = addCheck(QStringLiteral("chkNewPage"), u8("แสดง %1/หน้า").arg(personWord(side)), true);
    if (side == Side::Purchase) perPage->hide();
    addCheck(QStringLiteral("ChkDetailPayment"),
             side == Side::Sales ? u8("แสดง รายละเอียดการรับชำระ") : u8("แสดง รายละเอียดการจ่ายชำระ"), true);
    if (side == Side::Purchase) addCheck(QStringLiteral("chkShowAdd"), u8("แสดง ยอดเป็นบวกเสมอ"), false)->hide();
}

// The card with settlement detail prints landscape.
bool CardDialog::ready() {
    const auto* detail = qobject_cast<const QCheckBox*>(option(QStringLiteral("ChkDetailPayment")));
    m_declared.orientation = detail && detail->isChecked() ? 2 : 1;
    return true;
}

// A date box's bound: none when it is empty (the dialog has refused an impossible date).
QDate dateBound(const QString& text) {
    const QDate d = gobjKeelwork().Str2Date(text);
    return d.isValid() && d.year() != 1900 ? d : QDate();
}

// Typed empty columns, so that the parts of a union agree on both engines.
const QString kNoDate = QStringLiteral("CAST(NULL AS TIMESTAMP)");
const QString kNoAmount = QStringLiteral("CAST(NULL AS NUMERIC)");

namespace {

// The card's rows of the persons in the range, as "m": the brought-forward, the debts of
// the period and its settlements each followed by its lines, with the settlement lines as
// the common table `settled` put before them (`with`).
struct CardRows {
    QString with;
    QString rows;
    QVariantList values;
};

// The dates of a card's debts in the period: from its first date, or undated too when it has none.
void addPeriodDates(Criteria& debts, const QDate& from, const QDate& to) {
    if (from.isValid()) debts.add(QStringLiteral("h.docdate_ref >= ?"), {from});
    if (to.isValid())
        debts.add(from.isValid() ? QStringLiteral("h.docdate_ref <= ?")
                                 : QStringLiteral("(h.docdate_ref <= ? OR h.docdate_ref IS NULL)"),
                  {to});
}

// Each settlement of "settled" as one row with its total, then its lines; the lines are
// read once for both. `person` leads the columns and the grouping ("s.personid, ") or is empty.
void addSettlementParts(QStringList& parts, QVariantList& values, const QDate& from, const QString& person) {
    const QString sortDate = from.isValid()
                                 ? QStringLiteral("CASE WHEN s.docdate >= ? THEN s.docdate ELSE s.docdate_ref END")
                                 : QStringLiteral("s.docdate");
    const QVariantList sortValues = from.isValid() ? QVariantList{from} : QVariantList{};
    parts << QStringLiteral(
                 "SELECT %2 1, 'D', s.docno, s.docdate, MAX(s.taxno), MAX(s.description), NULL, SUM(s.payment), NULL,"
                 " NULL, NULL, 0, s.sortdate, NULL FROM (SELECT s.*, %1 AS sortdate FROM settled s) s"
                 " GROUP BY %2 s.docno, s.docdate, s.sortdate")
                 .arg(sortDate, person);
    values << sortValues;
    parts << QStringLiteral(
                 "SELECT %2 1, 'D', s.docno, s.docdate, NULL, NULL, NULL, NULL, s.docno_ref, s.docdate_ref, s.payment,"
                 " 1, %1, NULL FROM settled s")
                 .arg(sortDate, person);
    values << sortValues;
}

CardRows cardRows(const Dialect& d, Side side, const QDate& from, const QDate& to, const QString& personFrom,
                  const QString& personTo, SettledShape shape) {
    QVariantList values;
    QStringList parts;
    // Brought forward: the balance as at the day before the period.
    if (from.isValid()) {
        const DebtQuery bf = OpenDebts::asAtQuery(side, personFrom, personTo, from.addDays(-1), QDate(), shape);
        parts << QStringLiteral(
                     "SELECT d.personid, 0 AS seq, 'BF' AS kind, NULL AS docno, %3 AS docdate, NULL AS taxno,"
                     " NULL AS description, %1 AS amount, %4 AS credit, NULL AS refno, %3 AS refdate,"
                     " %4 AS payment, 0 AS sub, %3 AS sortdate, NULL AS ident FROM (%2) d GROUP BY d.personid")
                     .arg(d.netSum(QStringLiteral("d.amount"), QStringLiteral("d.settled")), bf.sql, kNoDate,
                          kNoAmount);
        values << bf.values;
    }
    // The debts of the period.
    Criteria debts;
    addPeriodDates(debts, from, to);
    if (!personFrom.trimmed().isEmpty())
        debts.add(QStringLiteral("UPPER(h.personid) >= UPPER(?)"), {personFrom.trimmed()});
    if (!personTo.trimmed().isEmpty()) debts.add(QStringLiteral("UPPER(h.personid) <= UPPER(?)"), {personTo.trimmed()});
    parts << buildQuery(QStringLiteral("SELECT h.personid, 1 AS seq, h.doctype AS kind, h.docno_ref AS docno,"
                                       " h.docdate_ref AS docdate, h.taxno_ref AS taxno, h.description_ref AS"
                                       " description, h.amount AS amount, %2 AS credit, NULL AS refno,"
                                       " %3 AS refdate, %2 AS payment, 0 AS sub, h.docdate_ref AS sortdate,"
                                       " h.apprecord_ref || h.kind_ref AS ident"
                                       " FROM %1 h")
                            .arg(OpenDebts::historyView(side), kNoAmount, kNoDate),
                        debts, QString())
                 .sql;
    values << debts.values;
    // The settlements of the period, each followed by its lines.
    const DebtQuery lines = OpenDebts::settlementLinesQuery(side, personFrom, personTo, from, to, shape);
    addSettlementParts(parts, values, from, QStringLiteral("s.personid, "));
    return {QStringLiteral("WITH settled AS MATERIALIZED (%1)").arg(lines.sql),
            parts.join(QStringLiteral(" UNION ALL ")), lines.values + values};
}

// The card's rows of one person, as "m", from the person's debts and settlement lines each
// read once (OpenDebts::personLinesWith); the person's code is bound as `person`, twice.
CardRows personCardRows(const Dialect& d, Side side, const QDate& from, const QDate& to, const QVariant& person) {
    QVariantList values{person, person};
    QStringList parts;
    // Brought forward: the balance as at the day before the period, when anything makes it.
    if (from.isValid()) {
        const DebtQuery bf = OpenDebts::personBalanceAsAt(d, from.addDays(-1));
        parts << QStringLiteral(
                     "SELECT 0 AS seq, 'BF' AS kind, NULL AS docno, %2 AS docdate, NULL AS taxno,"
                     " NULL AS description, b.amount AS amount, %3 AS credit, NULL AS refno, %2 AS refdate,"
                     " %3 AS payment, 0 AS sub, %2 AS sortdate, NULL AS ident FROM (%1) b WHERE b.counted > 0")
                     .arg(bf.sql, kNoDate, kNoAmount);
        values << bf.values;
    }
    // The debts of the period.
    Criteria debts;
    addPeriodDates(debts, from, to);
    parts << buildQuery(QStringLiteral("SELECT 1 AS seq, h.doctype AS kind, h.docno_ref AS docno,"
                                       " h.docdate_ref AS docdate, h.taxno_ref AS taxno, h.description_ref AS"
                                       " description, h.amount AS amount, %1 AS credit, NULL AS refno,"
                                       " %2 AS refdate, %1 AS payment, 0 AS sub, h.docdate_ref AS sortdate,"
                                       " h.apprecord_ref || h.kind_ref AS ident FROM person_debts h")
                            .arg(kNoAmount, kNoDate),
                        debts, QString())
                 .sql;
    values << debts.values;
    // The settlements of the period, each followed by its lines.
    const DebtQuery lines = OpenDebts::personSettlementLines(from, to);
    addSettlementParts(parts, values, from, QString());
    return {QStringLiteral("WITH %1,\nsettled AS MATERIALIZED (%2)").arg(OpenDebts::personLinesWith(side), lines.sql),
            parts.join(QStringLiteral(" UNION ALL ")), values.mid(0, 2) + lines.values + values.mid(2)};
}

const QString kCardOrder = QStringLiteral(
    "m.seq, CASE WHEN m.sortdate IS NULL THEN 0 ELSE 1 END, m.sortdate, m.kind, m.docno, m.ident, m.sub, m.refno");
const char* const kCardColumns[] = {"kind",   "docno", "docdate", "taxno",   "description", "amount",
                                    "credit", "refno", "refdate", "payment", "sub"};

QString cardColumns() {
    QStringList c;
    for (const char* name : kCardColumns) c << QStringLiteral("m.") + QLatin1String(name);
    return c.join(QStringLiteral(", "));
}

// The statement with the placeholders at `at` (their places among `values`) made the
// column given, and the other values kept in `kept`, in order. Placeholders are counted
// outside quoted texts, as the driver counts them.
QString placeholdersAsColumn(const QString& sql, const QVariantList& values, const QVector<int>& at,
                             const QString& column, QVariantList& kept) {
    QString out;
    out.reserve(sql.size() + at.size() * column.size());
    int mark = 0;
    bool quoted = false;
    for (const QChar ch : sql) {
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (ch != QLatin1Char('?') || quoted) {
            out += ch;
            continue;
        }
        if (at.contains(mark)) {
            out += column;
        } else {
            out += ch;
            kept << values.value(mark);
        }
        ++mark;
    }
    return out;
}

// The card read person by person: the query gives the persons in code order through their
// key, and each person's rows come from one keyed statement kept prepared, in the card's
// order, so that a page needs only the persons on it. The query's open read holds the
// engine's snapshot until its last person, so every person's statement reads that one.
class CardPersonMerge : public RowMerge {
public:
    CardPersonMerge(QString sql, QVariantList values, QVector<int> personAt)
        : m_sql(std::move(sql)), m_values(std::move(values)), m_personAt(std::move(personAt)) {}

    void attach(Connection& conn, int) override { m_conn = &conn; }

    QStringList columns(const ColumnIndex& q) override {
        m_id = q.column(QStringLiteral("personid"));
        m_name = q.column(QStringLiteral("personname"));
        QStringList out{QStringLiteral("personid"), QStringLiteral("personname")};
        for (const char* name : kCardColumns) out << QLatin1String(name);
        return out;
    }

    bool next(const std::function<bool(QVector<QVariant>&)>& read, QVector<QVariant>& row) override {
        for (;;) {
            if (m_rows) {
                if (m_rows->next(m_raw)) {
                    fill(row, &m_raw);
                    return true;
                }
                m_rows.reset();
                if (!m_shown) {
                    // A person without rows stands alone, as a person meets no rows in an outer join.
                    m_shown = true;
                    fill(row, nullptr);
                    return true;
                }
            }
            if (!read(m_person)) return false;
            QVariantList values = m_values;
            for (int i : m_personAt) values[i] = m_person[m_id];
            m_rows = std::make_unique<QueryRows>(*m_conn, ReportQuery{m_sql, values});
            m_shown = false;
        }
    }

private:
    void fill(QVector<QVariant>& row, const QVector<QVariant>* line) {
        constexpr int n = int(std::size(kCardColumns));
        row.resize(2 + n);
        row[0] = m_person[m_id];
        row[1] = m_person[m_name];
        for (int i = 0; i < n; ++i) row[2 + i] = line ? line->value(i) : QVariant();
        m_shown = true;
    }

    QString m_sql;
    QVariantList m_values;
    QVector<int> m_personAt;  // the places of the person's code among the values
    Connection* m_conn = nullptr;
    int m_id = -1;
    int m_name = -1;
    QVector<QVariant> m_person, m_raw;
    std::unique_ptr<QueryRows> m_rows;
    bool m_shown = false;
};

}  // namespace

ReportQuery CardDialog::cardQuery(const Dialect& d, Side side, const ReportParams& p) {
    const RangeValue dates = p.range(QStringLiteral("txtDate"));
    const RangeValue persons = p.range(QStringLiteral("txtPersonid"));
    const QDate from = dateBound(dates.from);
    const QDate to = dateBound(dates.to);
    const QString personName = schema::personNameSql(QStringLiteral("p"), QStringLiteral("x"));
    Criteria c;
    p.addRange(c, QStringLiteral("txtPersonid"), QStringLiteral("p.id"));
    const bool byPerson = d.lateralJoins() || OpenDebts::shapeFor(d) == SettledShape::PerDebt;
    if (byPerson) {
        // One person's rows, its debts and its settlement lines each read once through the
        // person indexes, with a mark no code is bound where the person's code goes.
        const QString mark = QStringLiteral(
            "\x1f"
            "card person");
        const CardRows rows = personCardRows(d, side, from, to, mark);
        QVector<int> personAt;
        for (int i = 0; i < rows.values.size(); ++i)
            if (rows.values[i].typeId() == QMetaType::QString && rows.values[i].toString() == mark) personAt << i;
        if (d.lateralJoins()) {
            // The persons in code order, each with its rows read by a lateral join on its code:
            // the rows are sorted within each person only, so a page waits on its persons alone.
            QVariantList values;
            const QString personRows = placeholdersAsColumn(
                rows.with + QStringLiteral(" SELECT m.* FROM (") + rows.rows + QStringLiteral(") m"), rows.values,
                personAt, QStringLiteral("p.id"), values);
            const QString select = QStringLiteral(
                                       "SELECT p.id AS personid, %1 AS personname, %4"
                                       " FROM %2 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
                                       " LEFT OUTER JOIN LATERAL (%3) m ON TRUE")
                                       .arg(personName, personTable(side), personRows, cardColumns());
            ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id, ") + kCardOrder);
            q.values = values + q.values;
            return q;
        }
        const QString sql =
            QStringLiteral("%1 SELECT %2 FROM (%3) m ORDER BY %4").arg(rows.with, cardColumns(), rows.rows, kCardOrder);
        ReportQuery q = buildQuery(QStringLiteral("SELECT p.id AS personid, %1 AS personname FROM %2 p"
                                                  " LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid")
                                       .arg(personName, personTable(side)),
                                   c, QStringLiteral("ORDER BY p.id"));
        q.merge = [sql, values = rows.values, personAt] {
            return std::make_unique<CardPersonMerge>(sql, values, personAt);
        };
        return q;
    }
    const CardRows rows = cardRows(d, side, from, to, persons.from, persons.to, OpenDebts::shapeFor(d));
    const QString select = QStringLiteral(
                               "%4 SELECT p.id AS personid, %1 AS personname, %5"
                               " FROM %2 p LEFT OUTER JOIN tb_sys_prefix x ON x.prefixid = p.prefixid"
                               " LEFT OUTER JOIN (%3) m ON m.personid = p.id")
                               .arg(personName, personTable(side), rows.rows, rows.with, cardColumns());
    ReportQuery q = buildQuery(select, c, QStringLiteral("ORDER BY p.id, ") + kCardOrder);
    q.values = rows.values + q.values;
    return q;
}

ReportQuery CardDialog::query(const ReportParams& p) const { return cardQuery(gobjConnection().dialect(), m_side, p); }

std::unique_ptr<Report> CardDialog::makeReport(const ReportParams& p) const {
    return makeDebtCard(m_side, p.option(QStringLiteral("ChkDetailPayment")).toBool(), p);
}

}  // namespace reports
