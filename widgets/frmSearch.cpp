/*
 * Lets the user pick one row of a query: the typed text, the chosen column and the sort all act on
 * one QuerySource, which the grid displays. Form_Load comes first, then ShowModal, whose show
 * event queues Form_Activate to apply captions, sort, widths and remembered text. A change of the
 * text goes through txtFind_Change to mSearch, which picks a comparison by the column's type and
 * passes the row found to showFound. OK hides the window with the query still open, while Cancel,
 * Escape and the close box run Form_Unload, which stores the settings and closes the query.
 */
#include "widgets/frmSearch.h"

#include "core/Decimal.h"
#include "core/MsgBox.h"
#include "core/SvError.h"
#include "core/UserSettings.h"
#include "core/cKeelwork.h"
#include "core/mUtil.h"
#include "db/DbValue.h"
#include "session/ShownFailure.h"
#include "widgets/QuerySource.h"
#include "widgets/RecordGrid.h"
#include "widgets/StandardIcon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

// Shared by every search title, whereas widths and search text go under the section named by the
// window caption.
const QString kSearchSection = QStringLiteral("Search");
const QString kNotFound = QStringLiteral("ไม่พบข้อมูล ที่ต้องการ");
constexpr int kWidestColumnChars = 60;  // a fitted column grows no wider than this
constexpr int kFitRowsAtLeast = 25;     // rows measured to fit a column, when fewer are on view

// A stored check-box value: a whole number 0, 1 or 2 (grey).
Qt::CheckState checkStateOf(const QString& text) {
    bool ok = false;
    // Rounding comes before the range check: "2.4" is taken as 2 and gives grey, while "2.5"
    // rounds to 3 and is refused. Empty text is not a number and throws.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) throw SvError(SvError::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("frmSearch"));
    const long n = std::lround(v);
    if (n < 0 || n > 2) throw SvError(380, QStringLiteral("Invalid property value"), QStringLiteral("frmSearch"));
    return n == 0 ? Qt::Unchecked : n == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

// The inverse of checkStateOf: what Form_Unload stores here must stay within the 0 to 2 that
// Form_Load accepts.
QString checkValueOf(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return QStringLiteral("1");
        case Qt::PartiallyChecked:
            return QStringLiteral("2");
        default:
            return QStringLiteral("0");
    }
}

// The leading number of a text, as the classic Val reads it ("2abc" gives 2, "" 0).
double leadingNumber(const QString& text) {
    // Reading stops at the first character that does not fit, so "1,234" gives 1, and an exponent
    // counts only with digits after it, so "1e" gives 1.
    static const QRegularExpression rx(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
    const QRegularExpressionMatch m = rx.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

QPushButton* makeButton(QWidget* parent, const QString& text, const QString& tip, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(standardIcon(icon), text, parent);
    b->setToolTip(tip);
    // A push button in a QDialog is auto-default unless told otherwise and would answer Enter when
    // focused. Here Enter means OK wherever the focus is, which keyPreview sees to.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

frmSearch::frmSearch(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    Adodc1 = new QuerySource(this);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    DataGrid = new RecordGrid(this);

    Label1[0] = new QLabel(QStringLiteral("ข้อมูลค้นหา"), this);
    txtFind = new QLineEdit(this);
    Label1[1] = new QLabel(QStringLiteral("ค้นหาตาม"), this);
    cbofind = new QComboBox(this);
    cbofind->setMinimumContentsLength(14);
    cmdSort[0] = makeButton(this, QString(), QStringLiteral("เรียงน้อยไปมาก"), QStyle::SP_ArrowUp);
    cmdSort[1] = makeButton(this, QString(), QStringLiteral("เรียงมากไปน้อย"), QStyle::SP_ArrowDown);
    chkSection = new QCheckBox(QStringLiteral("ค้นหาบางส่วน"), this);
    chkRemember = new QCheckBox(QStringLiteral("จำค่าสุดท้าย"), this);
    lblRecordCount = new QLabel(QStringLiteral("ALL DATA : 000000"), this);
    lblRecordCount->setToolTip(QStringLiteral("จำนวนข้อมูลทั้งหมด"));
    cmdOk = makeButton(this, QStringLiteral("        Enter - เลือก"), QStringLiteral("เลือก"), QStyle::SP_DialogOkButton);
    cmdCancel =
        makeButton(this, QStringLiteral("        Esc - ปิด"), QStringLiteral("ปิด"), QStyle::SP_DialogCancelButton);
    cmdNext = makeButton(this, QStringLiteral("             F3 - ถัดไป"), QStringLiteral("รายการถัดไป"),
                         QStyle::SP_ArrowForward);

    // The row layouts start without a parent and are taken over by the outer layout in addLayout;
    // the controls already belong to the window.
    auto* top = new QHBoxLayout;
    top->addWidget(Label1[0]);
    top->addWidget(txtFind, 1);
    top->addWidget(Label1[1]);
    top->addWidget(cbofind);
    top->addWidget(cmdSort[0]);
    top->addWidget(cmdSort[1]);
    auto* options = new QHBoxLayout;
    options->addWidget(chkSection);
    options->addWidget(chkRemember);
    options->addStretch(1);
    options->addWidget(lblRecordCount);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdNext);
    bottom->addStretch(1);
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addWidget(DataGrid, 1);
    layout->addLayout(bottom);
    resize(680, 460);

    // textChanged also fires for setText, so putting back the remembered text in Form_Activate
    // runs a search too.
    connect(txtFind, &QLineEdit::textChanged, this, [this] { txtFind_Change(); });
    // activated fires for a choice made by the user, not for setCurrentIndex, which is why code
    // that sets the column itself calls cbofind_Click afterwards.
    connect(cbofind, QOverload<int>::of(&QComboBox::activated), this, [this] { cbofind_Click(); });
    connect(chkSection, &QCheckBox::clicked, this, [this] { txtFind->setFocus(); });
    connect(cmdSort[0], &QPushButton::clicked, this, [this] { cmdSort_Click(0); });
    connect(cmdSort[1], &QPushButton::clicked, this, [this] { cmdSort_Click(1); });
    connect(cmdOk, &QPushButton::clicked, this, &frmSearch::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::cmdCancel_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmSearch::cmdNext_Click);
    connect(DataGrid, &RecordGrid::HeadClick, this, &frmSearch::DataGrid_HeadClick);
    connect(DataGrid, &RecordGrid::DblClick, this, &frmSearch::cmdOk_Click);
    connect(DataGrid, &RecordGrid::InitColumnProps, this, &frmSearch::DataGrid_InitColumnProps);
    // A sorted list counts its rows in idle time.
    connect(Adodc1, &QuerySource::RecordCountKnown, this, &frmSearch::showRecordCount);

    // The window sees keys before its controls.
    for (QWidget* w :
         {static_cast<QWidget*>(txtFind), static_cast<QWidget*>(cbofind), static_cast<QWidget*>(DataGrid->view()),
          static_cast<QWidget*>(chkSection), static_cast<QWidget*>(chkRemember), static_cast<QWidget*>(cmdSort[0]),
          static_cast<QWidget*>(cmdSort[1]), static_cast<QWidget*>(cmdOk), static_cast<QWidget*>(cmdCancel),
          static_cast<QWidget*>(cmdNext)})
        w->installEventFilter(this);
}

frmSearch::~frmSearch() = default;

// ---- load, activation, unload ----------------------------------------------------------

void frmSearch::Form_Load() {
    // The flags are reset so that the same window can be loaded again after an unload; with
    // m_unloaded left true, Form_Unload would return at once and store nothing.
    blnIsSelect = false;
    m_unloaded = false;
    m_shown = false;
    // In the middle of the screen, 80 twips lower.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // A twip is 1/1440 inch: at 96 dpi, 80 * 96 / 1440 is 5.33, so the window sits 5 pixels
        // lower.
        const int down = static_cast<int>(std::lround(80.0 * logicalDpiY() / 1440.0));
        move(s.left() + static_cast<int>(std::lround((s.width() - width()) / 2.0)),
             s.top() + static_cast<int>(std::lround((s.height() - height()) / 2.0)) + down);
    }
    DataGrid->setDataSource(Adodc1);
    // Its first rows, and a sort's, are what the grid shows and a screenful more.
    Adodc1->setFirstRows(2 * rowsOnView());
    // The answers are used in the order of the keys asked for. Nothing is caught here, so a bad
    // stored value leaves Form_Load as an exception with the window already placed and the grid
    // bound.
    const QStringList checks =
        GetSettings(kAppTitle, {{kSearchSection, QStringLiteral("Section"), QStringLiteral("0")},
                                {kSearchSection, QStringLiteral("Remember"), QStringLiteral("0")}});
    chkSection->setCheckState(checkStateOf(checks[0]));
    chkRemember->setCheckState(checkStateOf(checks[1]));
}

void frmSearch::Form_Activate() {
    // A failure reported during activation can lead reportError back here; without this guard a
    // lasting failure would call itself again and again.
    if (m_inActivate) return;
    m_inActivate = true;
    const QString section = SettingsSection();
    // Each statement that fails is passed over.
    auto attempt = [](auto&& f) {
        try {
            f();
        } catch (...) {}
    };
    // The rows are sorted once: by the default column when there is one, else by the first.
    m_sortDeferred = intDefaultColumn > 0 && intDefaultColumn < DataGrid->Cols() &&
                     intDefaultColumn < strCaption.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(',')).size() &&
                     !strCaption.section(QLatin1Char('|'), 0, 0).isEmpty();
    // A sort reads what the grid shows and a screenful more; the rest is read as it is scrolled to.
    Adodc1->setFirstRows(2 * rowsOnView());
    // Choosing column 0 in here normally sorts by it. With default column 2, the flag holds that
    // sort back and DataGrid_HeadClick below sorts once, by column 2. The flag must be cleared
    // before that call, or neither sort would happen.
    attempt([&] { ChangeCaptionOnGrid(); });
    m_sortDeferred = false;
    // The stored widths and search text, read in one look at the settings.
    QStringList settings;
    // The search text is asked for last, so its index equals the number of columns: with three
    // columns, 0 to 2 are widths and 3 is the text. If the read fails the list stays empty, and
    // the columns are fitted as if no width had been stored.
    attempt([&] {
        QList<SettingValue> keys;
        for (int i = 0; i < DataGrid->Cols(); ++i) keys << SettingValue{section, QStringLiteral("Width%1").arg(i), {}};
        keys << SettingValue{section, QStringLiteral("DefValue"), {}};
        settings = GetSettings(kAppTitle, keys);
    });
    // The widths the user left last time win over the fitted ones: the rows are measured only
    // when a column has none.
    QVector<std::optional<int>> stored(DataGrid->Cols());
    // Bounded by both counts because the settings list may be empty after a failed read. A width
    // that is missing or not a number leaves its entry unset.
    for (int i = 0; i < DataGrid->Cols() && i < settings.size(); ++i) {
        attempt([&] {
            bool ok = false;
            const double twips = settings[i].trimmed().toDouble(&ok);
            if (ok) stored[i] = static_cast<int>(std::lround(twips));
        });
    }
    // One missing width is enough to fit all the columns; the stored widths must therefore be
    // applied after this, or the fitting would overwrite them. With every width stored, just the
    // measuring limit is set, which keeps a later fit by the user short.
    if (std::any_of(stored.cbegin(), stored.cend(), [](const std::optional<int>& w) { return !w; }))
        attempt([&] { fitColumns(); });
    else
        DataGrid->view()->horizontalHeader()->setResizeContentsPrecision(fitPrecision());
    for (int i = 0; i < stored.size(); ++i)
        if (stored[i]) attempt([&] { DataGrid->setColumnWidth(i, *stored[i]); });
    // Column 0 needs no call, as ChangeCaptionOnGrid has already chosen it.
    if (intDefaultColumn > 0) attempt([&] { DataGrid_HeadClick(intDefaultColumn); });
    // This has to follow the choice of column: setText starts a search in the current column, and
    // DataGrid_HeadClick moves to the first row, which would lose the match. The text is selected
    // so that typing replaces it.
    if (chkRemember->checkState() == Qt::Checked) {
        attempt([&] {
            txtFind->setText(settings.value(DataGrid->Cols()));
            txtFind->selectAll();
        });
    }
    attempt([&] {
        // An unknown count is left alone here; the RecordCountKnown signal fills the label once it
        // is ready.
        if (Adodc1->IsCountKnown()) showRecordCount(Adodc1->RecordCount());
    });
    m_inActivate = false;
}

void frmSearch::showRecordCount(int count) {
    lblRecordCount->setText(QStringLiteral("ALL DATA : ") + Decimal(count).format(0));
}

int frmSearch::rowsOnView() const {
    const QTableView* view = DataGrid->view();
    // At least 1, so a zero row height cannot divide by zero. The extra row allows for one partly
    // in view: a height of 900 with rows of 30 gives 31, while 400 gives 14 and is raised to 25.
    const int rowHeight = std::max(1, view->verticalHeader()->defaultSectionSize());
    return std::max(kFitRowsAtLeast, view->height() / rowHeight + 1);
}

// The rows a column's width is measured on: the first screenful.
int frmSearch::fitPrecision() const { return std::min(Adodc1->BatchSize(), rowsOnView()); }

void frmSearch::fitColumns() {
    // Each column as wide as its caption and the rows of the first screenful, within
    // reason; the widths the user left last time (read next) win over these.
    QTableView* view = DataGrid->view();
    // Must be set before the loop, since resizeColumnToContents looks at this many rows; without a
    // limit a long list would be slow to fit.
    view->horizontalHeader()->setResizeContentsPrecision(fitPrecision());
    // Measured in average characters of the grid's font: at 7 pixels each the limit is 420 pixels.
    const int widest = view->fontMetrics().averageCharWidth() * kWidestColumnChars;
    for (int i = 0; i < DataGrid->Cols(); ++i) {
        view->resizeColumnToContents(i);
        if (view->columnWidth(i) > widest) view->setColumnWidth(i, widest);
    }
}

void frmSearch::Form_Unload() {
    // Cancel, Escape and the close box can each lead here, and a second call must not store or
    // close again. The flag is set before any work, so calls made during the unload return too.
    if (m_unloaded) return;
    m_unloaded = true;
    // A window never shown was not seen by the user: nothing of it is remembered.
    if (m_shown) {
        const QString section = SettingsSection();
        auto attempt = [](auto&& f) {
            try {
                f();
            } catch (...) {}
        };
        // Gathered first and written in one go; a value that cannot be had is passed over.
        QList<SettingValue> values;
        // A width that cannot be read is left out of the list.
        for (int i = 0; i < DataGrid->Cols(); ++i)
            attempt([&] {
                values << SettingValue{section, QStringLiteral("Width%1").arg(i),
                                       QString::number(DataGrid->ColumnWidth(i))};
            });
        // The search text is stored whether or not the remember box is ticked; the box decides
        // only whether Form_Activate puts it back.
        values << SettingValue{kSearchSection, QStringLiteral("Section"), checkValueOf(chkSection)}
               << SettingValue{kSearchSection, QStringLiteral("Remember"), checkValueOf(chkRemember)}
               << SettingValue{section, QStringLiteral("DefCol"), QString::number(cbofind->currentIndex())}
               << SettingValue{section, QStringLiteral("DefValue"), txtFind->text()};
        attempt([&] { SaveSettings(kAppTitle, values); });
    }
    // Done for a window that was not shown as well, so the query does not stay open.
    Adodc1->Close();
    // The base version is named on purpose: this class's reject leads back to Form_Unload, which
    // would return at once and leave the window on screen. Hiding it also ends exec in ShowModal.
    if (isVisible()) QDialog::reject();
}

void frmSearch::ShowModal() {
    // The flags are set before exec because the show event that reads m_activatePending arrives
    // inside it. m_modal stays true just while exec runs, which limits the repeated activation in
    // reportError to that time.
    m_shown = true;
    m_modal = true;
    m_activatePending = true;
    exec();
    m_modal = false;
}

void frmSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activatePending) return;
    // Cleared at once, so a later show event, such as after minimizing, does not activate the
    // window again.
    m_activatePending = false;
    // Pending window events go first.
    QTimer::singleShot(0, this, [this] {
        // The window may have been closed before the queued call runs, and activation needs an
        // open query. With the window as the timer's context, the call is dropped if the window is
        // destroyed first.
        if (!m_unloaded) Form_Activate();
    });
}

void frmSearch::reportError(const QString& procedure, const std::exception& failure) {
    // A failure told plainly ends here. Activating again would put the remembered text over what
    // the user has typed.
    if (showFailure(procedure, failure, DbWork::Read)) return;
    if (m_modal && !m_unloaded) Form_Activate();
}

// ---- columns ---------------------------------------------------------------------------

void frmSearch::uf_setdefault_column_search(const QVariant& columnindex) {
    // Under the default rounding mode halves go to the even number: "2.5" gives 2 and "3.5" gives
    // 4. The range is checked on the double, before the cast, because converting a double that
    // does not fit an int is undefined.
    const double v = std::nearbyint(leadingNumber(columnindex.toString()));
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        throw SvError(6, QStringLiteral("Overflow"), QStringLiteral("frmSearch"));
    intDefaultColumn = static_cast<int>(v);
}

void frmSearch::ChangeCaptionOnGrid() {
    try {
        {
            const QSignalBlocker block(cbofind);
            cbofind->clear();
            // For "Code,Name|f1,f2" this takes "Code,Name", which gives two headings.
            const QString headings = strCaption.section(QLatin1Char('|'), 0, 0);
            if (!headings.isEmpty()) {
                const QStringList list = headings.split(QLatin1Char(','));
                // A heading without a column of the query heads nothing and cannot be chosen.
                for (int i = 0; i < list.size() && i < DataGrid->Cols(); ++i) {
                    DataGrid->setColumnCaption(i, list[i]);
                    cbofind->addItem(list[i]);
                }
            }
            // A combo box selects its first item by itself when one is added, so the choice is
            // cleared and then made explicitly below.
            cbofind->setCurrentIndex(-1);
        }
        if (cbofind->count() > 0) {
            {
                const QSignalBlocker block(cbofind);
                cbofind->setCurrentIndex(0);
            }
            // Called by hand because setting the index does not emit activated. It sorts, unless
            // Form_Activate has put the sort off.
            cbofind_Click();
        }
        txtFind->setFocus();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("ChangeCaptionOnGrid"), e);
    }
}

void frmSearch::cbofind_Click() {
    try {
        // A choice from the list sorts ascending, whichever direction was used before.
        if (!m_sortDeferred) cmdSort_Click(0);
        txtFind->setFocus();
    } catch (...) {}
}

void frmSearch::DataGrid_HeadClick(int ColIndex) {
    try {
        // A column without a heading is not in the list, so the search column and the sort stay as
        // they are, but the steps below still run.
        if (ColIndex >= 0 && ColIndex < cbofind->count()) {
            {
                const QSignalBlocker block(cbofind);
                cbofind->setCurrentIndex(ColIndex);
            }
            cbofind_Click();
        }
    } catch (...) {}
    try {
        // Skipped when the position is before the first row or past the last, as with an empty
        // result.
        if (!Adodc1->IsBOF() && !Adodc1->IsEOF()) Adodc1->MoveFirst();
    } catch (...) {}
    txtFind->setFocus();
}

void frmSearch::cmdSort_Click(int Index) {
    try {
        const int col = cbofind->currentIndex();
        // Index 0 is the ascending button and 1 the descending one. Without headings the list
        // index is -1 and nothing is sorted.
        if (col >= 0) Adodc1->Sort(col, Index == 0);
        txtFind->setFocus();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("CmdSort_Click"), e);
    }
}

// Besides returning the date columns as a list such as "1,4", this sets the number format of the
// double and numeric columns on the way.
QString frmSearch::uf_get_date_columns() {
    QString list;
    for (int i = 0; i < DataGrid->Cols(); ++i) {
        const int t = DataGrid->ColumnFieldType(i);
        if (t == QuerySource::adDBTimeStamp)
            list += QString::number(i) + QLatin1Char(',');
        else if (t == QuerySource::adDouble || t == QuerySource::adNumeric)
            DataGrid->setColumnNumberFormat(i, QStringLiteral("#,##0.00"));
    }
    if (list.endsWith(QLatin1Char(','))) list.chop(1);
    return list;
}

void frmSearch::DataGrid_InitColumnProps() {
    strDateColumns = uf_get_date_columns();
    // Needed because splitting an empty string gives one empty part, whose toInt is 0: column 0
    // would be shown as a date.
    if (strDateColumns.isEmpty()) return;
    for (const QString& c : strDateColumns.split(QLatin1Char(','))) DataGrid->setColumnDateText(c.toInt(), true);
}

// ---- find as you type -----------------------------------------------------------------

void frmSearch::txtFind_Change() {
    try {
        // With no rows fetched there is nothing to move to, and typing has no effect.
        if (Adodc1->FetchedCount() == 0) return;
        // Emptied text goes back to the first row and does not reach mSearch, where a number
        // column would have to read it as a number.
        if (txtFind->text().isEmpty()) {
            Adodc1->MoveFirst();
            return;
        }
        mSearch();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("mSearch"), e);
    }
}

void frmSearch::mSearch() {
    try {
        const int col = cbofind->currentIndex();
        if (col < 0 || col >= Adodc1->FieldCount()) return;
        const int type = Adodc1->FieldType(col);
        const QString text = txtFind->text();
        // Filled by the cases that compare value by value and run after the switch. The lambdas
        // copy what they need, because the variables of a case are gone by then.
        std::function<bool(const QVariant&)> test;
        switch (type) {
            case QuerySource::adDBTimeStamp: {
                // Only a whole date "dd/mm/yyyy" is looked for; anything shorter waits.
                if (text.size() != 10 || !text.contains(QRegularExpression(QStringLiteral("\\d")))) return;
                const QDate wanted = gobjKeelwork().Str2Date(text);
                if (!wanted.isValid()) return;
                // Compared as dates, so a time of day in the value does not matter.
                test = [wanted](const QVariant& v) { return !v.isNull() && dateFromDb(v) == wanted; };
                break;
            }
            case QuerySource::adVarChar: {
                // The text matches literally, case-blind: from the start, or anywhere with the
                // part-search box ticked.
                const int row = Adodc1->FindText(col, text, chkSection->checkState() == Qt::Checked);
                showFound(row);
                return;
            }
            case QuerySource::adNumeric:
            case QuerySource::adDouble:
            case QuerySource::adInteger: {
                // Exact numbers drop the thousands commas; whole numbers take the text as typed.
                QString typed = text.trimmed();
                // In a numeric column "1,250.50" is looked for as 1250.50; in an integer column
                // "1,250" keeps its comma and is refused as not a number.
                if (type != QuerySource::adInteger) typed.remove(QLatin1Char(','));
                const std::optional<Decimal> wanted =
                    typed.contains(QLatin1Char(',')) ? std::nullopt : Decimal::parse(typed);
                // The error is caught at the end of this same method and reported from there; the
                // current row stays where it was.
                if (!wanted)
                    throw SvError(SvError::TypeMismatch,
                                  QStringLiteral("Type mismatch: \"%1\" is not a number").arg(text),
                                  QStringLiteral("mSearch"));
                const Decimal w = *wanted;
                test = [w](const QVariant& v) {
                    if (v.isNull()) return false;
                    try {
                        return decimalFromDb(v) == w;
                    } catch (...) {
                        // A value that cannot be read as a number counts as no match, so one such
                        // row does not stop the search.
                        return false;
                    }
                };
                break;
            }
            default:
                // Other types must equal the whole text, ignoring case; the part-search box has no
                // effect on them.
                test = [text, type](const QVariant& v) {
                    return !v.isNull() && QuerySource::valueText(v, type).compare(text, Qt::CaseInsensitive) == 0;
                };
                break;
        }
        // Starts at row 0 on each change, so the first match in the present order is found, not
        // the next one after the current row.
        showFound(Adodc1->FindRow(col, test, 0));
    } catch (const std::exception& e) {
        reportError(QStringLiteral("mSearch"), e);
    }
}

void frmSearch::showFound(int row) {
    // The grid is asked to show the row while it displays this source; otherwise the source alone
    // is moved.
    if (row >= 0 && DataGrid->DataSource() == Adodc1)
        DataGrid->showFound(row);
    else if (row >= 0)
        Adodc1->setCurrentRow(row);
    else
        Adodc1->MovePastLast();
    // This disables the button, but F3 still reaches cmdNext_Click through keyPreview.
    cmdNext->setEnabled(row >= 0);
}

// ---- buttons and keys ------------------------------------------------------------------

void frmSearch::cmdNext_Click() {
    try {
        if (Adodc1->FetchedCount() == 0) return;
        // After a search without a match the position is past the last row, and stepping on from
        // there begins at the top.
        if (Adodc1->IsEOF()) {
            Adodc1->MoveFirst();
            return;
        }
        // Steps to the next row in the present order, whether or not it matches the search text,
        // and from the last row goes round to the first.
        Adodc1->MoveNext();
        if (Adodc1->IsEOF()) Adodc1->MoveFirst();
    } catch (...) {}
}

void frmSearch::cmdOk_Click() {
    // The default column serves one use of the window; the caller sets it again before the next.
    // It is cleared even when no row is current and the window stays open.
    intDefaultColumn = 0;
    if (Adodc1->CurrentRow() < 0) {
        MsgBox(kNotFound, MsgStyle::Information, kAppTitle);
        return;
    }
    blnIsSelect = true;
    // Form_Unload is not called here: the query stays open with the chosen row current, and the
    // settings are not stored until the caller unloads the window.
    if (isVisible()) QDialog::accept();
}

void frmSearch::cmdCancel_Click() {
    intDefaultColumn = 0;
    blnIsSelect = false;
    Form_Unload();
}

// QDialog calls this for its own ways of cancelling; without the override the window would hide
// with its query open and its settings unsaved.
void frmSearch::reject() { cmdCancel_Click(); }

// The close box closes without choosing.
void frmSearch::closeEvent(QCloseEvent* event) {
    // The check avoids a second cancel on a window already unloaded, which would reset
    // blnIsSelect.
    if (!m_unloaded) cmdCancel_Click();
    event->accept();
}

// Returns true when the key has been used up, in which case neither the control nor QDialog may
// handle it as well.
bool frmSearch::keyPreview(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            cmdOk_Click();
            return true;
        case Qt::Key_Escape:
            cmdCancel_Click();
            return true;
        case Qt::Key_F3:
            cmdNext_Click();
            return true;
        default:
            return false;
    }
}

void frmSearch::keyPressEvent(QKeyEvent* event) {
    // Catches keys sent to the window itself rather than to one of the filtered controls.
    if (keyPreview(event->key())) return;
    QDialog::keyPressEvent(event);
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Runs before the control gets the key, so Enter chooses the row even with the focus on
        // the Cancel button or in the grid.
        if (keyPreview(key->key())) return true;
        // "*" and "%" are not taken into the search text.
        if (watched == txtFind && (key->text() == QLatin1String("*") || key->text() == QLatin1String("%"))) return true;
    } else if (event->type() == QEvent::FocusIn && watched == txtFind &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        // Moved into by the user; back in a window active again (a notice closed) the text
        // stays as it was typed, the caret where it was.
        txtFind->selectAll();
        // Selected again once pending events are done, because the mouse press that gave the focus
        // then sets the caret and drops the first selection.
        QTimer::singleShot(0, txtFind, [this] { txtFind->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}
