#pragma once
// The trail of a cheque: the deposits, clearings and returns that moved it, with their
// count.
#include "rules/Trails.h"

#include <QDialog>

class Matrixpad;
class QLabel;
class QPushButton;

class frm_Sys_IsChqRef : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_IsChqRef(QWidget* parent = nullptr);

    // The cheque: its number, the code of the bank that drew it, received or issued.
    void setCheque(const QString& chqNo, const QString& bankId, trails::ChequeSide side);
    QString ChqNo() const { return m_chqNo; }
    // Lists the cheque's documents and counts them; a failure goes to the error reporter.
    void us_move2fm();

    // As a document form opens it: listed when the number is not blank, then shown modally.
    static void open(const QString& chqNo, const QString& bankId, trails::ChequeSide side, QWidget* parent = nullptr);

    Matrixpad* Matrixpad1;
    QLabel* lblAmount;
    QPushButton* cmdShow;
    QPushButton* cmdClose;

private:
    QString m_chqNo;
    QString m_bankId;
    trails::ChequeSide m_side = trails::ChequeSide::Received;
};
