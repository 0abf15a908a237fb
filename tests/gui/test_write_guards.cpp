// What may reach a device from the windows: typed text becomes exactly its bytes or is refused,
// a record is written only when it is wholly the listed device's own, a set of edits applies
// whole or not at all, and the second-generation update sends the adapter's edited record. The
// tool sends to 127.0.0.1, where this test listens on the devices' command and adapter ports.

#include "core/protocol/adapter.h"
#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "engine/run_state.h"
#include "engine/tool_state.h"
#include "net/device_transport.h"
#include "support/engine_parts.h"
#include "support/modal_answerer.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace netvora;
using namespace netvora::test;

namespace {

constexpr const char *kDevicePassword = "secret12";
const Mac kMacX = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x0A};
const Mac kMacY = {0x02, 0x00, 0x5E, 0x00, 0x00, 0x0B};

QString MacText(const Mac &mac)
{
    QStringList parts;
    for (std::uint8_t b : mac)
        parts << QString("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(':');
}

// Fragments 0, 1 and 2 of a device's record: its name, password and addresses in fragment 0,
// a fill that tells the devices apart in fragments 1 and 2.
QByteArray DeviceFragment(const Mac &mac, int number, const QByteArray &name, int family)
{
    static constexpr int kSizes[] = {1008, 982, 845};
    QByteArray f = Fragment(mac, number, kSizes[number]);
    if (number == 0) {
        Put(f, kServerNameOffset, name);
        Put(f, kPasswordOffset, kDevicePassword);
        Put(f, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x05", 4));
        Put(f, kNetmaskOffset, QByteArray("\xFF\xFF\xFF\x00", 4));
        Put(f, kGatewayOffset, QByteArray("\xC0\xA8\x01\x01", 4));
        Put(f, kCompanyNameOffset, "Room-12");
        Put(f, kHardwareIdOffset, family == kFamilyLinkPuck ? "PCB-5501-A" : "PCB-5502-B");
    } else {
        for (int i = 8; i < f.size(); ++i)
            f[i] = static_cast<char>(mac[5] + number);
    }
    return f;
}

// A loopback port where the devices would listen: what the tool sent there.
class DevicePort
{
public:
    bool Bind(quint16 port)
    {
        if (!m_socket.bind(QHostAddress::LocalHost, port))
            return false;
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            while (m_socket.hasPendingDatagrams())
                received << m_socket.receiveDatagram().data();
        });
        return true;
    }
    QList<QByteArray> received;

private:
    QUdpSocket m_socket;
};

} // namespace

class TestWriteGuards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void textOutsideLatin1Refused_data();
    void textOutsideLatin1Refused();
    void validTextIsSent();
    void incompleteRecordNotWritten();
    void staleRowNeverListsAnotherDevice();
    void staleSelectionAfterRestartRefused();
    void macFromTwoPlacesRefused();
    void compactDeviceEditsAllOrNothing();
    void adapterUpdateSendsAdapterRecord();

private:
    // Opens the window for the family and lists the device from the given fragments, as a
    // search ending does.
    void Open(int family, const QList<QByteArray> &replies, const QByteArray &settings = {});
    template <typename T> T *Find(const char *name) { return m_tool.Find<T>(name); }
    QLineEdit *Text12(int i) { return Find<QLineEdit>(qPrintable(QString("Text12(%1)").arg(i))); }
    QLineEdit *Text6(int i) { return Find<QLineEdit>(qPrintable(QString("Text6(%1)").arg(i))); }
    QString SimpleStatus() { return Find<QLabel>("Label54(1)")->text(); }
    // Waits a little for datagrams that should not come.
    void Settle() { QTest::qWait(300); }
    // Ends a started update at its next wait, once the port received this many datagrams.
    void StopOnceSent(DevicePort &port, int count)
    {
        auto *timer = new QTimer(&m_tool.Window());
        QObject::connect(timer, &QTimer::timeout, [this, &port, count] {
            if (port.received.size() >= count)
                m_tool.Run().closingFlag = true;
        });
        timer->start(10);
    }

    ToolWindow m_tool;
    DevicePort m_commands; // 8890: clear, record write, reset
    DevicePort m_adapters; // 8880: the second-generation exchange
};

void TestWriteGuards::initTestCase()
{
    if (!m_commands.Bind(kCommandPort) || !m_adapters.Bind(kAdapterPort))
        QSKIP("the devices' loopback ports 8890 and 8880 are in use here");
}

void TestWriteGuards::cleanup()
{
    m_tool.Close();
    m_commands.received.clear();
    m_adapters.received.clear();
}

void TestWriteGuards::Open(int family, const QList<QByteArray> &replies, const QByteArray &settings)
{
    m_tool.Open(static_cast<std::int16_t>(family),
                settings.isEmpty() ? QByteArray("[RunMode]\nSkipPassword=1\n") : settings);
    m_tool.ResetTables();
    for (const QByteArray &reply : replies)
        m_tool.Deliver(reply);
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(SimpleStatus().startsWith("Found..."), 5000);
    Find<QLineEdit>("txtIPaddr")->setText("127.0.0.1");
    Find<QListWidget>("List1")->setCurrentRow(0);
}

// Each entry path with text a record cannot hold as typed: the user is told, the record keeps
// its bytes and nothing is sent.
void TestWriteGuards::textOutsideLatin1Refused_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told"); // the start of a box text or status text

    const QString euro = QString("Hall") + QChar(0x20AC) + "x";
    const QString emoji = QString("Hal") + QString::fromUcs4(U"\U0001F600") + "x";
    const QString combining = QString("Cafe") + QChar(0x0301) + "1";
    const QString control = QString("Hall") + QChar(0x07) + "x";
    const QString names = "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters are not "
                          "allowed for <Name>";
    const QString passwords = "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters are not "
                              "allowed for <New password>";
    const struct
    {
        const char *name;
        QString text;
    } texts[] = {{"euro", euro},
                 {"emoji", emoji},
                 {"combining accent", combining},
                 {"control character", control}};
    for (const auto &t : texts) {
        const auto row = [&](const char *path) -> QTestData & {
            return QTest::addRow("%s, %s", path, t.name);
        };
        row("LinkPuck Save, name") << int(kFamilyLinkPuck) << "save name" << t.text << names;
        row("LinkPuck Save, new password")
            << int(kFamilyLinkPuck) << "save new password" << t.text + "1234" << passwords;
        row("LinkPuck Save, password") << int(kFamilyLinkPuck) << "save password" << t.text
                                       << "Please enter the password for authentication!";
        row("KyraBox Save, location") << int(kFamilyKyraBox) << "save location" << t.text
                                      << (t.text == control ? "Invalid network settings: "
                                                              "Company name/location"
                                                            : names);
        row("network settings, name") << int(kFamilyKyraBox) << "settings name" << t.text
                                      << "Invalid network settings: Device name";
        row("network settings, password")
            << int(kFamilyKyraBox) << "settings password" << t.text + "1234"
            << "Invalid network settings: Password";
        row("editor") << int(kFamilyKyraBox) << "editor" << t.text
                      << (t.text == control ? "A text parameter cannot hold control characters."
                                            : "Use only characters of the Latin-1 character set.");
    }
    // Passwords are compared as typed: "ab\u20ACd" is not a stored "ab?d".
    QTest::newRow("LinkPuck Save, password against a stored question mark")
        << int(kFamilyLinkPuck) << "save password ab?d" << QString("ab") + QChar(0x20AC) + "d"
        << "Please enter the password for authentication!";
}

void TestWriteGuards::textOutsideLatin1Refused()
{
    QFETCH(int, family);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, told);

    QByteArray fragment0 = DeviceFragment(kMacX, 0, "Unit-0001", family);
    if (path == "save password ab?d")
        Put(fragment0, kPasswordOffset, QByteArray("ab?d\0\0\0\0", 8));
    Open(family,
         {fragment0, DeviceFragment(kMacX, 1, {}, family), DeviceFragment(kMacX, 2, {}, family)});
    const DeviceRecord before = m_tool.State().found.entries[1].DeviceRecord;

    ModalAnswerer answerer(QMessageBox::Ok);
    if (path.startsWith("save")) {
        Text12(8)->setText(kDevicePassword);
        Text12(3)->setText(kDevicePassword);
        if (path == "save name")
            Text12(6)->setText(text);
        else if (path == "save location")
            Text12(7)->setText(text);
        else if (path == "save new password")
            Text12(9)->setText(text), Text12(10)->setText(text);
        else
            Text12(8)->setText(text);
        QTest::mouseClick(Find<QPushButton>("Command34(2)"), Qt::LeftButton);
    } else if (path == "settings name") {
        Text6(9)->setText(text);
        Find<QPushButton>("Command21")->click();
    } else if (path == "settings password") {
        Text6(3)->setText(text);
        Text6(6)->setText(text);
        Find<QPushButton>("Command21")->click();
    } else if (path == "editor") {
        Find<QListWidget>("List5")->setCurrentRow(kServerNameSlot);
        Find<QLineEdit>("Text4")->setText(text);
        Find<QPushButton>("Command6")->click();
    }
    Settle();

    QStringList seen{SimpleStatus(), Find<QLabel>("Label1")->text()};
    for (const SeenBox &box : answerer.boxes)
        seen << box.text;
    QVERIFY2(
        std::any_of(seen.begin(), seen.end(), [&](const QString &s) { return s.startsWith(told); }),
        qPrintable(seen.join(" | ")));
    QVERIFY(m_commands.received.isEmpty());
    QVERIFY(m_tool.State().found.entries[1].DeviceRecord == before);
}

// The control case of the table: a name the record can hold is written to the device.
void TestWriteGuards::validTextIsSent()
{
    Open(kFamilyKyraBox, {DeviceFragment(kMacX, 0, "Unit-0001", kFamilyKyraBox),
                          DeviceFragment(kMacX, 1, {}, kFamilyKyraBox),
                          DeviceFragment(kMacX, 2, {}, kFamilyKyraBox)});
    Text6(9)->setText(QString("Hall") + QChar(0xE9) + "x"); // Latin-1: one byte
    StopOnceSent(m_commands, 2);
    Find<QPushButton>("Command21")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_commands.received.size() >= 2, 5000);
    const QByteArray write = m_commands.received[1]; // after the clear: the record's first half
    QCOMPARE(write.size(), 1031);
    QVERIFY(write.contains(QByteArray("Hall\xE9x")));
}

// Fragment 1 was lost: the record's bytes 1008..1989 are not the device's, so no path writes it.
void TestWriteGuards::incompleteRecordNotWritten()
{
    Open(kFamilyKyraBox, {DeviceFragment(kMacX, 0, "Unit-0001", kFamilyKyraBox),
                          DeviceFragment(kMacX, 2, {}, kFamilyKyraBox)});
    QCOMPARE(Find<QListWidget>("List1")->count(), 1);

    Text6(9)->setText("Unit-0002");
    Find<QPushButton>("Command21")->click();
    Settle();
    QCOMPARE(SimpleStatus(),
             QString("Not sent: record of %1 incomplete. Search again.").arg(MacText(kMacX)));
    QCOMPARE(Find<QLabel>("Label54(1)")->property("foreColour").toInt(), 255);
    QCOMPARE(Find<QListWidget>("List5")->item(kServerNameSlot)->text(), QString("Unit-0001"));

    Find<QPushButton>("Command9")->click(); // "Update (7)"
    Settle();
    QVERIFY2(Find<QLabel>("Label1")->text().contains("incomplete"),
             qPrintable(Find<QLabel>("Label1")->text()));
    QVERIFY(m_commands.received.isEmpty());
}

// A search listed Y in row 1; after an update's rediscovery X's fragment 1 arrives first. The
// row it takes is X's alone: selecting X lists X's record, and while X's fragment 0 is missing
// nothing is written.
void TestWriteGuards::staleRowNeverListsAnotherDevice()
{
    const int family = kFamilyKyraBox;
    Open(family,
         {DeviceFragment(kMacY, 0, "Unit-YYYY", family), DeviceFragment(kMacY, 1, {}, family),
          DeviceFragment(kMacY, 2, {}, family), DeviceFragment(kMacX, 0, "Unit-XXXX", family),
          DeviceFragment(kMacX, 1, {}, family), DeviceFragment(kMacX, 2, {}, family)});
    QListWidget *list1 = Find<QListWidget>("List1");
    QCOMPARE(list1->item(0)->text(), MacText(kMacY));

    emit Part<DeviceTransport>(m_tool.Window()).discoveryStarting(CommandKind::DiscoverBroadcast);
    m_tool.Deliver(DeviceFragment(kMacX, 1, {}, family));
    QCOMPARE(list1->count(), 1);
    QCOMPARE(list1->item(0)->text(), MacText(kMacX));
    list1->setCurrentRow(0);
    Find<QPushButton>("Command9")->click();
    Settle();
    QVERIFY(Find<QLabel>("Label1")->text().contains("incomplete"));
    QVERIFY(m_commands.received.isEmpty());

    for (int n : {0, 1, 2})
        m_tool.Deliver(DeviceFragment(kMacY, n, "Unit-YYYY", family));
    m_tool.Deliver(DeviceFragment(kMacX, 0, "Unit-XXXX", family));
    m_tool.Deliver(DeviceFragment(kMacX, 2, {}, family));
    QCOMPARE(list1->count(), 2);
    list1->setCurrentRow(1);
    list1->setCurrentRow(0);
    QCOMPARE(Find<QListWidget>("List5")->item(kServerNameSlot)->text(), QString("Unit-XXXX"));
    const DeviceRecord &x = m_tool.State().found.entries[1].DeviceRecord;
    QCOMPARE(int(x[1009 + 5]), int(kMacX[5])); // fragment 1's header: X's own
    QCOMPARE(int(x[1016]), int(kMacX[5] + 1));
}

// Device X is listed and restarted with "Reset"; X restarts slowly, so Y answers the rediscovery
// first and the selected row now holds Y while the values still show X. An edit and "Update (7)"
// are refused and nothing goes to Y; selecting X again lists it and its update goes out.
void TestWriteGuards::staleSelectionAfterRestartRefused()
{
    const int family = kFamilyKyraBox;
    Open(family,
         {DeviceFragment(kMacX, 0, "Unit-XXXX", family), DeviceFragment(kMacX, 1, {}, family),
          DeviceFragment(kMacX, 2, {}, family), DeviceFragment(kMacY, 0, "Unit-YYYY", family),
          DeviceFragment(kMacY, 1, {}, family), DeviceFragment(kMacY, 2, {}, family)});
    QListWidget *list1 = Find<QListWidget>("List1");
    QListWidget *values = Find<QListWidget>("List5");
    QLabel *status = Find<QLabel>("Label1");
    QCOMPARE(values->item(kServerNameSlot)->text(), QString("Unit-XXXX"));

    Find<QPushButton>("Command3")->click(); // "Reset": X restarts, then the rediscovery
    QTRY_VERIFY_WITH_TIMEOUT(list1->count() == 0, 20000);
    for (int n : {0, 1, 2})
        m_tool.Deliver(DeviceFragment(kMacY, n, "Unit-YYYY", family));
    for (int n : {0, 1, 2})
        m_tool.Deliver(DeviceFragment(kMacX, n, "Unit-XXXX", family));
    QCOMPARE(list1->item(0)->text(), MacText(kMacY));
    QCOMPARE(values->item(kServerNameSlot)->text(), QString("Unit-XXXX"));
    QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("Command9")->isEnabled(), 10000); // cycle ended
    const qsizetype sentBefore = m_commands.received.size();

    values->setCurrentRow(kServerNameSlot);
    Find<QLineEdit>("Text4")->setText("Unit-EDIT");
    Find<QPushButton>("Command6")->click(); // "Apply (6)"
    QCOMPARE(status->text(), QString("Not changed: the list changed; select the device again."));
    QCOMPARE(m_tool.State().found.entries[1].DeviceRecord[kServerNameOffset], std::uint8_t('U'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(
                            &m_tool.State().found.entries[1].DeviceRecord[kServerNameOffset]),
                        9),
             QByteArray("Unit-YYYY"));
    Find<QPushButton>("Command9")->click(); // "Update (7)"
    Settle();
    QCOMPARE(status->text(), QString("Not sent: the list changed; select the device again."));
    QCOMPARE(m_commands.received.size(), sentBefore);

    // Selecting X again lists X, and its update goes to X.
    list1->setCurrentRow(1);
    QCOMPARE(values->item(kServerNameSlot)->text(), QString("Unit-XXXX"));
    const auto recordWrite = [this, sentBefore] {
        for (qsizetype i = sentBefore; i < m_commands.received.size(); ++i) {
            if (m_commands.received[i].size() == 1031)
                return m_commands.received[i];
        }
        return QByteArray();
    };
    Find<QPushButton>("Command9")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!recordWrite().isEmpty(), 5000);
    m_tool.Run().closingFlag = true; // the restart count-down is not waited for
    QVERIFY(recordWrite().contains("Unit-XXXX"));
    QVERIFY(!recordWrite().contains("Unit-YYYY"));
}

// X's MAC answers from a second sender too (a cloned device): the found list's tool tip tells it,
// the row keeps the first sender's record, and "Update (7)" is refused with nothing sent.
void TestWriteGuards::macFromTwoPlacesRefused()
{
    const int family = kFamilyKyraBox;
    Open(family, {DeviceFragment(kMacX, 0, "Unit-XXXX", family),
                  DeviceFragment(kMacX, 1, {}, family), DeviceFragment(kMacX, 2, {}, family)});
    for (int n : {0, 1, 2})
        DeliverDiscoveryReply(m_tool.Window(), DeviceFragment(kMacX, n, "Unit-CLON", family),
                              QHostAddress("127.0.0.2"));
    QListWidget *list1 = Find<QListWidget>("List1");
    QCOMPARE(list1->count(), 1);
    QVERIFY2(list1->item(0)->toolTip().contains("Also answers from 127.0.0.2"),
             qPrintable(list1->item(0)->toolTip()));
    QCOMPARE(Find<QListWidget>("List5")->item(kServerNameSlot)->text(), QString("Unit-XXXX"));
    Find<QPushButton>("Command9")->click();
    Settle();
    QVERIFY2(Find<QLabel>("Label1")->text().contains("answers from two places"),
             qPrintable(Find<QLabel>("Label1")->text()));
    QVERIFY(m_commands.received.isEmpty());
}

// A compact device lists 11 rows: a location edit has no row, so the name edit before it is not
// applied either, and the status line says which field and why.
void TestWriteGuards::compactDeviceEditsAllOrNothing()
{
    m_tool.Open(kFamilyKyraBox, "[RunMode]\nSkipPassword=1\n");
    m_tool.ResetTables();
    m_tool.Deliver(ShortReply(kMacX));
    m_tool.Window().findChild<QTimer *>("Timer3")->start();
    QTRY_VERIFY_WITH_TIMEOUT(SimpleStatus().startsWith("Found..."), 5000);
    Find<QLineEdit>("txtIPaddr")->setText("127.0.0.1");
    Find<QListWidget>("List1")->setCurrentRow(0);
    QListWidget *values = Find<QListWidget>("List5");
    QCOMPARE(values->count(), 11);
    QStringList rowsBefore;
    for (int i = 0; i < values->count(); ++i)
        rowsBefore << values->item(i)->text();
    const DeviceRecord recordBefore = m_tool.State().found.entries[1].DeviceRecord;
    const ParameterTexts textsBefore = m_tool.State().parameterTexts;

    Text6(9)->setText("NewName1");
    Text6(10)->setText("NewPlace");
    Find<QPushButton>("Command21")->click();
    Settle();

    QCOMPARE(SimpleStatus(),
             QString("Invalid network settings: Company name/location (not on this device)"));
    QCOMPARE(Find<QLabel>("Label44")->text(), SimpleStatus());
    QStringList rowsAfter;
    for (int i = 0; i < values->count(); ++i)
        rowsAfter << values->item(i)->text();
    QCOMPARE(rowsAfter, rowsBefore);
    QVERIFY(m_tool.State().found.entries[1].DeviceRecord == recordBefore);
    QVERIFY(m_tool.State().parameterTexts == textsBefore);
    QVERIFY(m_commands.received.isEmpty());
}

// The second generation: the adapter's answer is matched to the listed MAC (an unlisted one is
// ignored), an edit goes into the adapter's record, and "Update (7)" sends that record to the
// adapter port with its command word and checksum.
void TestWriteGuards::adapterUpdateSendsAdapterRecord()
{
    const int family = kFamilyKyraBox;
    Open(family, {DeviceFragment(kMacX, 0, "Unit-0001", family),
                  DeviceFragment(kMacX, 1, {}, family), DeviceFragment(kMacX, 2, {}, family)});
    UdpEndpoint &adapterEndpoint = Part<UdpEndpoint>(m_tool.Window(), "UDPsck");
    emit adapterEndpoint.datagramReceived(AdapterAnswer(kMacY), QHostAddress::LocalHost, 8880, 0);
    QVERIFY(m_tool.State().adapters.entries[1].MacText.empty());
    emit adapterEndpoint.datagramReceived(AdapterAnswer(kMacX), QHostAddress::LocalHost, 8880, 0);
    QCOMPARE(QString::fromStdString(m_tool.State().adapters.entries[1].MacText), MacText(kMacX));
    QCOMPARE(QString::fromStdString(m_tool.State().found.entries[1].RecordVersion), QString("2"));

    QListWidget *list1 = Find<QListWidget>("List1");
    list1->setCurrentRow(-1);
    list1->setCurrentRow(0);
    Find<QListWidget>("List5")->setCurrentRow(kServerNameSlot);
    Find<QLineEdit>("Text4")->setText("Adapter-2");
    Find<QPushButton>("Command6")->click();

    StopOnceSent(m_adapters, 1);
    Find<QPushButton>("Command9")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_adapters.received.isEmpty(), 5000);
    const QByteArray sent = m_adapters.received[0];
    QCOMPARE(sent.size(), kAdapterRecordSize);
    QCOMPARE(sent.left(8), QByteArray("UpdateLM"));
    QCOMPARE(sent.mid(kAdapterServerNameOffset, 9), QByteArray("Adapter-2"));
    unsigned sum = 0;
    for (int i = 0; i < kAdapterChecksumOffset; ++i)
        sum += static_cast<std::uint8_t>(sent[i]);
    QCOMPARE(int(static_cast<std::uint8_t>(sent[kAdapterChecksumOffset])), int(sum % 256));
    QVERIFY(m_commands.received.isEmpty()); // no first-generation record write
}

QTEST_MAIN(TestWriteGuards)

#include "test_write_guards.moc"
