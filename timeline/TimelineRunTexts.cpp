/*
 * Writes a snapshot as JSON text, making again only the highlight runs it has no text for. The
 * part before the rows comes from the ordinary encoder, and the rows are then appended by hand
 * around the kept run texts. Both public methods take the same mutex, as the kept texts and the
 * reuse count belong to the last encoding.
 */
#include "timeline/TimelineRunTexts.h"

#include "timeline/HighlightJsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The compact text of an array's elements, without its brackets.
QByteArray elementsText(const QJsonArray& elements)
{
    // QJsonDocument takes only an array or object at its top, so a single string is wrapped in an
    // array and the brackets are cut off: ["A"] becomes "A", with quotes and escapes done by Qt.
    QByteArray text = QJsonDocument(elements).toJson(QJsonDocument::Compact);
    return text.sliced(1, text.size() - 2);
}

QByteArray runText(const TimelineJsonSnapshot::HighlightRun& run)
{
    QByteArray text;
    // About what a plain highlight takes; one with a long comment or many events grows it.
    text.reserve(qsizetype(run.size()) * 96);
    for (const auto& highlight : run) {
        if (!text.isEmpty())
            text.append(',');
        // The separating comma is already written here, so an `append` that returns false must
        // leave the text as it was for the fallback record to fit.
        if (!HighlightJsonText::append(text, highlight))
            text.append(elementsText(QJsonArray { TimelineJsonFile::highlightRecord(highlight) }));
    }
    return text;
}

} // namespace

QByteArray TimelineRunTexts::encode(const TimelineJsonSnapshot& snapshot)
{
    std::lock_guard lock(m_mutex);
    // Everything but the rows as the whole document's encoding writes it: its keys are sorted, and "rows" comes last.
    TimelineJsonSnapshot rest;
    rest.globalMarkers = snapshot.globalMarkers;
    rest.fileRecord = snapshot.fileRecord;
    QJsonObject document = TimelineJsonFile::exportJSON(rest);
    document.remove(QStringLiteral("rows"));
    const QByteArray head = TimelineJsonFile::encode(document);

    // Filled anew on each call and swapped in at the end, which drops the runs this snapshot no
    // longer has.
    std::unordered_map<const TimelineJsonSnapshot::HighlightRun*, Kept> kept;
    std::size_t reused = 0;
    qsizetype size = head.size() + 16;
    for (const auto& row : snapshot.rows) {
        for (const auto& run : row.runs) {
            // A run that occurs twice is encoded and counted once. The test also keeps the second
            // occurrence from finding the entry in `m_kept` whose text was already moved out.
            if (!run || run->empty() || kept.count(run.get()))
                continue;
            auto found = m_kept.find(run.get());
            if (found != m_kept.end()) {
                ++reused;
                kept.emplace(run.get(), std::move(found->second));
            } else {
                kept.emplace(run.get(), Kept { run, runText(*run) });
            }
        }
    }
    QByteArray text;
    for (const auto& [key, entry] : kept)
        size += entry.text.size() + 1;
    for (const auto& row : snapshot.rows)
        size += 64 + row.name.size() * 6 + row.color.size();
    // Only a reservation: a low estimate costs a reallocation, not correctness.
    text.reserve(size);
    text.append(head.constData(), head.size() - 1); // without its closing brace
    // A head of {} leaves just the opening brace and needs no comma; {"a":1} becomes {"a":1,
    // before the rows.
    if (head.size() > 2)
        text.append(',');
    text.append("\"rows\":[");
    bool firstRow = true;
    for (const auto& row : snapshot.rows) {
        if (!firstRow)
            text.append(',');
        firstRow = false;
        // The keys are written in sorted order, color, highlights, name, as QJsonObject would give
        // them.
        text.append("{\"color\":");
        text.append(elementsText(QJsonArray { row.color }));
        text.append(",\"highlights\":[");
        bool firstRun = true;
        for (const auto& run : row.runs) {
            // Has to skip the same runs as the collecting loop, since `at` throws for a run that
            // was not kept.
            if (!run || run->empty())
                continue;
            if (!firstRun)
                text.append(',');
            firstRun = false;
            text.append(kept.at(run.get()).text);
        }
        text.append("],\"name\":");
        text.append(elementsText(QJsonArray { row.name }));
        text.append('}');
    }
    text.append("]}");
    m_kept = std::move(kept);
    m_lastReused = reused;
    return text;
}

std::size_t TimelineRunTexts::lastReused() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReused;
}
