#pragma once

#include <QFileDialog>
#include <QString>

// A save panel (Qt's file dialog, its widgets rather than the desktop's) in which a package of its type is one
// document, not a folder to go into: chosen by its name or a double click, it is asked about as a file of that name
// would be, and the panel stays in the folder that holds it.
class PackageSavePanel : public QFileDialog {
public:
    PackageSavePanel(const QString& message, const QString& extension);

    // The package chosen so, once the panel is accepted; empty when the panel's own choice holds.
    const QString& chosenPackage() const { return m_chosen; }

protected:
    void accept() override;

private:
    bool isPackage(const QString& path) const;
    void choose(const QString& package);

    QString m_suffix;
    QString m_chosen;
};
