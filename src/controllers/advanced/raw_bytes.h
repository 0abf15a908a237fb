#pragma once
// The raw byte panel ("Advance"): "View" shows a stretch of the selected device's record as text,
// "Update" overwrites that stretch byte for byte with the edited text. Nothing is sent here; the
// record goes out with "Update (7)".

#include "ui/on_demand.h"

#include <QObject>
#include <optional>

namespace netvora {

class AdvancedPanel;
class Engine;

// Shown in the panel's outcome label when "Start Byte" and "Size (byte)" do not name a stretch of
// the record; nothing is viewed or changed then.
constexpr const char *kRawRangeMessage = "Start and size must be whole numbers: start 0 to 3000, "
                                         "size 1 or more, ending at 3000 at most.";

class RawBytes : public QObject
{
    Q_OBJECT
public:
    RawBytes(Engine &engine, OnDemand<AdvancedPanel> &advanced, QObject *parent = nullptr);

    void view();   // "View" (Command15)
    void update(); // "Update" (Command17)

private:
    struct Stretch
    {
        int device;
        int start;
        int size;
    };
    // The selected device and the stretch of the two fields; nothing when no device is selected
    // or (with the refusal shown) when the fields name no stretch of the record.
    std::optional<Stretch> readStretch();

    Engine &m_engine;
    OnDemand<AdvancedPanel> &m_advanced;
};

} // namespace netvora
