// The checks of plan apply (and rollback) that come before anything is sent: the table's
// columns and MAC addresses, each changed cell against its device (the same check as set's),
// and the addresses the devices end with. Every bad cell is found, not only the first.

#include "cli/parameter_edits.h"
#include "cli/plan_checks.h"
#include "core/record/record_decoder.h"

#include <QTest>

using namespace netvora;
using namespace netvora::cli;

namespace {

QString CellText(const BadCell &cell)
{
    return QString("%1/%2 %3 \"%4\": %5")
        .arg(cell.row)
        .arg(cell.line)
        .arg(cell.column, cell.value, cell.reason);
}

// Keeps the order in which the checker reports cells, so each comparison also checks that order.
QStringList CellTexts(const std::vector<BadCell> &cells)
{
    QStringList texts;
    for (const BadCell &cell : cells)
        texts << CellText(cell);
    return texts;
}

// The devices of the address checks, by letter: 02:00:5E:00:00:0A at 10.0.0.1, and so on.
DeviceSummary Device(QChar letter)
{
    DeviceSummary device;
    device.mac = QString("02:00:5E:00:00:0%1").arg(letter);
    device.ip = QString("10.0.0.%1").arg(letter.unicode() - 'A' + 1);
    // Segmented is the kind that planCell's rows do not refuse as short form; rows that need a
    // compact device set the kind themselves.
    device.kind = "segmented";
    return device;
}

} // namespace

// Qt Test class covering the plan checks in turn: the table and its header, cell decoding, the
// spreadsheet formula guard, per-value edit checks, per-cell checks and address clashes.
class TestCliPlanChecks : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void cellValue_data();
    void cellValue();
    void formulaGuard_data();
    void formulaGuard();
    void editProblem_data();
    void editProblem();
    void planCell_data();
    void planCell();
    void addressClashes_data();
    void addressClashes();
};

void TestCliPlanChecks::table_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QList<int>>("expectedSlots"); // per column after "mac"
    QTest::addColumn<QStringList>("bad");          // row/line column "value": reason

    const QString first = "0/1  \"\": the first column must be \"mac\"";
    const auto unknown = [](const QString &key) {
        return QString("0/1  \"\": unknown column \"%1\" (plan template lists the columns)")
            .arg(key);
    };
    // Parameter columns can come in any order after mac, and each data row may write its MAC
    // address in any form MacDigits accepts.
    QTest::newRow("parameters in any order, MAC addresses in any form")
        << QByteArray("mac,ip_address,server_name\n02:00:5E:00:00:01,10.0.0.9,\n"
                      "0200.5e00.0002,,Hall\n02-00-5e-00-00-03,,\n")
        << QList<int>{kIpAddressSlot, kServerNameSlot} << QStringList{};
    QTest::newRow("header cells with spaces around")
        << QByteArray(" mac , baud_rate \n02:00:5E:00:00:01,9600\n") << QList<int>{kBaudRateSlot}
        << QStringList{};
    QTest::newRow("no parameter columns")
        << QByteArray("mac\n02:00:5E:00:00:01\n") << QList<int>{} << QStringList{};
    QTest::newRow("no rows") << QByteArray("mac,netmask\n") << QList<int>{kNetmaskSlot}
                             << QStringList{};
    // Checking goes on after a bad header: the misplaced first column, "mac" as an unknown
    // parameter column, and a first-column cell that is no MAC address are all reported, and the
    // unknown column's slot is -1.
    QTest::newRow("mac not first")
        << QByteArray("server_name,mac\nHall,02:00:5E:00:00:01\n") << QList<int>{-1}
        << QStringList{first, unknown("mac"), "1/2 mac \"Hall\": no MAC address"};
    // Plan columns take only keys the editor changes: keys a device only reports, such as
    // mac_address and hardware_serial, and slot numbers that set would accept, such as "0", are
    // unknown columns here.
    QTest::newRow("a parameter the device reports")
        << QByteArray("mac,mac_address\n") << QList<int>{-1} << QStringList{unknown("mac_address")};
    QTest::newRow("a parameter the editor does not change")
        << QByteArray("mac,hardware_serial\n") << QList<int>{-1}
        << QStringList{unknown("hardware_serial")};
    QTest::newRow("a slot number")
        << QByteArray("mac,0\n") << QList<int>{-1} << QStringList{unknown("0")};
    QTest::newRow("a key in other letters")
        << QByteArray("mac,Netmask\n") << QList<int>{-1} << QStringList{unknown("Netmask")};
    // Only the mac header ignores case; "Netmask" is still refused, and bad cells are reported
    // under the column name "mac" in lower case.
    QTest::newRow("the MAC column in any case, as spreadsheets write it")
        << QByteArray("MAC,netmask\n02:00:5E:00:00:01,\nnone,\n") << QList<int>{kNetmaskSlot}
        << QStringList{"2/3 mac \"none\": no MAC address"};
    // A repeated column keeps its slot in every position of columnSlots but is reported once, as a
    // problem with the table.
    QTest::newRow("one column twice") << QByteArray("mac,netmask,gateway,netmask\n")
                                      << QList<int>{kNetmaskSlot, kGatewaySlot, kNetmaskSlot}
                                      << QStringList{"0/1  \"\": column \"netmask\" appears twice"};
    QTest::newRow("no MAC address")
        << QByteArray("mac,netmask\nrack-07,255.0.0.0\n") << QList<int>{kNetmaskSlot}
        << QStringList{"1/2 mac \"rack-07\": no MAC address"};
    QTest::newRow("an empty MAC cell")
        << QByteArray("mac,netmask\n,255.0.0.0\n") << QList<int>{kNetmaskSlot}
        << QStringList{"1/2 mac \"\": no MAC address"};
    // Duplicate devices are found by their twelve digits, so "02005e000001" in row 3 matches row 1
    // written with colons, and the report names the earlier row.
    QTest::newRow("one device twice, in two forms")
        << QByteArray("mac,netmask\n02:00:5E:00:00:01,\n02:00:5E:00:00:02,\n02005e000001,\n")
        << QList<int>{kNetmaskSlot} << QStringList{"3/4 mac \"02005e000001\": also in row 1"};
    QTest::newRow("rows told with the line they are on")
        << QByteArray("mac\n\n02:00:5E:00:00:01\n\nnone\n") << QList<int>{}
        << QStringList{"2/5 mac \"none\": no MAC address"};
    // All faults are reported together: "ip" as an unknown column, "x" as no MAC address, and row
    // 3 repeating row 2; "ip_address" is accepted and gets its slot.
    QTest::newRow("every bad cell")
        << QByteArray("mac,ip,ip_address\nx,1,\n02:00:5E:00:00:01,2,\n02-00-5E-00-00-01,3,\n")
        << QList<int>{-1, kIpAddressSlot}
        << QStringList{unknown("ip"), "1/2 mac \"x\": no MAC address",
                       "3/4 mac \"02-00-5E-00-00-01\": also in row 2"};
}

void TestCliPlanChecks::table()
{
    QFETCH(QByteArray, csv);
    QFETCH(QList<int>, expectedSlots);
    QFETCH(QStringList, bad);
    // The CSV must parse before the plan checks run; if it does not, QVERIFY2 prints the reader's
    // error.
    const CsvReadResult read = ReadCsv(csv.toStdString());
    QVERIFY2(read.table, read.error.c_str());
    std::vector<int> columnSlots;
    // CheckPlanTable returns the bad cells and fills columnSlots with one entry per column after
    // mac, -1 where the column names no parameter.
    QCOMPARE(CellTexts(CheckPlanTable(*read.table, &columnSlots)), bad);
    QCOMPARE(QList<int>(columnSlots.begin(), columnSlots.end()), expectedSlots);
}

// In both columns "-" stands for absence: a parameter the device does not list, or a cell that
// writes nothing.
void TestCliPlanChecks::cellValue_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("current"); // what the device lists; "-": no such parameter
    QTest::addColumn<QString>("written"); // "-": left as it is

    // An empty cell always leaves the parameter as it is; the literal "<empty>" is how a plan asks
    // for an empty text.
    QTest::newRow("an empty cell leaves a text") << ""
                                                 << "Hall"
                                                 << "-";
    QTest::newRow("an empty cell leaves an empty text") << ""
                                                        << ""
                                                        << "-";
    QTest::newRow("the listed value leaves it") << "Hall"
                                                << "Hall"
                                                << "-";
    QTest::newRow("another value is written") << "Dock"
                                              << "Hall"
                                              << "Dock";
    QTest::newRow("the empty-text cell empties a text") << "<empty>"
                                                        << "Hall"
                                                        << "";
    // A cell writes nothing when either its own text or the empty text it stands for equals what
    // the device lists, so "<empty>" leaves both "" and a device whose text is literally
    // "<empty>".
    QTest::newRow("the empty-text cell leaves an empty text") << "<empty>"
                                                              << ""
                                                              << "-";
    QTest::newRow("a device named as the empty-text cell is left") << "<empty>"
                                                                   << "<empty>"
                                                                   << "-";
    // When the device lists no such parameter nothing can match, so "<empty>" writes an empty
    // text.
    QTest::newRow("the empty-text cell for a parameter the device lacks") << "<empty>"
                                                                          << "-"
                                                                          << "";
    // The marker is case-sensitive: "<EMPTY>" is an ordinary text and is written as typed.
    QTest::newRow("only the exact cell") << "<EMPTY>"
                                         << "Hall"
                                         << "<EMPTY>";
}

void TestCliPlanChecks::cellValue()
{
    QFETCH(QString, cell);
    QFETCH(QString, current);
    QFETCH(QString, written);
    // "-" becomes nullopt so that a parameter the device lacks stays distinct from one it lists
    // with an empty text.
    const auto listed = current == "-" ? std::nullopt : std::optional<QString>(current);
    const std::optional<QString> value = PlanCellValue(cell, listed);
    QCOMPARE(value.value_or("-"), written);
}

// A device's text that a spreadsheet would take for a formula is written to the template behind
// a quote; the unchanged template then changes nothing, and an edited cell writes its text.
void TestCliPlanChecks::formulaGuard_data()
{
    // TemplateCell puts a quote before a text that begins with =, +, -, @, a tab, a carriage
    // return or a quote, and leaves a text unchanged when such a character comes only later.
    QTest::addColumn<QString>("text"); // what the device lists
    QTest::addColumn<QString>("cell"); // what the template writes

    QTest::newRow("plain text") << "Hall"
                                << "Hall";
    QTest::newRow("equals sign") << "=HYPERLINK(\"http://x\")"
                                 << "'=HYPERLINK(\"http://x\")";
    QTest::newRow("plus") << "+1"
                          << "'+1";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at sign") << "@SUM(A1)"
                             << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "'\r=1";
    // A leading quote is doubled, so removing one quote on reading gives back the device's own
    // text.
    QTest::newRow("a leading quote") << "'quoted"
                                     << "''quoted";
    QTest::newRow("a sign later on") << "a=b"
                                     << "a=b";
}

void TestCliPlanChecks::formulaGuard()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    // PlanCellValue removes the one quote TemplateCell added, so an unchanged template cell equals
    // the listed text and writes nothing, while the same cell against another listing writes the
    // device's original text; a quote before an ordinary character, as in "'x", is one
    // TemplateCell never adds, so it stays part of the value.
    QCOMPARE(TemplateCell(text), cell);
    // Unchanged, the template leaves the device as it is.
    QCOMPARE(PlanCellValue(cell, text), std::nullopt);
    // The same cell for a device that lists something else writes exactly the text.
    QCOMPARE(PlanCellValue(cell, QString("other")).value_or("-"), text);
    // A quote the user typed before an ordinary character is the text's own.
    QCOMPARE(PlanCellValue("'x", QString("other")).value_or("-"), QString("'x"));
}

// Each row gives the slot, the typed value, the device generation, the expected problem (empty
// when the value is taken) and the bytes stored when it is taken.
void TestCliPlanChecks::editProblem_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("generation");
    QTest::addColumn<QString>("problem");  // empty: taken
    QTest::addColumn<QByteArray>("bytes"); // what is stored when taken

    const QString adapter = "a second-generation adapter's update does not carry it";
    QTest::newRow("a name") << kServerNameSlot << "Hall-A" << 1 << "" << QByteArray("Hall-A");
    // Values are stored in Latin-1, one byte per character, so "Café" ends in the single byte E9;
    // a character outside Latin-1 is refused.
    QTest::newRow("Latin-1, a byte per character")
        << kServerNameSlot << "Café" << 1 << "" << QByteArray("Caf\xE9");
    QTest::newRow("beyond Latin-1")
        << kServerNameSlot << "Ωmega" << 1 << "not Latin-1 (a character the device cannot store)"
        << QByteArray();
    // The server name takes at most 16 characters, so 17 are refused.
    QTest::newRow("longer than the field")
        << kServerNameSlot << QString(17, 'x') << 1 << "at most 16 characters" << QByteArray();
    QTest::newRow("not one of the choices")
        << kParitySlot << "Strange" << 1 << "not one of: None, Even, Odd, Mark, Space"
        << QByteArray();
    QTest::newRow("a choice") << kParitySlot << "Even" << 1 << "" << QByteArray("Even");
    QTest::newRow("the MAC address is read-only")
        << kMacAddressSlot << "02:00:5E:00:00:01" << 1 << "read-only" << QByteArray();
    QTest::newRow("the hardware serial is read-only")
        << kHardwareSerialSlot << "S-1" << 1 << "read-only" << QByteArray();
    // Checks run in a fixed order: read-only first, then the generation-2 adapter's limit, then
    // the value itself, so a bad parity choice on generation 2 reports the adapter rather than the
    // choices.
    QTest::newRow("read-only before the adapter's rule")
        << kLinkInStatusSlot << "x" << 2 << "read-only" << QByteArray();
    QTest::newRow("adapter: its name")
        << kServerNameSlot << "Hall" << 2 << "" << QByteArray("Hall");
    QTest::newRow("adapter: its address")
        << kIpAddressSlot << "10.0.0.7" << 2 << "" << QByteArray("10.0.0.7");
    QTest::newRow("adapter: no baud rate")
        << kBaudRateSlot << "9600" << 2 << adapter << QByteArray();
    QTest::newRow("adapter's rule before the value's")
        << kParitySlot << "Strange" << 2 << adapter << QByteArray();
    // The device is a LinkPuck: a hardware ID must keep it one.
    QTest::newRow("a hardware ID of its family")
        << kHardwareIdSlot << "PCB-5501-R3" << 1 << "" << QByteArray("PCB-5501-R3");
    // A hardware ID is taken only when it keeps the device's family; IDs of another family or of
    // none are refused with the same message.
    QTest::newRow("a hardware ID of another family")
        << kHardwareIdSlot << "PCB-5502-K1" << 1
        << "not a LinkPuck hardware ID: the device would change its family" << QByteArray();
    QTest::newRow("a hardware ID of no family")
        << kHardwareIdSlot << "XYZ" << 1
        << "not a LinkPuck hardware ID: the device would change its family" << QByteArray();
}

void TestCliPlanChecks::editProblem()
{
    QFETCH(int, slot);
    QFETCH(QString, value);
    QFETCH(int, generation);
    QFETCH(QString, problem);
    QFETCH(QByteArray, bytes);
    // Device A, with the row's generation and a fixed family, is checked against a
    // default-constructed record.
    DeviceSummary device = Device('A');
    device.generation = generation;
    device.family = "LinkPuck";
    const DeviceRecord record{};
    std::string stored;
    // EditProblem returns the problem text and fills stored only when the value is taken; refused
    // rows expect stored to stay empty.
    QCOMPARE(EditProblem(slot, value, device, record, &stored), problem);
    QCOMPARE(QByteArray::fromStdString(stored), bytes);
}

// Each row gives the slot, the value, whether the device lists the parameter, the device kind and
// the expected problem.
void TestCliPlanChecks::planCell_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("listed"); // the device lists the parameter
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");

    QTest::newRow("a value the device takes")
        << kNetmaskSlot << "255.255.0.0" << true << "segmented"
        << "";
    // PlanCellProblem checks in turn whether the device lists the parameter, whether a compact
    // device answers only in short form, and then applies set's EditProblem, whose message comes
    // through unchanged.
    QTest::newRow("a parameter the device does not list")
        << kBaudRateSlot << "9600" << false << "compact"
        << "this device has no such parameter";
    QTest::newRow("a device in short form") << kServerNameSlot << "Hall" << true << "compact"
                                            << "the device answers in short form: read-only here";
    QTest::newRow("set's check follows")
        << kServerNameSlot << QString(17, 'x') << true << "segmented"
        << "at most 16 characters";
}

void TestCliPlanChecks::planCell()
{
    QFETCH(int, slot);
    QFETCH(QString, value);
    QFETCH(bool, listed);
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    DeviceSummary device = Device('A');
    device.kind = kind;
    const DeviceRecord record{};
    std::string bytes;
    // A listed parameter is given an empty current text; these rows depend only on whether it is
    // listed.
    const auto current = listed ? std::optional<QString>("") : std::nullopt;
    QCOMPARE(PlanCellProblem(slot, value, current, device, record, &bytes), problem);
}

void TestCliPlanChecks::addressClashes_data()
{
    // Each plan string is a device letter, a space and one KEY=VALUE assignment.
    QTest::addColumn<QStringList>("plans"); // "<device letter> <key>=<value>" per plan row
    QTest::addColumn<QStringList>("bad");

    // Devices A, B and C are found at 10.0.0.1, .2 and .3.
    QTest::newRow("a free address") << QStringList{"A ip_address=10.0.0.9"} << QStringList{};
    QTest::newRow("the address of a device left as it is")
        << QStringList{"A ip_address=10.0.0.2"}
        << QStringList{"1/2 ip_address \"10.0.0.2\": also the address of 02:00:5E:00:00:0B"};
    // Clashes are judged on the addresses devices end with, so a swap of two addresses is
    // accepted.
    QTest::newRow("two devices swap their addresses")
        << QStringList{"A ip_address=10.0.0.2", "B ip_address=10.0.0.1"} << QStringList{};
    // Both rows that take the same new address are reported, each naming the other device's MAC
    // address.
    QTest::newRow("two devices to one new address")
        << QStringList{"B ip_address=10.0.0.9", "C ip_address=10.0.0.9"}
        << QStringList{"1/2 ip_address \"10.0.0.9\": also the address of 02:00:5E:00:00:0C",
                       "2/3 ip_address \"10.0.0.9\": also the address of 02:00:5E:00:00:0B"};
    // Only rows that change an address are reported: A's name change is not, and B's move clashes
    // with A's unchanged address.
    QTest::newRow("only the device whose address changes")
        << QStringList{"A server_name=Hall", "B ip_address=10.0.0.1"}
        << QStringList{"2/3 ip_address \"10.0.0.1\": also the address of 02:00:5E:00:00:0A"};
}

void TestCliPlanChecks::addressClashes()
{
    QFETCH(QStringList, plans);
    QFETCH(QStringList, bad);
    std::map<QString, QString> finalIp;
    // finalIp starts from each device's found address, keyed by MAC; every plan row that sets
    // ip_address then overwrites its device's entry, which gives the addresses the devices end
    // with.
    for (const QChar letter : QString("ABC"))
        finalIp[Device(letter).mac] = Device(letter).ip;
    std::vector<DevicePlan> devicePlans;
    for (const QString &text : plans) {
        // mid(2) skips the letter and the space; the split is at every "=", so a value here must
        // not contain one.
        const QStringList assignment = text.mid(2).split('=');
        const int slot = SlotOfKey(assignment[0]).value_or(-1);
        DevicePlan plan;
        plan.device = Device(text[0]);
        plan.edits = {{slot, assignment[1].toStdString()}};
        plan.row = static_cast<int>(devicePlans.size()) + 1;
        plan.line = plan.row + 1;
        if (slot == kIpAddressSlot)
            finalIp[plan.device.mac] = assignment[1];
        devicePlans.push_back(plan);
    }
    // AddressClashes compares each planned address with finalIp and returns the clashing cells in
    // the order shown by the expected texts.
    QCOMPARE(CellTexts(AddressClashes(devicePlans, finalIp)), bad);
}

QTEST_GUILESS_MAIN(TestCliPlanChecks)
#include "test_cli_plan_checks.moc"
