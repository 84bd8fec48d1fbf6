#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// Answers the next save panel with `path`, typed into its name field as the analyst would.
inline void answerSavePanel(const QString& path)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field)
                continue;
            field->setText(path);
            QTest::keyClick(field, Qt::Key_Return);
            timer->deleteLater();
            return;
        }
    });
    timer->start();
}
