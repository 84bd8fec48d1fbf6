#pragma once

#include "platform/KeyedCoding.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

class HighlightButton;
class QMimeData;

// A button on the pasteboard: a keyed archive of its name, kind, look, geometry, timing and trigger settings
// (class "Quorlane.HighlightButton"). Its identity, hot key, links, states and "only linked events" stay behind,
// so a pasted button starts with none of them. The reader never refuses an archive of this class: a missing or
// mistyped entry takes its default. Main thread.
class HighlightButtonArchive final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.HighlightButton";

    explicit HighlightButtonArchive(std::shared_ptr<HighlightButton> button);
    const std::shared_ptr<HighlightButton>& button() const { return m_button; }

    static void registerKeyedClass();
    static std::shared_ptr<HighlightButtonArchive> decode(KeyedUnarchiver& coder);

    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // The archive data of one button; empty when it cannot be made.
    static QByteArray archivedData(const std::shared_ptr<HighlightButton>& button);
    // A new button from archive data, or nothing when the data is no button archive.
    static std::shared_ptr<HighlightButton> button(const QByteArray& data);

    // The pasteboard form: one archive per button, in order, under the type "com.quorlane.highlight-button".
    static void write(QMimeData& mime, const std::vector<std::shared_ptr<HighlightButton>>& buttons);
    static bool hasButtons(const QMimeData& mime);
    // The archives of the pasteboard's buttons, in order; damaged items give empty entries.
    static QList<QByteArray> items(const QMimeData& mime);

private:
    std::shared_ptr<HighlightButton> m_button;
};
