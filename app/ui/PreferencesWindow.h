#pragma once

#include <QWidget>

// The preferences window. Tab in a hot-key field of any pane is that field's hot key: the focus stays and the
// field records it; from any other control Tab moves the focus on as usual.
class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesWindow(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
