// A search whose port is held by another program: the failure message, nothing sent, and the
// window usable again at once. With NETVORA_LOOPBACK_ONLY=1 (set for the window tests) no
// datagram can leave this machine even when the port is free.

#include "app/main_window.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/engine_parts.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace netvora;
using netvora::test::DeliverDiscoveryReply;
using netvora::test::Part;
using netvora::test::SetRecordByte;

class TestPortInUse : public QObject
{
    Q_OBJECT

private slots:
    void searchWithDiscoveryPortHeld();
};

void TestPortInUse::searchWithDiscoveryPortHeld()
{
    QVERIFY(LoopbackOnly());
    QUdpSocket holder;
    if (!holder.bind(QHostAddress::AnyIPv4, 8889, QAbstractSocket::DontShareAddress))
        QSKIP("port 8889 is already in use on this machine");

    QTemporaryDir dir;
    QFile settings(dir.filePath("Setting.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[RunMode]\nAdvancedMode=2\n"); // the Simple 1 view with "Search"
    settings.close();
    RunState run;
    run.deviceFamily = kFamilyKyraBox;
    MainWindow window(run, ProgramFiles{dir.path()});
    window.show();
    auto *search = window.findChild<QPushButton *>("Command10");
    auto *any = window.findChild<QRadioButton *>("Option1(0)");
    QTest::mouseClick(any, Qt::LeftButton, {}, QPoint(6, any->height() / 2));

    QString message;
    QTimer::singleShot(0, [&] {
        // Answer the modal box that the search raises.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            message = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(message, QString("C0:Failed to initial UDP connection! Please retry again."));
    QCOMPARE(Part<UdpEndpoint>(window, "UDP8888").state(), 0);
    QVERIFY(!window.findChild<QTimer *>("Timer1")->isActive());

    // The watch finds the cycle ended and gives the controls back.
    QTRY_VERIFY_WITH_TIMEOUT(search->isEnabled(), 5000);
    QCOMPARE(search->text(), QString("Search"));
    QCOMPARE(window.findChild<QLabel *>("Label44")->text(), QString("Found...0 device(s)"));
    QVERIFY(window.findChild<QWidget *>("Frame6")->isEnabled());
    QVERIFY(window.findChild<QWidget *>("Frame15")->isEnabled());

    // Once the port is free the next search runs.
    holder.close();
    message.clear();
    QTest::mouseClick(search, Qt::LeftButton);
    QVERIFY(message.isEmpty());
    QCOMPARE(Part<UdpEndpoint>(window, "UDP8888").state(), 1);
    QCOMPARE(Part<UdpEndpoint>(window, "UDP8888").localPort(), quint16(8889));
    QVERIFY(window.findChild<QTimer *>("Timer1")->isActive());
    window.close();
}

QTEST_MAIN(TestPortInUse)
#include "test_port_in_use.moc"
