#include "controllers/discovery/search_target.h"

#include "controllers/simple_controls.h"
#include "core/validation/address.h"
#include "engine/engine.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace netvora {
namespace {

constexpr const char *kBroadcastAddress = "255.255.255.255";
constexpr const char *kDesignedAddress = "192.168.1.250";
constexpr const char *kBroadcastPortText = "8888";
constexpr const char *kDirectPortText = "8890";
constexpr const char *kInvalidEntryText = "Invalid IP address entry!";

} // namespace

SearchTarget::SearchTarget(Engine &engine, OnDemand<AdvancedPanel> &advanced,
                           OnDemand<Simple1Panel> &simple1, Simple2Panel &simple2, QObject *parent)
    : QObject(parent), m_engine(engine), m_advanced(advanced), m_simple1(simple1),
      m_simple2(simple2)
{
    connect(connection().txtIPaddr, &QLineEdit::textChanged, this,
            &SearchTarget::connectionChanged);
    connect(connection().txtRemotePort, &QLineEdit::textChanged, this,
            &SearchTarget::connectionChanged);
    connect(connection().Check1, &QCheckBox::toggled, this, &SearchTarget::connectionChanged);
    connectionChanged();
    // The check box handler runs on every change of its value, by the user or from code.
    connect(connection().Check1, &QCheckBox::toggled, this, [this] { Check1Clicked(); });
    for (int i = 0; i < 3; ++i)
        connect(m_simple1->Frame15->Option1[i], &QRadioButton::clicked, this,
                [this, i] { optionClicked(i); });
}

void SearchTarget::Check1Clicked()
{
    if (connection().Check1->isChecked()) {
        connection().txtIPaddr->setText(kBroadcastAddress);
        connection().txtRemotePort->setText(kBroadcastPortText);
    } else {
        connection().txtIPaddr->setText(kDesignedAddress);
        connection().txtRemotePort->setText(kDirectPortText);
    }
    connection().cmbSckMode->setCurrentIndex(0);
    connection().txtIPaddr->setEnabled(true);
    connection().txtRemotePort->setEnabled(true);
    connection().cmbSckMode->setEnabled(true);
}

void SearchTarget::setConnection(const QString &address, const QString &port, bool broadcast)
{
    connection().Check1->setChecked(broadcast); // runs the check box handler when it changes
    connection().txtIPaddr->setText(address);
    connection().txtRemotePort->setText(port);
}

void SearchTarget::selectOption(int index)
{
    m_simple1->Frame15->Option1[index]->setChecked(true);
    optionClicked(index);
}

void SearchTarget::optionClicked(int index)
{
    QLineEdit *network = m_simple1->Text6[4];
    QLineEdit *address = m_simple1->Text6[5];
    switch (index) {
    case 0:
        setConnection(kBroadcastAddress, kBroadcastPortText, true);
        address->setEnabled(false);
        network->setEnabled(false);
        connection().cmbSckMode->setCurrentIndex(0);
        break;
    case 1:
        setConnection(network->text(), kBroadcastPortText, false);
        address->setEnabled(false);
        network->setEnabled(true);
        connection().cmbSckMode->setCurrentIndex(0);
        break;
    case 2:
        setConnection(address->text(), kDirectPortText, false);
        address->setEnabled(true);
        network->setEnabled(false);
        break;
    default:
        break;
    }
}

void SearchTarget::connectionChanged()
{
    m_engine.setConnection({connection().txtIPaddr->text(), connection().txtRemotePort->text(),
                            connection().Check1->isChecked()});
}

bool SearchTarget::ResolveSearchTarget()
{
    m_engine.setCycleMode(CycleMode::Search);
    const auto &options = m_simple1->Frame15->Option1;
    bool valid = true;
    if (options[0]->isChecked()) {
        setConnection(kBroadcastAddress, kBroadcastPortText, true);
    } else if (options[1]->isChecked()) {
        const QString network = m_simple1->Text6[4]->text();
        valid = ValidateSearchAddress(network.toStdString(), SearchAddressMode::Network);
        if (valid)
            setConnection(network, kBroadcastPortText, true);
    } else if (options[2]->isChecked()) {
        const QString address = m_simple1->Text6[5]->text();
        valid = ValidateSearchAddress(address.toStdString(), SearchAddressMode::Device);
        if (valid)
            setConnection(address, kDirectPortText, false);
    }
    if (valid) {
        if (options[0]->isChecked() || options[1]->isChecked() || options[2]->isChecked())
            connection().cmbSckMode->setCurrentIndex(0);
        return true; // with no option selected the connection fields are used as they are
    }
    m_simple1->Label44->setText(kInvalidEntryText);
    m_simple1->Label46->setText(kInvalidEntryText);
    SetForeColour(m_simple2.Label54[1], kColourRed);
    m_simple2.Label54[1]->setText(kInvalidEntryText);
    EnableSimpleControls();
    return false;
}

void SearchTarget::EnableSimpleControls()
{
    SetSimpleControlsEnabled(m_simple2, true);
}

} // namespace netvora

namespace netvora {

ConnectionPanel &SearchTarget::connection()
{
    return *m_advanced->Frame5;
}

} // namespace netvora
