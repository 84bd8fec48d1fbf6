/*
 * Writes a timeline as an XML document of instances and rows, and brings parsed XML records into a
 * timeline. exportXML goes through a small writer that keeps the open elements on a stack.
 * importXML adds the rows, then the highlights with their comments and events, then the markers,
 * within one change batch and with undo registration off. placement runs the same time checks
 * without changing the timeline, so a caller can learn beforehand how much would fit, and
 * Placement::refusal words the message for when nothing does.
 */
#include "timeline/TimelineXMLInstances.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/UndoManager.h"
#include "services/Functions.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHost.h"
#include "timeline/XMLTimelineRecords.h"
#include "video/Angles.h"
#include "video/MainVideo.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Shortest text that reads back as the same double, always with a fraction or an exponent ("20.0").
QString xmlSeconds(double seconds)
{
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    // 20 is printed as "20" and gets ".0", while 12.25 and 1e+20 stay as they are. Infinity and
    // NaN get no suffix.
    if (std::isfinite(seconds) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A component of the sRGB colour times 65536, truncated; 0 for a colour that cannot be converted.
int xmlColorComponent(const QColor& color, float (QColor::*component)() const)
{
    if (!color.isValid())
        return 0;
    const QColor rgb = color.toRgb();
    // A full component gives 65536, not 65535, which the two divisions by 256 in importXML turn
    // back into 1.0.
    return static_cast<int>((rgb.*component)() * 65536.0f);
}

// The first highlight of the row starting and ending within 0.05 s of the span (the list is sorted by start).
std::shared_ptr<Highlight> xmlTargetHighlight(const Row& row, double start, double end)
{
    constexpr double tolerance = 0.05;
    const auto& highlights = row.highlights();
    // Skips to the first highlight that can still fit; the loop ends at the first start too late
    // to fit. For a span of 10 to 12, a highlight from 10.02 to 11.97 is taken, one from 10.02 to
    // 12.1 is passed over.
    auto it = std::lower_bound(highlights.begin(), highlights.end(), start - tolerance,
        [](const std::shared_ptr<Highlight>& highlight, double time) { return highlight->start() < time; });
    for (; it != highlights.end() && (*it)->start() < start + tolerance; ++it) {
        if (std::abs((*it)->start() - start) < tolerance && std::abs((*it)->end() - end) < tolerance)
            return *it;
    }
    return nullptr;
}

// An indented document of elements holding either elements or text. Text escapes only what XML requires ("&",
// "<" and the ">" of "]]>"): the timeline readers take other entities literally, so quotes and ">" stay as they are.
// Characters XML 1.0 cannot hold are left out.
class XMLInstanceWriter {
public:
    XMLInstanceWriter() { m_text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"); }
    void open(const QString& name)
    {
        indent();
        m_text += QLatin1Char('<') + name + QStringLiteral(">\n");
        m_open.push_back(name);
    }
    // Ends the element opened last, so each call needs an open() before it: back() on an empty
    // stack is undefined. Popping before indenting puts the closing tag at the depth of its
    // opening tag.
    void close()
    {
        const QString name = m_open.back();
        m_open.pop_back();
        indent();
        m_text += QStringLiteral("</") + name + QStringLiteral(">\n");
    }
    // Writes a whole element on its own, so no close() follows. Only the content is escaped; the
    // name goes in as given.
    void text(const QString& name, const QString& content)
    {
        indent();
        m_text += QLatin1Char('<') + name + QLatin1Char('>');
        for (qsizetype index = 0; index < content.size(); ++index) {
            const QChar character = content[index];
            const char16_t code = character.unicode();
            if (code == u'&')
                m_text += QStringLiteral("&amp;");
            else if (code == u'<')
                m_text += QStringLiteral("&lt;");
            else if (code == u'>' && index >= 2 && content[index - 1] == u']' && content[index - 2] == u']')
                m_text += QStringLiteral("&gt;");
            else if ((code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0xFFFE || code == 0xFFFF)
                continue;
            else
                m_text += character;
        }
        m_text += QStringLiteral("</") + name + QStringLiteral(">\n");
    }
    QByteArray bytes() const { return m_text.toUtf8(); }

private:
    void indent() { m_text += QString(m_open.size() * 4, QLatin1Char(' ')); }

    QString m_text;
    std::vector<QString> m_open;
};

// Without a video (a timeline imported before its video) a day stands in for its length: no match video is that
// long.
constexpr double lengthWithoutVideo = 24 * 60 * 60;

// The length of the project's video, for telling possible instance times from impossible ones; none without one.
std::optional<double> projectVideoLength(TimelineHost* document)
{
    // The longer of the angles' duration and the main video's time counts. Zero, which is also the
    // result without a document, means no length is known.
    double length = 0;
    if (document) {
        if (const auto& angles = document->angles())
            length = angles->duration();
        if (const MainVideo* mainVideo = document->mainVideo())
            length = std::max(length, mainVideo->maxVideoTime());
    }
    return std::isfinite(length) && length > 0 ? std::optional<double>(length) : std::nullopt;
}

double videoLengthForChecks(TimelineHost* document)
{
    return projectVideoLength(document).value_or(lengthWithoutVideo);
}

// Times the ruler and the rows can show: finite, and no further before 0 or after the video's end than its length.
bool possibleInstanceTime(double seconds, double videoLength)
{
    // A video of 100 s allows -100 to 200. With the day used when there is no video, the range is
    // -86400 to 172800 s, the "day before" and "two days after" of the refusal texts.
    return std::isfinite(seconds) && seconds >= -videoLength && seconds <= 2 * videoLength;
}

// Has to hold before placeableInstance is asked, which reads start and end without checking that
// they are there.
bool usableInstance(const XMLInstance& instance)
{
    return instance.code && instance.start && instance.end;
}

// A marker with a text; one whose time is missing or unreadable has no time a video can hold.
bool markerTimeFits(const XMLGlobalMarker& marker, double videoLength)
{
    return marker.time && possibleInstanceTime(*marker.time, videoLength);
}

bool placeableInstance(const XMLInstance& instance, double offset, double videoLength)
{
    // The offset is added before the check: in a 100 s video a start of 250 is impossible as it
    // stands but fits with an offset of -100. Both ends must fit.
    return possibleInstanceTime(*instance.start + offset, videoLength)
        && possibleInstanceTime(*instance.end + offset, videoLength);
}

} // namespace

QByteArray TimelineXMLInstances::exportXML(Timeline& timeline, bool selectedOnly)
{
    const Timeline::RowList& rows = timeline.storedRows();
    XMLInstanceWriter writer;
    writer.open(QStringLiteral("file"));
    writer.open(QStringLiteral("ALL_INSTANCES"));
    // Which rows gave an instance: with `selectedOnly` only those are written after the instances.
    std::vector<bool> contributed(rows.size(), false);
    long long counter = 0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& row = rows[index];
        for (const auto& highlight : row->highlights()) {
            // A selected row gives all its highlights; in other rows only the selected ones are
            // written.
            if (selectedOnly && !row->selected && !highlight->selected)
                continue;
            contributed[index] = true;
            writer.open(QStringLiteral("instance"));
            // Numbered from 0 across all rows, counting only the instances written.
            writer.text(QStringLiteral("ID"), QString::number(counter++));
            const auto owner = highlight->row();
            // The name comes from the row the highlight itself refers to, not from the row being
            // walked, and is empty when it refers to none.
            writer.text(QStringLiteral("code"), owner ? owner->name() : QString());
            writer.text(QStringLiteral("start"), xmlSeconds(highlight->start()));
            writer.text(QStringLiteral("end"), xmlSeconds(highlight->end()));
            if (const auto comment = highlight->comment())
                writer.text(QStringLiteral("free_text"), *comment);
            for (const auto& event : highlight->events()) {
                writer.open(QStringLiteral("label"));
                writer.text(QStringLiteral("text"), event->name());
                // A label without a time element stands for an event that is not timed, and
                // importXML tells the two apart by the same sign.
                if (const auto& time = event->time())
                    writer.text(QStringLiteral("time"), xmlSeconds(*time));
                writer.close();
            }
            writer.close();
        }
    }
    writer.close();

    writer.open(QStringLiteral("ROWS"));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (selectedOnly && !contributed[index])
            continue;
        const auto& row = rows[index];
        writer.open(QStringLiteral("row"));
        writer.text(QStringLiteral("code"), row->name());
        writer.text(QStringLiteral("R"), QString::number(xmlColorComponent(row->color(), &QColor::redF)));
        writer.text(QStringLiteral("G"), QString::number(xmlColorComponent(row->color(), &QColor::greenF)));
        writer.text(QStringLiteral("B"), QString::number(xmlColorComponent(row->color(), &QColor::blueF)));
        writer.close();
    }
    // Closes ROWS, then the root element.
    writer.close();
    writer.close();
    return writer.bytes();
}

void TimelineXMLInstances::importXML(
    Timeline& timeline, const XMLTimelineResult& result, bool clean, bool isImport, double offset)
{
    assertMainThread("Timeline::importXML");
    timeline.setImporting(true);
    TimelineHost* document = timeline.document();
    UndoManager* undoManager = document ? document->undoManager() : nullptr;
    if (undoManager) {
        // Earlier undo steps refer to the timeline as it was before the import, so they are
        // dropped. When registration is already off, the caller's undo steps are left alone.
        if (undoManager->isUndoRegistrationEnabled())
            undoManager->removeAllActions();
        // Paired with the enableUndoRegistration near the end; a return added between the two
        // would leave registration off, the batch open and the importing flag set.
        undoManager->disableUndoRegistration();
    }
    timeline.beginChangeBatch();
    if (clean)
        timeline.removeAll();

    // Rows come before the instances, so that an instance finds its row already there with its
    // colour and does not create one in mid grey.
    if (result.rows) {
        const QColor lightGrey = QColor::fromRgbF(0.9f, 0.9f, 0.9f);
        for (const XMLRow& record : *result.rows) {
            if (!record.code)
                continue;
            QColor color = lightGrey;
            // A ready colour wins over the components, and those count only when all three are
            // given; otherwise the row is light grey.
            if (record._color)
                color = *record._color;
            else if (record.R && record.G && record.B)
                color = QColor::fromRgbF(*record.R / 256 / 256, *record.G / 256 / 256, *record.B / 256 / 256);
            timeline.addRow(*record.code, color, false);
        }
    }

    // The answer to the group question, empty until the first label whose group differs from its
    // text. It is asked at most once per import, and not at all when no label needs it.
    std::optional<bool> groupInName;
    // Needs a label with a text, which the loop over the labels checks first. Group "Half" and
    // text "First" give "Half: First" after a Yes and "First" after a No.
    const auto eventName = [&groupInName](const XMLLabel& label) {
        if (!label.group || *label.group == *label.text)
            return *label.text;
        if (!groupInName) {
            const int answer = Functions::runModalAlert(
                localized("The events in this timeline contain a group, do you want to add the name of the group "
                          "before the event?",
                    "Message during importing an XML"),
                { localized("Yes", "default yes button for confirm"), localized("No", "default no button for confirm") },
                AlertStyle::informational);
            groupInName = answer == ModalResponse::firstButton;
        }
        return *groupInName ? *label.group + QStringLiteral(": ") + *label.text : *label.text;
    };

    int impossibleTimes = 0;
    if (result.highlights) {
        const QColor midGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
        const double videoLength = videoLengthForChecks(document);
        for (const XMLInstance& instance : *result.highlights) {
            if (!usableInstance(instance))
                continue;
            // Checked before the row is looked up, so a skipped instance does not leave a new
            // empty row behind.
            if (!placeableInstance(instance, offset, videoLength)) {
                ++impossibleTimes;
                continue;
            }
            auto row = timeline.rowNamed(*instance.code);
            if (!row)
                row = timeline.addRow(*instance.code, midGrey, false);
            if (!row)
                continue;
            const double start = *instance.start + offset;
            const double end = *instance.end + offset;
            row->addHighlight(std::make_shared<Highlight>(row, start, end),
                RowAddOptions { .quiet = true, .plain = isImport, .allowOverlap = true });
            // The comment and the events go to the highlight found in the row by its times, not
            // straight to the object just made. The times are put in order first, so a record
            // whose end comes before its start is looked up by its ordered span.
            const auto target = xmlTargetHighlight(*row, std::min(start, end), std::max(start, end));
            if (!target)
                continue;
            if (instance.free_text)
                target->storeComment(*instance.free_text);
            for (const XMLLabel& label : instance.labels) {
                if (!label.text)
                    continue;
                const QString name = eventName(label);
                if (label.time)
                    target->addTimedEvent(name, std::nullopt, *label.time);
                else
                    target->addEvent(name, std::nullopt);
            }
        }
    }

    int impossibleMarkers = 0;
    if (result.global) {
        const double videoLength = videoLengthForChecks(document);
        for (const XMLGlobalMarker& marker : *result.global) {
            if (!marker.text)
                continue;
            // Also turns away a marker without a time, which makes reading the time below valid;
            // such a marker is counted as skipped too.
            if (!markerTimeFits(marker, videoLength)) {
                ++impossibleMarkers;
                continue;
            }
            timeline.addGlobalMarker(*marker.text, *marker.time);
        }
    }

    // The importing flag is already off when the batch closes, while undo registration stays off
    // until after it, so closing the batch registers no undo step either.
    timeline.setImporting(false);
    timeline.endChangeBatch(true);
    if (undoManager)
        undoManager->enableUndoRegistration();
    QStringList skipped;
    if (impossibleTimes > 0)
        skipped << localized("%@ instances with impossible times were skipped.",
            "XML timeline import: instances whose start or end lies far outside the video",
            QString::number(impossibleTimes));
    if (impossibleMarkers > 0)
        skipped << localized("%@ global markers with impossible times were skipped.",
            "XML timeline import: global markers whose time lies far outside the video",
            QString::number(impossibleMarkers));
    // Both counts share one alert, a line each. It comes last because a modal alert holds up the
    // import until it is answered, and by now the batch is closed and undo registration is
    // restored.
    if (!skipped.isEmpty())
        Functions::runModalAlert(
            skipped.join(u'\n'), { localized("Ok", "default ok button") }, AlertStyle::informational);
}

// Counts with the same checks as importXML. With a 100 s video and no offset, usable instances at
// 10 to 20, 50 to 60 and 500 to 510 give 3 instances, 2 of them placeable. Records without a code,
// start or end are in neither count, nor are markers without a text.
TimelineXMLInstances::Placement TimelineXMLInstances::placement(
    Timeline& timeline, const XMLTimelineResult& result, double offset)
{
    Placement placement;
    const auto length = projectVideoLength(timeline.document());
    placement.hasVideo = length.has_value();
    // The length used for the checks is kept with the counts, so that refusal can name it;
    // hasVideo tells whether it came from a video.
    placement.videoLength = length.value_or(lengthWithoutVideo);
    if (result.highlights) {
        for (const XMLInstance& instance : *result.highlights) {
            if (!usableInstance(instance))
                continue;
            ++placement.instances;
            if (placeableInstance(instance, offset, placement.videoLength))
                ++placement.placeable;
        }
    }
    if (result.global) {
        for (const XMLGlobalMarker& marker : *result.global) {
            if (!marker.text)
                continue;
            ++placement.givenMarkers;
            if (markerTimeFits(marker, placement.videoLength))
                ++placement.markers;
        }
    }
    return placement;
}

// Only words the message and does not check that nothing fits; the caller decides that from the
// counts.
QString TimelineXMLInstances::Placement::refusal() const
{
    // Tenths of a second are enough to tell the video.
    const QString length = QString::number(std::round(videoLength * 10) / 10);
    // Markers are named only when there was no usable instance at all; otherwise the message
    // speaks of the instances, even if markers were given too.
    if (instances == 0 && givenMarkers > 0) {
        const QString count = QString::number(givenMarkers);
        if (!hasVideo)
            return localized("None of the %@ global markers has a time a timeline without video can hold (from a day "
                             "before its start to two days after). Nothing was imported.",
                "XML timeline import refused: no global marker time fits; param = number of markers", count);
        return localized("None of the %@ global markers has a time the %@-s video can hold. Nothing was imported.",
            "XML timeline import refused: no global marker time fits; params = number of markers, video length in "
            "seconds",
            count, length);
    }
    const QString count = QString::number(instances);
    if (!hasVideo)
        return localized("None of the %@ instances has a time a timeline without video can hold (from a day before "
                         "its start to two days after). Nothing was imported.",
            "XML timeline import refused: no instance time fits; param = number of instances", count);
    return localized("None of the %@ instances has a time the %@-s video can hold. Nothing was imported.",
        "XML timeline import refused: no instance time fits; params = number of instances, video length in seconds",
        count, length);
}
