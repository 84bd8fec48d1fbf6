/*
 * Converts buttons to keyed archives and back, and packs several archives into one pasteboard
 * item. encodeWithCoder() and decode() are two halves of one format and share its keys, so a key
 * changed in one half only is read as missing by the other. decode() replaces missing or mistyped
 * values with fallbacks instead of failing. write() stores a count followed by the archives, and
 * items() splits them again without decoding them; button() then turns one archive into a button.
 */
#include "scheme/HighlightButtonArchive.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PasteboardType.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariableColor.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <QMimeData>

namespace {

// The pasteboard holds a count and then each archive; more than this many items are not read.
constexpr quint32 maximumPastedButtons = 10000;

// Nothing is returned for a value of another type, which lets callers tell a missing number from a
// stored 0. A double loses its fraction: 2.9 becomes 2.
std::optional<qint64> archivedInteger(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
        return static_cast<qint64>(value.toDouble());
    default:
        return std::nullopt;
    }
}

// Unlike archivedInteger(), this does not accept a flag: a stored true gives 0 here, as does a
// string.
double archivedDouble(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    return 0;
}

// Any integer but 0 is true and a missing value is false. A double is cut to an integer first, so
// 0.5 reads as false.
bool archivedBool(KeyedUnarchiver& coder, const QString& key)
{
    return archivedInteger(coder, key).value_or(0) != 0;
}

QColor archivedColor(KeyedUnarchiver& coder, const QString& key, const QColor& missing)
{
    const QVariant value = coder.decodeObject(key);
    // A QColor can be stored and still be invalid; that case takes the fallback as well.
    if (value.typeId() == QMetaType::QColor && value.value<QColor>().isValid())
        return value.value<QColor>();
    return missing;
}

std::optional<QImage> archivedImage(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    // The buffer refers to these bytes and the reader to the buffer, so the three are declared in
    // this order and live until the image is read. QImageReader opens the buffer itself.
    QByteArray bytes = value.toByteArray();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    // Bytes that do not decode give no image, so a damaged picture costs the button its background
    // but not the rest of its values.
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

HighlightButtonArchive::HighlightButtonArchive(std::shared_ptr<HighlightButton> button)
    : m_button(std::move(button))
{
}

void HighlightButtonArchive::registerKeyedClass()
{
    // An archived button can contain a colour variable as a nested object, so that class is
    // registered along with this one.
    HighlightVariableColor::registerKeyedClass();
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    // Both archivedData() and button() come through here on every call; the test keeps the class
    // from being registered again.
    if (!registry.isRegistered(className))
        registry.registerClass<HighlightButtonArchive>(className);
}

void HighlightButtonArchive::encodeWithCoder(KeyedArchiver& coder) const
{
    // The wrapped button must not be null, since it is dereferenced without a test.
    const HighlightButton& button = *m_button;
    coder.encode(QStringLiteral("name"), button.rawName());
    // The kind is stored by name, while the other enumerations below are stored as numbers.
    // Renumbering one of those would change what existing archives mean.
    coder.encode(QStringLiteral("type"), storedName(button.type()));
    coder.encode(QStringLiteral("backgroundColor"), button.backgroundColor());
    // The plain colour above is written in either case; the variable is an extra key that exists
    // only when one is set.
    if (button.backgroundColorVariable())
        coder.encodeObject(QStringLiteral("backgroundColorVariable"),
            KeyedCoding::toVariant(std::const_pointer_cast<HighlightVariableColor>(button.backgroundColorVariable())));
    coder.encode(QStringLiteral("strokeColor"), button.strokeColor());
    coder.encode(QStringLiteral("nameColor"), button.nameColor());
    coder.encode(QStringLiteral("nameSize"), static_cast<qint32>(button.nameSize()));
    coder.encode(QStringLiteral("alignment"), static_cast<qint64>(button.alignment()));
    coder.encodeObject(QStringLiteral("rotation"), QVariant(button.rotation()));
    coder.encode(QStringLiteral("beforeClickTime"), button.beforeClickTime());
    coder.encode(QStringLiteral("afterClickTime"), button.afterClickTime());
    coder.encode(QStringLiteral("restartAfterTime"), button.restartAfterTime());
    coder.encode(QStringLiteral("liveComment"), static_cast<qint64>(button.liveComment()));
    coder.encode(QStringLiteral("enableAfterClickTime"), button.enableAfterClickTime());
    coder.encode(QStringLiteral("overlapHighlight"), button.overlapHighlight());
    coder.encode(QStringLiteral("displayName"), button.displayName());
    coder.encode(QStringLiteral("displayHotkey"), button.displayHotkey());
    coder.encode(QStringLiteral("displayStroke"), button.displayStroke());
    // The image is stored as PNG bytes made in memory. If saving fails the key is left out, and
    // decode() then reads the button as having no image.
    if (const auto& image = button.backgroundImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image->save(&buffer, "PNG"))
            coder.encode(QStringLiteral("backgroundImage"), png);
    }
    coder.encode(QStringLiteral("lockPosition"), button.lockPosition());
    coder.encode(QStringLiteral("rect"), button.rect());
    coder.encode(QStringLiteral("triggerEvent"), static_cast<qint64>(button.triggerEvent()));
    coder.encode(QStringLiteral("triggerEventOrder"), static_cast<qint64>(button.triggerEventOrder()));
    coder.encode(QStringLiteral("eventLinkBehaviour"), static_cast<qint64>(button.eventLinkBehaviour()));
    coder.encode(QStringLiteral("allowChangeState"), static_cast<qint64>(button.allowChangeState()));
    coder.encode(QStringLiteral("bold"), button.bold());
    coder.encode(QStringLiteral("italic"), button.italic());
    coder.encode(QStringLiteral("underline"), button.underline());
    coder.encode(QStringLiteral("strikethrough"), button.strikethrough());
    coder.encode(QStringLiteral("sendNotification"), button.sendNotification());
    // Leaving the key out is how "no custom text" is stored; decode() maps a missing key to
    // nullopt, not to an empty text.
    if (const auto& text = button.notificationCustomText())
        coder.encode(QStringLiteral("notificationCustomText"), *text);
}

std::shared_ptr<HighlightButtonArchive> HighlightButtonArchive::decode(KeyedUnarchiver& coder)
{
    auto button = std::make_shared<HighlightButton>();
    const QVariant name = coder.decodeObject(QStringLiteral("name"));
    button->setName(name.typeId() == QMetaType::QString ? name.toString() : QString());
    // The fallback is a dark grey, one third of full intensity per channel, or about 85 of 255.
    button->setBackgroundColor(
        archivedColor(coder, QStringLiteral("backgroundColor"), QColor::fromRgbF(1. / 3, 1. / 3, 1. / 3)));
    button->setBackgroundColorVariable(KeyedCoding::fromVariantAs<HighlightVariableColor>(
        coder.decodeObject(QStringLiteral("backgroundColorVariable"))));
    button->setStrokeColor(archivedColor(coder, QStringLiteral("strokeColor"), Qt::black));
    button->setNameColor(archivedColor(coder, QStringLiteral("nameColor"), Qt::white));
    button->setNameSize(static_cast<std::int32_t>(archivedInteger(coder, QStringLiteral("nameSize")).value_or(0)));
    button->setBeforeClickTime(archivedDouble(coder, QStringLiteral("beforeClickTime")));
    button->setAfterClickTime(archivedDouble(coder, QStringLiteral("afterClickTime")));
    button->setRestartAfterTime(archivedBool(coder, QStringLiteral("restartAfterTime")));
    // An older writer stored a flag: off is none, on is a comment at the click.
    const QVariant liveComment = coder.decodeObject(QStringLiteral("liveComment"));
    // The flag has to be tested before the number, because archivedInteger() would turn true into
    // 1 and the cast would take it as the enumerator of that value. Of the numbers, only 1 and 2
    // are cast; 0, 3 or a missing value ends as none.
    if (liveComment.typeId() == QMetaType::Bool)
        button->setLiveComment(
            liveComment.toBool() ? HighlightButtonLiveComment::onClick : HighlightButtonLiveComment::none);
    else if (const auto when = archivedInteger(coder, QStringLiteral("liveComment")); when == 1 || when == 2)
        button->setLiveComment(static_cast<HighlightButtonLiveComment>(*when));
    else
        button->setLiveComment(HighlightButtonLiveComment::none);
    button->setEnableAfterClickTime(archivedBool(coder, QStringLiteral("enableAfterClickTime")));
    button->setOverlapHighlight(archivedBool(coder, QStringLiteral("overlapHighlight")));
    button->setDisplayName(archivedBool(coder, QStringLiteral("displayName")));
    button->setDisplayHotkey(archivedBool(coder, QStringLiteral("displayHotkey")));
    button->setDisplayStroke(archivedBool(coder, QStringLiteral("displayStroke")));
    button->setBackgroundImage(archivedImage(coder, QStringLiteral("backgroundImage")));
    button->setLockPosition(archivedBool(coder, QStringLiteral("lockPosition")));
    const QVariant rect = coder.decodeObject(QStringLiteral("rect"));
    // The rectangle may be stored as a QRectF or as a string, which decodeRect() parses from the
    // same key. Anything else gives an empty rectangle.
    button->setRect(rect.typeId() == QMetaType::QRectF
            ? rect.toRectF()
            : (rect.typeId() == QMetaType::QString ? coder.decodeRect(QStringLiteral("rect")) : QRectF()));
    const QVariant rotation = coder.decodeObject(QStringLiteral("rotation"));
    button->setRotation(
        rotation.typeId() == QMetaType::Double || rotation.typeId() == QMetaType::LongLong ? rotation.toDouble() : 0);
    // Follows both setRect() and setRotation(), so the cache is cleared with the final values in
    // place.
    button->clearRectCache();
    button->setSendNotification(archivedBool(coder, QStringLiteral("sendNotification")));
    const QVariant customText = coder.decodeObject(QStringLiteral("notificationCustomText"));
    button->setNotificationCustomText(
        customText.typeId() == QMetaType::QString ? std::optional<QString>(customText.toString()) : std::nullopt);
    // The kind is stored as it stands, without what a change of kind does to a button of a board.
    const QVariant type = coder.decodeObject(QStringLiteral("type"));
    // Without a stored string the button keeps the kind it was constructed with.
    if (type.typeId() == QMetaType::QString)
        button->setType(highlightButtonTypeFromStoredName(type.toString()));
    const auto alignment = archivedInteger(coder, QStringLiteral("alignment"));
    // Missing and unknown differ here: no stored number gives minYLeft, while a number
    // textContextAlignment() does not know gives center.
    button->setAlignment(!alignment ? TextContextAlignment::minYLeft
                                    : textContextAlignment(*alignment).value_or(TextContextAlignment::center));
    // A missing value is converted as if 100 had been stored; alwaysLink is used only when the
    // conversion yields nothing.
    button->setEventLinkBehaviour(
        highlightEventBehaviour(archivedInteger(coder, QStringLiteral("eventLinkBehaviour")).value_or(100))
            .value_or(HighlightEventBehaviour::alwaysLink));
    button->setTriggerEvent(
        highlightEventTriggerActionType(archivedInteger(coder, QStringLiteral("triggerEvent")).value_or(0))
            .value_or(HighlightEventTriggerActionType::never));
    // 0 or a missing value means before; every other number, such as 1 or 7, means after.
    button->setTriggerEventOrder(archivedInteger(coder, QStringLiteral("triggerEventOrder")).value_or(0) == 0
            ? HighlightTriggerOrder::before
            : HighlightTriggerOrder::after);
    const auto allow = archivedInteger(coder, QStringLiteral("allowChangeState"));
    // A missing value allows changes always, but a number that cannot be converted falls back to
    // the narrower ifInactive.
    button->setAllowChangeState(!allow
            ? HighlightButtonAllowChangeStateType::always
            : highlightButtonAllowChangeStateType(*allow).value_or(HighlightButtonAllowChangeStateType::ifInactive));
    button->setBold(archivedBool(coder, QStringLiteral("bold")));
    button->setItalic(archivedBool(coder, QStringLiteral("italic")));
    button->setUnderline(archivedBool(coder, QStringLiteral("underline")));
    button->setStrikethrough(archivedBool(coder, QStringLiteral("strikethrough")));
    return std::make_shared<HighlightButtonArchive>(button);
}

// A failed archiving gives an empty array, so callers have to check for emptiness rather than
// expect an error.
QByteArray HighlightButtonArchive::archivedData(const std::shared_ptr<HighlightButton>& button)
{
    registerKeyedClass();
    const auto data = KeyedArchiver::archivedData(std::make_shared<HighlightButtonArchive>(button));
    return data ? *data : QByteArray();
}

std::shared_ptr<HighlightButton> HighlightButtonArchive::button(const QByteArray& data)
{
    registerKeyedClass();
    // The unarchiver is given the classes it may create: the foundation ones, the button archive
    // and the colour variable nested in it. Another class added to encodeWithCoder() needs an
    // entry here too.
    KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::foundationClasses();
    allowed.insert(QString::fromLatin1(archivedClassName));
    allowed.insert(QString::fromLatin1(HighlightVariableColor::archivedClassName));
    const auto archive = KeyedUnarchiver::unarchivedObjectOfClass<HighlightButtonArchive>(data, allowed);
    // Null means the data did not yield a button archive. Otherwise the button is a new object,
    // since decode() builds one for each archive.
    return archive ? (*archive)->button() : nullptr;
}

void HighlightButtonArchive::write(QMimeData& mime, const std::vector<std::shared_ptr<HighlightButton>>& buttons)
{
    QByteArray items;
    QDataStream stream(&items, QIODevice::WriteOnly);
    // The count comes first and each button adds exactly one entry, even when its archive is
    // empty, so the two stay in step. QDataStream puts a 4-byte length before each array: archives
    // of 300 and 500 bytes take 4 + 304 + 504 = 812 bytes.
    stream << static_cast<quint32>(buttons.size());
    for (const auto& button : buttons)
        stream << archivedData(button);
    mime.setData(QString::fromLatin1(PasteboardType::highlightButton), items);
}

bool HighlightButtonArchive::hasButtons(const QMimeData& mime)
{
    // Only the presence of the format is tested; items() can still return an empty list for it.
    return mime.hasFormat(QString::fromLatin1(PasteboardType::highlightButton));
}

QList<QByteArray> HighlightButtonArchive::items(const QMimeData& mime)
{
    QList<QByteArray> archives;
    const QByteArray items = mime.data(QString::fromLatin1(PasteboardType::highlightButton));
    QDataStream stream(items);
    quint32 count = 0;
    // With no data under the format this read fails and leaves count at 0, so the loop does not
    // run.
    stream >> count;
    // The stored count is only an upper bound. A count of 50000 is cut to 10000, and a count of 5
    // over data with two complete archives returns those two.
    for (quint32 index = 0; index < std::min(count, maximumPastedButtons) && stream.status() == QDataStream::Ok;
         ++index) {
        QByteArray archive;
        stream >> archive;
        // Checked before appending, so an archive cut off by the end of the data does not reach
        // the list.
        if (stream.status() != QDataStream::Ok)
            break;
        archives << archive;
    }
    return archives;
}
