// The parameters that set's KEY=VALUE arguments name: slot numbers and the keys show --json
// lists, each slot under either name; what is no key, and a slot given twice under two names,
// is refused before anything is sent, with the message that says which.

#include "cli/parameter_edits.h"
#include "core/record/record_decoder.h"

#include <QTest>

using namespace netvora;
using namespace netvora::cli;

// Qt Test class: each private slot ending in _data fills a table of named rows, and the slot of
// the same name without _data runs once per row and reads that row's columns with QFETCH.
class TestCliKeys : public QObject
{
    Q_OBJECT

private slots:
    void slotOfKey_data();
    void slotOfKey();
    void everyKeyNamesItsSlot();
    void assignments_data();
    void assignments();
    void refused_data();
    void refused();
};

// Each row pairs a typed key with the slot it must resolve to, so that numbers and the keys show
// --json lists are both covered, along with the near misses that must resolve to nothing.
void TestCliKeys::slotOfKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("slot"); // -1: no parameter

    // Numbers are read as decimal slots from 0 to 32: "+4" gives slot 4 and "012" gives slot 12,
    // the baud rate, so a sign or leading zeros are accepted, while "33" and "-1" fall outside the
    // range and give no slot.
    QTest::newRow("first slot by number") << "0" << kServerNameSlot;
    QTest::newRow("last slot by number") << "32" << kLinkOutStatusSlot;
    QTest::newRow("number with a sign") << "+4" << kIpAddressSlot;
    QTest::newRow("number with leading zeros") << "012" << kBaudRateSlot;
    QTest::newRow("slot beyond 32") << "33" << -1;
    QTest::newRow("negative slot") << "-1" << -1;
    QTest::newRow("server name") << "server_name" << kServerNameSlot;
    QTest::newRow("ip address") << "ip_address" << kIpAddressSlot;
    QTest::newRow("remote ip address") << "remote_ip_address" << kRemoteIpSlot;
    // Keys match only exactly as show --json writes them: another case, a prefix such as "ip", the
    // window's row label and a key only a compact record carries all give no slot.
    QTest::newRow("a compact record's own key") << "ipv6_address" << -1;
    QTest::newRow("keys are lower case") << "Server_Name" << -1;
    QTest::newRow("a shortened key") << "ip" << -1;
    QTest::newRow("the window's row name") << "Server name:" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestCliKeys::slotOfKey()
{
    QFETCH(QString, key);
    QFETCH(int, slot);
    // value_or(-1) turns an empty result into -1, so one comparison covers keys that resolve and
    // keys that do not.
    QCOMPARE(SlotOfKey(key).value_or(-1), slot);
}

// show --json lists these keys; each must name its own slot again, so that a value copied from
// show's output goes back where it came from.
void TestCliKeys::everyKeyNamesItsSlot()
{
    // Runs through every slot from 0 to kParameterSlotCount - 1 and checks both names for it; if
    // two slots shared a key, or KeyOf gave a text SlotOfKey refuses, this fails at the first such
    // slot.
    for (int slot = 0; slot < kParameterSlotCount; ++slot) {
        QCOMPARE(SlotOfKey(KeyOf(slot)).value_or(-1), slot);
        QCOMPARE(SlotOfKey(QString::number(slot)).value_or(-1), slot);
    }
}

// Each row holds the argument texts, the slots they must resolve to in the order given, and the
// value kept for each.
void TestCliKeys::assignments_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("expectedSlots");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("by key") << QStringList{"server_name=Hall-A"} << QList<int>{kServerNameSlot}
                            << QStringList{"Hall-A"};
    QTest::newRow("by number and key, in the order given")
        << QStringList{"12=9600", "ip_address=10.0.0.7"}
        << QList<int>{kBaudRateSlot, kIpAddressSlot} << QStringList{"9600", "10.0.0.7"};
    // Only the key is trimmed: " netmask " still names the netmask slot, while everything after
    // the "=" is kept as typed, outer spaces included.
    QTest::newRow("spaces around the key")
        << QStringList{" netmask =255.255.255.0"} << QList<int>{kNetmaskSlot}
        << QStringList{"255.255.255.0"};
    QTest::newRow("the value as typed, spaces kept")
        << QStringList{"server_name= Hall A "} << QList<int>{kServerNameSlot}
        << QStringList{" Hall A "};
    // The text is split at its first "=" only, so "password=a=b" keeps "a=b" as the value, and
    // nothing after the "=" is still a valid assignment with an empty value.
    QTest::newRow("an \"=\" in the value")
        << QStringList{"password=a=b"} << QList<int>{kPasswordSlot} << QStringList{"a=b"};
    QTest::newRow("an empty value")
        << QStringList{"password="} << QList<int>{kPasswordSlot} << QStringList{""};
    // An empty list is not an error: the read succeeds and yields no assignments.
    QTest::newRow("none") << QStringList{} << QList<int>{} << QStringList{};
}

void TestCliKeys::assignments()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, expectedSlots);
    QFETCH(QStringList, values);
    QString error;
    // The result converts to false when the texts are refused, and error then holds the message,
    // which QVERIFY2 prints if a row here is wrongly refused.
    const auto read = ReadAssignments(texts, &error);
    QVERIFY2(read, qPrintable(error));
    QList<int> readSlots;
    QStringList readValues;
    for (const Assignment &assignment : *read) {
        readSlots << assignment.slot;
        readValues << assignment.value;
    }
    QCOMPARE(readSlots, expectedSlots);
    QCOMPARE(readValues, values);
}

// Each row is a list of argument texts that must be refused as a whole, together with the exact
// message.
void TestCliKeys::refused_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message");

    // Builds the unknown-parameter message for a key, so rows only state which key gets reported.
    const auto unknown = [](const QString &key) {
        return QString("unknown parameter \"%1\" (a slot 0..32 or a key that show --json lists, "
                       "such as server_name or ip_address)")
            .arg(key);
    };
    QTest::newRow("no \"=\"") << QStringList{"server_name"} << "\"server_name\" is no KEY=VALUE";
    // A missing key is judged before trimming, so "=Hall" is malformed, whereas " =1" has a key
    // that trims to nothing and is reported as the unknown key "".
    QTest::newRow("no key") << QStringList{"=Hall"} << "\"=Hall\" is no KEY=VALUE";
    QTest::newRow("unknown key") << QStringList{"ip=10.0.0.1"} << unknown("ip");
    QTest::newRow("slot beyond 32") << QStringList{"33=1"} << unknown("33");
    QTest::newRow("blank key") << QStringList{" =1"} << unknown("");
    // One bad argument refuses the whole list even after valid ones, and the message names the
    // misspelt key.
    QTest::newRow("a bad one after good ones")
        << QStringList{"server_name=a", "netmask=255.0.0.0", "gatway=10.0.0.1"}
        << unknown("gatway");
    // Duplicates are found by slot rather than by text: "0" and "server_name" both name slot 0,
    // and the message names the slot by its key, whatever was typed.
    QTest::newRow("one slot by number and key")
        << QStringList{"server_name=a", "0=b"} << "server_name is given twice";
    QTest::newRow("one key twice")
        << QStringList{"baud_rate=9600", "baud_rate=9600"} << "baud_rate is given twice";
}

void TestCliKeys::refused()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QString error;
    // A refused list must convert to false, and error must carry the exact message of the row.
    QVERIFY(!ReadAssignments(texts, &error));
    QCOMPARE(error, message);
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestCliKeys)
#include "test_cli_keys.moc"
