#pragma once
// The reason for cancelling a posted voucher: one box of at most 500 characters, Enter is
// OK and Ctrl+Enter breaks the line; OK gives the trimmed text, Cancel (or Esc) an empty one.
#include <QDialog>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

class frm_Gl_DescCancel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kReasonLength = 500;

    explicit frm_Gl_DescCancel(QWidget* parent = nullptr);

    // This dialog, shown modally over the main window: the reason on OK, none otherwise
    // (then nothing is cancelled).
    static std::optional<QString> askModally(QWidget* owner);

    QPlainTextEdit* txtDescription;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    QString reason() const { return m_reason; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_reason;
};
