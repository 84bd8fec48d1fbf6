#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DeckLinkDevice;

class DeckLinkDeviceBrowserDelegate {
public:
    virtual ~DeckLinkDeviceBrowserDelegate() = default;
    virtual void deckLinkDeviceAdded(const std::shared_ptr<DeckLinkDevice>& device) = 0;
    virtual void deckLinkDeviceRemoved(const std::shared_ptr<DeckLinkDevice>& device) = 0;
};

// Watches the DeckLink cards of the machine through the DeckLink API, loaded at run time with dlopen. Where the
// API is not installed no browser can be made (`make` answers null), and DeckLink sources are unusable.
class DeckLinkDeviceBrowser {
public:
    using Factory = std::function<std::shared_ptr<DeckLinkDeviceBrowser>()>;

    virtual ~DeckLinkDeviceBrowser() = default;

    // A browser of the installed API, or of the factory set in its place (a test's fake card).
    static std::shared_ptr<DeckLinkDeviceBrowser> make();
    static void setFactory(Factory factory);
    // Whether libDeckLinkAPI.so can be loaded on this machine.
    static bool isAPIInstalled();

    virtual void setDelegate(std::weak_ptr<DeckLinkDeviceBrowserDelegate> delegate) = 0;
    virtual bool startLookingForInputs() = 0;
    virtual void stop() = 0;
    virtual void registerDevicesForInput() = 0;
    virtual void unregisterDevices() = 0;
    virtual std::vector<std::shared_ptr<DeckLinkDevice>> devices() const = 0;
    // The API's version information ("11.4.0"); none when the driver does not answer.
    virtual std::optional<QString> apiVersion() const = 0;
};
