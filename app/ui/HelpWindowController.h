#pragma once

#include "widgets/SkinnedWindowController.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

class HelpMainViewController;
class HelpMenuViewController;
class QLineEdit;
class QPdfDocument;
class QSplitter;

// The help books, named as their manuals and their help menu items are.
enum class HelpType { Quorlane, QorlRemote, QorlWatch };

// The window of one help book: the manual's outline on the left, the manual with its search results on the
// right, and a search field above. One window per book while it is open. Main thread only.
class HelpWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit HelpWindowController(HelpType type, QObject* parent = nullptr);
    ~HelpWindowController() override;

    static QString rawValue(HelpType type);
    // Only the exact raw values name a book.
    static std::optional<HelpType> fromRawValue(const QString& raw);
    static QString displayName(HelpType type);

    // The open window of the book, or a new one with the manual in the user's language (else English) loaded;
    // with no manual at all it says so and closes. The caller shows it.
    static HelpWindowController* show(HelpType type);
    // The application's help window, shown and brought forward; a topic other than blanks is then shown as
    // HelpMainViewController::showOutlineItem finds it. What help buttons and alerts' help buttons call.
    static HelpWindowController* openApplicationHelp(const QString& anchor);
    // Makes the help buttons of the windows open the application's help (start-up).
    static void installHelpButtonOpener();
    // The open window of the book, or null.
    static HelpWindowController* openWindow(HelpType type);
    // The manual of the book in the language, or null.
    static std::unique_ptr<QPdfDocument> loadHelpPDF(HelpType type, const std::optional<QString>& language);
    // The file of the manual, or nothing.
    static std::optional<QString> helpPDFPath(HelpType type, const QString& language);

    HelpType type() const { return m_type; }
    HelpMainViewController* mainViewController() const { return m_main; }
    HelpMenuViewController* menuViewController() const { return m_menu; }
    QLineEdit* searchField() const { return m_searchField; }

    void toggleSidebar();

protected:
    void windowWillClose() override;

private:
    HelpType m_type;
    HelpMainViewController* m_main = nullptr;
    HelpMenuViewController* m_menu = nullptr;
    QLineEdit* m_searchField = nullptr;
    QSplitter* m_splitView = nullptr;
    QPdfDocument* m_document = nullptr;

    static std::map<HelpType, HelpWindowController*>& openWindows();
};
