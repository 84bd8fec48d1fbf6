/*
 * Gives cloud tests JSON helpers and a fixture that brings the process-wide state, namely the
 * secret store, the cloud settings, the shared api and the transport route, to a known start. A
 * test creates its own fake service and calls route before anything is sent; TearDown then drops
 * the route and resets the api.
 */
#pragma once

#include "cloud/HeskApi.h"
#include "cloud/HeskTransport.h"
#include "services/MemorySecretStore.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/cloud/FakeHeskService.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

// A person the service's full login reply carries.
inline QJsonObject heskPerson(const QString& email = QStringLiteral("ada@example.test"))
{
    return QJsonObject { { "_id", "user/1" }, { "firstName", "Ada" }, { "lastName", "Lind" }, { "email", email },
        { "organisations",
            QJsonArray { QJsonObject { { "_id", "org/3" }, { "name", "Rowing" }, { "analyser", true } } } } };
}

inline QByteArray heskJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject heskBody(const FakeHeskService::Request& request)
{
    // A body that is not a JSON object comes back as an empty object, so a comparison fails
    // without a crash.
    return QJsonDocument::fromJson(request.body).object();
}

// Each test starts logged out, with an empty secret store and no cloud settings, and talks to its own service.
class HeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SecretStore::setShared(std::make_unique<MemorySecretStore>());
        for (const char* key : { PreferenceIdentifier::Hesk::HeskZone, PreferenceIdentifier::Hesk::HeskEmail,
                 PreferenceIdentifier::Hesk::HeskToken })
            Preferences::remove(QString::fromLatin1(key));
        // Reset last, when nothing from an earlier test is left in the store or settings to be
        // read.
        HeskApi::shared().resetForTesting();
    }
    void TearDown() override
    {
        HeskTransport::setTestRoute(std::nullopt);
        HeskApi::shared().resetForTesting();
    }

    void route(const FakeHeskService& service, const QString& scheme = QStringLiteral("http"),
        QList<QSslCertificate> trusted = {})
    {
        HeskTransport::setTestRoute(HeskTestRoute { scheme, service.port(), std::move(trusted) });
    }
};
