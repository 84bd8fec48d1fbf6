#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class SubVideoHighlightschemeView;
class SubVideoOwner;
class SubVideoView;

// The tagging panel beside a sub-video window: one scheme file of its own, shown on a SubVideoHighlightschemeView,
// whose buttons tag the entry the window plays. The owner of the window's highlights (project or stand-alone
// playlist) remembers the file under "subVideoHighlightscheme", so that the next window loads it again. The menu
// loads, resets and closes the scheme and offers the schemes open in the project window. Without a scheme of its
// own, a key goes to the project window's selected board for the entry's highlight at its source time.
//
// A file that cannot be read says why and leaves the panel empty; the path stays remembered, so the next window
// tries it again. Main thread only.
class SubVideoHighlightschemeViewController : public QWidget {
    Q_OBJECT
public:
    explicit SubVideoHighlightschemeViewController(QWidget* parent = nullptr);
    ~SubVideoHighlightschemeViewController() override;

    void setSubVideoView(SubVideoView* view);
    SubVideoHighlightschemeView* highlightschemeView() const { return m_highlightschemeView; }
    QMenu* highlightschemeMenu() const { return m_highlightschemeMenu; }
    QToolButton* menuButton() const { return m_menuButton; }

    // The owner's scheme files among the recent documents, newest first.
    static QStringList lastLoadedHighlightschemes(const QStringList& recentDocuments);

    // Empties the panel, then loads `path`, else the owner's remembered file; none: the panel stays empty.
    void loadHighlightscheme(const std::optional<QString>& path = std::nullopt);
    void closeHighlightscheme();
    void resetVariables();
    void showOpenPanel();
    void rebuildMenu();
    // The window's keys after its own: the panel's board, else the project window's; true when a button took it.
    bool handleKeyDown(QKeyEvent& event);
    // The window closes: the board lets go of its scheme.
    void tearDown();

protected:
    void showEvent(QShowEvent* event) override;
    // Keys while the board has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    SubVideoOwner* owner() const;
    void loadCompletion(bool success, quint64 generation);
    void clearBoard();

    QPointer<SubVideoView> m_subVideoView;
    SubVideoHighlightschemeView* m_highlightschemeView = nullptr;
    QMenu* m_highlightschemeMenu = nullptr;
    QToolButton* m_menuButton = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QLabel* m_splashView = nullptr;
    // Counts loads, so that a late completion of a superseded load is ignored.
    quint64 m_loadGeneration = 0;
};
