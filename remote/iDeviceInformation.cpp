/*
 * Keeps a fixed table of screen areas and carries one entry into a keyed archive and back. Sizes
 * travel as text: encodeWithCoder writes them through sizeText and decode reads them through
 * sizeFromText, so the two helpers have to agree on the form. The archived class name links the
 * stored data to decode through the shared registry.
 */
#include "remote/iDeviceInformation.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

#include <QRegularExpression>

namespace {

QString sizeText(QSizeF size)
{
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

QSizeF sizeFromText(const QVariant& value)
{
    static const QRegularExpression form(QStringLiteral(R"(^\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}$)"));
    if (value.typeId() != QMetaType::QString)
        return {};
    const auto match = form.match(value.toString().trimmed());
    bool okWidth = false, okHeight = false;
    const double width = match.hasMatch() ? match.captured(1).toDouble(&okWidth) : 0;
    const double height = match.hasMatch() ? match.captured(2).toDouble(&okHeight) : 0;
    // Both numbers must convert: with "{320, 1-2}" the good width is dropped as well.
    return okWidth && okHeight ? QSizeF(width, height) : QSizeF();
}

} // namespace

iDeviceInformation::iDeviceInformation(QString displayName, QSizeF landscape, QSizeF portrait)
    : m_displayName(std::move(displayName))
    , m_landscape(landscape)
    , m_portrait(portrait)
{
}

QSizeF iDeviceInformation::size(const QString& orientation) const
{
    // The comparison is exact, so "Landscape" with a capital gives the portrait size.
    return orientation == QLatin1String("landscape") ? m_landscape : m_portrait;
}

const std::vector<std::shared_ptr<iDeviceInformation>>& iDeviceInformation::devices()
{
    // The lambda runs at the first call only; later callers share the same entry objects.
    static const std::vector<std::shared_ptr<iDeviceInformation>> list = [] {
        struct Row {
            const char* name;
            double landscapeWidth, landscapeHeight, portraitWidth, portraitHeight;
        };
        // Names, not sizes, tell rows apart: "iPad" and "iPad Pro 9.4" have equal areas.
        const Row rows[] = {
            { "iPhone 5S, SE", 568, 207, 320, 455 },
            { "iPhone 6, 7, 8", 667, 262, 375, 554 },
            { "iPhone Plus", 736, 301, 414, 623 },
            { "iPhone X, Xs", 724, 265, 375, 641 },
            { "iPhone Xr, Xs Max", 808, 300, 414, 725 },
            { "iPad", 1024, 648, 768, 904 },
            { "iPad Pro 9.4", 1024, 648, 768, 904 },
            { "iPad Pro 10.5", 1112, 714, 834, 992 },
            { "iPad Pro 11", 1194, 695, 834, 1055 },
            { "iPad Pro 12.9", 1366, 885, 1024, 1227 },
        };
        std::vector<std::shared_ptr<iDeviceInformation>> made;
        for (const Row& row : rows) {
            made.push_back(std::make_shared<iDeviceInformation>(QString::fromLatin1(row.name),
                QSizeF(row.landscapeWidth, row.landscapeHeight), QSizeF(row.portraitWidth, row.portraitHeight)));
        }
        return made;
    }();
    return list;
}

void iDeviceInformation::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    // The check lets this be called repeatedly with one registration.
    if (!registry.isRegistered(className))
        registry.registerClass<iDeviceInformation>(className);
}

std::shared_ptr<iDeviceInformation> iDeviceInformation::decode(KeyedUnarchiver& coder)
{
    const QVariant name = coder.decodeObject(QStringLiteral("displayName"));
    return std::make_shared<iDeviceInformation>(name.typeId() == QMetaType::QString ? name.toString() : QString(),
        sizeFromText(coder.decodeObject(QStringLiteral("landscape"))),
        sizeFromText(coder.decodeObject(QStringLiteral("portrait"))));
}

void iDeviceInformation::encodeWithCoder(KeyedArchiver& coder) const
{
    // These keys are the ones decode asks for; change both together.
    coder.encode(QStringLiteral("displayName"), m_displayName);
    coder.encode(QStringLiteral("landscape"), sizeText(m_landscape));
    coder.encode(QStringLiteral("portrait"), sizeText(m_portrait));
}
