/*
 * Seeds a small balanced ledger into the test database before each test, then drives the report
 * dialog and reads the printed figures back as account-to-amount maps. SetUp() writes accounts,
 * periods, opening rows and vouchers in turn. A test sets the dialog's options through dates(),
 * check() and combo(), and once a report has been shown, the readers pick values out of its draw
 * operations. net(), ledgerClosing() and kClosing share one form, two decimals with zero balances
 * left out, so they compare directly.
 */
#pragma once
// A small ledger for the ledger reports, on both engines: departments and projects,
// several opening rows of one account, posted and unposted vouchers, lines before the
// range, an account with an opening balance only and one whose lines all lie before the
// range; and readers of a report's figures by account.
#include "core/Maincode.h"
#include "core/Utf8.h"
#include "core/cKeelwork.h"
#include "reportengine/ReportDialog.h"
#include "support/OpenPeriods.h"
#include "support/ReportDialogFixture.h"
#include "widgets/DateBox.h"

#include <QCheckBox>
#include <QComboBox>

#include <map>

using namespace rpt;

namespace ledgerfixture {
// The parse result is dereferenced at once, so the text must be a well-formed number.
inline Decimal D(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }
using Balances = std::map<QString, QString>;
}  // namespace ledgerfixture
using namespace ledgerfixture;

class LedgerReportTest : public ReportDialogTest {
protected:
    void SetUp() override {
        ReportDialogTest::SetUp();
        // A fatal failure or skip in the base SetUp() ends only that function, so it has to be
        // checked here before the connection is used.
        if (HasFatalFailure() || IsSkipped()) return;
        gi_yearlang = kLangThai;
        const struct {
            const char *accno, *name;
            int type, flag;
        } chart[] = {{"1000", "สินทรัพย์", 1, 1},  {"1110", "เงินสด", 1, 0},   {"1120", "ธนาคาร", 1, 0},
                     {"1130", "เงินมัดจำ", 1, 0}, {"2100", "เจ้าหนี้", 2, 0},   {"3100", "ทุน", 3, 0},
                     {"4100", "รายได้", 4, 0},   {"5100", "ค่าใช้จ่าย", 5, 0}, {"5200", "ค่าเช่า", 5, 0}};
        // The flagged account 1000 is the root at level 1 with an empty parent. The others hang
        // under it at level 2 whatever their type, so 2100 of type 2 has parent 1000 too.
        for (const auto& a : chart)
            exec(
                "INSERT INTO tb_gl_accchart (accno, accname, parent, level_acc, typeid, flag) VALUES (?, ?, ?, ?, ?, "
                "?)",
                {a.accno, u8(a.name), a.flag ? "" : "1000", a.flag ? 1 : 2, a.type, a.flag});
        // The year 2024 runs from April.
        openPeriods(conn, monthlyPeriods(QDate(2024, 4, 1)));
        // Debits and credits both come to 1700.50. Account 1110 opens with 1000 + 500.50 = 1500.50
        // over two departments.
        exec(
            "INSERT INTO tb_gl_beginterm (accno, depid, projectid, amountdr, amountcr, rowitem) VALUES "
            "('1110', '-', '-', 1000, 0, 1), ('1110', 'D1', '-', 500.5, 0, 2), ('1130', '-', '-', 200, 0, 3), "
            "('2100', '-', '-', 0, 200, 4), ('3100', '-', '-', 0, 1500.5, 5)");
        // Changing a posted voucher changes kClosing: 1110 ends at 1500.50 + 100.10 - 12.34 + 0.20
        // + 250.35 = 1838.81, while the unposted JV003 and JV006 stay out of it.
        voucher("JV001", {2024, 4, 10}, 1, {{"1110", "-", "-", "100.10", "0"}, {"4100", "D1", "P1", "0", "100.10"}});
        voucher("JV002", {2024, 4, 12}, 1, {{"5200", "-", "-", "12.34", "0"}, {"1110", "-", "-", "0", "12.34"}});
        voucher("JV003", {2024, 4, 20}, 0, {{"5100", "-", "-", "40", "0"}, {"1110", "-", "-", "0", "40"}});
        voucher("JV004", {2024, 5, 5}, 1, {{"5100", "D1", "-", "30.25", "0"}, {"1120", "-", "-", "0", "30.25"}});
        voucher("JV005", {2024, 5, 31}, 1,
                {{"1120", "-", "-", "0.10", "0"},
                 {"4100", "D2", "P1", "0", "0.10"},
                 {"1110", "D1", "-", "0.20", "0"},
                 {"4100", "D1", "P1", "0", "0.20"}});
        voucher("JV006", {2024, 6, 15}, 0, {{"5100", "-", "-", "10", "0"}, {"1110", "-", "-", "0", "10"}});
        voucher("JV007", {2024, 6, 30}, 1, {{"1110", "D2", "P2", "250.35", "0"}, {"4100", "-", "-", "0", "250.35"}});
    }

    void exec(const char* sql, const QVariantList& params = {}) { conn.Execute(QString::fromUtf8(sql), params); }
    // Amounts are text so that D() reads 0.10 as a decimal and not through a binary double.
    struct Line {
        const char *accno, *dep, *proj, *dr, *cr;
    };
    // The header's total is stored as 0 whatever the lines hold, and nothing here checks that they
    // balance.
    void voucher(const char* docno, const QDate& date, int posted, const QVector<Line>& lines) {
        exec(
            "INSERT INTO tb_gl_trans (apprecord, bookid, docno, docdate, description, total, postgl) "
            "VALUES ('GL', 'JV', ?, ?, ?, 0, ?)",
            {docno, date, QStringLiteral("v ") + QLatin1String(docno), posted});
        // Rows are numbered from 1 in list order.
        int row = 0;
        for (const Line& l : lines)
            exec(
                "INSERT INTO tb_gl_transsub (apprecord, bookid, docno, accno, depid, projectid, amountdr, amountcr, "
                "rowitem) VALUES ('GL', 'JV', ?, ?, ?, ?, ?, ?, ?)",
                {docno, l.accno, l.dep, l.proj, QVariant::fromValue(D(l.dr)), QVariant::fromValue(D(l.cr)), ++row});
    }

    // An invalid `to` leaves the second box as it was.
    void dates(const QString& pair, const QDate& from, const QDate& to) {
        dialog->dateBox(pair, 0)->setDate(from);
        if (to.isValid()) dialog->dateBox(pair, 1)->setDate(to);
    }
    void check(const char* name, bool on) {
        // The cast is unchecked: the name must be that of a check box, and in combo() that of a
        // combo box.
        static_cast<QCheckBox*>(dialog->option(QString::fromLatin1(name)))->setChecked(on);
    }
    void combo(const char* name, int index) {
        static_cast<QComboBox*>(dialog->option(QString::fromLatin1(name)))->setCurrentIndex(index);
    }

    // An item's value on the row of each account (the section that prints its number);
    // a hidden or missing cell counts 0.
    std::map<QString, Decimal> byAccount(const char* accItem, const char* item) const {
        std::map<QString, Decimal> out;
        const QVector<DrawOp> values = shown.opsOf(QString::fromLatin1(item));
        for (const DrawOp& a : shown.opsOf(QString::fromLatin1(accItem))) {
            Decimal v;
            // Cells belong to one row when they share a band; if several match, the last wins.
            for (const DrawOp& o : values)
                if (o.band == a.band && o.value.canConvert<Decimal>()) v = o.value.value<Decimal>();
            out[a.text] = v;
        }
        return out;
    }
    // Debit less credit of each account's row, non-zero ones as text.
    Balances net(const char* accItem, const char* dr, const char* cr) const {
        Balances out;
        const auto d = byAccount(accItem, dr);
        const auto c = byAccount(accItem, cr);
        for (const auto& [acc, v] : d) {
            // Both maps take their keys from the same account item, so at() finds each account. A
            // debit of 0.10 and a credit of 30.25 give "-30.15".
            const Decimal n = v - c.at(acc);
            if (!n.isZero()) out[acc] = n.toString(2);
        }
        return out;
    }
    // The running balance of each account's last line in the general ledger.
    Balances ledgerClosing() const {
        Balances out;
        const QVector<DrawOp> heads = shown.opsOf(QStringLiteral("txtAccno"));
        for (const DrawOp& b : shown.opsOf(QStringLiteral("txtBl"))) {
            QString acc;
            // The last heading listed with a band before the line's gives the account, which
            // relies on headings coming in band order.
            for (const DrawOp& h : heads)
                if (h.band < b.band) acc = h.text;
            const Decimal v = b.value.value<Decimal>();
            // Later lines replace earlier ones, so a balance that returns to zero must remove the
            // figure kept before it.
            if (v.isZero())
                out.erase(acc);
            else
                out[acc] = v.toString(2);
        }
        return out;
    }
    QString only(const char* item) const {
        const QStringList t = texts(QString::fromLatin1(item));
        // No text gives an empty string, and several are joined with "|", so a comparison shows
        // them all.
        return t.size() == 1 ? t[0] : t.join(u'|');
    }

    // Posted, as at 30 June 2024 with the opening balances.
    const Balances kClosing = {{"1110", "1838.81"},  {"1120", "-30.15"},  {"1130", "200.00"}, {"2100", "-200.00"},
                               {"3100", "-1500.50"}, {"4100", "-350.75"}, {"5100", "30.25"},  {"5200", "12.34"}};
};
