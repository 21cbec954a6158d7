#pragma once
// The number box of the forms: shows its value as "#,##0.00" (or with the places set),
// takes typed amounts, and raises Change whenever the value changes, also when the
// program writes it. The value is exact (Decimal). While the user types, Value follows
// every text that reads as a number, so Change and LostFocus handlers see the typed value;
// text that reads as none is refused with a message when editing ends, never replaced.
#include "core/Decimal.h"

#include <QLineEdit>

class TallyField : public QLineEdit {
    Q_OBJECT
public:
    explicit TallyField(QWidget* parent = nullptr);

    Decimal Value() const;
    void setValue(const Decimal& value);
    // Decimal places shown (0..4); 2 by default.
    int DecimalPlaces() const;
    void setDecimalPlaces(int places);
    // A locked box refuses typing and shows a grey background; the program still writes it.
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked);

signals:
    void Change();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commitText();
    void refuse(const QString& message);
    Decimal m_value;
    Decimal m_editStart;  // the value when editing began: put back for text that is no number
    int m_places = 2;
    bool m_refused = false;   // the text shown was refused and waits to be mended
    bool m_refusing = false;  // the message of a refusal is open
    bool m_leaving = false;
};
