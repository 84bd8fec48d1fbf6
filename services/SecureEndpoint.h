#pragma once

#include <QString>
#include <QUrl>

// The addresses the application sends to or reads from the maker's services: HTTPS with a host, or plain HTTP to
// a loopback address (a server on this machine, as tests and local set-ups use). Any thread.
bool isLoopbackHost(const QString& host);
bool isSecureEndpoint(const QUrl& url);
