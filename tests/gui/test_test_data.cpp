// Test data: the fill buttons apply a data-set file beside the program to the selected device as
// parameter edits and stamp the model name; "Fake" fills the simple view with a fixed list.

#include "app/main_window.h"
#include "core/record/device_record.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace netvora;
using namespace netvora::test;

namespace {

// The address of the one device that ListDevice lists. Fills that name the device from its MAC
// write kMacWithoutColons.
constexpr Mac kMac = {0x02, 0x00, 0x5E, 0x12, 0x34, 0x56};
// The six bytes of kMac written as twelve hex digits with no separators.
constexpr const char *kMacWithoutColons = "02005E123456";

// A value for every slot; those of the MAC address, version and port status rows only show.
constexpr const char *kFullDataSet = "[Default]\n"
                                     "0=FileName\n"
                                     "1=HS-77\n"
                                     "2=pw77\n"
                                     "3=Disable\n"
                                     "4=10.1.2.3\n"
                                     "5=255.255.0.0\n"
                                     "6=10.1.2.254\n"
                                     "7=shown only\n"
                                     "8=shown only\n"
                                     "9=3)100/Full Duplex\n"
                                     "10=HW-77\n"
                                     "11=2\n"
                                     "12=9600\n"
                                     "13=8-1\n"
                                     "14=Even\n"
                                     "15=RTS/CTS\n"
                                     "16=UDP\n"
                                     "17=100\n"
                                     "18=5\n"
                                     "19=Server\n"
                                     "20=13\n"
                                     "21=10\n"
                                     "22=300\n"
                                     "23=shown only\n"
                                     "24=  4001  \n"
                                     "25=RS485H\n"
                                     "26=Data Arrived\n"
                                     "27=4\n"
                                     "28=10.1.2.9\n"
                                     "29=FromFile\n"
                                     "30=Company 77\n"
                                     "31=MS-77\n"
                                     "32=4)Link down\n";

// Copies size bytes, starting at offset, from the raw record so fields can be compared byte for
// byte. offset + size must lie inside the record.
QByteArray Field(const DeviceRecord &record, int offset, int size)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()) + offset, size);
}

// Pads with NUL bytes up to size, the form the checks expect for a text field in the record:
// "HS-77" becomes 5 text bytes followed by kTextFieldSize - 5 zero bytes. text must not be longer
// than size.
QByteArray Padded(const QByteArray &text, int size = kTextFieldSize)
{
    return text + QByteArray(size - text.size(), '\0');
}

} // namespace

// Each test function starts from one listed and selected device in the advanced view, set up by
// init, with a program folder emptied of files.
class TestTestData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fillButtons_data();
    void fillButtons();
    void fillKeepsSelection_data();
    void fillKeepsSelection();
    void emptyAndAbsentKeys();
    void refusalsReported_data();
    void refusalsReported();
    void unusableDataSetTold();
    void noSelectedDevice();
    void installedExample();
    void fakeOnce();

private:
    template <typename T> T *Find(const char *name) { return m_tool.Window().findChild<T *>(name); }
    // Text of a row in the value list; the row index is the parameter slot, as in kServerNameSlot.
    QString Row(int row) { return Find<QListWidget>("List5")->item(row)->text(); }
    // Returns a reference into the run state, so it shows the current bytes. Checks copy it into a
    // local before a click and compare afterwards.
    const DeviceRecord &Record() { return m_tool.State().found.entries[1].DeviceRecord; }
    // Opens the advanced view and lists one device with values of its own.
    void ListDevice(const QString &sharedFolder = {});
    // Writes into the program folder, where a data set there wins over the installed example, as
    // installedExample shows.
    void WriteDataSet(const QString &name, const QByteArray &content)
    {
        QFile file(m_tool.FilePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    ToolWindow m_tool;
};

void TestTestData::init()
{
    // Removes every file left in the program folder, such as data sets from an earlier test, so
    // each test reads only what it writes. A removal that fails also fails the test.
    for (const QString &name : QDir(m_tool.Folder()).entryList(QDir::Files))
        QVERIFY(QFile::remove(m_tool.FilePath(name)));
    ListDevice();
}

void TestTestData::ListDevice(const QString &sharedFolder)
{
    // KyraBox in the advanced view. sharedFolder, when given, is where installed example data sets
    // are found.
    m_tool.Open(kFamilyKyraBox, "[RunMode]\nAdvancedMode=1\nAdvLPKMode=1\n", sharedFolder);
    m_tool.ResetTables();

    // A 1008-byte reply fragment for kMac. Each field set below differs from kFullDataSet, so a
    // fill that changes it shows, and slots that must stay unchanged (password, hardware ID) can
    // be told apart.
    QByteArray f0 = Fragment(kMac, 0, 1008);
    Put(f0, kServerNameOffset, "OldName");
    Put(f0, kHardwareSerialOffset, "HS-1");
    Put(f0, kPasswordOffset, "secret");
    // DHCP is on (1), so the data set's "Disable" writing 0 is a visible change.
    f0[kDhcpOffset] = 1;
    Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x05", 4));
    Put(f0, kNetmaskOffset, QByteArray("\xFF\xFF\xFF\x00", 4));
    Put(f0, kGatewayOffset, QByteArray("\xC0\xA8\x01\x01", 4));
    f0[kSerialPortNumberOffset] = 3;
    Put(f0, kHardwareIdOffset, "HWID");
    Put(f0, kModelNumberOffset, "OldModel");
    f0[kMaxConnectionsOffset] = 3;
    Put(f0, kRemoteIpOffset, QByteArray("\x0A\x00\x00\x09", 4));
    m_tool.Deliver(f0);
    // Selecting the device fills List5 with its 33 value rows; the fills act on this selection.
    Find<QListWidget>("List1")->setCurrentRow(0);
    QCOMPARE(Find<QListWidget>("List5")->count(), 33);
    QCOMPARE(Row(kServerNameSlot), QString("OldName"));
}

void TestTestData::cleanup()
{
    m_tool.Close();
}

void TestTestData::fillButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dataSet");
    // true: the server name row gets the MAC digits instead of key 0's value.
    QTest::addColumn<bool>("nameFromMac");
    QTest::addColumn<QString>("model"); // empty: no stamp, the data set's value stays

    // The four Kyra buttons share FillDataSet1.ini and differ only in the model they stamp.
    QTest::newRow("Fill Kyra-2200") << "Command38"
                                    << "FillDataSet1.ini" << true << "Kyra-2200";
    QTest::newRow("Fill Kyra-820") << "Command37"
                                   << "FillDataSet1.ini" << true << "Kyra-820";
    QTest::newRow("Fill Kyra-2400") << "Command36"
                                    << "FillDataSet1.ini" << true << "Kyra-2400";
    QTest::newRow("Fill Kyra-840") << "Command7"
                                   << "FillDataSet1.ini" << true << "Kyra-840";
    // Fill LinkPuck is the only fill here that names the device from key 0.
    QTest::newRow("Fill LinkPuck") << "Command20"
                                   << "FillDataSet2.ini" << false << "KyraPower";
    // WIFI and LAN Upgrade stamp no model, so key 29's "FromFile" reaches the model number row.
    QTest::newRow("Fill WIFI") << "Command25"
                               << "FillDataSet3.ini" << true << "";
    QTest::newRow("Fill LAN Upgrade") << "Command28"
                                      << "FillDataSet4.ini" << true << "";
}

void TestTestData::fillButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, dataSet);
    QFETCH(bool, nameFromMac);
    QFETCH(QString, model);

    WriteDataSet(dataSet, kFullDataSet);
    // Captured before the fill to prove later that the device keeps its MAC address.
    const QByteArray macBytes = Field(Record(), kMacAddressOffset, kMacSize);
    Find<QPushButton>(qPrintable(button))->click();

    const QByteArray name = nameFromMac ? kMacWithoutColons : "FileName";
    QCOMPARE(Row(kServerNameSlot), QString(name));
    QCOMPARE(Field(Record(), kServerNameOffset, kTextFieldSize), Padded(name));
    const QByteArray modelText = model.isEmpty() ? QByteArray("FromFile") : model.toLatin1();
    QCOMPARE(Row(kModelNumberSlot), QString(modelText));
    QCOMPARE(Field(Record(), kModelNumberOffset, kTextFieldSize), Padded(modelText));
    // The stamp also reaches the engine's parameter texts, not only the list row and the record.
    QCOMPARE(std::string(m_tool.Window().DeviceEngine().state().parameterTexts[kModelNumberSlot]),
             modelText.toStdString());

    // Every other value arrives as if typed into the editor.
    QCOMPARE(Field(Record(), kHardwareSerialOffset, kTextFieldSize), Padded("HS-77"));
    QCOMPARE(Field(Record(), kPasswordOffset, kTextFieldSize), Padded("pw77"));
    // Key 3's "Disable" writes 0 over the 1 set in ListDevice.
    QCOMPARE(int(Record()[kDhcpOffset]), 0);
    QCOMPARE(Field(Record(), kIpAddressOffset, 4), QByteArray("\x0A\x01\x02\x03", 4));
    QCOMPARE(Field(Record(), kNetmaskOffset, 4), QByteArray("\xFF\xFF\x00\x00", 4));
    QCOMPARE(Field(Record(), kGatewayOffset, 4), QByteArray("\x0A\x01\x02\xFE", 4));
    // The status rows write the number before ')': "3)100/Full Duplex" gives 3 here, and "4)Link
    // down" gives 4 below.
    QCOMPARE(int(Record()[kLinkInStatusOffset]), 3);
    QCOMPARE(int(Record()[kSerialPortNumberOffset]), 2);
    // List texts are stored as codes rather than as text; the baud rate "9600" is stored as 6.
    QCOMPARE(int(Record()[kBaudRateOffset]), 6);
    QCOMPARE(int(Record()[kParityOffset]), 1);
    QCOMPARE(int(Record()[kProtocolOffset]), 1);
    QCOMPARE(int(Record()[kConnectionModeOffset]), 1);
    // The port is stored low byte first: 4001 = 0x0FA1, giving A1 0F. The spaces around key 24's
    // value are dropped in both the record and the row.
    QCOMPARE(Field(Record(), kTcpUdpPortOffset, 2), QByteArray("\xA1\x0F", 2)); // trimmed 4001
    QCOMPARE(Row(kTcpUdpPortSlot), QString("4001"));
    QCOMPARE(int(Record()[kSerialModeOffset]), 2);
    QCOMPARE(int(Record()[kMaxConnectionsOffset]), 3);
    QCOMPARE(Field(Record(), kRemoteIpOffset, 4), QByteArray("\x0A\x01\x02\x09", 4));
    QCOMPARE(Field(Record(), kCompanyNameOffset, kCompanyNameSize),
             Padded("Company 77", kCompanyNameSize));
    QCOMPARE(Field(Record(), kMakerSerialOffset, kTextFieldSize), Padded("MS-77"));
    QCOMPARE(int(Record()[kLinkOutStatusOffset]), 4);
    // The MAC address row only shows the value; the device keeps its address.
    QCOMPARE(Row(kMacAddressSlot), QString("shown only"));
    // Compared with the bytes taken before the click, so any write to the address would show here.
    QCOMPARE(Field(Record(), kMacAddressOffset, kMacSize), macBytes);
    // A successful fill leaves no "Filled" status line.
    QVERIFY(!Find<QLabel>("Label1")->text().startsWith("Filled"));
}

// A fill applies each value to its row directly: the selection of the value and name lists stays
// where it was, and the editor shows the selected row's new value; a model stamp is typed into the
// model number row, which it selects.
void TestTestData::fillKeepsSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dataSet");
    // -1 is passed to setCurrentRow, which clears the selection.
    QTest::addColumn<int>("selected");    // the value row selected before the fill (-1: none)
    QTest::addColumn<int>("expectedRow"); // the row selected after it
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<bool>("applyEnabled");

    QTest::newRow("Fill WIFI on the IP address")
        << "Command25"
        << "FillDataSet3.ini" << int(kIpAddressSlot) << int(kIpAddressSlot) << "10.1.2.3" << true;
    QTest::newRow("Fill LAN Upgrade on the gateway")
        << "Command28"
        << "FillDataSet4.ini" << int(kGatewaySlot) << int(kGatewaySlot) << "10.1.2.254" << true;
    // The MAC row only shows its value, so Apply stays disabled even though the row is selected.
    QTest::newRow("Fill LAN Upgrade on a row that only shows")
        << "Command28"
        << "FillDataSet4.ini" << int(kMacAddressSlot) << int(kMacAddressSlot) << "shown only"
        << false;
    QTest::newRow("Fill WIFI without a selected row")
        << "Command25"
        << "FillDataSet3.ini" << -1 << -1 << "" << true;
    // A model stamp moves the selection from the IP address to the model number row.
    QTest::newRow("Fill Kyra-820 selects the model number")
        << "Command37"
        << "FillDataSet1.ini" << int(kIpAddressSlot) << int(kModelNumberSlot) << "Kyra-820" << true;
    QTest::newRow("Fill LinkPuck selects the model number")
        << "Command20"
        << "FillDataSet2.ini" << -1 << int(kModelNumberSlot) << "KyraPower" << true;
    QTest::newRow("Fill Kyra-2200 on the model number")
        << "Command38"
        << "FillDataSet1.ini" << int(kModelNumberSlot) << int(kModelNumberSlot) << "Kyra-2200"
        << true;
}

void TestTestData::fillKeepsSelection()
{
    QFETCH(QString, button);
    QFETCH(QString, dataSet);
    QFETCH(int, selected);
    QFETCH(int, expectedRow);
    QFETCH(QString, editorText);
    QFETCH(bool, applyEnabled);

    WriteDataSet(dataSet, kFullDataSet);
    QListWidget *values = Find<QListWidget>("List5");
    QListWidget *names = Find<QListWidget>("List4");
    // Checked right away, so the rows that start with no selection really start with none.
    values->setCurrentRow(selected);
    QCOMPARE(values->currentRow(), selected);
    Find<QPushButton>(qPrintable(button))->click();

    // A status starting with "Nothing" would mean the fill was refused, as in refusalsReported.
    QVERIFY(!Find<QLabel>("Label1")->text().startsWith("Nothing"));
    QCOMPARE(values->currentRow(), expectedRow);
    // The name list and the value list move together.
    QCOMPARE(names->currentRow(), expectedRow);
    QCOMPARE(Find<QLineEdit>("Text4")->text(), editorText);
    if (expectedRow >= 0) {
        QCOMPARE(Find<QPushButton>("Command6")->isEnabled(), applyEnabled);
        // Label5 names the parameter whose row is selected.
        QCOMPARE(Find<QLabel>("Label5")->text(), names->item(expectedRow)->text());
        // The editor holds the row's value: "Apply (6)" now changes nothing.
        const DeviceRecord before = Record();
        // Apply writes the editor text to the selected row; an unchanged record proves the editor
        // already held the filled value.
        Find<QPushButton>("Command6")->click();
        QVERIFY(Record() == before);
    }
}

void TestTestData::emptyAndAbsentKeys()
{
    // Key 0 has spaces around it, key 2 is empty and key 10 holds only spaces; keys 1 and 3 are
    // absent. Keys 4, 5, 6, 27 and 28 are given because an absent address would be refused and
    // stop the whole fill.
    WriteDataSet("FillDataSet2.ini", "[Default]\n0=  PuckName \n2=\n10=   \n4=10.9.9.9\n"
                                     "5=255.255.0.0\n6=10.9.9.1\n27=8\n28=10.9.9.2\n");
    const QString password = Row(kPasswordSlot);
    Find<QPushButton>("Command20")->click();

    // "Fill LinkPuck" takes the server name from key "0".
    QCOMPARE(Row(kServerNameSlot), QString("PuckName"));
    QCOMPARE(Field(Record(), kServerNameOffset, kTextFieldSize), Padded("PuckName"));
    // A key with an empty value leaves its slot alone.
    QCOMPARE(Row(kPasswordSlot), password);
    QCOMPARE(Field(Record(), kPasswordOffset, kTextFieldSize), Padded("secret"));
    // A value of only spaces counts as empty: the hardware ID keeps "HWID".
    QCOMPARE(Row(kHardwareIdSlot), QString("HWID"));
    QCOMPARE(Field(Record(), kHardwareIdOffset, kTextFieldSize), Padded("HWID"));
    // An absent key writes "0".
    QCOMPARE(Row(kHardwareSerialSlot), QString("0"));
    QCOMPARE(Field(Record(), kHardwareSerialOffset, kTextFieldSize), Padded("0"));
    // Absent keys also give 0 in byte fields: serial port 3 and DHCP 1 both become 0.
    QCOMPARE(int(Record()[kSerialPortNumberOffset]), 0);
    QCOMPARE(int(Record()[kDhcpOffset]), 0);
    // The model stamp applies even with a sparse data set.
    QCOMPARE(Row(kModelNumberSlot), QString("KyraPower"));
    // Like a full fill, this one sets no "Filled" status.
    QCOMPARE(Find<QLabel>("Label1")->text().startsWith("Filled"), false);
}

void TestTestData::installedExample()
{
    // Without a data set in the program folder, the installed example fills; the program folder's
    // own set wins once it is there.
    ListDevice(QT_TESTCASE_SOURCEDIR "/../data/share");
    Find<QPushButton>("Command37")->click(); // "Fill Kyra-820"
    QCOMPARE(Row(kServerNameSlot), QString("02005E123456"));
    QCOMPARE(Row(kBaudRateSlot), QString("9600"));
    QCOMPARE(Row(kDataStopBitsSlot), QString("8-1"));
    QCOMPARE(Row(kModelNumberSlot), QString("Kyra-820"));
    QCOMPARE(Row(kPasswordSlot), QString("secret")); // an empty key leaves it alone

    // Every key from 1 up is present but empty except the baud rate, and empty keys leave their
    // slots alone, so no address is refused. Key 0 is absent; Fill Kyra-820 names the device from
    // the MAC.
    QByteArray own = "[Default]\n";
    for (int slot = 1; slot < kParameterSlotCount; ++slot)
        own += QByteArray::number(slot) + (slot == kBaudRateSlot ? "=115200\n" : "=\n");
    WriteDataSet("FillDataSet1.ini", own);
    Find<QPushButton>("Command37")->click();
    // The program folder's own set is read on this second click, so its 115200 replaces the
    // example's 9600.
    QCOMPARE(Row(kBaudRateSlot), QString("115200"));
}

// A fill applies whole or not at all: with one value refused, every row and every record byte
// stays as it was, and the status line names the first refused value, its key and why.
void TestTestData::refusalsReported_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("status");

    const QString address = "Enter an address of four numbers from 0 to 255, such as 192.168.1.10.";
    // Key 5 is absent, so the netmask gets "0" and is refused. Key 4 is given, which makes key 5
    // the first refused.
    QTest::newRow("absent keys give address slots a refused 0")
        << "Command20"
        << "FillDataSet2.ini" << QByteArray("[Default]\n0=Name\n4=10.9.9.9\n")
        << "Nothing was filled: Netmask (key 5 of FillDataSet2.ini) - " + address;
    // No file reads as every key absent, so the first address slot, key 4, is refused first.
    QTest::newRow("missing file")
        << "Command28"
        << "FillDataSet4.ini" << QByteArray()
        << "Nothing was filled: IP address (key 4 of FillDataSet4.ini) - " + address;
    // Only key 27 changes, to 300, which lies beyond 1 to 256.
    QTest::newRow("one value refused")
        << "Command37"
        << "FillDataSet1.ini" << QByteArray(kFullDataSet).replace("27=4\n", "27=300\n")
        << "Nothing was filled: Maximum connection (key 27 of FillDataSet1.ini) - Enter a whole "
           "number from 1 to 256.";
}

void TestTestData::refusalsReported()
{
    QFETCH(QString, button);
    QFETCH(QString, dataSet);
    QFETCH(QByteArray, content);
    QFETCH(QString, status);

    // Empty content writes no file, giving the missing-file row.
    if (!content.isEmpty())
        WriteDataSet(dataSet, content);
    QListWidget *values = Find<QListWidget>("List5");
    QStringList rows;
    for (int i = 0; i < values->count(); ++i)
        rows << values->item(i)->text();
    const DeviceRecord before = Record();
    // The engine's parameter texts are compared too, so a partial apply into the engine would
    // show.
    const ParameterTexts textsBefore = m_tool.Window().DeviceEngine().state().parameterTexts;
    const int selected = values->currentRow();
    Find<QPushButton>(qPrintable(button))->click();

    QCOMPARE(Find<QLabel>("Label1")->text(), status);
    QStringList after;
    for (int i = 0; i < values->count(); ++i)
        after << values->item(i)->text();
    QCOMPARE(after, rows);
    QVERIFY(Record() == before);
    QVERIFY(m_tool.Window().DeviceEngine().state().parameterTexts == textsBefore);
    // A refusal must not move the selection either.
    QCOMPARE(values->currentRow(), selected);
}

void TestTestData::unusableDataSetTold()
{
    // A named pipe under the data set's name: the fill neither waits for a writer nor applies
    // anything, the model stamp included.
    const QByteArray pipe = QFile::encodeName(m_tool.FilePath("FillDataSet1.ini"));
    // mkfifo returns 0 on success. The FIFO takes the data set's name in the program folder.
    QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
    // Unlinks the FIFO when the function leaves, even when a failed check returns early.
    const auto removePipe = qScopeGuard([&] { ::unlink(pipe.constData()); });
    const DeviceRecord before = Record();
    QStringList rows;
    for (int row = 0; row < 33; ++row)
        rows << Row(row);
    // Opening a FIFO for reading blocks until a writer appears, so a fill that opened it would
    // hang here.
    Find<QPushButton>("Command37")->click(); // "Fill Kyra-820"

    QCOMPARE(Find<QLabel>("Label1")->text(),
             QString("FillDataSet1.ini not read: it is a named pipe, not a file."));
    QVERIFY(Record() == before);
    for (int row = 0; row < 33; ++row)
        QCOMPARE(Row(row), rows[row]);
}

void TestTestData::noSelectedDevice()
{
    WriteDataSet("FillDataSet1.ini", kFullDataSet);
    WriteDataSet("FillDataSet2.ini", kFullDataSet);
    // -1 clears the selection in the device list.
    Find<QListWidget>("List1")->setCurrentRow(-1);
    const DeviceRecord before = Record();
    QStringList rows;
    for (int row = 0; row < 33; ++row)
        rows << Row(row);
    // The status is captured too: a fill without a device must not even report.
    const QString status = Find<QLabel>("Label1")->text();
    // FillDataSet3.ini and FillDataSet4.ini are absent, and a missing file otherwise sets a status
    // (see refusalsReported). The unchanged status therefore shows the missing device stops these
    // fills before any file is read.
    for (const char *button :
         {"Command38", "Command37", "Command36", "Command7", "Command20", "Command25", "Command28"})
        Find<QPushButton>(button)->click();
    QVERIFY(Record() == before);
    for (int row = 0; row < 33; ++row)
        QCOMPARE(Row(row), rows[row]);
    QCOMPARE(Find<QLabel>("Label1")->text(), status);
}

void TestTestData::fakeOnce()
{
    QPushButton *fake = Find<QPushButton>("Command39");
    QCOMPARE(fake->text(), QString("Fake"));
    fake->click();
    // Hidden after one press, so the fake list can be made only once per window.
    QVERIFY(fake->isHidden());
    QListWidget *list7 = Find<QListWidget>("List7");
    // Eight consecutive addresses, matching the count in the status line checked below.
    const QStringList expected = {"02:00:5E:04:C8:1E", "02:00:5E:04:C8:1F", "02:00:5E:04:C8:20",
                                  "02:00:5E:04:C8:21", "02:00:5E:04:C8:22", "02:00:5E:04:C8:23",
                                  "02:00:5E:04:C8:24", "02:00:5E:04:C8:25"};
    QCOMPARE(list7->count(), expected.size());
    for (int k = 0; k < expected.size(); ++k)
        QCOMPARE(list7->item(k)->text(), expected[k]);
    QCOMPARE(Find<QLabel>("Label54(1)")->text(), QString("Found...8 LinkPuck(s)!"));
    // The expected editor texts after the fake fill, as pairs of field name and text.
    const struct
    {
        const char *field;
        const char *text;
    } fields[] = {{"Text12(0)", "192.168.0.1"},
                  {"Text12(1)", "255.255.255.0"},
                  {"Text12(2)", "192.168.0.254"},
                  {"Text12(6)", "PDU group 1"},
                  {"Text12(7)", "First PDU level"}};
    for (const auto &field : fields)
        QCOMPARE(Find<QLineEdit>(field.field)->text(), QString(field.text));
    // The fake devices exist on screen only.
    QCOMPARE(Find<QListWidget>("List1")->count(), 1);
    QCOMPARE(int(m_tool.Window().DeviceEngine().state().found.FoundCount), 1);
}

QTEST_MAIN(TestTestData)
#include "test_test_data.moc"
