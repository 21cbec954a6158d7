/*
 * Each setter stores its value as given and calls sync, which derives range, position and text
 * from all the fields together, so the setters may be called in any order.
 */
#include "widgets/CSMeter.h"

CSMeter::CSMeter(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("CSMeter"));
    setAlignment(Qt::AlignCenter);
    sync();
}

void CSMeter::setMinValue(int value) {
    m_min = value;
    sync();
}

void CSMeter::setMaxValue(int value) {
    m_max = value;
    sync();
}

void CSMeter::setUserValue(int value) {
    m_user = value;
    sync();
}

void CSMeter::setPercentMode(int mode) {
    m_percentMode = mode;
    sync();
}

void CSMeter::setShowpercent(bool show) {
    m_showPercent = show;
    sync();
}

void CSMeter::sync() {
    const int low = qMin(m_min, m_max);
    const int high = qMax(m_min, m_max);
    setRange(low, high);
    // QProgressBar ignores values outside its range, so 150 on 0..100 is drawn as 100.
    setValue(qBound(low, m_user, high));
    setFormat(m_percentMode == 1 ? QStringLiteral("%p%") : QStringLiteral("%v"));
    setTextVisible(m_showPercent);
}
