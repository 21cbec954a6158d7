/*
 * Carries out the maintenance tools' bulk changes and fills their lists. Each changing run takes
 * holdJournalShared() first, opens a Transaction, calls the hook after its statements and commits
 * last, so a throwing statement or hook skips the commit. Staged vouchers (the 2plm tables) and
 * the journal (tb_gl_trans, tb_gl_transsub) are separate sets of headers and lines, and the book
 * change has to move both. bookListSql and changeBookid build their test with the same
 * ofSourceKind, so the listing and the change agree on what belongs to a kind. The runs check no
 * rights themselves: a tool calls checkMaintenanceRights beforehand.
 */
#include "upkeep/clearing/mHousekeeping.h"

#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/cKeelwork.h"
#include "db/Connection.h"
#include "db/DbValue.h"
#include "postings/JournalLock.h"
#include "schema/BankBookMonths.h"
#include "session/cUser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTreeWidget>

#include <functional>

namespace {

// Calling an empty std::function throws, so this test is what makes the default hooks ({}) usable.
void step(const HousekeepingHooks& hooks, const QString& name) {
    if (hooks.stepped) hooks.stepped(name);
}

// Numbers per statement of an IN list: well under every engine's parameter limit.
constexpr int kInChunk = 500;

// placeholders(3) gives "?,?,?". For 0 the result is empty and would leave "IN ()", which
// PostgreSQL rejects; the chunk loop of changeBookid never passes 0.
QString placeholders(int n) {
    QStringList marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

}  // namespace

// ---- rights ----------------------------------------------------------------------------------

bool hasMaintenanceRights(Connection& conn) {
    // gobjUser may be null, so this test has to stay ahead of the getRights call.
    if (!gobjUser || gobjUser->UserID().isEmpty()) return false;
    const UserRights r = gobjUser->getRights(kMaintenanceMenuId, conn);
    return r.menu && r.edit && r.del;
}

// Opens a message box on refusal; code that must stay silent uses hasMaintenanceRights.
bool checkMaintenanceRights(Connection& conn) {
    if (hasMaintenanceRights(conn)) return true;
    MsgBox(kMaintenanceRefused, MsgStyle::Exclamation);
    return false;
}

// ---- data clearing ---------------------------------------------------------------------------

const QVector<ClearStep>& clearSteps() {
    static const QVector<ClearStep> steps = [] {
        QVector<ClearStep> s;
        // Option 'M' marks a master step and 'P' a pattern step; with the default 0 the step runs
        // in every clearing. The empty update text is what tells clearData to empty the table.
        auto t = [&s](const char* table, char option = 0) {
            s.push_back({QString::fromLatin1(table), QString(), option == 'M', option == 'P'});
        };
        // A step with an update text keeps the table's rows and only resets some of their columns.
        auto u = [&s](const char* table, const char* update, char option) {
            s.push_back({QString::fromLatin1(table), QString::fromLatin1(update), option == 'M', option == 'P'});
        };
        t("tb_ap_adjustap");
        t("tb_ap_beginterm");
        t("tb_ap_bill");
        t("tb_ap_bill_sub");
        t("tb_ap_createap");
        t("tb_ap_payment");
        t("tb_ap_payment_sub");
        t("tb_ap_person", 'M');
        t("tb_ar_adjustar");
        t("tb_ar_beginterm");
        t("tb_ar_bill");
        t("tb_ar_bill_sub");
        t("tb_ar_createar");
        t("tb_ar_person", 'M');
        t("tb_ar_receipt");
        t("tb_ar_receipt_sub");
        t("tb_chq_chequeresult");
        t("tb_chq_chequeresult_sub");
        t("tb_chq_chequetrans");
        t("tb_chq_depositchq");
        t("tb_chq_depositchq_sub");
        t("tb_chq_depositdraw");
        t("tb_chq_incomeexpense");
        t("tb_chq_transfer");
        t("tb_gl_accchart", 'M');
        t("tb_gl_book", 'M');
        t("tb_gl_expense");
        t("tb_gl_income");
        // The voucher patterns survive as rows: just their branch, book and account codes are
        // blanked, and only with the pattern option. The four template and pattern tables after
        // them are emptied.
        u("tb_gl_pattern_voucher", "update tb_gl_pattern_voucher set branchid='', bookid=''", 'P');
        u("tb_gl_pattern_voucher_sub", "update tb_gl_pattern_voucher_sub set accno=''", 'P');
        t("tb_gl_template", 'P');
        t("tb_gl_template_sub", 'P');
        t("tb_gl_pattern", 'P');
        t("tb_gl_pattern_sub", 'P');
        t("tb_gl_trans2plm");
        t("tb_gl_transsub2plm");
        t("tb_gl_accum");
        t("tb_gl_accum_year");
        t("tb_gl_beginterm");
        t("tb_gl_cancel");
        t("tb_gl_cancelsub");
        t("tb_gl_period");
        t("tb_gl_periodsub");
        t("tb_gl_trans");
        t("tb_gl_transsub");
        t("tb_ic_adjuststock");
        t("tb_ic_adjuststock_sub");
        t("tb_ic_beginterm");
        t("tb_ic_beginterm_sub");
        t("tb_ic_calstock");
        t("tb_ic_countstock");
        t("tb_ic_countstock_doc");
        t("tb_ic_countstock_doc_sub");
        t("tb_ic_countstock_sub");
        t("tb_ic_location", 'M');
        t("tb_ic_moreunit", 'M');
        t("tb_ic_product", 'M');
        t("tb_ic_product_detail", 'M');
        t("tb_ic_productgroup", 'M');
        t("tb_ic_store", 'M');
        t("tb_ic_unit", 'M');
        t("tb_ic_stockcard");
        t("tb_ic_trans");
        t("tb_ic_trans_sub");
        t("tb_ic_transdraw");
        t("tb_ic_transdraw_sub");
        t("tb_ic_transfer");
        t("tb_ic_transfer_sub");
        t("tb_ic_warehouse");
        t("tb_ic_warehouse_sub");
        t("tb_pur_purchase_cash");
        t("tb_pur_purchase_cash_sub");
        t("tb_pur_purchase_debit");
        t("tb_pur_purchase_debit_sub");
        t("tb_pur_purchase_inc");
        t("tb_pur_purchase_inc_sub");
        t("tb_pur_purchase_return");
        t("tb_pur_purchase_return_sub");
        t("tb_pur_purchase_sheet");
        t("tb_pur_purchase_sheet_sub");
        t("tb_sal_salecash");
        t("tb_sal_salecash_sub");
        t("tb_sal_saledebit");
        t("tb_sal_saledebit_sub");
        t("tb_sal_saleinc");
        t("tb_sal_saleinc_sub");
        t("tb_sal_salereturn");
        t("tb_sal_salereturn_sub");
        t("tb_sal_cancel");
        t("tb_sal_cancel_sub");
        t("tb_sys_vendercode", 'M');
        t("tb_sys_bank", 'M');
        t("tb_sys_bankbook", 'M');
        t("tb_sys_bankbranch", 'M');
        t("tb_sys_branch", 'M');
        t("tb_sys_prefix", 'M');
        t("tb_sys_transport", 'M');
        t("tb_sys_transport_sub", 'M');
        t("tb_sys_type_bankbook", 'M');
        t("tb_sys_person", 'M');
        // The numbering rows stay, so each document type keeps its entry; the pattern, the last
        // number and the running flag are reset.
        u("tb_sys_docruning", "update tb_sys_docruning set pattern='',lastdocno='', running_yn=0", 'M');
        t("tb_sys_history");
        t("tb_Sys_TransferMoney");
        t("tb_vat_doctax");
        t("tbAdjustPoint");
        return s;
    }();
    return steps;
}

void clearData(Connection& conn, bool delMaster, bool delPatternGL, const HousekeepingHooks& hooks) {
    // Declared before tx and therefore destroyed after it, on return as on a throw: what this
    // object holds outlasts the transaction. The other runs keep the same order.
    const auto journal = holdJournalShared(conn);
    Transaction tx(conn);
    for (const ClearStep& s : clearSteps()) {
        // A step carries at most one of the two marks. With delMaster set and delPatternGL not,
        // tb_ap_person is emptied, tb_gl_template is skipped and unmarked tables such as
        // tb_gl_trans are emptied in any case.
        if (s.master && !delMaster) continue;
        if (s.pattern && !delPatternGL) continue;
        conn.Execute(s.update.isEmpty() ? conn.dialect().truncateSql(s.table) : s.update);
        step(hooks, s.table);
    }
    // Emptied tables on PostgreSQL tell no trigger: the kept months are made again.
    if (conn.TableExists(schema::kBookMonthTable)) schema::rebuildBookMonths(conn);
    // The rebuild above comes before the commit, so the cleared tables and the remade months take
    // effect together or not at all.
    tx.commit();
}

// ---- module list -----------------------------------------------------------------------------

void us_fill_appname(QComboBox* combo) {
    static const char* const entries[][2] = {
        {"ALL - ทุกระบบ", "ALL"}, {"PUR - ซื้อ", "PUR"}, {"SAL - ขาย", "SAL"},
        {"AP - เจ้าหนี้", "AP"},    {"AR - ลูกหนี้", "AR"}, {"CHQ - ธนาคาร/เช็ค", "CHQ"},
    };
    // Clearing first keeps a second call from doubling the entries.
    combo->clear();
    // The code is stored as item data, so getAppcode never has to parse the Thai caption.
    for (const auto& e : entries) combo->addItem(QString::fromUtf8(e[0]), QString::fromLatin1(e[1]));
    combo->setCurrentIndex(0);
}

// Without a current entry currentData() is an invalid QVariant and its string is empty. The
// fallback "ALL" is the widest scope: the runs then apply no single module's limit.
QString getAppcode(const QComboBox* combo) {
    const QString code = combo->currentData().toString();
    return code.isEmpty() ? QStringLiteral("ALL") : code;
}

// ---- account-code replacement ----------------------------------------------------------------

int replaceAccno(Connection& conn, const QString& oldAccno, const QString& newAccno, bool glOnly,
                 const QString& appCode, const HousekeepingHooks& hooks) {
    const auto journal = holdJournalShared(conn);
    Transaction tx(conn);
    int count = 0;
    if (glOnly) {
        // A line without its header is not matched and keeps the old account. appCode plays no
        // part in this branch.
        count = conn.Execute(
            QStringLiteral("UPDATE tb_gl_transsub SET accno = ? WHERE accno = ? AND apprecord = 'GL' "
                           "AND EXISTS (SELECT 1 FROM tb_gl_trans h WHERE h.bookid = tb_gl_transsub.bookid "
                           "AND h.docno = tb_gl_transsub.docno)"),
            {newAccno, oldAccno});
        step(hooks, QStringLiteral("tb_gl_transsub"));
    } else {
        // Case is ignored for this word only: "all" drops the module test, while another code is
        // bound exactly as given.
        const bool all = appCode.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0;
        // Lines that have their staged header (book, branch and number) and a chart row.
        const QString scope =
            QStringLiteral(
                " AND EXISTS (SELECT 1 FROM tb_gl_trans2plm h WHERE h.bookid = tb_gl_transsub2plm.bookid "
                "AND h.branchid = tb_gl_transsub2plm.branchid AND h.docno = tb_gl_transsub2plm.docno%1) "
                "AND EXISTS (SELECT 1 FROM tb_gl_accchart a WHERE a.accno = tb_gl_transsub2plm.accno)")
                .arg(all ? QString() : QStringLiteral(" AND h.app_rec = ?"));
        // The order follows the text: SET value, WHERE value, then the module inside scope.
        // Replacing 1100 by 1200 for "SAL" binds 1200, 1100, "SAL"; for "ALL" just the first two.
        QVariantList params{newAccno, oldAccno};
        if (!all) params << appCode;
        // The chart test in scope reads the line's account as it was before this update, so here
        // it demands that the old code is in the chart.
        count = conn.Execute(QStringLiteral("UPDATE tb_gl_transsub2plm SET accno = ? WHERE accno = ?") + scope, params);
        step(hooks, QStringLiteral("tb_gl_transsub2plm.accno"));
        // One value fewer than above, as this SET has a subquery in place of a placeholder.
        QVariantList nameParams{newAccno};
        if (!all) nameParams << appCode;
        // It must follow the account update, since it finds the lines by their new code. The same
        // scope text now tests newAccno against the chart: if that code is missing there, no line
        // matches and the old names stay, where otherwise the subquery would find no row and write
        // NULL.
        conn.Execute(QStringLiteral("UPDATE tb_gl_transsub2plm SET accname = (SELECT a.accname FROM tb_gl_accchart a "
                                    "WHERE a.accno = tb_gl_transsub2plm.accno) WHERE accno = ?") +
                         scope,
                     nameParams);
        step(hooks, QStringLiteral("tb_gl_transsub2plm.accname"));
    }
    tx.commit();
    // Only account changes are counted. The name refresh also reaches lines that carried newAccno
    // beforehand, so its count could be higher.
    return count;
}

// ---- journal clean-up ------------------------------------------------------------------------

int cleanTransGl(Connection& conn, const QString& appCode, const HousekeepingHooks& hooks) {
    const bool all = appCode.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0;
    // A comparison with NULL is not true, which is why rows without an apprecord survive. An
    // appCode of "GL" contradicts the first condition and deletes nothing.
    const QString where = all ? QStringLiteral(" WHERE apprecord <> 'GL'")
                              : QStringLiteral(" WHERE (apprecord <> 'GL') AND (apprecord = ?)");
    const QVariantList params = all ? QVariantList() : QVariantList{appCode};
    const auto journal = holdJournalShared(conn);
    Transaction tx(conn);
    int rows = conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans") + where, params);
    step(hooks, QStringLiteral("tb_gl_trans"));
    // Lines are chosen by their own apprecord, not through their header, so it does not matter
    // that the headers are already gone.
    rows += conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub") + where, params);
    step(hooks, QStringLiteral("tb_gl_transsub"));
    tx.commit();
    return rows;
}

// Only the number is compared, so a manual voucher is listed even if the staged one is in another
// book. fillListview reads the columns by position: date, number, book, description.
QString duplicateSql() {
    return QStringLiteral(
        "select docdate,docno,bookid,description from tb_gl_trans "
        "where apprecord='GL' and docno in (select docno from tb_gl_trans2plm) "
        "order by docdate,docno");
}

// ---- book-code change ------------------------------------------------------------------------

const QVector<BookSourceKind>& bookSourceKinds() {
    static const QVector<BookSourceKind> kinds = [] {
        QVector<BookSourceKind> k;
        // The defaults are empty strings, which ofSourceKind takes as "no condition".
        auto add = [&k](const char* caption, const char* app, const char* table, const char* column = "",
                        const char* value = "", const char* docType = "") {
            k.push_back({QString::fromUtf8(caption), QString::fromLatin1(app), QString::fromLatin1(table),
                         QString::fromLatin1(column), QString::fromLatin1(value), QString::fromLatin1(docType)});
        };
        add("PUR - ซื้อสด", "PUR", "tb_pur_purchase_cash", "", "", "PC");
        add("PUR - ซื้อเชื่อ", "PUR", "tb_pur_purchase_debit", "", "", "PD");
        add("PUR - ส่งคืน,ลดหนี้", "PUR", "tb_pur_purchase_return", "", "", "PR");
        add("PUR - เพิ่มหนี้", "PUR", "tb_pur_purchase_inc", "", "", "PI");
        add("SAL - ขายสด", "SAL", "tb_sal_salecash", "", "", "SC");
        add("SAL - ขายเชื่อ", "SAL", "tb_sal_saledebit", "", "", "SD");
        add("SAL - รับคืน,ลดหนี้", "SAL", "tb_sal_salereturn", "", "", "SR");
        add("SAL - เพิ่มหนี้", "SAL", "tb_sal_saleinc", "", "", "SI");
        add("AP - ตั้งหนี้", "AP", "tb_ap_createap");
        // Increases and decreases share one table, so doc_effact has to tell them apart; without
        // it both entries would list the same vouchers.
        add("AP - เพิ่มหนี้", "AP", "tb_ap_adjustap", "doc_effact", "+");
        add("AP - ลดหนี้", "AP", "tb_ap_adjustap", "doc_effact", "-");
        add("AP - จ่ายชำระ", "AP", "tb_ap_payment");
        add("AR - ตั้งหนี้", "AR", "tb_ar_createar");
        add("AR - เพิ่มหนี้", "AR", "tb_ar_adjustar", "doc_effact", "+");
        add("AR - ลดหนี้", "AR", "tb_ar_adjustar", "doc_effact", "-");
        add("AR - รับชำระ", "AR", "tb_ar_receipt");
        // The four cheque entries share one result table in the same way, split by that table's
        // doctype. The staged header's own doctype is not tested for them.
        add("CHQ - เช็ครับผ่าน", "CHQ", "tb_chq_chequeresult", "doctype", "IP");
        add("CHQ - เช็ครับคืน", "CHQ", "tb_chq_chequeresult", "doctype", "IR");
        add("CHQ - เช็คจ่ายผ่าน", "CHQ", "tb_chq_chequeresult", "doctype", "OP");
        add("CHQ - เช็คจ่ายคืน", "CHQ", "tb_chq_chequeresult", "doctype", "OR");
        // With no module and no document kind, a staged header belongs here just because its
        // number is in the table.
        add("ELSE - รายได้อื่น ๆ", "", "tb_gl_income");
        add("ELSE - ค่าใช้จ่ายอื่น ๆ", "", "tb_gl_expense");
        return k;
    }();
    return kinds;
}

namespace {

// The staged headers (alias `s`, a table name or an alias) of the kind: its module, its
// document kind (or none recorded) and a number of its document table.
QString ofSourceKind(const BookSourceKind& kind, const QString& s, QVariantList* params) {
    // Values are appended to params in the order their placeholders appear, so the caller must put
    // this text after all of its own placeholders. Cash sales with alias s give "s.app_rec = ? and
    // s.doctype IN (?, '') and s.docno IN (SELECT d.docno FROM tb_sal_salecash d)" and the values
    // "SAL", "SC".
    QStringList conditions;
    if (!kind.appRec.isEmpty()) {
        conditions << QStringLiteral("%1.app_rec = ?").arg(s);
        *params << kind.appRec;
    }
    // Headers with a blank doctype are let in, and then the number test below is what ties them to
    // the kind.
    if (!kind.docType.isEmpty()) {
        conditions << QStringLiteral("%1.doctype IN (?, '')").arg(s);
        *params << kind.docType;
    }
    // Table and column names cannot be bound and go in as text, so they have to come from a fixed
    // list such as bookSourceKinds, not from input.
    QString docs = QStringLiteral("%1.docno IN (SELECT d.docno FROM %2 d").arg(s, kind.docTable);
    if (!kind.restrictColumn.isEmpty()) {
        docs += QStringLiteral(" WHERE d.%1 = ?").arg(kind.restrictColumn);
        *params << kind.restrictValue;
    }
    conditions << docs + QLatin1Char(')');
    return conditions.join(QStringLiteral(" and "));
}

}  // namespace

// Appends to *params without clearing it, so the pointer must be valid and the list empty at the
// call.
QString bookListSql(const BookSourceKind& kind, QVariantList* params) {
    return QStringLiteral("select docdate,docno,bookid,description from tb_gl_trans2plm where ") +
           ofSourceKind(kind, QStringLiteral("tb_gl_trans2plm"), params) + QStringLiteral(" order by docdate,docno");
}

// The order of the four updates matters, because rows are found through headers still in their old
// book: journal lines, journal headers, staged lines, staged headers. Take voucher 7 moving from
// book 01 to 02. Were its staged header moved first, s.bookid would be 02 and match neither the
// journal copy nor the staged lines in 01; were the journal header moved before its lines, the
// pair (01, 7) would no longer lead to them.
int changeBookid(Connection& conn, const BookSourceKind& kind, const QStringList& docnos, const QString& newBookId,
                 const HousekeepingHooks& hooks) {
    const auto journal = holdJournalShared(conn);
    Transaction tx(conn);
    int staged = 0;
    // The journal's copies first, found through the staged headers still in their old book.
    const QString copyOf = QStringLiteral(
        "EXISTS (SELECT 1 FROM tb_gl_trans2plm s WHERE s.bookid = %1.bookid AND s.docno = %1.docno AND "
        "(s.app_rec = '' OR s.app_rec = %1.apprecord) AND s.docno IN (%2) AND %3)");
    // Runs one update per slice of docnos: 1200 numbers make slices of 500, 500 and 200, so twelve
    // statements over the four passes. An empty list runs none and the result is 0, though the
    // hooks are still called.
    const auto chunks = [&](const std::function<void(const QStringList&, QVariantList)>& update) {
        for (int from = 0; from < docnos.size(); from += kInChunk) {
            const QStringList part = docnos.mid(from, kInChunk);
            // Each slice starts a fresh list with the new book and then its numbers; the update
            // lambdas append the kind's values last.
            QVariantList params{newBookId};
            for (const QString& d : part) params << d;
            update(part, params);
        }
    };
    chunks([&](const QStringList& part, QVariantList params) {
        // The call fills params as well as the text: new book, numbers, kind values, the same
        // order as SET, the IN list and %3.
        const QString which = copyOf.arg(QStringLiteral("j"), placeholders(int(part.size())),
                                         ofSourceKind(kind, QStringLiteral("s"), &params));
        // Lines are matched on book and number as a pair, so lines under the same number in
        // another book stay.
        conn.Execute(QStringLiteral("UPDATE tb_gl_transsub SET bookid = ? WHERE (bookid, docno) IN (SELECT j.bookid, "
                                    "j.docno FROM tb_gl_trans j WHERE %1)")
                         .arg(which),
                     params);
    });
    step(hooks, QStringLiteral("tb_gl_transsub"));
    chunks([&](const QStringList& part, QVariantList params) {
        // The headers are updated directly, so the table's own name stands where the lines'
        // statement had the alias j.
        const QString which = copyOf.arg(QStringLiteral("tb_gl_trans"), placeholders(int(part.size())),
                                         ofSourceKind(kind, QStringLiteral("s"), &params));
        conn.Execute(QStringLiteral("UPDATE tb_gl_trans SET bookid = ? WHERE ") + which, params);
    });
    step(hooks, QStringLiteral("tb_gl_trans"));
    chunks([&](const QStringList& part, QVariantList params) {
        const QString which = ofSourceKind(kind, QStringLiteral("s"), &params);
        // Staged lines must also agree with their header in module, document kind and docno_ref,
        // as one book and number may hold vouchers of several sources. A blank module or kind on
        // the line is accepted.
        conn.Execute(QStringLiteral("UPDATE tb_gl_transsub2plm SET bookid = ? WHERE EXISTS (SELECT 1 FROM "
                                    "tb_gl_trans2plm s WHERE s.bookid = tb_gl_transsub2plm.bookid AND s.docno = "
                                    "tb_gl_transsub2plm.docno AND tb_gl_transsub2plm.app_rec IN (s.app_rec, '') AND "
                                    "tb_gl_transsub2plm.doctype IN (s.doctype, '') AND tb_gl_transsub2plm.docno_ref = "
                                    "s.docno_ref AND s.docno IN (%1) AND %2)")
                         .arg(placeholders(int(part.size())), which),
                     params);
    });
    step(hooks, QStringLiteral("tb_gl_transsub2plm"));
    chunks([&](const QStringList& part, QVariantList params) {
        const QString which = ofSourceKind(kind, QStringLiteral("tb_gl_trans2plm"), &params);
        // Summed over the slices; this is the only count returned, the journal rows and staged
        // lines are left out.
        staged += conn.Execute(
            QStringLiteral("UPDATE tb_gl_trans2plm SET bookid = ? WHERE tb_gl_trans2plm.docno IN (%1) AND %2")
                .arg(placeholders(int(part.size())), which),
            params);
    });
    step(hooks, QStringLiteral("tb_gl_trans2plm"));
    tx.commit();
    return staged;
}

// ---- deletion of pending documents -----------------------------------------------------------

int deletePendingDoc(Connection& conn, const QString& docno, bool gl, bool tax, const HousekeepingHooks& hooks) {
    const auto journal = holdJournalShared(conn);
    Transaction tx(conn);
    // With neither gl nor tax set nothing is deleted, no hook is called and the result is 0.
    int rows = 0;
    if (gl) {
        // The number is the only test: staged vouchers under it go whatever their book or module.
        rows += conn.Execute(QStringLiteral("DELETE FROM tb_gl_trans2plm WHERE docno = ?"), {docno});
        step(hooks, QStringLiteral("tb_gl_trans2plm"));
        rows += conn.Execute(QStringLiteral("DELETE FROM tb_gl_transsub2plm WHERE docno = ?"), {docno});
        step(hooks, QStringLiteral("tb_gl_transsub2plm"));
    }
    if (tax) {
        // Tax rows name their document in docno_ref, so that column is compared here and not
        // docno.
        rows += conn.Execute(QStringLiteral("DELETE FROM tb_vat_doctax WHERE docno_ref = ?"), {docno});
        step(hooks, QStringLiteral("tb_vat_doctax"));
    }
    tx.commit();
    return rows;
}

// ---- list view -------------------------------------------------------------------------------

void us_init_listview(QTreeWidget* list, const QVector<double>& twips) {
    // Widths arrive in twips and are divided by 15, the twips in a pixel at 96 dpi; adding 0.5
    // rounds to the nearest. 1500 twips give 100 pixels, 1000 give 67.
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setColumnCount(4);
    list->setHeaderLabels({QStringLiteral("วันที่เอกสาร"), QStringLiteral("เลขที่เอกสาร"), QStringLiteral("สมุด"),
                           QStringLiteral("คำอธิบายรายการ")});
    // Widths are set from the last column to the first.
    for (int i = int(twips.size()) - 1; i >= 0; --i) list->setColumnWidth(i, int(twips[i] / 15.0 + 0.5));
}

int fillListview(QTreeWidget* list, Connection& conn, const QString& sql, const QVariantList& params, bool checkable) {
    // Without a statement the list keeps its rows and their count is returned.
    if (sql.isEmpty()) return list->topLevelItemCount();
    // The query runs before clear(), so if it throws here the rows shown before remain.
    QSqlQuery q = conn.Query(sql, params);
    list->clear();
    while (nextRow(q)) {
        // Constructed with the list as parent, the item is appended to it and owned by it; clear()
        // deletes it later.
        auto* item = new QTreeWidgetItem(list);
        QString date;
        try {
            date = gobjKeelwork().Date2Str(q.value(0));
        } catch (const SvError&) {
            date = textFromDb(q.value(0));  // a stored text that is no date shows as it is
        }
        item->setText(0, date);
        item->setText(1, textFromDb(q.value(1)));
        item->setText(2, textFromDb(q.value(2)));
        item->setText(3, textFromDb(q.value(3)));
        if (checkable) {
            // The flag lets the user toggle the box, and setting a state is what makes the box
            // appear.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    // The list is shown even when the query gave no rows.
    list->setVisible(true);
    return list->topLevelItemCount();
}
