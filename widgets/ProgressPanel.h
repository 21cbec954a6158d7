#pragma once
// The progress panel that data-entry forms carry for long loads and saves: a framed
// strip with a text line (lblButtom) and a meter (CSM). It starts hidden. The three
// procedures below find the panel on the form they are given (the form may be the
// panel itself) and throw SvError 438 to the caller when the form carries none.
#include <QFrame>
#include <QString>

class CSMeter;
class QLabel;

class ProgressPanel : public QFrame {
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    QLabel* lblButtom;  // the text line
    QFrame* fraMeter;   // the frame around the meter
    CSMeter* CSM;       // the meter
};

// The panel of a form: the form itself when it is one, else its first ProgressPanel child.
ProgressPanel* findProgresspanel(QWidget* form);

// Shows the panel and resets the meter for a run over minimum..maximum (a maximum of
// 0 is taken as 1): value 0, percent mode 1, the percentage shown as asked. The caption
// text is accepted and not used; the text line is left as it is.
void us_show_progressbar(QWidget* form, bool showPercent, int minimum, int maximum, const QString& caption = QString());
// One step: the text line reads " Loading...", the meter advances by one without
// passing its maximum, and the form is repainted at once. The texts are not used.
void us_step_progressbar(QWidget* form, const QString& text1 = QString(), const QString& text2 = QString());
// Hides the panel.
void us_hide_progressbar(QWidget* form);
