// The interfaces a search may use: the names a user gives (command line or settings file) and
// the refusals that stop the start. Reads the machine's interfaces only; sends nothing.

#include "net/lan_interfaces.h"

#include <QTest>

using namespace netvora;

class TestLanInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void namesFromText_data();
    void namesFromText();
    void refusedNames_data();
    void refusedNames();
    void noNamesMeansEveryUsableInterface();
};

void TestLanInterfaces::namesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one") << "eth0" << QStringList{"eth0"};
    QTest::newRow("commas and spaces")
        << " eth0, wlan0 ,,enp3s0 " << QStringList{"eth0", "wlan0", "enp3s0"};
    QTest::newRow("spaces only") << "eth0  wlan0" << QStringList{"eth0", "wlan0"};
}

void TestLanInterfaces::namesFromText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(InterfaceNamesFromText(text), names);
}

void TestLanInterfaces::refusedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");
    QTest::newRow("no such interface") << QStringList{"nv-none0"} << "no interface \"nv-none0\"";
    QTest::newRow("loopback") << QStringList{"lo"}
                              << "interface \"lo\" is the loopback: no devices there";
    // One bad name among good ones refuses the whole choice: a search never quietly runs on
    // fewer interfaces than asked for.
    QTest::newRow("bad after good")
        << QStringList{"lo", "nv-none1"} << "interface \"lo\" is the loopback: no devices there";
}

void TestLanInterfaces::refusedNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    QString message;
    QVERIFY(ChosenInterfaces(names, &message).empty());
    QCOMPARE(message, error);
}

void TestLanInterfaces::noNamesMeansEveryUsableInterface()
{
    QString message;
    const std::vector<LanInterface> chosen = ChosenInterfaces({}, &message);
    const std::vector<LanInterface> usable = UsableInterfaces();
    QCOMPARE(chosen.size(), usable.size());
    QVERIFY(message.isEmpty());
    for (const LanInterface &lan : usable) {
        QVERIFY(!lan.address.isLoopback());
        QVERIFY(lan.holds(lan.address));
        QCOMPARE(InterfaceName(lan.index), lan.name);
    }
}

QTEST_GUILESS_MAIN(TestLanInterfaces)
#include "test_lan_interfaces.moc"
