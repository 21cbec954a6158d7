#pragma once
// The progress meter of the kit: a bar over MinValue..MaxValue at UserValue, showing the
// percentage when Showpercent is on (PercentMode 1) or the value (PercentMode 0).
// UserValue is kept as written; the bar shows it within the range.
#include <QProgressBar>

class CSMeter : public QProgressBar {
    Q_OBJECT
public:
    explicit CSMeter(QWidget* parent = nullptr);

    int MinValue() const { return m_min; }
    void setMinValue(int value);
    int MaxValue() const { return m_max; }
    void setMaxValue(int value);
    int UserValue() const { return m_user; }
    void setUserValue(int value);
    int PercentMode() const { return m_percentMode; }
    void setPercentMode(int mode);
    bool Showpercent() const { return m_showPercent; }
    void setShowpercent(bool show);

private:
    void sync();

    int m_min = 0;
    int m_max = 100;
    int m_user = 0;
    int m_percentMode = 1;
    bool m_showPercent = true;
};
