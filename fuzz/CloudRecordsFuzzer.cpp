#include "cloud/HeskLoginReply.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskTokenReply.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The team service's answers: the login call's reply judged and its person read into the records, with every
// lookup the forms make on them, and the same bytes as a token poll's answer under a fixed key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "cloud_records_fuzzer";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return new QGuiApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)HeskTokenReply::read(bytes, QStringLiteral("0123456789abcdef0123456789abcdef"));
    const HeskLoginReply reply = HeskLoginReply::judge(bytes);
    if (reply.kind != HeskLoginReply::Kind::full)
        return 0;
    const auto person = HeskObject::fromJson(reply.object.value(QStringLiteral("object")).toObject());
    if (!person)
        return 0;
    for (const auto& organisation : person->organisations) {
        (void)organisation->number();
        (void)organisation->offeredForVideoUpload();
        for (const auto& user : organisation->users) {
            (void)user->nameAndTitle();
            user->projectPermissions.selectAll(user->security);
            (void)user->projectPermissions.dictionary();
        }
        for (const auto& group : organisation->groups)
            (void)group->detailedName();
        for (const auto& project : organisation->projects)
            (void)project->valueForKey(QStringLiteral("createdOn"));
        for (const auto& folder : organisation->folders)
            (void)folder->number();
    }
    return 0;
}
