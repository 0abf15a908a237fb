// Whether a typed value is what the device will hold: values the editor takes but the record
// cannot keep as typed are told apart from those it keeps (in their plain form for numbers and
// addresses).

#include "core/record/device_record.h"
#include "core/record/record_decoder.h"
#include "core/record/stored_value.h"

#include <QTest>
#include <memory>

using namespace netvora;

// Data-driven test: problems_data() fills one row per case, and Qt Test runs problems() once for
// each row with that row's slot, typed text and expected message fragment.
class TestStoredValue : public QObject
{
    Q_OBJECT

private slots:
    void problems_data();
    void problems();
};

void TestStoredValue::problems_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("problem"); // empty: stored as typed (or in its plain form)

    QTest::newRow("name") << kServerNameSlot << QByteArray("Hall-A") << QByteArray();
    QTest::newRow("name of 16") << kServerNameSlot << QByteArray(16, 'x') << QByteArray();
    // Sixteen characters still pass in the row above, so the seventeenth character is what makes
    // the server name too long.
    QTest::newRow("name of 17 is cut")
        << kServerNameSlot << QByteArray(17, 'x') << QByteArray("at most 16 characters");
    QTest::newRow("company of 48") << kCompanyNameSlot << QByteArray(48, 'c') << QByteArray();
    QTest::newRow("company of 49")
        << kCompanyNameSlot << QByteArray(49, 'c') << QByteArray("at most 48 characters");
    QTest::newRow("control character")
        << kPasswordSlot << QByteArray("a\tb") << QByteArray("control characters");
    QTest::newRow("address") << kIpAddressSlot << QByteArray("10.0.0.1") << QByteArray();
    // The address is padded with leading zeros in every part, yet the row expects no problem.
    QTest::newRow("address with leading zeros")
        << kGatewaySlot << QByteArray("010.000.000.001") << QByteArray();
    QTest::newRow("address of three parts")
        << kIpAddressSlot << QByteArray("10.0.0") << QByteArray("four numbers");
    QTest::newRow("address part 256")
        << kNetmaskSlot << QByteArray("255.255.256.0") << QByteArray("four numbers");
    QTest::newRow("baud in the list") << kBaudRateSlot << QByteArray("115200") << QByteArray();
    // The match is on a substring, so the refused baud rate's message only has to list 110 and 300
    // first, in that order.
    QTest::newRow("baud not in the list")
        << kBaudRateSlot << QByteArray("1234") << QByteArray("not one of: 110, 300");
    QTest::newRow("DHCP other than the choices")
        << kDhcpSlot << QByteArray("On") << QByteArray("not one of: Enable, Disable");
    // "even" in lower case is refused, so the allowed parity choices are matched with case
    // counting.
    QTest::newRow("parity, wrong case")
        << kParitySlot << QByteArray("even") << QByteArray("not one of");
    QTest::newRow("data/stop bits that read back")
        << kDataStopBitsSlot << QByteArray("8-1") << QByteArray();
    // "6-2" is a value the editor lets through, but the expected message says it would not read
    // back the same once stored.
    QTest::newRow("data/stop bits that do not read back")
        << kDataStopBitsSlot << QByteArray("6-2") << QByteArray("stored, it would");
    QTest::newRow("port") << kTcpUdpPortSlot << QByteArray("4001") << QByteArray();
    QTest::newRow("port with a leading zero")
        << kTcpUdpPortSlot << QByteArray("04001") << QByteArray();
    QTest::newRow("port beyond 65535")
        << kTcpUdpPortSlot << QByteArray("65536") << QByteArray("0 to 65535");
    QTest::newRow("serial port beyond the list")
        << kSerialPortSlot << QByteArray("17") << QByteArray("not one of");
    QTest::newRow("MAC address") << kMacAddressSlot << QByteArray("02:00:5E:00:00:01")
                                 << QByteArray("not stored");
    // The slot count itself is used as the slot number, and the expected message says no such
    // parameter exists.
    QTest::newRow("no such slot") << kParameterSlotCount << QByteArray("x")
                                  << QByteArray("no such parameter");
}

void TestStoredValue::problems()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, problem);
    // Each row checks against a freshly constructed record, so no value stored by one row can
    // affect another.
    auto record = std::make_unique<DeviceRecord>();
    const auto found = StoredValueProblem(slot, text.toStdString(), *record);
    // An empty expected fragment means no problem may be reported; QVERIFY2 prints the unexpected
    // message if one comes back.
    if (problem.isEmpty()) {
        QVERIFY2(!found, found ? found->c_str() : "");
        return;
    }
    QVERIFY(found);
    // A substring match lets a row pin only the key phrase, so the rest of the wording can change
    // without breaking the test.
    QVERIFY2(QByteArray::fromStdString(*found).contains(problem), found->c_str());
}

// Expands to a main() that creates a QCoreApplication without a GUI and runs every private slot of
// TestStoredValue.
QTEST_GUILESS_MAIN(TestStoredValue)
#include "test_stored_value.moc"
