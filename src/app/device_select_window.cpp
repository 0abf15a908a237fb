#include "app/device_select_window.h"

#include "app/version.h"
#include "engine/run_state.h"
#include "ui/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace netvora {
namespace {

constexpr const char *kCaption = "KyraSolution Netvora utility";

QString VersionLine()
{
    return QStringLiteral("Rev. : %1.%2.%3")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision);
}

} // namespace

DeviceSelectWindow::DeviceSelectWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName("DeviceSelectWindow");
    setWindowTitle(kCaption);
    setFixedSize(Twips(4200), Twips(2700));

    Frame1 = new QGroupBox("Select the device type", this);
    Frame1->setObjectName("Frame1");
    PlaceTwips(Frame1, 240, 180, 3720, 1200);

    Option1[1] = new QRadioButton("KyraBox", Frame1);
    Option1[0] = new QRadioButton("LinkPuck", Frame1);
    Option1[0]->setObjectName("Option1(0)");
    Option1[1]->setObjectName("Option1(1)");
    PlaceTwips(Option1[1], 360, 360, 3000, 300);
    PlaceTwips(Option1[0], 360, 720, 3000, 300);
    Option1[1]->setChecked(true); // the two options are one exclusive group (same parent)

    Command11 = new QPushButton("Start", this);
    Command11->setObjectName("Command11");
    PlaceTwips(Command11, 1440, 1560, 1320, 420);
    Command11->setDefault(true);

    Label1 = new QLabel(VersionLine(), this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setObjectName("Label1");
    PlaceTwips(Label1, 240, 2160, 3720, 300);

    connect(Command11, &QPushButton::clicked, this,
            [this] { emit startRequested(SelectedFamily()); });
}

void DeviceSelectWindow::keyPressEvent(QKeyEvent *event)
{
    // The window is no dialog, so its default button takes Enter only while it has the focus
    // itself; on the options Enter comes here and starts with the chosen family.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Command11->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::int16_t DeviceSelectWindow::SelectedFamily() const
{
    return Option1[0]->isChecked() ? kFamilyLinkPuck : kFamilyKyraBox;
}

} // namespace netvora
