#pragma once
// The rows of the modules' voucher patterns (tb_gl_pattern_voucher_sub) and of the
// users' posting templates (tb_gl_template_sub). The writes run inside the caller's
// transaction.
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class ShownRows;

struct VoucherPatternRow {
    QString rowDesc;
    QString accno;  // empty for a row whose account comes from the document
    QString drcr;   // "D", "C" or empty
    QString fillType;
};

struct TemplateRow {
    QString accno;
    QString accname;
    QString drcr;
    QString varid;
};

namespace patternRows {

// A voucher pattern's rows in order, as the pattern grid shows them: side, text,
// account, account name ("-" when the account is empty or not in the chart), fill type;
// kept in `shown` as read.
QVector<QVariantList> voucherPatternRows(Connection& conn, const QString& patternId, ShownRows& shown);
// Replaces the rows of oldId (none when isNew) by those given under newId, numbered 1..n.
void saveVoucherPatternRows(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
                            const QVector<VoucherPatternRow>& rows);

// A template's rows in order: account, account name, side, variable, variable name; kept in
// `shown` as read.
QVector<QVariantList> templateRows(Connection& conn, const QString& templateId, ShownRows& shown);
// Replaces the rows of oldId (none when isNew) by those given under newId, numbered 1..n.
void saveTemplateRows(Connection& conn, const QVariant& oldId, const QVariant& newId, bool isNew,
                      const QVector<TemplateRow>& rows);
void removeTemplateRows(Connection& conn, const QVariant& templateId);

}  // namespace patternRows
