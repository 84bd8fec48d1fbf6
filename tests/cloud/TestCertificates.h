#pragma once

#include <QByteArray>
#include <QStringList>

// A certificate authority and a server identity it signed, made at test time (EC P-256, valid for a day).
struct TestCertificates {
    QByteArray authorityPem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem;

    // The server certificate names `hostNames` (subject alternative names).
    static TestCertificates make(const QStringList& hostNames);
};
