#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

// libcurl, loaded at the first download that needs it rather than at start, so that it and its TLS, HTTP/2 and
// directory libraries are not mapped before the first window. Loaded by the soname of the build's own libcurl;
// curl_global_init runs once when it is loaded.
class CurlLibrary {
public:
    using EasyInit = CURL* (*)();
    using EasyCleanup = void (*)(CURL*);
    using EasySetopt = CURLcode (*)(CURL*, CURLoption, ...);
    using EasyGetinfo = CURLcode (*)(CURL*, CURLINFO, ...);
    using EasyStrerror = const char* (*)(CURLcode);
    using MultiInit = CURLM* (*)();
    using MultiCleanup = CURLMcode (*)(CURLM*);
    using MultiAddHandle = CURLMcode (*)(CURLM*, CURL*);
    using MultiRemoveHandle = CURLMcode (*)(CURLM*, CURL*);
    using MultiPerform = CURLMcode (*)(CURLM*, int*);
    using MultiPoll = CURLMcode (*)(CURLM*, curl_waitfd*, unsigned, int, int*);
    using MultiWakeup = CURLMcode (*)(CURLM*);
    using MultiInfoRead = CURLMsg* (*)(CURLM*, int*);
    using MultiStrerror = const char* (*)(CURLMcode);
    using VersionInfo = curl_version_info_data* (*)(CURLversion);
    using SlistAppend = curl_slist* (*)(curl_slist*, const char*);
    using SlistFreeAll = void (*)(curl_slist*);

    EasyInit easyInit = nullptr;
    EasyCleanup easyCleanup = nullptr;
    EasySetopt easySetopt = nullptr;
    EasyGetinfo easyGetinfo = nullptr;
    EasyStrerror easyStrerror = nullptr;
    MultiInit multiInit = nullptr;
    MultiCleanup multiCleanup = nullptr;
    MultiAddHandle multiAddHandle = nullptr;
    MultiRemoveHandle multiRemoveHandle = nullptr;
    MultiPerform multiPerform = nullptr;
    MultiPoll multiPoll = nullptr;
    MultiWakeup multiWakeup = nullptr;
    MultiInfoRead multiInfoRead = nullptr;
    MultiStrerror multiStrerror = nullptr;
    VersionInfo versionInfo = nullptr;
    SlistAppend slistAppend = nullptr;
    SlistFreeAll slistFreeAll = nullptr;

    // Frees an easy handle and the multi handle it was added to (either may be null).
    void release(CURLM* multi, CURL* easy) const;
    // The system's authorities as the library would read them for `easy`, in PEM, to which a caller adds its own
    // (an authorities blob replaces the bundle); empty when the library names no bundle.
    QByteArray systemAuthorities(CURL* easy) const;

    // The oldest libcurl whose options the callers use (CURLOPT_PROTOCOLS_STR, CURLINFO_CAINFO).
    static constexpr unsigned minimumVersion = 0x075500;

    // The soname the build was made against ("libcurl.so.4").
    static QString soname();
    // Loads the library once per process, from any thread; null when it cannot be loaded or is too old, with the
    // reason in `error` (the same every time).
    static const CurlLibrary* shared(QString* error = nullptr);
    // Whether it is loaded (never loads it).
    static bool isLoaded();
};
