#pragma once
// The form-level row of each trading document kind: the window it is registered under,
// its title and rights key, the pages of its two tab controls with their captions, and
// what its lines page shows. Which header boxes a kind shows follows from its header
// columns (documents/trading/TradingKinds.h): a box shows when its column is the kind's.
#include "documents/trading/TradingKinds.h"

#include <QString>
#include <QVector>

#include <functional>

class Connection;
class LineEditor;
class QWidget;
class TradingLineGrid;
class TradingTotalsPanel;

// The pages of the outer tab control (the document area) and of the inner one.
enum class OuterPage { Lines, Others, Transfers, Cheques, Ledger };
enum class InnerPage { Item, Payment, Transport, Remarks };

template <class Page>
struct TradingTab {
    Page page;
    QString caption;      // as the window shows it, blanks included
    bool enabled = true;  // false: the page is switched off
};

// What the lines page holds: the widget put on the page and the editor of its lines. Every
// kind's page is the line grid of its side with its totals panel (which owns the transport
// boxes); a page without them leaves both null and the form shows totals boxes of its own.
struct LinesPage {
    QWidget* widget = nullptr;
    LineEditor* editor = nullptr;
    std::function<int()> currentRow;  // the current line, from 1 (0: none)
    TradingLineGrid* sales = nullptr;
    TradingTotalsPanel* totals = nullptr;
};
// The lines page of the kind, its options read on the connection.
using LinesFactory = std::function<LinesPage(TradingKind kind, Connection& conn, QWidget* parent)>;

struct TradingFormKind {
    TradingKind kind;  // its window, heading and rights are its kind row's (tradingKind)
    QString personCaption;
    QString outerName;  // object name of the outer tab control ("SSTab2" on the sales forms)
    QString innerName;
    QVector<TradingTab<OuterPage>> outer;
    QVector<TradingTab<InnerPage>> inner;
    LinesFactory lines;  // the lines page of the kind
    // A new customer of a document with lines offers to price them again (cash and credit sale).
    bool repricesOnPerson = false;
    // The "<--" buttons that fill the cash or the transfer with what is left open (cash sale
    // and cash purchase).
    bool paymentRemainder = false;
};

// Every kind, in TradingKind order.
const QVector<TradingFormKind>& tradingFormKinds();
const TradingFormKind& tradingFormKind(TradingKind kind);
