#pragma once
// The look-up box of the code fields: a one-line text box with a find button and an
// add-new button at its right end. It looks nothing up itself: it forwards the text
// box's key, mouse and change events and turns each button click into an event of its
// own; the form does the searching and opens the master form.
//
// Every property lives in the inner text box or a button and is read back from there.
// Writing any property except MaxLength raises PropertyChanged with its name.
// Enabled False also switches both buttons off; Enabled True leaves them as they are,
// so AllowSearch and AllowAddnew then read False until written True again.
// F7 runs the find (cmdFindClick) and F8 the add-new (cmdAddClick) as their buttons do,
// after KeyDown: a form that sets the key code to 0 there keeps the key to itself.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QToolButton;

class Inkfield : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ backQColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ foreQColor WRITE setForeColor)
    // The widget's own "enabled" does the same; this one is for code.
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled DESIGNABLE false)
    Q_PROPERTY(QFont Font READ Font WRITE setFont DESIGNABLE false)
    Q_PROPERTY(eBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(eAppearance Appearance READ Appearance WRITE setAppearance)
    Q_PROPERTY(bool AllowAddnew READ AllowAddnew WRITE setAllowAddnew)
    Q_PROPERTY(bool AllowSearch READ AllowSearch WRITE setAllowSearch)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(QVariant SelLength READ SelLength WRITE setSelLength DESIGNABLE false STORED false)
    Q_PROPERTY(QVariant SelStart READ SelStart WRITE setSelStart DESIGNABLE false STORED false)
    Q_PROPERTY(QVariant SelText READ SelText WRITE setSelText DESIGNABLE false STORED false)

public:
    enum eBorderStyle { None = 0, Fixed_Single = 1 };
    Q_ENUM(eBorderStyle)
    enum eAppearance { Show_Flat = 0, Show_3D = 1 };
    Q_ENUM(eAppearance)
    enum eAlignment { Left_Justify = 0, Right_Justify = 1, Center = 2 };
    Q_ENUM(eAlignment)

    // Classic colour numbers: red + 256 * green + 65536 * blue; 0x80000000 + n is the
    // system colour n (5 window, 8 window text, 15 button face ...).
    static constexpr quint32 kDefaultBackColor = 0x80000005u;
    static constexpr quint32 kDefaultForeColor = 0x80000008u;
    // A colour number as a QColor (system colours from the application palette).
    // Throws SvError 380 for a number that is no colour.
    static QColor ColorOf(quint32 color);
    // A QColor as a colour number (red + 256 * green + 65536 * blue).
    // Throws SvError 380 for an invalid QColor.
    static quint32 ColorNumber(const QColor& color);

    explicit Inkfield(QWidget* parent = nullptr);
    ~Inkfield() override;

    quint32 BackColor() const;
    void setBackColor(quint32 color);
    void setBackColor(const QColor& color);
    QColor backQColor() const;
    quint32 ForeColor() const;
    void setForeColor(quint32 color);
    void setForeColor(const QColor& color);
    QColor foreQColor() const;

    // The box's own enabled state (a disabled container does not change it). Writing
    // False disables the box and both buttons; True enables the box alone.
    bool Enabled() const;
    void setEnabled(bool enabled);

    // The font of the text box.
    QFont Font() const;
    void setFont(const QFont& font);

    eBorderStyle BorderStyle() const;
    void setBorderStyle(eBorderStyle style);  // SvError 380 outside the enumeration

    // Writing a different text raises Change before the write returns.
    QString Text() const;
    void setText(const QString& text);

    // Locked: no typing into the text; the buttons and Text writes still work.
    bool Locked() const;
    void setLocked(bool locked);

    eAppearance Appearance() const;
    void setAppearance(eAppearance appearance);  // SvError 380 outside the enumeration

    // The enabled states of the add-new and the find button, written whatever Enabled is.
    bool AllowAddnew() const;
    void setAllowAddnew(bool allow);
    bool AllowSearch() const;
    void setAllowSearch(bool allow);

    // Longest text that may be typed, 0 = no limit (0 to 32767: SvError 380 below, 6
    // above). Text written by the program is never cut.
    int MaxLength() const;
    void setMaxLength(int length);

    // Selection of the text box: a 32-bit integer / a string when read; a written value
    // that does not convert fails with SvError 13, a negative start or length with 380.
    // Writing SelStart puts the caret there (past the end: at the end); writing
    // SelLength selects from SelStart; writing SelText replaces the selection.
    QVariant SelLength() const;
    void setSelLength(const QVariant& length);
    QVariant SelStart() const;
    void setSelStart(const QVariant& start);
    QVariant SelText() const;
    void setSelText(const QVariant& text);

    // Puts the focus into the text box; SvError 5 when the box is disabled or hidden.
    void SetFocus();

    // Saved design: property names with their values, in saving order. ReadProperties
    // matches names without regard to case, gives a missing value its default and
    // leaves both buttons off when the box ends up disabled. WriteProperties leaves out
    // values equal to their defaults.
    using PropertyBag = QList<QPair<QString, QVariant>>;
    void ReadProperties(const PropertyBag& bag);
    PropertyBag WriteProperties() const;

    // Placement of the parts in twips, as the sizing works it out.
    struct TwipsRect {
        float left = 0, top = 0, width = 0, height = 0;
    };
    // Sizes and places the parts for a box of H x W twips, step by step; a step that
    // would give a part a negative size is skipped and the part keeps that value.
    static void LayoutTwips(float H, float W, TwipsRect& text, TwipsRect& find, TwipsRect& add);

    // The parts, for forms that need the widget itself.
    QLineEdit* Text1() const;
    QToolButton* cmdFind() const;
    QToolButton* cmdNew() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Keys of the text box (classic key codes; shift state 1 Shift, 2 Ctrl, 4 Alt).
    // Every argument is passed by reference: KeyCode set to 0 in KeyDown drops the key,
    // KeyAscii set to 0 in KeyPress drops the character, another KeyAscii types that one.
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    // Mouse over the text box: Button 1 left, 2 right, 4 middle; X, Y in twips.
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    // The text changed, typed or written.
    void Change();
    void cmdFindClick();
    void cmdAddClick();
    // A property was written (every write accessor except MaxLength's).
    void PropertyChanged(const QString& PropertyName);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    Impl* d;
};
