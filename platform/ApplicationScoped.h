#pragma once

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <utility>

// The one object of type T installed for the run, such as a lower layer's door to the windows, which may hold
// windows of its own. It is released as the application object starts to end, while the widgets and the
// notification centre its windows unregister from still stand, never by the exit handlers after them: a window
// destroyed there ends the quit in a crash. Installed on the main thread; read from any thread.
template <typename T> class ApplicationScoped {
public:
    static T* get() { return current().load(std::memory_order_acquire); }

    // Replaces (and destroys) the installed object; nullptr releases it now.
    static void install(std::unique_ptr<T> object)
    {
        // Registered once, for the application object's end: the routines run once and are then forgotten.
        qRemovePostRoutine(&release);
        if (object)
            qAddPostRoutine(&release);
        replace(std::move(object));
    }

private:
    static std::atomic<T*>& current()
    {
        static std::atomic<T*> object { nullptr };
        return object;
    }
    static std::unique_ptr<T>& owned()
    {
        static std::unique_ptr<T> object;
        return object;
    }
    // Readers stop seeing the old object before it goes.
    static void replace(std::unique_ptr<T> object)
    {
        current().store(object.get(), std::memory_order_release);
        std::unique_ptr<T> previous = std::exchange(owned(), std::move(object));
        previous.reset();
    }
    static void release() { replace(nullptr); }
};
