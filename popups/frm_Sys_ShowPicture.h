#pragma once
// A product's picture, from the file its master record names, at its own size inside a
// fixed frame: a smaller one centred, a larger one cut to the frame.
#include <QDialog>

class QLabel;
class QStatusBar;

class frm_Sys_ShowPicture : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_ShowPicture(QWidget* parent = nullptr);

    // The product; the caption names it.
    void setProduct(const QString& productId, const QString& productName);
    // Looks up the product's picture file and shows it; a file that is no readable
    // picture goes to the error reporter.
    void ShowPicture();

    // As a form opens it: the picture looked up when the code is given, then shown modally.
    static void open(const QString& productId, const QString& productName, QWidget* parent = nullptr);

    // The frame, in pixels of 15 twips.
    static constexpr int kFrameLeft = 3, kFrameTop = 6, kFrameWidth = 778, kFrameHeight = 481;

    QWidget* imgFrame;
    QLabel* imgProduct;
    QLabel* lblNotDefine;
    QStatusBar* StatusBar1;

private:
    QLabel* m_panel;
    QString m_productId;
};
