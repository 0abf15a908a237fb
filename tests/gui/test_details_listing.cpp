// Replies arriving on the discovery endpoint fill the found-device list; picking a device lists
// its record in the configuration panel. The datagrams are handed to the endpoint's arrival
// signal directly, so nothing goes over a network.

#include "app/main_window.h"
#include "core/record/device_record.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/replies.h"
#include "support/tool_window.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace netvora;

using namespace netvora::test;

namespace {

// Checks that discovery replies become rows in the found-device list and that picking a row lists
// the device's record. Each test opens a fresh tool window through ToolWindow in init and closes
// it in cleanup. Datagrams built with Fragment, Put and ShortReply are passed to Arrive, and the
// results are read back through the window's named lists and labels and the engine's run state. A
// device answers either with numbered fragments 0, 1 and 2 of 1008, 982 and 845 bytes, or with one
// 98-byte short reply.
constexpr Mac kMacA = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
constexpr Mac kMacB = {0xAA, 0xBB, 0xCC, 0x00, 0x11, 0x22};

} // namespace

class TestDetailsListing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void segmentedDevice();
    void fragmentZeroOnly();
    void compactDeviceClearsLeftovers();
    void receptionErrorsShowInStatusLine();
    void deviceTextIsPlain_data();
    void deviceTextIsPlain();
    void namesAndValuesScrollTogether_data();
    void namesAndValuesScrollTogether();

private:
    // Hands a datagram to the endpoint's arrival signal via ToolWindow, so parsing and list
    // updates run synchronously before the next line.
    void Arrive(const QByteArray &datagram) { m_tool.Deliver(datagram); }
    QListWidget *List(const char *name) { return m_tool.Window().findChild<QListWidget *>(name); }
    QString Text(const char *label) { return m_tool.Window().findChild<QLabel *>(label)->text(); }
    // Clicks the centre of a found-device row with the mouse, so selection goes through the same
    // handlers as a user's click rather than through setCurrentRow.
    void Click(int row)
    {
        QListWidget *list1 = List("List1");
        const QRect rect = list1->visualItemRect(list1->item(row));
        QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, rect.center());
    }

    ToolWindow m_tool;
};

void TestDetailsListing::init()
{
    // Every test starts in the advanced view of the KyraBox family; deviceTextIsPlain reopens the
    // window with other settings.
    m_tool.Open(kFamilyKyraBox, "[RunMode]\nAdvancedMode=1\n");
    m_tool.ResetTables();
}

void TestDetailsListing::cleanup()
{
    m_tool.Close();
}

void TestDetailsListing::segmentedDevice()
{
    QByteArray f0 = Fragment(kMacA, 0, 1008);
    Put(f0, kServerNameOffset, "ABC");
    f0[kDhcpOffset] = 1;
    Put(f0, kIpAddressOffset, QByteArray("\xC0\xA8\x01\x02", 4));
    Put(f0, kHardwareIdOffset, "PCB-5501-LP");
    // The port is stored low byte first: 0x0F * 256 + 0xA0 = 4000, which the value list later
    // shows.
    f0[kTcpUdpPortOffset] = static_cast<char>(0xA0);
    f0[kTcpUdpPortOffset + 1] = 0x0F;
    f0[kBaudRateOffset] = 12;
    f0[kMaxConnectionsOffset] = 7;
    Put(f0, kMakerSerialOffset, "TS-77");
    QByteArray f2 = Fragment(kMacA, 2, 845);
    // Record offsets past fragments 0 and 1 (1008 + 982 = 1990 bytes) are written into fragment 2
    // shifted down by 1990.
    Put(f2, kFirmwareVersionOffset - 1990, "1.2.3");
    Put(f2, kFirmwareDateOffset - 1990, "2010/01/01");
    f2[kLinkInStatusOffset - 1990] = 3;
    f2[kPortStatusOffset - 1990] = 1;
    // Fragments arrive in order 0, 1, 2; the record is complete only after fragment 2.
    Arrive(f0);
    Arrive(Fragment(kMacA, 1, 982));
    Arrive(f2);
    Arrive(f0); // a repeated answer updates its row, no new list item

    QListWidget *list1 = List("List1");
    QCOMPARE(list1->count(), 1);
    QCOMPARE(list1->item(0)->text(), QString("00:1A:2B:3C:4D:5E"));
    Click(0);
    // The engine's index is one-based: list row 0 selects entry 1.
    QCOMPARE(int(m_tool.Window().DeviceEngine().state().found.SelectedDeviceIndex), 1);
    QListWidget *names = List("List4");
    QListWidget *values = List("List5");
    // A segmented record lists 33 parameters, against 11 for a short reply in
    // compactDeviceClearsLeftovers.
    QCOMPARE(names->count(), 33);
    QCOMPARE(values->count(), 33);
    QCOMPARE(names->item(12)->text(), QString("Baud rate:"));
    // Rows 1 and 2 were left unset in the fragment, so they list as empty text.
    const QStringList expected = {"ABC", "", "", "Enable", "192.168.1.2"};
    for (int k = 0; k < expected.size(); ++k)
        QCOMPARE(values->item(k)->text(), expected[k]);
    QCOMPARE(values->item(7)->text(), QString("00:1A:2B:3C:4D:5E"));
    QCOMPARE(values->item(10)->text(), QString("PCB-5501-LP"));
    QCOMPARE(values->item(12)->text(), QString("115200"));
    QCOMPARE(values->item(24)->text(), QString("4000"));
    // The stored maximum of 7 connections is listed as 8.
    QCOMPARE(values->item(27)->text(), QString("8"));
    QCOMPARE(Text("Label17"), QString("ABC"));
    QCOMPARE(Text("Label7"), QString("00:1A:2B:3C:4D:5E"));
    QCOMPARE(Text("Label9x"), QString("1.2.3 & 2010/01/01"));
    QCOMPARE(Text("Label11"), QString("3)100/Full Duplex"));
    QCOMPARE(Text("Label58"), QString("0)10/Half Duplex"));
    QCOMPARE(Text("Label13"), QString("TS-77"));
    QCOMPARE(Text("Label15"), QString("Connected"));
    QVERIFY(m_tool.Window().findChild<QWidget *>("Frame1")->isVisible());

    // A click on the row already selected lists the record afresh.
    values->item(0)->setText("edited");
    Click(0);
    QCOMPARE(values->item(0)->text(), QString("ABC"));

    // A parameter picked in the name list is picked in the value list too.
    names->setCurrentRow(5);
    QCOMPARE(values->currentRow(), 5);
}

void TestDetailsListing::fragmentZeroOnly()
{
    // Only fragment 0 arrives, yet the device gets a row and a full 33-line listing; the fields
    // kept in fragment 2 fall back to blank firmware text and zero statuses.
    Arrive(Fragment(kMacB, 0, 1008));
    Click(0);
    QCOMPARE(List("List5")->count(), 33);
    QCOMPARE(Text("Label9x"), QString(" & "));
    QCOMPARE(Text("Label11"), QString("0)10/Half Duplex"));
    QCOMPARE(Text("Label58"), QString("0)10/Half Duplex"));
    QCOMPARE(Text("Label15"), QString("Not Connected"));
}

void TestDetailsListing::compactDeviceClearsLeftovers()
{
    // The row first held a segmented record (a longer record from an earlier answer) ...
    QByteArray f1 = Fragment(kMacA, 1, 982);
    // A nonzero byte in the longer record, which the later short reply must clear.
    f1[500] = 0x77;
    Arrive(Fragment(kMacA, 0, 1008));
    Arrive(f1);
    // ... and now the device answers with a short reply, which overwrites bytes 0..97 only.
    Arrive(ShortReply(kMacA));
    QCOMPARE(List("List1")->count(), 1);
    // Read before any click: the short reply fills this label on arrival alone.
    QCOMPARE(Text("Label21"), QString("2"));
    Click(0);
    QCOMPARE(List("List4")->count(), 11);
    QCOMPARE(List("List5")->count(), 11);
    QCOMPARE(List("List4")->item(2)->text(), QString("Serial No."));
    QCOMPARE(List("List5")->item(0)->text(), QString("Rack 7"));
    QCOMPARE(List("List5")->item(1)->text(), QString("PCB-5502-A"));
    QCOMPARE(List("List5")->item(3)->text(), QString("00:1A:2B:3C:4D:5E"));
    QCOMPARE(List("List5")->item(4)->text(), QString("192.168.1.5"));
    // Eight zero bytes formatted as dotted decimal.
    QCOMPARE(List("List5")->item(7)->text(), QString("0.0.0.0.0.0.0.0"));
    QCOMPARE(List("List5")->item(10)->text(), QString("CHK12345"));
    // A short reply carries no firmware or status fields, so these labels show N/A instead of
    // values.
    for (const char *label : {"Label9x", "Label11", "Label58", "Label15"})
        QCOMPARE(Text(label), QString("N/A"));
    const DeviceRecord &record =
        m_tool.Window().DeviceEngine().state().found.entries[1].DeviceRecord;
    // Offsets 98..2834 cover the rest of the 2835-byte record (1008 + 982 + 845); all must be zero
    // after the short reply.
    for (int offset = 98; offset <= 2834; ++offset)
        QCOMPARE(int(record[offset]), 0);
}

void TestDetailsListing::receptionErrorsShowInStatusLine()
{
    auto *status = m_tool.Window().findChild<QLabel *>("Label54(1)");
    // Five bytes: neither the 98-byte short reply length nor the leading "P" of a fragment, so the
    // status line stays at "Ready".
    Arrive(QByteArray("stray")); // neither 98 bytes nor "P": ignored without a trace
    QCOMPARE(status->text(), QString("Ready"));
    Arrive(QByteArray("P\x01\x02", 3)); // starts like a fragment, too short
    QCOMPARE(status->text(), QString("Error occured when connecting device!"));
    QCOMPARE(status->property("foreColour").toInt(), 255);
    QCOMPARE(List("List1")->count(), 0);
    // A fragment 1 cut to 500 of its 982 bytes is rejected and adds no row.
    Arrive(Fragment(kMacA, 1, 500)); // a fragment too short for its bytes takes no row
    QCOMPARE(List("List1")->count(), 0);
}

// A device's text that looks like markup is shown as it is, in every view: every label of the
// window is plain text, and the labels that show the device's name show the tags themselves.
void TestDetailsListing::deviceTextIsPlain_data()
{
    // Each row reopens the window with its own settings; an empty settings text gives the Simple 2
    // view.
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("advanced view") << QByteArray("[RunMode]\nAdvancedMode=1\n");
    QTest::newRow("Simple 1 view") << QByteArray("[RunMode]\nAdvancedMode=2\n");
    QTest::newRow("Simple 2 view") << QByteArray();
}

void TestDetailsListing::deviceTextIsPlain()
{
    QFETCH(QByteArray, settings);
    // Closes the window that init opened before reopening it with this row's view settings.
    m_tool.Close();
    m_tool.Open(kFamilyKyraBox, settings);
    m_tool.ResetTables();
    // Text that a rich-text label would render as bold and an image tag; plain labels must show it
    // as given.
    const QByteArray name = "<b>X</b><img s>";
    QByteArray f0 = Fragment(kMacA, 0, 1008);
    Put(f0, kServerNameOffset, name);
    Put(f0, kHardwareIdOffset, "PCB-5502-K1");
    Arrive(f0);
    Arrive(Fragment(kMacA, 1, 982));
    Arrive(Fragment(kMacA, 2, 845));
    // Lists entry 1 through the engine directly as well as by the click below, so views that list
    // on either path are covered.
    m_tool.Window().DeviceEngine().listDevice(1);
    Click(0);
    // Checks each label in the window, naming the failing one in the message.
    for (QLabel *label : m_tool.Window().findChildren<QLabel *>())
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    QCOMPARE(Text("Label17"), QString::fromLatin1(name));
}

void TestDetailsListing::namesAndValuesScrollTogether_data()
{
    QTest::addColumn<QString>("scroll");
    QTest::addColumn<bool>("longValue");
    // Twelve rows: six ways of scrolling, each with a short server name and with a 60-character
    // one that is wider than the value list.
    for (bool longValue : {false, true}) {
        for (const char *scroll : {"wheel on names", "wheel on values", "values scroll bar",
                                   "names scroll bar", "End key in values", "Page Down in names"})
            QTest::addRow("%s%s", scroll, longValue ? ", a value wider than its list" : "")
                << QString(scroll) << longValue;
    }
}

void TestDetailsListing::namesAndValuesScrollTogether()
{
    QFETCH(QString, scroll);
    QFETCH(bool, longValue);
    QByteArray f0 = Fragment(kMacA, 0, 1008);
    Put(f0, kServerNameOffset, longValue ? QByteArray(60, 'W') : QByteArray("ABC"));
    Put(f0, kHardwareIdOffset, "PCB-5502-K1");
    Arrive(f0);
    Arrive(Fragment(kMacA, 1, 982));
    Arrive(Fragment(kMacA, 2, 845));
    Click(0);
    QListWidget *names = List("List4");
    QListWidget *values = List("List5");
    QVERIFY(names->count() > 0 && names->count() == values->count());
    // Lets pending layout run so the scroll bars have their ranges before scrolling.
    QApplication::processEvents();

    // Builds a vertical wheel event of the given notches; 120 units is one wheel step in Qt, and a
    // negative y delta scrolls down.
    auto wheel = [](QListWidget *list, int notches) {
        const QPoint at = list->viewport()->rect().center();
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), {}, {0, -120 * notches},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &event);
    };
    if (scroll == "wheel on names")
        wheel(names, 4);
    else if (scroll == "wheel on values")
        wheel(values, 4);
    else if (scroll == "values scroll bar")
        values->verticalScrollBar()->setValue(values->verticalScrollBar()->maximum());
    else if (scroll == "names scroll bar")
        names->verticalScrollBar()->setValue(names->verticalScrollBar()->maximum() / 2);
    // The first key picks the first row, the second moves on.
    else if (scroll == "End key in values")
        QTest::keyClick(values, Qt::Key_End), QTest::keyClick(values, Qt::Key_End);
    else
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(names, Qt::Key_PageDown);
    // Delivers any queued scroll updates so both lists have settled before they are compared.
    QApplication::processEvents();

    // Both lists are meant to be at the same position, so a zero value means the scroll did
    // nothing and the comparison below would pass trivially.
    QVERIFY2(names->verticalScrollBar()->value() > 0, "the lists did not scroll");
    // The same row at the same height in both lists, at the top and at the bottom of the view.
    for (int y : {1, names->viewport()->height() - 2}) {
        const QModelIndex name = names->indexAt(QPoint(1, y));
        const QModelIndex value = values->indexAt(QPoint(1, y));
        QVERIFY2(name.row() == value.row(),
                 qPrintable(QStringLiteral("at y %1: name row %2 beside value row %3")
                                .arg(y)
                                .arg(name.row())
                                .arg(value.row())));
        // Matching rows are also required to sit at the same pixel height, not merely overlap the
        // probe point.
        if (name.isValid())
            QCOMPARE(names->visualRect(name).top(), values->visualRect(value).top());
    }
}

QTEST_MAIN(TestDetailsListing)
#include "test_details_listing.moc"
