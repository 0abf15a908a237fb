// What a write's verification compares: every record byte the write carried, named by the
// parameter that lists it, or as a stretch of bytes where no parameter shows it; an adapter
// update only on the parameters it carries.

#include "cli/verified_write.h"
#include "core/protocol/packets.h"
#include "core/record/device_record.h"
#include "core/record/record_decoder.h"

#include <QTest>

using namespace netvora;
using namespace netvora::cli;

namespace {

// A record whose every byte is set, with a readable server name.
DeviceRecord SentRecord()
{
    DeviceRecord record{};
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>((i * 13 + 5) & 0xFF);
    const char name[] = "rack-7";
    std::fill_n(record.begin() + kServerNameOffset, 16, 0);
    std::copy_n(name, sizeof name - 1, record.begin() + kServerNameOffset);
    return RecordAsWritten(record);
}

ParameterTexts TextsOf(const DeviceRecord &record)
{
    ParameterTexts texts;
    DecodeSegmentedRecord(record, texts);
    return texts;
}

} // namespace

class TestCliVerification : public QObject
{
    Q_OBJECT

private slots:
    void recordBytes_data();
    void recordBytes();
    void adapterUpdateComparesWhatItCarries();
};

void TestCliVerification::recordBytes_data()
{
    QTest::addColumn<QList<int>>("changed"); // record offsets the device holds otherwise
    QTest::addColumn<QStringList>("keys");   // the differences, in order

    QTest::newRow("as sent") << QList<int>{} << QStringList{};
    QTest::newRow("an unlisted byte") << QList<int>{1500} << QStringList{"record bytes 1500..1500"};
    QTest::newRow("an unlisted stretch, and another")
        << QList<int>{900, 901, 902, 1989}
        << QStringList{"record bytes 900..902", "record bytes 1989..1989"};
    QTest::newRow("the server name: named by its parameter")
        << QList<int>{kServerNameOffset + 1} << QStringList{"server_name"};
    QTest::newRow("bytes the write does not carry are not compared")
        << QList<int>{0, 7, 1008, 1015, 1990, 3000} << QStringList{};
}

void TestCliVerification::recordBytes()
{
    QFETCH(QList<int>, changed);
    QFETCH(QStringList, keys);
    const DeviceRecord sent = SentRecord();
    DeviceRecord got = sent;
    for (const int at : changed)
        got[static_cast<std::size_t>(at)] ^= 0x01;
    const Expectation wanted{TextsOf(sent), sent};
    QStringList found;
    for (const SlotDifference &difference : DifferencesFrom(wanted, TextsOf(got), got))
        found << difference.key;
    QCOMPARE(found, keys);
}

// An adapter update carries the adapter record's parameters only: a difference elsewhere (the
// device's own record fragments) is not the update's.
void TestCliVerification::adapterUpdateComparesWhatItCarries()
{
    const DeviceRecord record = SentRecord();
    ParameterTexts wanted = TextsOf(record);
    ParameterTexts got = wanted;
    got[kBaudRateSlot] = "1200";
    const Expectation adapter{wanted, std::nullopt};
    QVERIFY(DifferencesFrom(adapter, got, record).empty());
    got[kServerNameSlot] = "other";
    const auto differences = DifferencesFrom(adapter, got, record);
    QCOMPARE(differences.size(), std::size_t(1));
    QCOMPARE(differences.front().key, QString("server_name"));
}

QTEST_APPLESS_MAIN(TestCliVerification)
#include "test_cli_verification.moc"
