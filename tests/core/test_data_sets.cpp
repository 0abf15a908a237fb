// Fill data sets: file names and the value each parameter slot gets from a set.

#include "core/protocol/parameter_apply.h"
#include "core/record/record_decoder.h"
#include "core/record/stored_value.h"
#include "core/service/data_sets.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <unistd.h>

using namespace netvora;

// Lets std::optional<std::string> be a QTest column type and be read with QFETCH.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// A MAC text with colons; sets 1, 3 and 4 are expected to give it without colons, "02005E123456",
// for slot 0.
constexpr const char *kMacSlot = "02:00:5E:12:34:56";

// A data set as an operator writes it: keys "0" and "1" to "32", key 29 a model of its own.
std::string FullDataSet()
{
    // Key 0 holds a server name of the file's own, which set 1 puts aside for the MAC text in
    // fillKyra820.
    std::string text = "[Default]\r\n0=FromFile\r\n";
    for (int slot = 1; slot <= 32; ++slot)
        text += std::to_string(slot) + "=" +
                (slot == 29 ? "File-Model" : "v" + std::to_string(slot)) + "\r\n";
    return text;
}

} // namespace

class TestDataSets : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void readValue_data();
    void readValue();
    void missingFile_data();
    void missingFile();
    void fullSetInSlotOrder();
    void fillKyra820();
    void sizeBound_data();
    void sizeBound();
    void shippedExample_data();
    void shippedExample();
};

void TestDataSets::fileName_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QByteArray>("name");
    // Only sets 1 to 4 have a file name; 0 and 5 give an empty name.
    QTest::newRow("1") << 1 << QByteArray("FillDataSet1.ini");
    QTest::newRow("4") << 4 << QByteArray("FillDataSet4.ini");
    QTest::newRow("0 is no set") << 0 << QByteArray("");
    QTest::newRow("5 is no set") << 5 << QByteArray("");
}

void TestDataSets::fileName()
{
    QFETCH(int, set);
    QFETCH(QByteArray, name);
    QCOMPARE(QByteArray::fromStdString(DataSetFileName(set)), name);
}

void TestDataSets::readValue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<std::optional<std::string>>("expected");

    // Covers the file's own server name, a padded value, an empty value, a value of spaces and a
    // key that is only under another section.
    const QByteArray file = "[Default]\r\n0=FileServer\r\n1=  SN-001  \r\n2=\r\n3=   \r\n"
                            "4=192.168.1.9\r\n[Other]\r\n5=elsewhere\r\n";
    const std::optional<std::string> none;

    // For sets 1, 3 and 4, slot 0 is the MAC text without colons whatever key 0 holds; set 2 takes
    // key 0 from the file.
    for (const int set : {1, 3, 4})
        QTest::addRow("set %d: server name is the MAC without colons", set)
            << file << set << 0 << QByteArray(kMacSlot)
            << std::optional<std::string>("02005E123456");
    QTest::newRow("set 2: server name from the file")
        << file << 2 << 0 << QByteArray(kMacSlot) << std::optional<std::string>("FileServer");
    // Without a MAC text, set 1 has no value for slot 0, so nothing is written there.
    QTest::newRow("set 1 without a MAC text: no value") << file << 1 << 0 << QByteArray("") << none;
    QTest::newRow("value trimmed")
        << file << 1 << 1 << QByteArray(kMacSlot) << std::optional<std::string>("SN-001");
    // An empty or all-space value gives no value and leaves the slot as it is, while a key that is
    // missing, or only found under another section, gives "0" and so overwrites the slot.
    QTest::newRow("empty value: slot left alone") << file << 1 << 2 << QByteArray(kMacSlot) << none;
    QTest::newRow("only spaces: slot left alone") << file << 2 << 3 << QByteArray(kMacSlot) << none;
    QTest::newRow("other slots of set 1 from the file")
        << file << 1 << 4 << QByteArray(kMacSlot) << std::optional<std::string>("192.168.1.9");
    QTest::newRow("absent key writes 0")
        << file << 2 << 6 << QByteArray(kMacSlot) << std::optional<std::string>("0");
    QTest::newRow("key of another section is absent")
        << file << 2 << 5 << QByteArray(kMacSlot) << std::optional<std::string>("0");
    // The section name is matched without regard to case, so "[DEFAULT]" is read, while
    // "[default2]" is a different section and its keys count as missing.
    QTest::newRow("no Default section") << QByteArray("[default2]\r\n1=x\r\n") << 2 << 1
                                        << QByteArray(kMacSlot) << std::optional<std::string>("0");
    QTest::newRow("section name in other case")
        << QByteArray("[DEFAULT]\r\n1=x\r\n") << 2 << 1 << QByteArray(kMacSlot)
        << std::optional<std::string>("x");
}

void TestDataSets::readValue()
{
    QFETCH(QByteArray, content);
    QFETCH(int, set);
    QFETCH(int, slot);
    QFETCH(QByteArray, mac);
    QFETCH(std::optional<std::string>, expected);
    // The document is parsed from text in memory, so these rows need no file on disk.
    QCOMPARE(ReadDataSetValue(IniDocument(content.toStdString()), set, slot, mac.toStdString()),
             expected);
}

void TestDataSets::missingFile_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("slot");
    QTest::addColumn<std::optional<std::string>>("expected");
    QTest::newRow("set 1 slot 0 still the MAC")
        << 1 << 0 << std::optional<std::string>("02005E123456");
    QTest::newRow("set 2 slot 0 reads 0") << 2 << 0 << std::optional<std::string>("0");
    QTest::newRow("any other slot reads 0") << 4 << 12 << std::optional<std::string>("0");
}

void TestDataSets::missingFile()
{
    QFETCH(int, set);
    QFETCH(int, slot);
    QFETCH(std::optional<std::string>, expected);
    // The directory is new and empty, so the path names a file that does not exist.
    QTemporaryDir dir;
    const std::string path =
        dir.filePath(QString::fromStdString(DataSetFileName(set))).toStdString();
    // The path form reads a missing file as a set with no keys: slot 0 of set 1 is still the MAC
    // text and every other slot reads "0".
    QCOMPARE(ReadDataSetValue(path, set, slot, kMacSlot), expected);
}

void TestDataSets::fullSetInSlotOrder()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("FillDataSet2.ini").toStdString();
    // The temporary stream is closed at the end of this statement, before LoadDataSet opens the
    // file; the keys are out of order and key 3 is empty.
    std::ofstream(path, std::ios::binary) << "[Default]\r\n7=last\r\n0=first\r\n3=\r\n";
    const LoadedIni file = LoadDataSet(path);
    QVERIFY(file.document);
    // Slots come back in order from 0 to 8 whatever their order in the file: slot 3 is left out
    // for its empty value and each missing key reads "0", 8 values in all.
    const auto values = ReadDataSetValues(*file.document, 2, 9, kMacSlot);
    const std::vector<SlotValue> expected = {
        {0, "first"}, {1, "0"}, {2, "0"}, {4, "0"}, {5, "0"}, {6, "0"}, {7, "last"}, {8, "0"},
    };
    QCOMPARE(values, expected);
}

void TestDataSets::fillKyra820()
{
    // "Fill Kyra-820": set 1 from the file, then the model number is its own text whatever key 29
    // holds.
    const auto button =
        std::find_if(kFillButtons.begin(), kFillButtons.end(),
                     [](const FillButton &b) { return b.caption == "Fill Kyra-820"; });
    QVERIFY(button != kFillButtons.end());
    QCOMPARE(button->dataSet, 1);
    QCOMPARE(button->modelText, std::string_view("Kyra-820"));

    // No key of the full set is empty, so no slot is left out and each index into values equals
    // its slot.
    const auto values = ReadDataSetValues(IniDocument(FullDataSet()), button->dataSet,
                                          kParameterSlotCount, kMacSlot);
    QCOMPARE(values.size(), std::size_t(kParameterSlotCount));
    QCOMPARE(values[kServerNameSlot], (SlotValue{kServerNameSlot, "02005E123456"}));
    // The reader still returns the file's key 29 text; the button's own model text is checked here
    // only as a field of the button.
    QCOMPARE(values[kModelNumberSlot], (SlotValue{kModelNumberSlot, "File-Model"}));
    QCOMPARE(values.back(), (SlotValue{32, "v32"}));
}

void TestDataSets::sizeBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("1 MiB is read") << qint64(kDataSetMaxBytes) << QByteArray();
    QTest::newRow("one byte more is refused")
        << qint64(kDataSetMaxBytes + 1) << QByteArray("it is larger than 1 MiB");
}

void TestDataSets::sizeBound()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    const std::string path = dir.filePath("FillDataSet2.ini").toStdString();
    std::ofstream(path, std::ios::binary) << "[Default]\r\n5=value\r\n";
    // The file is exactly size bytes, its two keys at the start and zero bytes after them.
    QCOMPARE(::truncate(path.c_str(), size), 0); // the rest is zero bytes, without disk blocks

    const LoadedIni file = LoadDataSet(path);
    QCOMPARE(QByteArray::fromStdString(file.reason), reason);
    // A refused file comes with a reason and no document; a file that is read comes with an empty
    // reason and a document.
    QCOMPARE(file.document.has_value(), reason.isEmpty());
    // The path form reads a refused file as a missing one.
    const std::string expected = reason.isEmpty() ? "value" : "0";
    QCOMPARE(ReadDataSetValue(path, 2, 5, kMacSlot), std::optional<std::string>(expected));
}

void TestDataSets::shippedExample_data()
{
    QTest::addColumn<int>("set");
    for (int set = 1; set <= kDataSetCount; ++set)
        QTest::newRow(DataSetFileName(set).c_str()) << set;
}

void TestDataSets::shippedExample()
{
    // The examples installed in share/netvora fill a listed device without an error, write
    // nothing by accident (a missing key would write "0") and only values the device keeps as
    // typed.
    QFETCH(int, set);
    // The examples are read from the source tree, from data/share beside the tests directory.
    const std::string path = QT_TESTCASE_SOURCEDIR "/../data/share/" + DataSetFileName(set);
    const LoadedIni file = LoadDataSet(path);
    QVERIFY2(file.document && !file.document->Text().empty(), path.c_str());
    // Each slot from 0 to kParameterSlotCount − 1 must have a key, since a missing key would make
    // that slot read "0".
    for (int slot = 0; slot < kParameterSlotCount; ++slot)
        QVERIFY2(file.document->Find(kDataSetSection, std::to_string(slot)),
                 qPrintable(QString("key %1 is missing").arg(slot)));

    FoundDeviceTable found;
    AdapterTable adapters;
    ResetFoundTables(found, adapters);
    // One found device, at index 1 of the table, with the MAC text, record version
    // kFragmentVersion and kSegmentedKindTag at kRecordKindOffset of its record, the record that
    // StoredValueProblem and ApplyParametersWhole are given.
    DeviceEntry &device = found.entries[1];
    device.MacText = kMacSlot;
    device.RecordVersion = kFragmentVersion;
    device.DeviceRecord[kRecordKindOffset] = kSegmentedKindTag;
    found.FoundCount = 1;

    const auto values = ReadDataSetValues(*file.document, set, kParameterSlotCount, kMacSlot);
    QVERIFY(!values.empty());
    std::vector<ParameterEdit> edits;
    for (const SlotValue &value : values) {
        // No value may go to a slot that IsReportedSlot names, and each value must pass
        // StoredValueProblem for this device's record.
        QVERIFY2(!IsReportedSlot(value.slot), qPrintable(QString::number(value.slot)));
        const auto problem = StoredValueProblem(value.slot, value.text, device.DeviceRecord);
        QVERIFY2(!problem, qPrintable(QString("slot %1: %2")
                                          .arg(value.slot)
                                          .arg(QString::fromStdString(problem.value_or("")))));
        edits.push_back({value.slot, value.text});
    }
    ParameterTexts texts;
    // All edits are applied to the found table in one call and must not be refused; then SlotText
    // must read each slot back exactly as the data set gave it.
    const auto refused =
        ApplyParametersWhole(found, adapters, texts, kParameterSlotCount, edits, 1);
    QVERIFY2(!refused, refused ? std::string(refused->message).c_str() : "");
    for (const SlotValue &value : values)
        QCOMPARE(SlotText(found.entries[1].DeviceRecord, value.slot), value.text);
}

QTEST_APPLESS_MAIN(TestDataSets)
#include "test_data_sets.moc"
