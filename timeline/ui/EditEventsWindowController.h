#pragma once

#include "platform/WeakHost.h"
#include "playlist/PlaylistDocumentHost.h"
#include "timeline/EditEvent.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class EditEvents;
class Highlight;
class PlaylistHighlight;
class ProjectDocument;
class QComboBox;
class QMimeData;
class QPushButton;
class QTableView;

// The event editing sheet: the untimed events of the edited items (the union of their names, in order of first
// appearance) and, for a single item, its timed events, in two tables; a combo box that adds a typed name and
// suggests the names of the project. Rows are removed with Delete or Forward Delete, the untimed ones reordered by
// dragging. It edits copies: nothing reaches the model before Save, which writes the lists to every item as one
// undo step "edit events". Escape and Cancel change nothing. Main thread only.
class EditEventsWindowController : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* eventsTableIdentifier = "editEvents";
    static constexpr const char* timedEventsTableIdentifier = "editTimedEvents";
    static constexpr const char* timedEventsNameColumn = "editTimedEventsName";
    static constexpr const char* timedEventsTimeColumn = "editTimedEventsTime";

    explicit EditEventsWindowController(QWidget* parent = nullptr);
    ~EditEventsWindowController() override;

    // Set up by EditEvents: the coordinator, then the items with their events.
    void setEditEvents(EditEvents* editEvents);
    void editHighlights(ProjectDocument* document, const std::vector<std::shared_ptr<Highlight>>& highlights);
    void editPlaylistHighlights(ProjectDocument* document, PlaylistDocumentHost* playlistDocument,
        const std::vector<std::shared_ptr<PlaylistHighlight>>& items);

    const EditEventList& currentEvents() const { return m_currentEvents; }
    const EditEventList& currentTimedEvents() const { return m_currentTimedEvents; }
    QComboBox* inputField() const { return m_inputField; }
    QTableView* eventsTable() const { return m_eventsTable; }
    QTableView* timedEventsTable() const { return m_timedEventsTable; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // Cancel: ends the sheet without writing.
    void closeSheet();
    // Adds a name still typed in the combo box, writes the lists to the items and ends the sheet.
    void save();
    // The combo box's text as a new untimed event unless it is empty or listed; the box is emptied either way.
    void addTypedEvent();
    // Lets go of the items, the lists and the documents.
    void clear();
    // Reloads both tables and the combo box's suggestions: the project's untimed event names and the names of the
    // event buttons of its open schemes, in plain text order, without the names listed.
    void reloadEvents();

    // The dragged rows of the events table as the pasteboard carries them ("com.Quorlane.editEvent": a keyed
    // archive of their index set).
    QMimeData* writeRows(const std::vector<int>& rows) const;
    // Moves the dragged rows as one block, in their order: onto `row` they land below it when they came from
    // above and above it otherwise; between rows (`onRow` false) just above `row` (the end when past the last).
    // False, changing nothing, for data that cannot be read.
    bool acceptDrop(const QMimeData* data, int row, bool onRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillLists();
    void removeSelectedRows(QTableView* table, EditEventList& list);
    void saveHighlights();
    void savePlaylistHighlights();

    QPointer<ProjectDocument> m_theDocument;
    WeakHost<PlaylistDocumentHost> m_playlistDocument;
    QPointer<EditEvents> m_editEvents;
    EditEventList m_currentEvents;
    EditEventList m_currentTimedEvents;
    std::optional<std::vector<std::shared_ptr<Highlight>>> m_selectedHighlights;
    std::optional<std::vector<std::shared_ptr<PlaylistHighlight>>> m_selectedPlaylistHighlights;
    QComboBox* m_inputField = nullptr;
    QTableView* m_eventsTable = nullptr;
    QTableView* m_timedEventsTable = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
