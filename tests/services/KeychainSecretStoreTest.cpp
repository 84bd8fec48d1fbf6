#include "services/KeychainSecretStore.h"

#include <QUuid>

#include <gtest/gtest.h>

// Each call waits for the keychain job to finish: it must come back, whether a Secret Service answers, refuses or
// there is no session bus at all, and the secret must read back (from the service or from the session's memory).
TEST(KeychainSecretStore, everyCallComesBackAndTheSecretReadsBack)
{
    KeychainSecretStore store(QStringLiteral("Quorlane test"));
    const QString key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(store.readSecret(key).has_value());
    store.writeSecret(key, QStringLiteral("s3cret"));
    EXPECT_EQ(store.readSecret(key), QStringLiteral("s3cret"));
    store.removeSecret(key);
    EXPECT_FALSE(store.readSecret(key).has_value());
}
