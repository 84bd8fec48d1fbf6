/*
 * Opens libavdevice with dlopen, looks up the functions the program calls and registers the
 * library's devices, once per process. shared runs load under a once_flag and keeps its result,
 * success or failure, so a failed load isn't tried again; isLoaded reads only an atomic flag and
 * so never waits for a load.
 */
#include "media/DeviceLibrary.h"

#include "platform/Localized.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace {

struct Loaded {
    DeviceLibrary library;
    QString error;
    bool ok = false;
};

std::atomic<bool> loaded = false;

template <typename Function> bool resolve(void* handle, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(::dlsym(handle, name));
    return into != nullptr;
}

Loaded load()
{
    Loaded result;
    const QByteArray name = DeviceLibrary::soname().toLatin1();
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails this call
    // instead of a later use; RTLD_LOCAL keeps its symbols from resolving those of libraries
    // loaded afterwards.
    void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.error = localized("Capture devices cannot be listed or opened: the library %@ is missing (install "
                                 "the libavdevice package of this version): %@",
            "capture devices: library missing", QString::fromLatin1(name), QString::fromLocal8Bit(::dlerror()));
        return result;
    }
    // Kept loaded for the rest of the run: devices and their demuxers are used from any thread.
    void (*registerAll)() = nullptr;
    if (!resolve(handle, "avdevice_register_all", registerAll)
        || !resolve(handle, "avdevice_list_input_sources", result.library.listInputSources)
        || !resolve(handle, "avdevice_free_list_devices", result.library.freeListDevices)
        || !resolve(handle, "avdevice_version", result.library.version)) {
        result.error = localized("Capture devices cannot be listed or opened: the library %@ lacks a function "
                                 "this build needs",
            "capture devices: library incomplete", QString::fromLatin1(name));
        return result;
    }
    registerAll();
    result.ok = true;
    return result;
}

} // namespace

QString DeviceLibrary::soname()
{
    return QStringLiteral(QUORLANE_AVDEVICE_SONAME);
}

const DeviceLibrary* DeviceLibrary::shared(QString* error)
{
    static std::once_flag once;
    static Loaded result;
    std::call_once(once, [] {
        result = load();
        loaded = result.ok;
    });
    // call_once makes concurrent callers wait until the first has finished, and nothing writes the
    // result after that, so it is read without a lock.
    if (!result.ok && error)
        *error = result.error;
    return result.ok ? &result.library : nullptr;
}

bool DeviceLibrary::isLoaded()
{
    return loaded;
}
