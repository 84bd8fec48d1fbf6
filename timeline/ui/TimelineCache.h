#pragma once

#include <QColor>
#include <QHash>
#include <QStaticText>

// Shared text of the timeline's bar numbers: the three text colours and the laid-out numbers, made once and kept,
// so painting thousands of bars does not lay out text again. Main thread only.
class TimelineCache {
public:
    static TimelineCache& shared();

    // Dark grey, black or white as asked; black for any other colour.
    static QColor textColor(const QColor& color);
    // The number laid out without wrapping; the painter clips it to the bar.
    const QStaticText& numberText(int number);

private:
    QHash<int, QStaticText> m_numbers;
};
