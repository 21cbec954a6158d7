#pragma once
// Journal book-code change: lists the staged vouchers of one kind of source document and
// writes a new book code into every staged and journal row carrying a ticked number.
#include "upkeep/clearing/mHousekeeping.h"

#include <QStringList>
#include <QWidget>

#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmChangeBookID : public QWidget {
    Q_OBJECT
public:
    explicit frmChangeBookID(QWidget* parent = nullptr);

    // Hooks told by the runs started from now on.
    void setHousekeepingHooks(HousekeepingHooks hooks) { m_hooks = std::move(hooks); }

    QComboBox* cboMenuName;
    QPushButton* cmdShow;
    QTreeWidget* ListView1;  // a check box on every row
    QPushButton* cmdSelectAll;
    QPushButton* cmdDeSelectAll;
    QLineEdit* txtBookID;
    QPushButton* cmdOk;
    QPushButton* cmdClose;

    void cmdShow_Click();
    void cmdOk_Click();
    void setAllTicked(bool ticked);
    // The document numbers of the ticked rows, in list order.
    QStringList uf_get_selected_docno() const;

private:
    void setCountCaption(int count);
    HousekeepingHooks m_hooks;
};
