#pragma once
// The order in which Tab walks the main window's controls: the order a person reads them in.
// Top to bottom, left to right: a panel's controls are read in bands where a gap runs straight
// across them, a band in columns where a gap runs straight down it, and a panel inside is read
// whole in its place (the connection panel, then the found devices below it, then the
// configuration beside both). Hidden and disabled controls keep their place in the order and are
// passed over while they cannot be used.

#include "ui/on_demand.h"

#include <QObject>
#include <QWidgetList>

class QWidget;

namespace netvora {

class AdvancedPanel;
class MiscPanel;
class SimpleContainer;

// The controls under `container` that Tab stops at, in reading order. A control that takes Tab
// is one stop (a list, a box with a list of its own); any other widget is a panel whose controls
// are read in its place.
QWidgetList ControlsInReadingOrder(QWidget *container);

// Chains the Tab order of the controls under `container` in reading order.
void ArrangeTabOrder(QWidget *container);

class TabOrder : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        QWidget &canvas; // the window's content: every panel of every view
        OnDemand<AdvancedPanel> &advanced;
        SimpleContainer &simple;
        OnDemand<MiscPanel> &misc;
    };
    // Arranges the order again whenever a panel that is built on first opening comes into being.
    explicit TabOrder(const Parts &parts, QObject *parent = nullptr);

    // Puts the window's controls in reading order; run after every view layout, which moves them.
    void arrange();

private:
    Parts m_;
};

} // namespace netvora
