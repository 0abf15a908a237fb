#pragma once
// The title a desktop shows for a window. Qt's platform windows (X11, Wayland, Windows, macOS)
// append " — " and the application's display name to a title that does not end with it, when the
// application has a display name of its own; the offscreen platform of the tests shows no title
// at all, so the tests compose it as those platforms do.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace netvora::test {

inline QString ShownTitle(const QWidget &widget)
{
    const QWindow *window = widget.windowHandle();
    if (!window)
        return {};
    const QString title = window->title();
    const QString displayName = QGuiApplication::applicationDisplayName();
    // Without a display name of its own the application answers with its name: a changed name
    // tells which.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + ".probe");
    const bool ownDisplayName = QGuiApplication::applicationDisplayName() == displayName;
    QCoreApplication::setApplicationName(name);
    if (!ownDisplayName || title.endsWith(displayName))
        return title;
    return title + QString::fromUtf8(" \u2014 ") + displayName;
}

} // namespace netvora::test
