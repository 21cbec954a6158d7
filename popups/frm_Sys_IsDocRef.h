#pragma once
// The trail of a document: the later documents that refer back to it, with their count.
#include "rules/Trails.h"

#include <QDialog>

#include <optional>

class Matrixpad;
class QLabel;
class QPushButton;

class frm_Sys_IsDocRef : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_IsDocRef(QWidget* parent = nullptr);

    // The document number (kept as given) and its kind; without a kind the list stays
    // as it is. The caption shows the number.
    void setDocument(const QString& docNo, std::optional<trails::TrailKind> kind);
    // Lists the referring documents and counts them; a failure goes to the error reporter.
    void us_move2fm();

    // As a document form opens it: listed when the number is not blank, then shown modally.
    static void open(const QString& docNo, std::optional<trails::TrailKind> kind, QWidget* parent = nullptr);

    Matrixpad* Matrixpad1;
    QLabel* lblAmount;
    QPushButton* cmdShow;
    QPushButton* cmdClose;

private:
    QString m_docNo;
    std::optional<trails::TrailKind> m_kind;
};
