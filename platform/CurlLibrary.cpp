/*
 * Loads libcurl at run time and hands out one shared table of its functions, or a localized reason
 * why there is none. The first call of shared does the whole load: open the library, resolve the
 * functions, check version and TLS, then run curl's global setup. The outcome, good or bad, is
 * kept for the rest of the run, so a failed load is not tried again. Reading the certificate
 * bundle and releasing handles go through the resolved pointers, so they need a table that shared
 * returned.
 */
#include "platform/CurlLibrary.h"

#include "platform/Localized.h"

#include <QFile>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

struct CurlLibraryLoaded {
    CurlLibrary library;
    QString error;
    bool ok = false;
};

// Kept apart from the load's result so that isLoaded can answer from any thread without starting a
// load or waiting for one.
std::atomic<bool> curlLibraryIsLoaded = false;

// The cast is unchecked: `name` must be the function whose signature `into` is declared with.
template <typename Function> bool curlLibraryResolve(void* handle, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(::dlsym(handle, name));
    return into != nullptr;
}

CurlLibraryLoaded curlLibraryLoad()
{
    CurlLibraryLoaded result;
    const QByteArray name = CurlLibrary::soname().toLatin1();
    // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, instead of at
    // a first call during a download.
    void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.error = localized("Updates cannot be downloaded: the library %@ is missing (install the package that "
                                 "provides it): %@",
            "downloads: library missing", QString::fromLatin1(name), QString::fromLocal8Bit(::dlerror()));
        return result;
    }
    // Kept loaded for the rest of the run: downloads run on threads of their own.
    CurlLibrary& library = result.library;
    CURLcode (*globalInit)(long) = nullptr;
    // Stops at the first missing name and leaves the later pointers unresolved, so the table is
    // usable only once `ok` is set.
    if (!curlLibraryResolve(handle, "curl_global_init", globalInit)
        || !curlLibraryResolve(handle, "curl_easy_init", library.easyInit)
        || !curlLibraryResolve(handle, "curl_easy_cleanup", library.easyCleanup)
        || !curlLibraryResolve(handle, "curl_easy_setopt", library.easySetopt)
        || !curlLibraryResolve(handle, "curl_easy_getinfo", library.easyGetinfo)
        || !curlLibraryResolve(handle, "curl_easy_strerror", library.easyStrerror)
        || !curlLibraryResolve(handle, "curl_multi_init", library.multiInit)
        || !curlLibraryResolve(handle, "curl_multi_cleanup", library.multiCleanup)
        || !curlLibraryResolve(handle, "curl_multi_add_handle", library.multiAddHandle)
        || !curlLibraryResolve(handle, "curl_multi_remove_handle", library.multiRemoveHandle)
        || !curlLibraryResolve(handle, "curl_multi_perform", library.multiPerform)
        || !curlLibraryResolve(handle, "curl_multi_poll", library.multiPoll)
        || !curlLibraryResolve(handle, "curl_multi_wakeup", library.multiWakeup)
        || !curlLibraryResolve(handle, "curl_multi_info_read", library.multiInfoRead)
        || !curlLibraryResolve(handle, "curl_multi_strerror", library.multiStrerror)
        || !curlLibraryResolve(handle, "curl_version_info", library.versionInfo)
        || !curlLibraryResolve(handle, "curl_slist_append", library.slistAppend)
        || !curlLibraryResolve(handle, "curl_slist_free_all", library.slistFreeAll)) {
        result.error = localized("Updates cannot be downloaded: the library %@ lacks a function this build needs",
            "downloads: library incomplete", QString::fromLatin1(name));
        return result;
    }
    // version_num packs major, minor and patch into one byte each (7.85.0 is 0x075500), so a plain
    // comparison orders releases.
    const curl_version_info_data* version = library.versionInfo(CURLVERSION_NOW);
    if (!version || version->version_num < CurlLibrary::minimumVersion
        || !(version->features & CURL_VERSION_SSL)) {
        result.error = localized("Updates cannot be downloaded: the library %@ is version %@ or lacks TLS; this "
                                 "build needs 7.85 or later with TLS",
            "downloads: library too old", QString::fromLatin1(name),
            QString::fromLatin1(version && version->version ? version->version : "?"));
        return result;
    }
    const CURLcode initialised = globalInit(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) {
        result.error = localized("Updates cannot be downloaded: the library %@ could not start: %@",
            "downloads: library failed", QString::fromLatin1(name),
            QString::fromLatin1(library.easyStrerror(initialised)));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QString CurlLibrary::soname()
{
    return QStringLiteral(QUORLANE_CURL_SONAME);
}

const CurlLibrary* CurlLibrary::shared(QString* error)
{
    static std::once_flag once;
    static CurlLibraryLoaded result;
    // Threads arriving during the first call wait here until it ends; afterwards the result is
    // only read, so it needs no lock.
    std::call_once(once, [] {
        result = curlLibraryLoad();
        curlLibraryIsLoaded = result.ok;
    });
    if (!result.ok && error)
        *error = result.error;
    return result.ok ? &result.library : nullptr;
}

bool CurlLibrary::isLoaded()
{
    return curlLibraryIsLoaded;
}

QByteArray CurlLibrary::systemAuthorities(CURL* easy) const
{
    const char* bundle = nullptr;
    if (easyGetinfo(easy, CURLINFO_CAINFO, &bundle) != CURLE_OK || !bundle)
        return {};
    QFile system(QFile::decodeName(bundle));
    if (!system.open(QIODevice::ReadOnly))
        return {};
    // The newline ends a last line that lacks one, so that more PEM text can follow.
    return system.readAll() + '\n';
}

void CurlLibrary::release(CURLM* multi, CURL* easy) const
{
    // Either handle may be null, as after a setup that failed halfway. The transfer leaves the
    // multi handle before either is cleaned up, the order libcurl requires.
    if (easy && multi)
        multiRemoveHandle(multi, easy);
    if (easy)
        easyCleanup(easy);
    if (multi)
        multiCleanup(multi);
}
