/*
 * Reads an archived list entry back into its two texts through the class registry, and turns any
 * attempt to write one into an archive error.
 */
#include "webserver/WebHookWhiteBlackListItemDecode.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Tests the type first because toString() would convert other kinds: a stored number 42 would
// become the name "42" instead of empty text.
QString textOrEmpty(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

WebHookWhiteBlackListItemDecode::WebHookWhiteBlackListItemDecode(Made, QString displayName, QString deviceID)
    : m_displayName(std::move(displayName))
    , m_deviceID(std::move(deviceID))
{
}

void WebHookWhiteBlackListItemDecode::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    // Makes repeated calls harmless; the call has to come before an archive holding this class is
    // read.
    if (!registry.isRegistered(className))
        registry.registerClass<WebHookWhiteBlackListItemDecode>(className);
}

std::shared_ptr<WebHookWhiteBlackListItemDecode> WebHookWhiteBlackListItemDecode::decode(KeyedUnarchiver& coder)
{
    // Read as objects, not as texts: a value of another kind must not fail the whole archive.
    return std::make_shared<WebHookWhiteBlackListItemDecode>(Made {},
        textOrEmpty(coder.decodeObject(QStringLiteral("displayName"))),
        textOrEmpty(coder.decodeObject(QStringLiteral("deviceID"))));
}

void WebHookWhiteBlackListItemDecode::encodeWithCoder(KeyedArchiver& coder) const
{
    qWarning("%s", encodingError);
    coder.failWithError(QString::fromLatin1(encodingError));
}
