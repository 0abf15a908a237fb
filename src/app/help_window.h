#pragma once
// The help window: how the PC and the devices of the family are wired, what the simple view's
// toolbar buttons do, and the program's version.

#include <QDialog>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QShowEvent;

namespace netvora {

class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    // deviceFamily: 1 LinkPuck, 2 KyraBox.
    explicit HelpWindow(std::int16_t deviceFamily, QWidget *parent = nullptr);

    // The load step: the version line and the family's wiring diagram. Runs each time the
    // window is shown.
    void Load();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::int16_t m_family;

    QLabel *Picture1; // KyraBox wiring diagram with its captions
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Picture2; // LinkPuck wiring diagram with its captions
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    QGroupBox *Frame1;
    std::array<QLabel *, 7> Label1; // (0)..(4) button names, (5) and (6) the rules around them
    std::array<QLabel *, 5> Label2; // explanations
    QLabel *labVer;
    QPushButton *Command1;
};

} // namespace netvora
