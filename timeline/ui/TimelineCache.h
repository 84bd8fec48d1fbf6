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
    // The colour of the index-th of `count` event-name rows: hues spread evenly by adding 1/count index times; a
    // sum that reaches 1 is plain red, as is the first.
    static QColor eventRowColor(int index, int count);
    // The number laid out without wrapping; the painter clips it to the bar.
    const QStaticText& numberText(int number);

private:
    QHash<int, QStaticText> m_numbers;
};
