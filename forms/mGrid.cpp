#include "forms/mGrid.h"

#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "widgets/Matrixpad.h"

#include <QComboBox>
#include <QDate>
#include <QSqlQuery>

#include <exception>

namespace {

__extension__ typedef __int128 Int128;

Decimal cellNumber(const Matrixpad* grid, int row, int col) {
    return gobjKeelwork().GetNumberFromGrid(grid->TextMatrix(row, col));
}

bool cellBlank(const Matrixpad* grid, int row, int col) { return grid->TextMatrix(row, col).trimmed().isEmpty(); }

void writeAmount(Matrixpad* grid, int row, int col, const Decimal& value) {
    grid->setTextMatrix(row, col, value.format(2));
}

// a x b / c with one rounding (half away from zero) at four places; the product is
// held in 128 bits so that large amounts do not overflow on the way.
Decimal mulDiv(const Decimal& a, const Decimal& b, const Decimal& c) {
    if (c.isZero()) throw SvError(11, QStringLiteral("Division by zero"));
    Int128 n = Int128(a.raw()) * b.raw();
    Int128 d = c.raw();
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool neg = n < 0;
    const Int128 an = neg ? -n : n;
    Int128 q = an / d;
    if (an % d >= d - an % d) ++q;
    if (q > Decimal::kMaxRaw) throw SvError(6, QStringLiteral("Overflow"));
    return Decimal::fromRaw(std::int64_t(neg ? -q : q));
}

// The first row of a query, or false when there is none.
bool firstRow(QSqlQuery& q, const QString& sql, const QVariantList& params) {
    q = gobjConnection().Query(sql, params);
    return q.next();
}

QString personAccount(const QString& table, const QString& id) {
    QString result;
    try {
        QSqlQuery q;
        const QString sql =
            QStringLiteral(
                "SELECT %1.id, COALESCE(%1.acc_no, '') AS accno, COALESCE(tb_gl_accchart.accname, '') AS accname "
                "FROM %1 LEFT OUTER JOIN tb_gl_accchart ON %1.acc_no = tb_gl_accchart.accno "
                "WHERE %1.id = ?")
                .arg(table);
        if (firstRow(q, sql, {id}))
            result = textFromDb(q.value(1)) + QLatin1Char(',') + textFromDb(q.value(2));
        else
            result = QStringLiteral("-,-");
    } catch (const std::exception&) {
        // Look-ups of the voucher builders report nothing: the result stays as it was.
    }
    return result;
}

// Failure 5 (invalid call or argument) is passed over without a report.
bool passedOver(const std::exception& e) {
    const auto* sv = dynamic_cast<const SvError*>(&e);
    return sv && sv->number() == SvError::InvalidCall;
}

// Painting held off for a batch of cell writes and given back as it was however the
// batch ends, a failure included.
class PaintingHeld {
public:
    explicit PaintingHeld(Matrixpad* grid) : m_grid(grid), m_was(grid->Redraw()) { grid->setRedraw(false); }
    ~PaintingHeld() { m_grid->setRedraw(m_was); }
    PaintingHeld(const PaintingHeld&) = delete;
    PaintingHeld& operator=(const PaintingHeld&) = delete;

private:
    Matrixpad* m_grid;
    bool m_was;
};

}  // namespace

void us_calc_vat_perline(Matrixpad* grid, int descCol, int vatFlagCol, const Decimal& docVat, const Decimal& vatRate,
                         int amountCol, int lineVatCol, int vatMode, const Decimal& docTotal,
                         const Decimal& docDiscount) {
    const int rows = grid->Rows();
    const PaintingHeld held(grid);
    // The line that takes the remainder: the last item line flagged "V", else the last
    // item line.
    int lastItem = 0;
    int lastVat = 0;
    for (int r = 1; r < rows; ++r) {
        if (cellBlank(grid, r, descCol)) continue;
        lastItem = r;
        if (grid->TextMatrix(r, vatFlagCol).trimmed() == QLatin1String("V")) lastVat = r;
    }
    const int remainderRow = lastVat > 0 ? lastVat : lastItem;

    Decimal spread;
    for (int r = 1; r < rows; ++r) {
        if (cellBlank(grid, r, descCol)) continue;
        if (r == remainderRow) {
            writeAmount(grid, r, lineVatCol, docVat - spread);
            continue;
        }
        if (grid->TextMatrix(r, vatFlagCol).trimmed() != QLatin1String("V")) {
            writeAmount(grid, r, lineVatCol, Decimal());
            continue;
        }
        const Decimal amount = cellNumber(grid, r, amountCol);
        switch (vatMode) {
            case kVatExclusive:
                writeAmount(grid, r, lineVatCol, mulDiv(amount, vatRate, Decimal(100)));
                break;
            case kVatInclusive:
                if (docTotal.isZero()) {
                    writeAmount(grid, r, lineVatCol, Decimal());
                } else {
                    // The line's share of the discount comes off, then the VAT held in the rest.
                    const Decimal net = amount - mulDiv(amount, docDiscount, docTotal);
                    writeAmount(grid, r, lineVatCol, mulDiv(net, vatRate, vatRate + Decimal(100)));
                }
                break;
            case kVatNone:
                writeAmount(grid, r, lineVatCol, Decimal());
                break;
            default:
                break;
        }
        spread += cellNumber(grid, r, lineVatCol);
    }
}

void us_spread_payamount(Matrixpad* grid, int sourceCol, int targetCol, const Decimal& amount) {
    const int rows = grid->Rows();
    // Rows that take part: a source amount other than 0. The last of them takes the rest.
    int lastRow = 0;
    for (int r = 1; r < rows; ++r)
        if (!cellNumber(grid, r, sourceCol).isZero()) lastRow = r;

    Decimal used;
    for (int r = 1; r < rows; ++r) {
        const Decimal v = cellNumber(grid, r, sourceCol);
        if (v.isZero()) continue;
        if (r == lastRow) {
            writeAmount(grid, r, targetCol, amount - used);
        } else if (amount - (used + v) <= Decimal()) {
            writeAmount(grid, r, targetCol, amount - used);
            break;
        } else {
            writeAmount(grid, r, targetCol, v);
            used += v;
        }
    }
}

Decimal sumGridColumn(Matrixpad* grid, int col) {
    Decimal sum;
    for (int r = 1; r < grid->Rows(); ++r) sum += cellNumber(grid, r, col);
    return sum;
}

int uf_count_filled_rows(Matrixpad* grid, int col) {
    const PaintingHeld held(grid);
    int count = 0;
    for (int r = 1; r < grid->Rows(); ++r)
        if (!cellBlank(grid, r, col)) ++count;
    return count;
}

void us_clear_grid_row(Matrixpad* grid, int row, int firstCol) {
    const PaintingHeld held(grid);
    for (int c = firstCol; c < grid->Cols(); ++c) grid->setTextMatrix(row, c, QString());
}

void us_clear_grid_row2(Matrixpad* grid, int row, int firstCol) { us_clear_grid_row(grid, row, firstCol); }

QString uf_get_product_accno(const QString& productId, const QString& side) {
    QString result;
    try {
        const QString column =
            side.toUpper() == QLatin1String("D") ? QStringLiteral("acc_dr") : QStringLiteral("acc_cr");
        QSqlQuery q;
        if (firstRow(q, QStringLiteral("SELECT %1 AS accno FROM tb_ic_product WHERE productid = ?").arg(column),
                     {productId}))
            result = textFromDb(q.value(0));
    } catch (const std::exception&) {}
    return result;
}

QString uf_get_bankbook_accno(const QString& bankbookId) {
    QString result = QStringLiteral(",");
    try {
        QSqlQuery q;
        if (firstRow(q,
                     QStringLiteral("SELECT tb_sys_bankbook.acc_id, COALESCE(tb_sys_bankbook.acc_no, '') AS acc_no, "
                                    "COALESCE(tb_gl_accchart.accname, '') AS accname "
                                    "FROM tb_sys_bankbook LEFT OUTER JOIN tb_gl_accchart "
                                    "ON tb_sys_bankbook.acc_no = tb_gl_accchart.accno "
                                    "WHERE tb_sys_bankbook.acc_id = ?"),
                     {bankbookId}))
            result = textFromDb(q.value(1)) + QLatin1Char(',') + textFromDb(q.value(2));
    } catch (const std::exception&) {}
    return result;
}

QString uf_get_ap_accno(const QString& supplierId) { return personAccount(QStringLiteral("tb_ap_person"), supplierId); }

QString uf_get_ar_accno(const QString& customerId) { return personAccount(QStringLiteral("tb_ar_person"), customerId); }

bool uf_update_purchase_sheet_useyn_Err(const QString& docno, bool used) {
    try {
        gobjConnection().Execute(QStringLiteral("UPDATE tb_pur_purchase_sheet SET use_yn = ? WHERE docno = ?"),
                                 {used ? QStringLiteral("Y") : QStringLiteral("N"), docno});
        return true;
    } catch (const std::exception& e) {
        if (!passedOver(e)) us_show_error(QStringLiteral("uf_update_purchase_sheet_useyn_Err"), e);
        return false;
    }
}

Decimal uf_getweightpack(const QString& productId) {
    try {
        QSqlQuery q;
        if (firstRow(
                q,
                QStringLiteral("SELECT COALESCE(WeightPack, 0) AS weightpack FROM tb_ic_product WHERE productid = ?"),
                {productId}))
            return decimalFromDb(q.value(0));
    } catch (const std::exception& e) {
        if (!passedOver(e)) us_show_error(QStringLiteral("uf_getweightpack"), e);
    }
    return Decimal();
}

void uf_select_current_year(QComboBox* combo) {
    int year = QDate::currentDate().year();
    if (gobjKeelwork().YearLang() == kLangThai) year += 543;
    const int index = combo->findText(QString::number(year), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) combo->setCurrentIndex(index);
}
