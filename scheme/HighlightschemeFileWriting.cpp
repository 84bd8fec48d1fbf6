// Writing of highlight scheme files: the board's buttons, triggers and variables as the file's dictionary, plain
// or enciphered, replaced whole.
#include "scheme/HighlightschemeFile.h"

#include "platform/AtomicFile.h"
#include "platform/DocumentError.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "services/AES.h"
#include "services/ColorExtensions.h"
#include "services/DocumentCipherKeys.h"
#include "services/FileVersionHeader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Gives the position of a button on the board it belongs to, or nothing for a null button or one
// without a board. States refer to other buttons by these numbers, so callers must handle
// "nothing" themselves and not fall back to a number.
std::optional<std::size_t> positionInOwnBoard(const std::shared_ptr<HighlightButton>& button)
{
    if (!button)
        return std::nullopt;
    auto board = button->highlightscheme();
    if (!board)
        return std::nullopt;
    // The returned list is not used. The call comes before the lookup so that the position is
    // taken after the same call from which fileDictionary takes its order.
    board->highlightButtons();
    return board->indexOfButton(button.get());
}

// Shared by alternate and push states. Only what is set gets a key, so a state with neither
// variable nor colour has none of the three colour keys.
void insertStateLook(QJsonObject& record, const std::optional<QString>& name,
    const std::shared_ptr<HighlightVariableColor>& colorVariable, const std::optional<QColor>& color)
{
    if (name)
        record.insert(QStringLiteral("name"), *name);
    // A variable wins over a plain colour: its name alone is written, and a colour set beside it
    // does not reach the file.
    if (colorVariable) {
        record.insert(QStringLiteral("colorVariable"), colorVariable->name());
    } else if (color) {
        record.insert(QStringLiteral("color"), hexString(*color));
        record.insert(QStringLiteral("opacity"), storedAlpha(*color));
    }
}

// A button without states gets no key at all, while one whose states were all left out gets an
// empty list.
void insertStateRecords(QJsonObject& record, HighlightButton& button)
{
    if (const auto& states = button.alternateStates(); states && !states->elements().empty()) {
        QJsonArray list;
        for (std::size_t index = 0; index < states->elements().size(); ++index) {
            const auto& state = states->elements()[index];
            QJsonArray positions;
            // A condition that no board holds is left out: written as 0 it would tie the state to the first
            // button.
            for (const auto& condition : state->conditionalButtons()) {
                if (auto position = positionInOwnBoard(condition))
                    positions.append(static_cast<qint64>(*position));
            }
            // A state that lost some of its conditions is still written with the others; with none
            // left it is dropped whole.
            if (positions.isEmpty())
                continue;
            // "index" is the place in the button's own list and counts the states left out too, so
            // the numbers can have gaps: of three states whose second has no condition on a board,
            // records with 0 and 2 are written.
            QJsonObject entry { { QStringLiteral("index"), static_cast<qint64>(index) },
                { QStringLiteral("buttonIndexes"), positions } };
            insertStateLook(entry, state->name(), state->colorVariable(), state->color());
            list.append(entry);
        }
        record.insert(QStringLiteral("alternateStates"), list);
    }
    if (const auto& states = button.pushStates(); states && !states->elements().empty()) {
        QJsonArray list;
        for (std::size_t index = 0; index < states->elements().size(); ++index) {
            const auto& state = states->elements()[index];
            const auto position = positionInOwnBoard(state->pushedButton());
            if (!position)
                continue;
            QJsonObject entry { { QStringLiteral("index"), static_cast<qint64>(index) },
                { QStringLiteral("buttonIndex"), static_cast<qint64>(*position) },
                { QStringLiteral("action"), static_cast<int>(state->action()) } };
            insertStateLook(entry, state->name(), state->colorVariable(), state->color());
            list.append(entry);
        }
        record.insert(QStringLiteral("pushStates"), list);
    }
}

// Triggers name both their buttons by position on the scheme passed in. If either one has no
// position there, the trigger is left out, as the record has no other way to refer to a button.
QJsonArray triggerRecords(Highlightscheme& scheme)
{
    QJsonArray list;
    for (const auto& trigger : scheme.triggers()) {
        scheme.highlightButtons();
        const auto source = scheme.indexOfButton(trigger->triggerButton().get());
        const auto target = scheme.indexOfButton(trigger->triggeredButton().get());
        if (!source || !target)
            continue;
        list.append(QJsonObject {
            { QStringLiteral("type"), static_cast<int>(trigger->type()) },
            { QStringLiteral("action"), static_cast<int>(trigger->action()) },
            { QStringLiteral("order"), static_cast<int>(trigger->order()) },
            { QStringLiteral("trigger"), static_cast<qint64>(*source) },
            { QStringLiteral("triggered"), static_cast<qint64>(*target) },
            { QStringLiteral("orderIndex"), static_cast<qint64>(trigger->orderIndex()) },
        });
    }
    return list;
}

// Most enumerations are written as their numbers, so renumbering an enumerator would change the
// meaning of files already written; the button type goes through storedName instead.
QJsonObject buttonRecord(Highlightscheme& scheme, HighlightButton& button)
{
    QJsonObject record;
    record.insert(QStringLiteral("name"), button.rawName());
    record.insert(QStringLiteral("type"), storedName(button.type()));
    const auto& hotKey = button.hotKey();
    // Both the string and the key code must be set. A half-set hot key is written like none, as an
    // empty string, so "hotKey" is present in each record, either as an object or as a string.
    if (hotKey && hotKey->stringValue() && hotKey->keyCode()) {
        // The flags are unsigned, the JSON integer is signed. Values up to 9223372036854775807 are
        // written exactly; larger ones become a double, which has 53 bits of precision and can
        // round the lowest bits.
        record.insert(QStringLiteral("hotKey"),
            QJsonObject {
                { QStringLiteral("string"), *hotKey->stringValue() },
                { QStringLiteral("keyCode"), static_cast<qint64>(*hotKey->keyCode()) },
                { QStringLiteral("modifierFlags"),
                    hotKey->modifierFlags() <= static_cast<quint64>(std::numeric_limits<qint64>::max())
                        ? QJsonValue(static_cast<qint64>(hotKey->modifierFlags()))
                        : QJsonValue(static_cast<double>(hotKey->modifierFlags())) },
                { QStringLiteral("char"), hotKey->displayString() },
            });
    } else {
        record.insert(QStringLiteral("hotKey"), QString());
    }
    record.insert(QStringLiteral("beforeClickTime"), button.beforeClickTime());
    record.insert(QStringLiteral("enableAfterClickTime"), button.enableAfterClickTime());
    record.insert(QStringLiteral("overlapHighlight"), button.overlapHighlight());
    record.insert(QStringLiteral("afterClickTime"), button.afterClickTime());
    record.insert(QStringLiteral("restartAfterTime"), button.restartAfterTime());
    record.insert(QStringLiteral("liveComment"), static_cast<int>(button.liveComment()));
    record.insert(QStringLiteral("eventLinkBehaviour"), static_cast<int>(button.eventLinkBehaviour()));
    record.insert(QStringLiteral("onlyAcceptLinkedEvents"), button.onlyAcceptLinkedEvents());
    QJsonArray links;
    for (const auto& link : button.highlightLinks()) {
        // Relies on fileDictionary having called highlightButtons() before the first record is
        // made. A link without a position on this board is left out, so the list can be shorter
        // than the button's own.
        if (auto index = scheme.indexOfButton(link.get()))
            links.append(static_cast<qint64>(*index));
    }
    record.insert(QStringLiteral("highlightLinks"), links);
    // Each colour is split into a hex text and an opacity; both halves have to come from the same
    // colour.
    record.insert(QStringLiteral("backgroundColor"), hexString(button.backgroundColor()));
    record.insert(QStringLiteral("backgroundOpacity"), storedAlpha(button.backgroundColor()));
    record.insert(QStringLiteral("strokeColor"), hexString(button.strokeColor()));
    record.insert(QStringLiteral("strokeOpacity"), storedAlpha(button.strokeColor()));
    record.insert(QStringLiteral("nameColor"), hexString(button.nameColor()));
    record.insert(QStringLiteral("nameOpacity"), storedAlpha(button.nameColor()));
    record.insert(QStringLiteral("nameSize"), button.nameSize());
    record.insert(QStringLiteral("backgroundImage"), button.imageBase64().value_or(QString()));
    record.insert(QStringLiteral("width"), button.size().width());
    record.insert(QStringLiteral("height"), button.size().height());
    record.insert(QStringLiteral("x"), button.position().x());
    record.insert(QStringLiteral("y"), button.position().y());
    record.insert(QStringLiteral("displayName"), button.displayName());
    record.insert(QStringLiteral("displayStroke"), button.displayStroke());
    record.insert(QStringLiteral("displayHotkey"), button.displayHotkey());
    record.insert(QStringLiteral("triggerEvent"), static_cast<int>(button.triggerEvent()));
    record.insert(QStringLiteral("triggerEventOrder"), static_cast<int>(button.triggerEventOrder()));
    record.insert(QStringLiteral("allowChangeState"), static_cast<int>(button.allowChangeState()));
    record.insert(QStringLiteral("alignment"), static_cast<int>(button.alignment()));
    record.insert(QStringLiteral("rotation"), button.rotation());
    record.insert(QStringLiteral("lockPosition"), button.lockPosition());
    record.insert(QStringLiteral("bold"), button.bold());
    record.insert(QStringLiteral("italic"), button.italic());
    record.insert(QStringLiteral("underline"), button.underline());
    record.insert(QStringLiteral("strikethrough"), button.strikethrough());
    record.insert(QStringLiteral("sendNotification"), button.sendNotification());
    if (button.notificationCustomText())
        record.insert(QStringLiteral("notificationCustomText"), *button.notificationCustomText());
    // Written beside the plain background colour and not instead of it, unlike the colour variable
    // of a state.
    if (button.backgroundColorVariable())
        record.insert(QStringLiteral("backgroundColorVariable"), button.backgroundColorVariable()->name());
    insertStateRecords(record, button);
    return record;
}

// AtomicFile::write returns a value when it fails, so the true branch is the failure. Its details
// are dropped: callers see CanNotCreateFile whatever went wrong.
std::optional<Error> saveAtomically(const QString& path, const QByteArray& data)
{
    if (AtomicFile::write(path, data))
        return DocumentFailure(DocumentError::CanNotCreateFile);
    return std::nullopt;
}

} // namespace

// The keys are positions as decimal text, and links, states and triggers refer to the same
// numbers. QJsonObject sorts its keys as strings, so "10" comes before "2": the number in the key
// gives the position, not the order of the entries. No lock is taken here; jsonData calls this
// inside its block.
QJsonObject HighlightschemeFile::fileDictionary(Highlightscheme& scheme)
{
    QJsonObject buttons;
    const auto& list = scheme.highlightButtons();
    for (std::size_t index = 0; index < list.size(); ++index)
        buttons.insert(QString::number(index), buttonRecord(scheme, *list[index]));
    QJsonArray colors;
    for (const auto& variable : scheme.variablesColor())
        colors.append(variable->dictionary());
    QJsonArray calculations;
    for (const auto& variable : scheme.variablesCalculation()) {
        calculations.append(QJsonObject {
            { QStringLiteral("name"), variable->name() },
            { QStringLiteral("searchParam"), variable->searchParam() },
        });
    }
    return QJsonObject {
        { QStringLiteral("buttons"), buttons },
        { QStringLiteral("triggers"), triggerRecords(scheme) },
        { QStringLiteral("variablesColor"), colors },
        { QStringLiteral("variablesCalculation"), calculations },
        { QStringLiteral("version"), fileVersionHeader() },
    };
}

QByteArray HighlightschemeFile::jsonData(Highlightscheme& scheme)
{
    // The whole dictionary is built in one block, because a button added or removed halfway would
    // shift positions that earlier records already refer to.
    const QJsonObject dictionary = scheme.readWriteLock().write([&scheme] { return fileDictionary(scheme); });
    if (dictionary.isEmpty())
        throw DocumentFailure(DocumentError::CanNotCreateFile);
    // The text is made after the block has ended: the dictionary holds plain values by then and no
    // longer needs the board.
    return QJsonDocument(dictionary).toJson(QJsonDocument::Compact);
}

// Expects UTF-8 text, as jsonData returns it, since the cipher works on a QString; parseNamed goes
// the opposite way, from deciphered text to UTF-8. A missing cipher and a failed encryption give
// the same error.
Expected<QByteArray> HighlightschemeFile::readOnlyData(const QByteArray& jsonData)
{
    const auto cipher = AES::withKeyString(DocumentCipherKeys::highlightscheme());
    if (!cipher)
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    std::optional<QByteArray> data = cipher->encrypt(QString::fromUtf8(jsonData));
    if (!data)
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    return *data;
}

std::optional<Error> HighlightschemeFile::writeReadOnly(Highlightscheme& scheme, const QString& path)
{
    // jsonData reports failure by throwing, the other steps by returning. An Error thrown here
    // becomes the return value, so the caller has one result to check.
    try {
        Expected<QByteArray> data = readOnlyData(jsonData(scheme));
        if (!data)
            return data.error();
        return saveAtomically(path, *data);
    } catch (const Error& error) {
        return error;
    }
}
