#include "controllers/discovery/reception.h"

#include "net/device_transport.h"
#include "controllers/latin1.h"
#include "state/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/controls.h"
#include "ui/simple_panels.h"

#include <QLabel>
#include <QListWidget>

namespace netvora {
namespace {

std::span<const std::uint8_t> BytesOf(const QByteArray &data)
{
    return {reinterpret_cast<const std::uint8_t *>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

} // namespace

Reception::Reception(ToolState &state, DeviceTransport &transport, AdvancedPanel &advanced,
                     Simple2Panel &simple2, QObject *parent)
    : QObject(parent), m_state(state), m_advanced(advanced), m_simple2(simple2)
{
    connect(&transport.UDP8888(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data) { discoveryReplyReceived(data); });
    connect(&transport.UDP8890(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data) { commandReplyReceived(data); });
    connect(&transport.UDPsck(), &UdpEndpoint::datagramReceived, this,
            [this](const QByteArray &data) { adapterAnswerReceived(data); });
    connect(&transport, &DeviceTransport::discoveryStarting, this, &Reception::discoveryStarting);
}

void Reception::discoveryStarting(CommandKind kind)
{
    if (kind == CommandKind::DiscoverBroadcast)
        m_advanced.Frame7->Label21->setText("0");
    m_state.found.FoundCount = 0;
    m_advanced.Frame7->List1->clear();
}

void Reception::discoveryReplyReceived(const QByteArray &data)
{
    const ReplyResult result = StoreDiscoveryReply(m_state.found, m_state.adapters, BytesOf(data));
    switch (result.kind) {
    case ReplyResultKind::Ignored:
        return;
    case ReplyResultKind::Error:
        SetForeColour(m_simple2.Label54[1], kColourRed);
        m_simple2.Label54[1]->setText(Latin1(kReceptionErrorText));
        return;
    case ReplyResultKind::Stored:
        if (result.newRow)
            m_advanced.Frame7->List1->addItem(Latin1(result.macText));
        if (result.label21)
            m_advanced.Frame7->Label21->setText(Latin1(*result.label21));
        return;
    }
}

void Reception::commandReplyReceived(const QByteArray &data)
{
    if (IsAcknowledgement(BytesOf(data)))
        m_advanced.Frame1->Label11->setText(Latin1(kUpdateOkText));
}

void Reception::adapterAnswerReceived(const QByteArray &data)
{
    const QListWidget *list = m_advanced.Frame7->List1;
    std::vector<std::string> listTexts;
    listTexts.reserve(static_cast<std::size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i)
        listTexts.push_back(ToLatin1(list->item(i)->text()));
    StoreAdapterAnswer(m_state.adapters, m_state.found, listTexts, BytesOf(data));
}

} // namespace netvora
