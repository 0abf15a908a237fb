#pragma once
// The serial-number composer ("Generate Serial No."): composes a module's serial number and model
// code from device type, production date and running number, and hands them to the "Serial No.:"
// field of the device settings.

#include "ui/on_demand.h"

#include <QObject>

namespace netvora {

class Simple1Panel;

class SerialComposer : public QObject
{
    Q_OBJECT
public:
    explicit SerialComposer(OnDemand<Simple1Panel> &simple1, QObject *parent = nullptr);

    void open();     // ".." (Command32)
    void compose();  // after a type pick, "T", "A" and ".."
    void handOver(); // "Apply" and "Cancel" (Command33(0), Command33(1))

private:
    // Connects to the panel's opener and, once built, to the composer's controls.
    void wire(Simple1Panel &simple1);

    OnDemand<Simple1Panel> &m_simple1;
};

} // namespace netvora
