#pragma once
// The start-up window: the user chooses the device family that the tool serves for the run.

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace netvora {

class DeviceSelectWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceSelectWindow(QWidget *parent = nullptr);

    // The family of the selected option: 1 LinkPuck, 2 KyraBox.
    std::int16_t SelectedFamily() const;

signals:
    // "Start" was pressed with the given family.
    void startRequested(std::int16_t family);

protected:
    // Enter on a family choice presses "Start".
    void keyPressEvent(QKeyEvent *event) override;

private:
    QGroupBox *Frame1;
    std::array<QRadioButton *, 2> Option1; // (0) LinkPuck, (1) KyraBox
    QPushButton *Command11;
    QLabel *Label1;
};

} // namespace netvora
