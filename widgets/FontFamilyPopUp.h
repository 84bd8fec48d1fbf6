#pragma once

#include <QComboBox>

class QFont;

// A pop-up of the font families installed on this computer. A stored font this computer lacks stays chosen under its
// own name and is offered first, titled with the installed family that draws it in its place ("Verdana, shown as
// DejaVu Sans"), so that choosing it again keeps the stored name.
class FontFamilyPopUp : public QComboBox {
    Q_OBJECT
public:
    explicit FontFamilyPopUp(QWidget* parent = nullptr);

    // Chooses `family`, drawn with `drawnWith`; nothing is chosen for an empty name.
    void showFamily(const QString& family, const QFont& drawnWith);
    // The chosen family's stored name (a lacking font's own, not its title); empty when nothing is chosen.
    QString chosenFamily() const;
};
