/*
 * Loads a stored scheme into an existing Highlightscheme in two stages. A pool thread turns the
 * JSON into plain records without touching the board, then a main-thread step clears the board and
 * builds it from those records. Buttons refer to each other by position, so the build adds blank
 * buttons first, fills them, and only then connects links, states and triggers. Undo registration
 * is off and the importing flag is on from the start of a load until it ends, whether the board
 * was built, refused or declined. The outcome reaches the caller through a completion callback,
 * not a return value.
 */
#include "scheme/HighlightschemeFile.h"

#include "platform/Dispatch.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UndoManager.h"
#include "platform/WeakHost.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeButtonTable.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeHost.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "services/ColorExtensions.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "timeline/Timeline.h"

#include <QJsonArray>
#include <QPointer>
#include <QtDebug>

#include <cmath>
#include <limits>
#include <map>

namespace {

// --- value conventions of scheme records

std::optional<qint64> integerValue(const QJsonValue& value)
{
    // JSON has a single number type, so a whole real such as 3.0 counts as the integer 3, while
    // 3.5, text and booleans give nothing.
    if (!value.isDouble())
        return std::nullopt;
    // A number stored as a 64-bit integer is taken as it is. Going through double would round
    // values above 2^53, for example 9007199254740993.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // The limit sits just below 2^63 (about 9.223e18), so the cast below cannot overflow. NaN is
    // rejected as well, because it never equals its own truncation.
    if (std::trunc(number) != number || number < -9.2e18 || number > 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<double> numberValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// Accepts true and false as well as the numbers 0 and 1. Another number, such as 2, gives nothing
// instead of counting as true.
std::optional<bool> booleanValue(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (auto number = integerValue(value); number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

std::optional<QString> textValue(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A colour member with its optional opacity member; nothing when the colour text gives no colour.
std::optional<QColor> colorValue(const QJsonObject& record, const QString& colorKey, const QString& opacityKey)
{
    const auto text = textValue(record.value(colorKey));
    if (!text)
        return std::nullopt;
    std::optional<QColor> color = fromHex(*text);
    if (!color)
        return std::nullopt;
    // Opacity is limited to 0 through 1, so a stored 1.7 becomes fully opaque. Without a numeric
    // opacity the colour keeps the alpha that fromHex gave it.
    if (auto opacity = numberValue(record.value(opacityKey)))
        color = withAlpha(*color, std::clamp(*opacity, 0.0, 1.0));
    return color;
}

// --- records read on the worker thread, applied on the main thread

struct ButtonRecord {
    // The member as stored, for the relations and the older trigger members read in the later passes.
    QString key;
    // Kept whole because highlightLinks is the only relation decoded in advance; push states,
    // alternate states and older triggers are read from here once the buttons exist.
    QJsonValue raw;
    // Index of the button this record fills, taken from its key and not from the record's place in
    // the parsed list. Nothing when the key gives no position.
    std::optional<qint64> position;
    // A button record (HighlightschemeButtonTable::isButtonEntry); the others fill no placeholder.
    bool isButton = false;
    // False when the stored value is no JSON object. Such a record still occupies a slot in the
    // list, and so adds a placeholder, but it sets no members.
    bool isObject = false;
    // Tells an empty object from one with content; an empty one is given neither a document, a
    // timeline nor observers.
    bool hasMembers = false;
    // From here on an empty optional means the member was absent or unusable, and the button then
    // keeps the value it was created with. Don't replace these with plain defaults, or absent
    // members would start to overwrite the button's own.
    std::optional<QString> name;
    std::optional<HighlightButtonType> type;
    std::optional<HotKey> hotKey;
    std::optional<double> beforeClickTime;
    std::optional<bool> enableAfterClickTime;
    std::optional<bool> overlapHighlight;
    std::optional<double> afterClickTime;
    std::optional<bool> restartAfterTime;
    std::optional<HighlightButtonLiveComment> liveComment;
    std::optional<HighlightEventBehaviour> eventLinkBehaviour;
    std::optional<bool> onlyAcceptLinkedEvents;
    std::optional<std::vector<qint64>> highlightLinks;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> strokeColor;
    std::optional<QColor> nameColor;
    std::optional<std::int32_t> nameSize;
    std::optional<QImage> backgroundImage;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<bool> displayName;
    std::optional<bool> displayStroke;
    std::optional<bool> displayHotkey;
    std::optional<HighlightEventTriggerActionType> triggerEvent;
    std::optional<HighlightTriggerOrder> triggerEventOrder;
    std::optional<HighlightButtonAllowChangeStateType> allowChangeState;
    std::optional<TextContextAlignment> alignment;
    std::optional<double> rotation;
    std::optional<bool> lockPosition;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<bool> sendNotification;
    std::optional<QString> notificationCustomText;
    std::optional<QString> backgroundColorVariable;
};

// Everything the main-thread step needs, so the dictionary is not read again after parsing. When
// refused is set the lists are empty, and when legacy is set the header, triggers and variables
// stay empty.
struct ParsedScheme {
    bool refused = false;
    bool legacy = false;
    QJsonObject versionHeader;
    bool hasVersionHeader = false;
    std::vector<ButtonRecord> buttons;
    QJsonArray triggers;
    QJsonArray variablesColor;
    QJsonArray variablesCalculation;
};

// A hot key is taken whole or not at all: text, key code and modifier flags must each be present
// and in range.
std::optional<HotKey> hotKeyValue(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto text = textValue(object.value(QStringLiteral("string")));
    const auto keyCode = integerValue(object.value(QStringLiteral("keyCode")));
    const QJsonValue flagsValue = object.value(QStringLiteral("modifierFlags"));
    std::optional<quint64> flags;
    if (auto number = integerValue(flagsValue)) {
        // A negative integer leaves the flags empty, which rejects the hot key below, instead of
        // wrapping round to a huge unsigned value.
        if (*number >= 0)
            flags = static_cast<quint64>(*number);
    } else if (flagsValue.isDouble()) {
        // Flags above the signed range arrive as a whole real.
        const double number = flagsValue.toDouble();
        // The upper bound is 2^64 and is excluded, which keeps the cast to quint64 defined. A
        // value such as 9223372036854775808 (2^63) is too large for integerValue and is accepted
        // here.
        if (number >= 0 && number < 1.8446744073709552e19 && std::trunc(number) == number)
            flags = static_cast<quint64>(number);
    }
    // The key code must fit the 16 bits it is cast to. Zero is a valid code, so it is tested for
    // presence and range, not for being non-zero.
    if (!text || !keyCode || *keyCode < 0 || *keyCode > 0xFFFF || !flags)
        return std::nullopt;
    const quint64 modifierFlags = *flags;
    return HotKey(*text, static_cast<quint16>(*keyCode), modifierFlags);
}

// Decodes one table entry without access to the scheme, which is what lets it run on the worker
// thread. Positions of other buttons are kept as numbers and checked against the real buttons
// later.
ButtonRecord readButtonRecord(const QString& key, const QJsonValue& value)
{
    ButtonRecord record;
    record.key = key;
    record.raw = value;
    record.position = HighlightschemeButtonTable::positionOfKey(key);
    if (!value.isObject())
        return record;
    record.isObject = true;
    const QJsonObject object = value.toObject();
    record.hasMembers = !object.isEmpty();
    const auto member = [&object](const char* name) { return object.value(QLatin1String(name)); };

    record.name = textValue(member("name"));
    if (auto text = textValue(member("type")))
        record.type = highlightButtonTypeFromStoredName(*text);
    record.hotKey = hotKeyValue(member("hotKey"));
    record.beforeClickTime = numberValue(member("beforeClickTime"));
    record.enableAfterClickTime = booleanValue(member("enableAfterClickTime"));
    record.overlapHighlight = booleanValue(member("overlapHighlight"));
    record.afterClickTime = numberValue(member("afterClickTime"));
    record.restartAfterTime = booleanValue(member("restartAfterTime"));
    // Presence alone decides that this member is written. True becomes onClick, while false, an
    // unknown number or a value of another type becomes none; only a missing key leaves the
    // button's own setting.
    if (object.contains(QLatin1String("liveComment"))) {
        const QJsonValue live = member("liveComment");
        if (live.isBool())
            record.liveComment = live.toBool() ? HighlightButtonLiveComment::onClick : HighlightButtonLiveComment::none;
        else if (auto number = integerValue(live))
            record.liveComment = highlightButtonLiveComment(*number).value_or(HighlightButtonLiveComment::none);
        else
            record.liveComment = HighlightButtonLiveComment::none;
    }
    if (auto number = integerValue(member("eventLinkBehaviour")))
        record.eventLinkBehaviour = highlightEventBehaviour(*number);
    record.onlyAcceptLinkedEvents = booleanValue(member("onlyAcceptLinkedEvents"));
    // An empty array is kept as an empty list, which later clears the button's links, whereas a
    // missing or non-array member leaves them alone. Entries that are not whole numbers are
    // dropped one by one.
    if (member("highlightLinks").isArray()) {
        std::vector<qint64> links;
        for (const QJsonValue& link : member("highlightLinks").toArray()) {
            if (auto position = integerValue(link))
                links.push_back(*position);
        }
        record.highlightLinks = std::move(links);
    }
    record.backgroundColor = colorValue(object, QStringLiteral("backgroundColor"), QStringLiteral("backgroundOpacity"));
    record.strokeColor = colorValue(object, QStringLiteral("strokeColor"), QStringLiteral("strokeOpacity"));
    record.nameColor = colorValue(object, QStringLiteral("nameColor"), QStringLiteral("nameOpacity"));
    // The range is checked before narrowing to 32 bits. A stored 3000000000 is therefore ignored
    // instead of turning into a negative size.
    if (auto number = integerValue(member("nameSize")); number && *number >= std::numeric_limits<std::int32_t>::min()
        && *number <= std::numeric_limits<std::int32_t>::max())
        record.nameSize = static_cast<std::int32_t>(*number);
    if (auto text = textValue(member("backgroundImage")); text && !text->isEmpty())
        record.backgroundImage = imageFromBase64(*text);
    record.width = numberValue(member("width"));
    record.height = numberValue(member("height"));
    record.x = numberValue(member("x"));
    record.y = numberValue(member("y"));
    record.displayName = booleanValue(member("displayName"));
    record.displayStroke = booleanValue(member("displayStroke"));
    record.displayHotkey = booleanValue(member("displayHotkey"));
    // An unknown number falls back to never, so a value this code can't interpret does not make
    // the button fire an event.
    if (auto number = integerValue(member("triggerEvent")))
        record.triggerEvent = highlightEventTriggerActionType(*number).value_or(HighlightEventTriggerActionType::never);
    // Only 1 means after; every other whole number is read as before. This is more lenient than
    // readTrigger, which passes its order number through highlightTriggerOrder and drops the
    // trigger if that gives nothing.
    if (auto number = integerValue(member("triggerEventOrder")))
        record.triggerEventOrder = *number == 1 ? HighlightTriggerOrder::after : HighlightTriggerOrder::before;
    if (auto number = integerValue(member("allowChangeState")))
        record.allowChangeState
            = highlightButtonAllowChangeStateType(*number).value_or(HighlightButtonAllowChangeStateType::ifInactive);
    if (auto number = integerValue(member("alignment")))
        record.alignment = textContextAlignment(*number);
    record.rotation = numberValue(member("rotation"));
    record.lockPosition = booleanValue(member("lockPosition"));
    record.bold = booleanValue(member("bold"));
    record.italic = booleanValue(member("italic"));
    record.underline = booleanValue(member("underline"));
    record.strikethrough = booleanValue(member("strikethrough"));
    record.sendNotification = booleanValue(member("sendNotification"));
    record.notificationCustomText = textValue(member("notificationCustomText"));
    record.backgroundColorVariable = textValue(member("backgroundColorVariable"));
    return record;
}

ParsedScheme parseScheme(const QJsonObject& dictionary)
{
    ParsedScheme parsed;
    const QJsonObject table = HighlightschemeButtonTable::table(dictionary, &parsed.legacy);
    // The count is checked before any button is decoded, so an oversized table costs no image
    // decoding or record storage. A table of exactly maximumButtonCount entries is still accepted.
    if (table.size() > HighlightschemeFile::maximumButtonCount) {
        parsed.refused = true;
        return parsed;
    }
    // Only the current format has these members. For a legacy table they stay empty, and its
    // triggers come from the button records in the relations pass. A member of the wrong type
    // becomes an empty object or array, so it reads like a missing one.
    if (!parsed.legacy) {
        const QJsonValue version = dictionary.value(QStringLiteral("version"));
        parsed.hasVersionHeader = version.isObject();
        parsed.versionHeader = version.toObject();
        parsed.triggers = dictionary.value(QStringLiteral("triggers")).toArray();
        parsed.variablesColor = dictionary.value(QStringLiteral("variablesColor")).toArray();
        parsed.variablesCalculation = dictionary.value(QStringLiteral("variablesCalculation")).toArray();
    }
    parsed.buttons.reserve(static_cast<std::size_t>(table.size()));
    // Entries come in key order, where the text "10" sorts before "2". The index in parsed.buttons
    // is therefore not a button position; use record.position for that.
    for (auto it = table.begin(); it != table.end(); ++it) {
        parsed.buttons.push_back(readButtonRecord(it.key(), it.value()));
        parsed.buttons.back().isButton = HighlightschemeButtonTable::isButtonEntry(it.key(), it.value(), table.size());
    }
    return parsed;
}

// First pass over a record: copies the decoded members onto the placeholder at its position. It
// must not look at other buttons, since those later in the list have not been filled yet.
void applyButtonRecord(Highlightscheme& scheme, const ButtonRecord& record, HighlightschemeHost* projectDocument)
{
    if (!record.position)
        return;
    const auto& buttons = scheme.storedHighlightButtons();
    // A record without a placeholder of its own is ignored.
    if (*record.position < 0 || static_cast<std::size_t>(*record.position) >= buttons.size())
        return;
    const std::shared_ptr<HighlightButton> button = buttons[static_cast<std::size_t>(*record.position)];
    button->setHighlightscheme(scheme.weak_from_this());
    if (!record.isObject)
        return;

    if (record.name) {
        scheme.registerVariables(*record.name);
        button->setName(*record.name);
        button->setOriginalStateName(*record.name);
    }
    if (record.type)
        button->setType(*record.type);
    if (record.hotKey)
        button->setHotKey(*record.hotKey);
    if (record.beforeClickTime)
        button->setBeforeClickTime(*record.beforeClickTime);
    if (record.enableAfterClickTime)
        button->setEnableAfterClickTime(*record.enableAfterClickTime);
    if (record.overlapHighlight)
        button->setOverlapHighlight(*record.overlapHighlight);
    if (record.afterClickTime)
        button->setAfterClickTime(*record.afterClickTime);
    if (record.restartAfterTime)
        button->setRestartAfterTime(*record.restartAfterTime);
    if (record.liveComment)
        button->setLiveComment(*record.liveComment);
    if (record.eventLinkBehaviour)
        button->setEventLinkBehaviour(*record.eventLinkBehaviour);
    if (record.onlyAcceptLinkedEvents)
        button->setOnlyAcceptLinkedEvents(*record.onlyAcceptLinkedEvents);
    if (record.backgroundColor)
        button->setBackgroundColor(*record.backgroundColor);
    if (record.strokeColor)
        button->setStrokeColor(*record.strokeColor);
    if (record.nameColor)
        button->setNameColor(*record.nameColor);
    if (record.nameSize)
        button->setNameSize(*record.nameSize);
    if (record.backgroundImage)
        button->setBackgroundImage(*record.backgroundImage);
    // Width and height are stored separately, so each one replaces its own half of the size. With
    // only a width of 120 stored, a 80 by 40 button becomes 120 by 40. The position below works
    // the same way.
    if (record.width)
        button->setSize(QSizeF(*record.width, button->size().height()));
    if (record.height)
        button->setSize(QSizeF(button->size().width(), *record.height));
    if (record.x)
        button->setPosition(QPointF(*record.x, button->position().y()));
    if (record.y)
        button->setPosition(QPointF(button->position().x(), *record.y));
    if (record.displayName)
        button->setDisplayName(*record.displayName);
    if (record.displayStroke)
        button->setDisplayStroke(*record.displayStroke);
    if (record.displayHotkey)
        button->setDisplayHotkey(*record.displayHotkey);
    if (record.triggerEvent)
        button->setTriggerEvent(*record.triggerEvent);
    if (record.triggerEventOrder)
        button->setTriggerEventOrder(*record.triggerEventOrder);
    if (record.allowChangeState)
        button->setAllowChangeState(*record.allowChangeState);
    if (record.alignment)
        button->setAlignment(*record.alignment);
    if (record.rotation)
        button->setRotation(*record.rotation);
    if (record.lockPosition)
        button->setLockPosition(*record.lockPosition);
    if (record.bold)
        button->setBold(*record.bold);
    if (record.italic)
        button->setItalic(*record.italic);
    if (record.underline)
        button->setUnderline(*record.underline);
    if (record.strikethrough)
        button->setStrikethrough(*record.strikethrough);
    if (record.sendNotification)
        button->setSendNotification(*record.sendNotification);
    if (record.notificationCustomText)
        button->setNotificationCustomText(*record.notificationCustomText);
    // The variable is looked up by name among those readVariables has already added. If no name
    // matches, the button simply gets no variable and keeps its plain background colour.
    if (record.backgroundColorVariable) {
        for (const auto& variable : scheme.variablesColor()) {
            if (variable->name() == *record.backgroundColorVariable) {
                button->setBackgroundColorVariable(variable);
                break;
            }
        }
    }

    // With a project host the button takes its document and timeline from that host. Without one,
    // which includes a null host, it gets an empty timeline and addObservers is called on it
    // directly.
    if (record.hasMembers) {
        if (projectDocument) {
            button->setDocument(projectDocument);
            button->setTimeline(projectDocument->timeline());
        } else {
            button->setTimeline({});
            button->addObservers();
        }
    }
    // Must stay after the colour and colour variable have been set, so that the remembered
    // original colour is the loaded one and not the placeholder's.
    button->setOriginalStateColor(button->effectiveColor());
}

// Resolves a stored position to a button, or null when it is not a whole number, is negative or
// lies past the end. With three buttons, positions 0 to 2 resolve and 3 gives null, so callers
// have to test the result.
std::shared_ptr<HighlightButton> buttonAtPosition(Highlightscheme& scheme, const QJsonValue& value)
{
    const auto position = integerValue(value);
    const auto& buttons = scheme.storedHighlightButtons();
    if (!position || *position < 0 || static_cast<std::size_t>(*position) >= buttons.size())
        return nullptr;
    return buttons[static_cast<std::size_t>(*position)];
}

// Name, colour variable or colour of a state record; nothing when it has none of them.
struct StateLook {
    std::optional<QString> name;
    std::shared_ptr<HighlightVariableColor> colorVariable;
    // Set only when no colour variable was found, so at most one of the two is ever filled.
    std::optional<QColor> color;
};

std::optional<StateLook> stateLook(Highlightscheme& scheme, const QJsonObject& record)
{
    StateLook look;
    look.name = textValue(record.value(QStringLiteral("name")));
    if (look.name)
        scheme.registerVariables(*look.name);
    // A colour variable wins over a plain colour. If the record names a variable that does not
    // exist, the search leaves the pointer empty and the stored colour is used instead.
    if (auto variableName = textValue(record.value(QStringLiteral("colorVariable")))) {
        for (const auto& variable : scheme.variablesColor()) {
            if (variable->name() == *variableName) {
                look.colorVariable = variable;
                break;
            }
        }
    }
    if (!look.colorVariable)
        look.color = colorValue(record, QStringLiteral("color"), QStringLiteral("opacity"));
    if (!look.name && !look.colorVariable && !look.color)
        return std::nullopt;
    return look;
}

// Rebuilds the push states of one button. The new container replaces the old one even when the
// list is empty or no entry is usable.
void readPushStates(Highlightscheme& scheme, const std::shared_ptr<HighlightButton>& button, const QJsonArray& list)
{
    auto states = std::make_shared<HighlightButtonPushStates>(button);
    button->setPushStates(states);
    // The map orders states by their stored index and lets a later entry replace an earlier one
    // with the same index. Entries with indexes 5, 2, 5 give two states: the one for 2, then the
    // second of the 5s.
    std::map<qint64, std::shared_ptr<HighlightButtonPushState>> byIndex;
    for (const QJsonValue& value : list) {
        const QJsonObject record = value.toObject();
        const auto index = integerValue(record.value(QStringLiteral("index")));
        const auto pushed = buttonAtPosition(scheme, record.value(QStringLiteral("buttonIndex")));
        const auto actionNumber = integerValue(record.value(QStringLiteral("action")));
        const auto action = actionNumber ? highlightButtonPushActionType(*actionNumber) : std::nullopt;
        // An entry needs an index, a button that resolves and a known action. One bad entry is
        // skipped without losing the others.
        if (!value.isObject() || !index || !pushed || !action)
            continue;
        auto look = stateLook(scheme, record);
        if (!look)
            continue;
        byIndex[*index] = std::make_shared<HighlightButtonPushState>(
            look->name, look->color, look->colorVariable, pushed, *action, states);
    }
    // Gaps in the stored indexes close up here: states stored under 2 and 7 end up as elements 0
    // and 1. A stored index gives the order, not the final place.
    for (auto& [index, state] : byIndex)
        states->elements().push_back(std::move(state));
}

// Works like readPushStates, with the same ordering and the same last-one-wins rule for equal
// indexes, but each state refers to a list of buttons instead of a single button with an action.
void readAlternateStates(
    Highlightscheme& scheme, const std::shared_ptr<HighlightButton>& button, const QJsonArray& list)
{
    auto states = std::make_shared<HighlightButtonAlternateStates>(button);
    button->setAlternateStates(states);
    std::map<qint64, std::shared_ptr<HighlightButtonAlternateState>> byIndex;
    for (const QJsonValue& value : list) {
        const QJsonObject record = value.toObject();
        const auto index = integerValue(record.value(QStringLiteral("index")));
        const QJsonValue indexes = record.value(QStringLiteral("buttonIndexes"));
        if (!value.isObject() || !index || !indexes.isArray())
            continue;
        std::vector<std::shared_ptr<HighlightButton>> conditions;
        // Positions that don't resolve are left out and the state is kept. On a board with four
        // buttons, [0, 99] leaves button 0 as the only condition, and a list with no valid
        // position gives a state without conditions.
        for (const QJsonValue& position : indexes.toArray()) {
            if (auto condition = buttonAtPosition(scheme, position))
                conditions.push_back(std::move(condition));
        }
        auto look = stateLook(scheme, record);
        if (!look)
            continue;
        byIndex[*index] = HighlightButtonAlternateState::create(
            look->name, look->color, look->colorVariable, std::move(conditions), states);
    }
    for (auto& [index, state] : byIndex)
        states->elements().push_back(std::move(state));
}

// The second pass over a record: older trigger members first, then links and states, which need every button.
void applyButtonRelations(Highlightscheme& scheme, const ButtonRecord& record, bool legacy)
{
    // Runs before the checks below, so in a legacy table every entry is offered to the scheme,
    // including those that have no position or are no object.
    if (legacy)
        scheme.readLegacyTriggers(record.key, record.raw);
    if (!record.position || !record.isObject)
        return;
    const auto& buttons = scheme.storedHighlightButtons();
    if (*record.position < 0 || static_cast<std::size_t>(*record.position) >= buttons.size())
        return;
    const std::shared_ptr<HighlightButton> button = buttons[static_cast<std::size_t>(*record.position)];
    if (record.highlightLinks) {
        HighlightButton::ButtonList links;
        // Links to positions outside the board are dropped. The setter is still called when none
        // remain, which leaves the button with an empty list.
        for (qint64 position : *record.highlightLinks) {
            if (position >= 0 && static_cast<std::size_t>(position) < buttons.size())
                links.push_back(buttons[static_cast<std::size_t>(position)]);
        }
        button->setHighlightLinks(links);
    }
    const QJsonObject object = record.raw.toObject();
    if (const QJsonValue list = object.value(QStringLiteral("pushStates")); list.isArray())
        readPushStates(scheme, button, list.toArray());
    if (const QJsonValue list = object.value(QStringLiteral("alternateStates")); list.isArray())
        readAlternateStates(scheme, button, list.toArray());
}

// Adds one trigger between two buttons. Type, action, order and both buttons must all be valid,
// otherwise the entry is skipped; orderIndex alone is optional, and without it the trigger keeps
// the index editTrigger left it with.
void readTrigger(Highlightscheme& scheme, const QJsonValue& value)
{
    const QJsonObject record = value.toObject();
    const auto type = integerValue(record.value(QStringLiteral("type")));
    const auto action = integerValue(record.value(QStringLiteral("action")));
    const auto order = integerValue(record.value(QStringLiteral("order")));
    if (!value.isObject() || !type || !action || !order)
        return;
    const auto triggerType = highlightTriggerType(*type);
    const auto triggerAction = highlightTriggerActionType(*action);
    const auto triggerOrder = highlightTriggerOrder(*order);
    const auto source = buttonAtPosition(scheme, record.value(QStringLiteral("trigger")));
    const auto target = buttonAtPosition(scheme, record.value(QStringLiteral("triggered")));
    if (!triggerType || !triggerAction || !triggerOrder || !source || !target)
        return;
    auto trigger = scheme.editTrigger(*triggerType, *triggerAction, *triggerOrder, source, target);
    if (!trigger)
        return;
    if (auto orderIndex = integerValue(record.value(QStringLiteral("orderIndex"))))
        trigger->setOrderIndex(*orderIndex);
}

// Keeps the list sorted by name and the names unique. The first variable with a name stays and
// later ones are dropped: adding b, a and then another b leaves a and the first b. The lookups by
// name elsewhere in the load depend on a name meaning one variable.
template <typename Variable>
void insertSortedByName(std::vector<std::shared_ptr<Variable>>& list, std::shared_ptr<Variable> variable)
{
    const bool known = std::any_of(
        list.begin(), list.end(), [&variable](const auto& other) { return other->name() == variable->name(); });
    if (known)
        return;
    list.push_back(std::move(variable));
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
}

// Fills both variable lists and skips unusable entries: a colour variable that can't be made from
// its record, or a calculation lacking its name or search parameter.
void readVariables(Highlightscheme& scheme, const ParsedScheme& parsed)
{
    for (const QJsonValue& value : parsed.variablesColor) {
        if (auto variable = HighlightVariableColor::fromDictionary(value.toObject())) {
            insertSortedByName(scheme.variablesColor(), std::move(variable));
            scheme.incrementChangeCounter();
        }
    }
    for (const QJsonValue& value : parsed.variablesCalculation) {
        const QJsonObject record = value.toObject();
        const auto name = textValue(record.value(QStringLiteral("name")));
        const auto searchParam = textValue(record.value(QStringLiteral("searchParam")));
        if (!name || !searchParam)
            continue;
        insertSortedByName(
            scheme.variablesCalculation(), std::make_shared<HighlightVariableCalculation>(*name, *searchParam));
        scheme.incrementChangeCounter();
    }
}

// Ends a load that builds nothing: the board is left as it was.
void endWithoutBoard(const std::shared_ptr<Highlightscheme>& scheme, const std::function<void(bool)>& completion)
{
    // Undoes the disableUndoRegistration from load. Each way a load can end has to do this and
    // reset the importing flag, or the board would stay in its loading state.
    if (UndoManager* undo = scheme->undoManager())
        undo->enableUndoRegistration();
    scheme->setIsImporting(false);
    if (HighlightschemeDocument* document = scheme->schemeDocument())
        document->finishLoading();
    if (completion)
        completion(false);
}

void reportProgress(Highlightscheme& scheme, std::size_t step, std::size_t steps)
{
    // A scheme without a document has nowhere to show progress, and the zero check avoids a
    // division by zero.
    HighlightschemeDocument* document = scheme.schemeDocument();
    if (!document || steps == 0)
        return;
    const double percent = static_cast<double>(step) / static_cast<double>(steps) * 100;
    // The document is held through a QPointer because it may be destroyed before the call runs;
    // the update is then dropped.
    runOnMain([weak = QPointer<HighlightschemeDocument>(document), percent] {
        if (weak)
            weak->setLoadingProgress(percent);
    });
}

void buildBoard(const std::shared_ptr<Highlightscheme>& scheme, const ParsedScheme& parsed,
    HighlightschemeHost* projectDocument, const std::function<void(bool)>& completion)
{
    // Point of no return: the previous board is given up here. Refusing or declining a file must
    // therefore be settled before this function is called.
    scheme->dispose();
    const std::size_t count = parsed.buttons.size();
    // Each record is visited in three passes and each trigger once. With 4 buttons and 3 triggers
    // that is 15 steps, so record 2 of the second pass is step 6 and reports 40 percent. The last
    // report stays below 100, and finishLoading ends the display.
    const std::size_t steps = 3 * count + static_cast<std::size_t>(parsed.triggers.size());
    // Variables first: button records refer to colour variables by name.
    readVariables(*scheme, parsed);
    // One placeholder is added per record, before any is filled, so that a position can be used as
    // an index whatever order the records come in. Two records at positions 0 and 5 give two
    // placeholders: the first is filled, the record for 5 finds none, and placeholder 1 stays
    // unfilled.
    for (std::size_t index = 0; index < count; ++index) {
        reportProgress(*scheme, index, steps);
        scheme->addNewButton(QStringLiteral("add button"), HighlightButtonType::Highlight, QString(), QPointF(0, 0));
    }
    for (std::size_t index = 0; index < count; ++index) {
        reportProgress(*scheme, count + index, steps);
        applyButtonRecord(*scheme, parsed.buttons[index], projectDocument);
    }
    for (std::size_t index = 0; index < count; ++index) {
        reportProgress(*scheme, 2 * count + index, steps);
        applyButtonRelations(*scheme, parsed.buttons[index], parsed.legacy);
    }
    // Triggers come after the relations pass, when their source and target buttons exist and have
    // been filled.
    for (qsizetype index = 0; index < parsed.triggers.size(); ++index) {
        reportProgress(*scheme, 3 * count + static_cast<std::size_t>(index), steps);
        readTrigger(*scheme, parsed.triggers.at(index));
    }
    // A placeholder that no button record filled is no button of the file: it goes, with what refers to it.
    std::vector<bool> filled(count, false);
    // The position is used here without a check, so isButtonEntry may accept only entries whose
    // position exists and lies below the table size passed to it.
    for (const ButtonRecord& record : parsed.buttons) {
        if (record.isButton)
            filled[static_cast<std::size_t>(*record.position)] = true;
    }
    // A copy is walked because removeButton changes the scheme's own list. Removal waits until
    // links, states and triggers are connected, since those name buttons by position and the
    // positions must not shift before then.
    const auto placeholders = scheme->storedHighlightButtons();
    for (std::size_t index = 0; index < count && index < placeholders.size(); ++index) {
        if (!filled[index])
            scheme->removeButton(placeholders[index], QString());
    }

    // Turned on again only after the removals, so that no step of the build can be undone by the
    // user one at a time.
    if (UndoManager* undo = scheme->undoManager())
        undo->enableUndoRegistration();
    scheme->setIsImporting(false);
    // The search object is handed only a weak pointer to the scheme. The scheme keeps the search
    // object, so a strong pointer back would keep both alive for good.
    scheme->setSearchReplace(
        std::make_shared<HighlightschemeSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(scheme)));
    // The captured shared pointer keeps the scheme alive until this has run. The completion comes
    // last, so the caller sees a board that has announced its change and a document that has
    // finished loading.
    runOnMain([scheme, completion] {
        scheme->didChange();
        if (HighlightschemeDocument* document = scheme->schemeDocument())
            document->finishLoading();
        if (completion)
            completion(true);
    });
}

} // namespace

// Lets a caller find out before loading whether the dictionary was written by a newer version. An
// empty optional means it was not, or that the table is legacy or has no header. The text itself
// can be empty when the header lacks the application's version, so test the optional, not the
// string.
std::optional<QString> HighlightschemeFile::newerVersion(const QJsonObject& dictionary)
{
    bool legacy = false;
    // Called only for the legacy flag; the table it returns is not needed here.
    HighlightschemeButtonTable::table(dictionary, &legacy);
    const QJsonValue header = dictionary.value(QStringLiteral("version"));
    if (legacy || !header.isObject() || !isWrittenByNewerVersion(header.toObject()))
        return std::nullopt;
    return header.toObject()
        .value(QStringLiteral("application"))
        .toObject()
        .value(QStringLiteral("version"))
        .toString();
}

// Returns before the board is built; the caller learns the result through completion, which gets
// true for a built board and false for a refused or declined one. The dictionary is copied into
// the task, so the caller need not keep it.
void HighlightschemeFile::load(const std::shared_ptr<Highlightscheme>& scheme, const QJsonObject& dictionary,
    HighlightschemeHost* projectDocument, std::function<void(bool)> completion, bool askIfNewer)
{
    if (UndoManager* undo = scheme->undoManager()) {
        // The old undo steps refer to the board about to be replaced. They are cleared only if
        // registration was on; if the caller had already turned it off, its undo history is left
        // alone.
        if (undo->isUndoRegistrationEnabled())
            undo->removeAllActions();
        undo->disableUndoRegistration();
    }
    scheme->setIsImporting(true);
    // Holds the scheme weakly, so showing the indicator does not by itself keep a closed board
    // alive.
    runOnMain([weak = std::weak_ptr<Highlightscheme>(scheme)] {
        if (auto board = weak.lock()) {
            if (HighlightschemeDocument* document = board->schemeDocument())
                document->showLoadingIndicator();
        }
    });

    // The host is held weakly because it may go away during parsing or while a question is open.
    // It is looked up only when building starts, and the build accepts a null host.
    const WeakHost<HighlightschemeHost> project(projectDocument);
    scheme->readWriteLock().write([&] {
        startOnThreadPool([scheme, dictionary, project, askIfNewer, completion = std::move(completion)] {
            // Parsing, including image decoding, happens on the pool thread and uses only the
            // captured dictionary. The result is shared so that it outlives this task and can wait
            // for the user's answer.
            auto parsed = std::make_shared<ParsedScheme>(parseScheme(dictionary));
            runOnMain([scheme, parsed, project, askIfNewer, completion] {
                if (parsed->refused) {
                    qWarning() << "Highlight scheme refused: more than" << maximumButtonCount << "buttons";
                    endWithoutBoard(scheme, completion);
                    return;
                }
                // A legacy table carries no version header that is read, so the question is asked
                // only for the current format and only if the caller wanted it.
                if (askIfNewer && !parsed->legacy && parsed->hasVersionHeader
                    && isWrittenByNewerVersion(parsed->versionHeader)) {
                    // The answer arrives later, and the parsed records are captured so that yes
                    // can build at once without parsing again. Until then the old board stays in
                    // place with undo registration off and the importing flag set.
                    Functions::confirmAsync(
                        newerVersionMessage(), nullptr, [scheme, parsed, project, completion](bool yes) {
                            if (yes)
                                buildBoard(scheme, *parsed, project.get(), completion);
                            else
                                endWithoutBoard(scheme, completion);
                        });
                    return;
                }
                buildBoard(scheme, *parsed, project.get(), completion);
            });
        });
    });
}

// Reads the file on the calling thread, then hands its contents to load. There are three outcomes:
// an error with false when reading fails, no error with true when the board was built, and no
// error with false when the scheme was refused or declined. A missing error alone therefore does
// not mean success.
void HighlightschemeFile::loadFile(const std::shared_ptr<Highlightscheme>& scheme, const QString& path,
    HighlightschemeHost* projectDocument, std::function<void(std::optional<Error> error, bool loaded)> completion)
{
    Expected<Contents> contents = readFile(path);
    if (!contents) {
        Error error = contents.error();
        // A read failure is reported through runOnMain like the other results. The scheme has not
        // been touched at this point, so there is no loading state to reset.
        runOnMain([completion, error] {
            if (completion)
                completion(error, false);
        });
        return;
    }
    // Set before the load begins, so it also applies when the load then ends without building a
    // board.
    scheme->setReadOnly(contents->readOnly);
    load(scheme, contents->dictionary, projectDocument, [completion](bool loaded) {
        if (completion)
            completion(std::nullopt, loaded);
    });
}
