#pragma once
// What the devices' datagrams change in the windows: the found-device list and the count of
// short replies, the reception error in the simple view's status line, and the record-write
// acknowledgement.

#include <QObject>

namespace netvora {

class AdvancedPanel;
class Engine;
class Simple2Panel;

class Reception : public QObject
{
    Q_OBJECT
public:
    Reception(Engine &engine, AdvancedPanel &advanced, Simple2Panel &simple2,
              QObject *parent = nullptr);

private:
    AdvancedPanel &m_advanced;
    Simple2Panel &m_simple2;
};

} // namespace netvora
