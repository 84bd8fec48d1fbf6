#pragma once

#include <QUrl>

#include <functional>

// The desktop's default web browser. Main thread only.
namespace WebBrowser {

// Opens the address with xdg-open. `finished` hears once whether the desktop took it: false when there is no
// xdg-open on the search path, it could not start, or it ended with a failure (no browser, no method available).
// A browser that xdg-open runs in its place ends it only when it closes, so the answer may come late or never;
// the caller carries on meanwhile.
void open(const QUrl& address, std::function<void(bool opened)> finished);

} // namespace WebBrowser
