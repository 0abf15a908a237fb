// netvora-devsim on loopback: answer forms, record bytes, who answers, configuration errors and
// how a run ends. Needs no namespace, so this part is covered on every machine.

#include "system/devsim_harness.h"

#include <QTest>
#include <csignal>

using namespace netvora::systemtest;

class TestDevsimLoopback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersInConfiguredForm_data();
    void answersInConfiguredForm();
    void recordBytes_data();
    void recordBytes();
    void logsRequestAndAnswers();
    void ignoresOtherDatagrams_data();
    void ignoresOtherDatagrams();
    void commandPortAnswersAddressedDevice();
    void generatedFleetAnswersCompletely();
    void listsConfiguredDevices();
    void rejectsBadConfiguration_data();
    void rejectsBadConfiguration();
    void failsWhenPortIsTaken();
    void endsCleanly_data();
    void endsCleanly();

private:
    // One run of the eight-device fixture, asked once on the command port (which, on loopback,
    // has every device answer).
    SimulatorProcess m_fixtureRun;
    ReplyCollector m_fixtureAnswers;
};

// Runs one simulator with the eight-device fixture for the whole class and sends it a single
// request; the form, byte and log slots only read what this run and its collector gathered. If any
// step here fails, QtTest skips every other slot, so those slots never see a partial set of
// answers.
void TestDevsimLoopback::initTestCase()
{
    m_fixtureRun.Start({"--config", FixturePath("eight_devices.ini")});
    QVERIFY2(m_fixtureRun.WaitReady(), qPrintable(m_fixtureRun.process.readAllStandardError()));
    QVERIFY(m_fixtureAnswers.Bind(QHostAddress::LocalHost));
    // The collector was bound without a port, so the simulator sees it at an ephemeral loopback
    // port, which logsRequestAndAnswers reads back as the expected peer.
    QVERIFY(m_fixtureAnswers.Send(DiscoveryRequest(), QHostAddress::LocalHost,
                                  m_fixtureRun.commandPort));
    QVERIFY2(m_fixtureAnswers.WaitUntil([this] { return AllEightAnswered(m_fixtureAnswers); }),
             qPrintable(QString("%1 answers").arg(m_fixtureAnswers.answers.size())));
}

void TestDevsimLoopback::answersInConfiguredForm_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QList<int>>("forms");
    // One row per fixture device, named by its config section, carrying the forms that device
    // should answer in.
    for (const auto &d : EightDevices())
        QTest::newRow(d.section) << QString(d.mac) << d.forms;
}

void TestDevsimLoopback::answersInConfiguredForm()
{
    QFETCH(QString, mac);
    QFETCH(QList<int>, forms);
    // QList comparison is ordered, so this checks both which forms arrived and the order they
    // arrived in, e.g. a device configured to reverse its fragments.
    QCOMPARE(m_fixtureAnswers.FormsFrom(mac), forms);

    // Byte size of each answer form: short reply 98, fragments 0, 1 and 2 are 1008, 982 and 845.
    // Any other form gets 0 from value() and fails the comparison.
    static const QHash<int, int> kSizes = {{kShortReply, 98}, {0, 1008}, {1, 982}, {2, 845}};
    for (const auto &a : std::as_const(m_fixtureAnswers.answers)) {
        if (MacOf(a.data) == mac)
            QCOMPARE(a.data.size(), kSizes.value(FormOf(a.data)));
    }
}

void TestDevsimLoopback::recordBytes_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("shortReply");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    // Offsets are into the record RecordFromFragments rebuilds from whole datagrams, headers
    // included: fragment 1 starts at 1008 (fragment 0's size) and fragment 2 at 1990 (1008 + 982),
    // as the header rows below check.
    const QString d1 = "00:1A:2B:3C:4D:01";
    auto row = [](const char *name, const QString &mac, bool isShort, int offset,
                  const QByteArray &bytes) {
        QTest::newRow(name) << mac << isShort << offset << bytes;
    };
    // Device1: a segmented record with every field set (values from the fixture).
    row("fragment 0 header", d1, false, 0, QByteArray::fromHex("50001A2B3C4D0100"));
    row("DHCP", d1, false, 9, QByteArray::fromHex("00"));
    row("server name", d1, false, 10, Padded("Puck-Lobby", 16));
    row("hardware serial", d1, false, 26, Padded("LP1-000101", 16));
    row("password", d1, false, 42, Padded("lobby123", 16));
    row("IP, netmask, gateway", d1, false, 58,
        QByteArray::fromHex("C0A80102"
                            "FFFFFF00"
                            "C0A80101"));
    row("identifier", d1, false, 70, QByteArray::fromHex("A1B2C3D4E5F6"));
    row("serial port number, protocol", d1, false, 76, QByteArray::fromHex("0100"));
    row("company", d1, false, 78, Padded("Netvora Labs / Rack room 1", 48));
    row("model", d1, false, 126, Padded("LP-100", 16));
    row("hardware ID", d1, false, 142, Padded("PCB-5501-R2", 16));
    row("maker serial", d1, false, 158, Padded("T240101-01", 16));
    // Port 4001, server, baud 12, 8 data bits (3), 1 stop bit, odd, RTS/CTS, 192.168.1.250.
    row("port block start", d1, false, 174, QByteArray::fromHex("A10F010C03000201C0A801FA"));
    // Timeout 0x0100, alive 7, RS485H, delimiters 0D 0A, force 0x0250, data arrival, 4 conns.
    row("port block end", d1, false, 188, QByteArray::fromHex("000107020D0A50020103"));
    row("second port block on the next port", d1, false, 286, QByteArray::fromHex("A20F01"));
    row("fragment 1 header", d1, false, 1008, QByteArray::fromHex("50001A2B3C4D0101"));
    row("fragment 2 header", d1, false, 1990, QByteArray::fromHex("50001A2B3C4D0102"));
    row("firmware", d1, false, 1998, Padded("2.4.1", 8) + Padded("2024/01/15", 16));
    row("link status", d1, false, 2030, QByteArray::fromHex("0301"));
    row("port status", d1, false, 2058, QByteArray::fromHex("01"));

    // Seven bytes from offset 70 span the six-byte identifier and the serial port number byte at
    // 76.
    row("KyraBox port and identifier", "00:1A:2B:3C:4D:02", false, 70,
        QByteArray::fromHex("0A0B0C0D0E0F02"));
    row("KyraBox hardware ID", "00:1A:2B:3C:4D:02", false, 142, Padded("58302917-0042", 16));
    row("fragment 0 alone", "00:1A:2B:3C:4D:05", false, 0, QByteArray::fromHex("50001A2B3C4D0500"));
    // Device 6 sends its fragments reversed, yet fragment 2's header is still at 1990, so the
    // record is rebuilt in fragment order, not arrival order.
    row("reversed fragments placed", "00:1A:2B:3C:4D:06", false, 1990,
        QByteArray::fromHex("50001A2B3C4D0602"));
    // The explicit length 14 keeps the embedded zero byte and the text after it; without it the
    // string would end at the \0.
    row("zero byte inside a name", "00:1A:2B:3C:4D:08", false, 10,
        Padded(QByteArray("Puck-Full\0Name", 14), 16));
    row("filler leaves the MAC", "00:1A:2B:3C:4D:08", false, 1008,
        QByteArray::fromHex("50001A2B3C4D0801"));

    // Device3: a short reply, every field.
    const QString d3 = "00:1A:2B:3C:4D:03";
    row("check code from hardware ID", d3, true, 0, QByteArray("PCB-5502"));
    row("short hardware ID", d3, true, 8, Padded("PCB-5502-K1", 16));
    row("short serial", d3, true, 24, Padded("KB3-000303", 16));
    row("short server name", d3, true, 40, Padded("Rack-12", 16));
    row("short MAC and IPv4", d3, true, 56,
        QByteArray::fromHex("001A2B3C4D03"
                            "C0A80104"
                            "FFFF0000"
                            "C0A80001"));
    row("short IPv6", d3, true, 74,
        QByteArray::fromHex("FE80000000000003"
                            "FFFFFFFF00000000"
                            "FE80000000000001"));
    // The literal is split so that the digits after \0 are not read into an octal escape, and the
    // length 8 keeps the zero byte.
    row("check code with a zero byte", "00:1A:2B:3C:4D:04", true, 0,
        QByteArray("CHK\0"
                   "0404",
                   8));
}

void TestDevsimLoopback::recordBytes()
{
    QFETCH(QString, mac);
    QFETCH(bool, shortReply);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    // The short-reply rows read the single short answer; all others read the record rebuilt from
    // fragments.
    const QByteArray bytes = shortReply ? ShortReplyFrom(m_fixtureAnswers.answers, mac)
                                        : RecordFromFragments(m_fixtureAnswers.answers, mac);
    // Comparing spaced hex makes a failure show which byte differs; an offset past the end gives a
    // shorter slice, which also fails.
    QCOMPARE(bytes.mid(offset, expected.size()).toHex(' '), expected.toHex(' '));
}

// The fixture run received one request, so the first log line must be it, taken in on the command
// port from the collector's own port; 23 is the discovery request's length.
void TestDevsimLoopback::logsRequestAndAnswers()
{
    const QList<LogLine> log = ReadLog(m_fixtureRun.LogPath());
    QVERIFY(!log.isEmpty());
    const LogLine &rx = log.first();
    QCOMPARE(rx.kind, QByteArray("RX"));
    QCOMPARE(rx.localPort, m_fixtureRun.commandPort);
    QCOMPARE(rx.peer, "127.0.0.1:" + QByteArray::number(m_fixtureAnswers.Socket().localPort()));
    QCOMPARE(rx.local, QByteArray("127.0.0.1"));
    QCOMPARE(rx.size, 23);
    QCOMPARE(rx.data, DiscoveryRequest());

    QList<QByteArray> sent;
    for (const auto &line : log) {
        if (line.kind == "TX") {
            QCOMPARE(line.peer, rx.peer);
            QCOMPARE(line.size, line.data.size());
            sent.append(line.data);
        }
    }
    QList<QByteArray> received;
    for (const auto &a : std::as_const(m_fixtureAnswers.answers))
        received.append(a.data);
    // Compared in order, so the collector got the answers in the order the simulator logged
    // sending them, and each logged size matches its bytes.
    QCOMPARE(sent, received);
}

void TestDevsimLoopback::ignoresOtherDatagrams_data()
{
    QTest::addColumn<bool>("commandPort");
    QTest::newRow("discovery port") << false;
    QTest::newRow("command port") << true;
}

void TestDevsimLoopback::ignoresOtherDatagrams()
{
    QFETCH(bool, commandPort);
    // Unpaced, every answer is sent (and logged) while its request is handled, so the log
    // shows which datagram caused which answers.
    SimulatorProcess run;
    // A single generated device, unpaced, so each TX line directly follows the RX line of the
    // datagram that caused it.
    run.Start({"--generate", "1", "--pace", "0"});
    QVERIFY(run.WaitReady());
    const quint16 port = commandPort ? run.commandPort : run.discoveryPort;
    const QByteArray request = DiscoveryRequest();
    // A 59-byte packet that starts with the request's first 22 bytes and carries "reset" at offset
    // 46; the rest stays zero.
    QByteArray reset(59, '\0');
    reset.replace(0, 22, request.left(22));
    reset.replace(46, 5, "reset");
    const QList<QByteArray> others = {
        QByteArray(1, '\0'),                          // what the tool sends to other ports
        request.left(22),                             // no closing 0x00
        request + 'x',                                // one byte too many
        QByteArray(request).replace(22, 1, "\x01"),   // wrong closing byte
        QByteArray(request).replace(0, 7, "vantrel"), // signature in other letter case
        reset,                                        // a command packet, same first 24 bytes
    };

    ReplyCollector collector;
    QVERIFY(collector.Bind(QHostAddress::LocalHost));
    // The six datagrams that must be ignored go first, so any answer they caused would be logged
    // before the valid request.
    for (const QByteArray &datagram : others)
        QVERIFY(collector.Send(datagram, QHostAddress::LocalHost, port));
    QVERIFY(collector.Send(request, QHostAddress::LocalHost, port));
    // The wait stops at three answers, which the expected log below takes to be everything the
    // valid request causes.
    QVERIFY(collector.WaitUntil([&] { return collector.answers.size() >= 3; }));

    const QList<LogLine> log = ReadLog(run.LogPath());
    QList<QByteArray> kinds;
    for (const auto &line : log)
        kinds.append(line.kind);
    // Seven datagrams in, and only after the seventh, the valid request, three answers out; a TX
    // between the first six RX lines would mean one of them was answered.
    const QList<QByteArray> expected = {"RX", "RX", "RX", "RX", "RX", "RX", "RX", "TX", "TX", "TX"};
    QCOMPARE(kinds, expected);
    for (int i = 0; i < others.size(); ++i)
        QCOMPARE(log[i].data, others[i]);
    QCOMPARE(log[6].data, request);
}

void TestDevsimLoopback::commandPortAnswersAddressedDevice()
{
    SimulatorProcess run;
    const QString config = run.WriteConfig("[Device1]\nMAC=02:00:00:00:00:01\nIP=127.0.0.1\n"
                                           "Reply=short\n"
                                           "[Device2]\nMAC=02:00:00:00:00:02\nIP=192.168.1.5\n");
    run.Start({"--config", config});
    QVERIFY(run.WaitReady());
    ReplyCollector collector;
    QVERIFY(collector.Bind(QHostAddress::LocalHost));

    // Twice on one port: the second answer cannot arrive before everything the first request
    // caused, so anything from the other device would show up by then.
    QVERIFY(collector.Send(DiscoveryRequest(), QHostAddress::LocalHost, run.commandPort));
    QVERIFY(collector.Send(DiscoveryRequest(), QHostAddress::LocalHost, run.commandPort));
    QVERIFY(collector.WaitUntil([&] { return collector.CountFrom("02:00:00:00:00:01") == 2; }));
    // Exactly two answers, both from Device1 in its short form, so Device2 did not answer either
    // command-port request.
    QCOMPARE(collector.answers.size(), 2);

    // The discovery port has both answer.
    collector.answers.clear();
    QVERIFY(collector.Send(DiscoveryRequest(), QHostAddress::LocalHost, run.discoveryPort));
    // On the discovery port both answer: Device1 once in short form, Device2 with three fragments.
    QVERIFY(collector.WaitUntil([&] {
        return collector.CountFrom("02:00:00:00:00:01") == 1 &&
               collector.CountFrom("02:00:00:00:00:02") == 3;
    }));
}

void TestDevsimLoopback::generatedFleetAnswersCompletely()
{
    constexpr int kDevices = 1000; // four times what the tool's table holds
    SimulatorProcess run;
    run.Start({"--generate", QString::number(kDevices)});
    QVERIFY(run.WaitReady());
    ReplyCollector collector;
    QVERIFY(collector.Bind(QHostAddress::LocalHost));
    // Room for the whole answer even when this process is held up on a busy machine: this
    // checks that every device answers completely, not how the answers are spread in time.
    collector.Socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
    QVERIFY(collector.Send(DiscoveryRequest(), QHostAddress::LocalHost, run.discoveryPort));

    // Half the devices answer with three fragments, half with a short reply.
    constexpr int kExpected = kDevices / 2 * 3 + kDevices / 2;
    QVERIFY2(collector.WaitUntil([&] { return collector.answers.size() >= kExpected; }),
             qPrintable(QString("%1 of %2 answers").arg(collector.answers.size()).arg(kExpected)));

    QHash<QString, QList<int>> forms;
    QSet<QByteArray> hardwareIds;
    for (const auto &a : std::as_const(collector.answers)) {
        forms[MacOf(a.data)].append(FormOf(a.data));
        // The first eight hardware ID bytes sit at offset 8 in a short reply and at 142 in
        // fragment 0; fragments 1 and 2 hold no hardware ID and are skipped with -1.
        const int offset = FormOf(a.data) == kShortReply ? 8 : (FormOf(a.data) == 0 ? 142 : -1);
        if (offset >= 0)
            hardwareIds.insert(a.data.mid(offset, 8));
    }
    // One key per distinct MAC, so 1000 keys means every generated device answered under its own
    // MAC.
    QCOMPARE(forms.size(), kDevices);
    int shortReplies = 0;
    for (auto it = forms.cbegin(); it != forms.cend(); ++it) {
        const bool isShort = it.value() == QList<int>{kShortReply};
        // Each device's forms must be exactly one short reply or fragments 0, 1, 2 in that order;
        // a lost, repeated or reordered fragment fails here with the MAC as the message.
        QVERIFY2(isShort || it.value() == (QList<int>{0, 1, 2}), qPrintable(it.key()));
        shortReplies += isShort;
    }
    QCOMPARE(shortReplies, kDevices / 2);
    // Exactly these three prefixes, so across the fleet the generated hardware IDs draw on these
    // three and no others.
    QCOMPARE(hardwareIds, (QSet<QByteArray>{"PCB-5501", "PCB-5502", "58302917"}));
    QVERIFY(forms.contains("02:4E:47:00:00:01"));
    QVERIFY(forms.contains("02:4E:47:00:03:E8"));
}

void TestDevsimLoopback::listsConfiguredDevices()
{
    // The config mixes a comment line, a lower-case key, a dash-separated MAC, spaces around "="
    // and "+", and an empty section that gets only default values.
    SimulatorProcess run;
    const QString config = run.WriteConfig("; comment\n[Device3]\nmac=aa-bb-cc-dd-ee-ff\n"
                                           "Reply = short + duplicate\nHardwareID=PCB-5502-X\n"
                                           "[device1]\n");
    QCOMPARE(run.RunToEnd({"--config", config, "--list"}), 0);
    // The listing keeps section names as written, prints the MAC upper-case with colons and joins
    // reply options without spaces; device1 is listed first although it comes later in the file.
    QCOMPARE(run.process.readAllStandardOutput(),
             QByteArray("device1 02:4E:43:00:00:01 192.168.1.2 fragments LinkPuck PCB-5501-A1\n"
                        "Device3 AA:BB:CC:DD:EE:FF 192.168.1.4 short+duplicate KyraBox "
                        "PCB-5502-X\n"));
}

void TestDevsimLoopback::rejectsBadConfiguration_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("message");
    // The expected text only has to appear somewhere in stderr. The rows show that keys are
    // matched and reported in lower case ("Colour" becomes "colour", "IP" and "ip" clash) and that
    // section names clash regardless of case.
    QTest::newRow("short MAC") << QByteArray("[Device1]\nMAC=00:11:22:33:44\n")
                               << QByteArray("[Device1] MAC=00:11:22:33:44");
    QTest::newRow("MAC with a bad digit")
        << QByteArray("[Device1]\nMAC=00112233445G\n") << QByteArray("MAC=00112233445G");
    QTest::newRow("unknown key") << QByteArray("[Device1]\nColour=red\n")
                                 << QByteArray("unknown key colour");
    QTest::newRow("repeated key") << QByteArray("[Device1]\nIP=192.168.1.2\nip=192.168.1.3\n")
                                  << QByteArray("key ip repeated");
    QTest::newRow("unknown section")
        << QByteArray("[Devices]\n") << QByteArray("unknown section [Devices]");
    QTest::newRow("repeated device")
        << QByteArray("[Device1]\n[DEVICE1]\n") << QByteArray("[DEVICE1] repeated");
    // Seventeen characters against a 16-byte field.
    QTest::newRow("text too long") << QByteArray("[Device1]\nServerName=12345678901234567\n")
                                   << QByteArray("longer than 16 bytes");
    QTest::newRow("byte out of range")
        << QByteArray("[Device1]\nBaud=256\n") << QByteArray("Baud=256: expects a number 0..255");
    QTest::newRow("data bits") << QByteArray("[Device1]\nDataBits=4\n")
                               << QByteArray("DataBits=4: expects a number 5..8");
    QTest::newRow("unknown reply")
        << QByteArray("[Device1]\nReply=long\n") << QByteArray("Reply=long");
    QTest::newRow("two reply forms")
        << QByteArray("[Device1]\nReply=short+reverse\n") << QByteArray("Reply=short+reverse");
    QTest::newRow("three-part IP")
        << QByteArray("[Device1]\nIP=192.168.1\n") << QByteArray("IP=192.168.1");
    QTest::newRow("IP octet too big")
        << QByteArray("[Device1]\nGateway=192.168.1.256\n") << QByteArray("Gateway=192.168.1.256");
    QTest::newRow("line without =")
        << QByteArray("[Device1]\nIP 192.168.1.2\n") << QByteArray("line 2: expected key=value");
    // A [Simulator] section is accepted, as the last row shows, but Pace is refused as a key
    // inside it.
    QTest::newRow("simulator option")
        << QByteArray("[Simulator]\nPace=5000\n[Device1]\n") << QByteArray("[Simulator] Pace=5000");
    QTest::newRow("no devices") << QByteArray("[Simulator]\nTimeout=5\n")
                                << QByteArray("no devices");
}

void TestDevsimLoopback::rejectsBadConfiguration()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, message);
    SimulatorProcess run;
    // Exit code 2 for a configuration error; with --list the run only lists its devices, as
    // listsConfiguredDevices shows.
    QCOMPARE(run.RunToEnd({"--config", run.WriteConfig(config), "--list"}), 2);
    const QByteArray error = run.process.readAllStandardError();
    QVERIFY2(error.contains(message), error.constData());
}

void TestDevsimLoopback::failsWhenPortIsTaken()
{
    QUdpSocket holder;
    // Port 0 lets the system pick a free port; holding it makes that exact port unavailable to the
    // simulator.
    QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
    SimulatorProcess run;
    // Discovery port 0 can always be bound, so the command port is the one bind that fails; exit
    // code 1, distinct from 2 for a configuration error.
    QCOMPARE(run.RunToEnd({"--generate", "1", "--bind", "127.0.0.1", "--discovery-port", "0",
                           "--command-port", QString::number(holder.localPort()), "--ready",
                           run.ReadyPath()}),
             1);
    const QByteArray error = run.process.readAllStandardError();
    QVERIFY2(error.contains("cannot bind 127.0.0.1:" + QByteArray::number(holder.localPort())),
             error.constData());
    // No ready file is written when binding fails, so a test waiting for it never sees a simulator
    // that is not listening.
    QVERIFY(!QFile::exists(run.ReadyPath()));
}

void TestDevsimLoopback::endsCleanly_data()
{
    // Signal rows use a 120 timeout so the signal, not the time limit, ends the run; the
    // time-limit row uses 1.
    QTest::addColumn<int>("signalNumber"); // 0: the time limit ends the run
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("time limit") << 0 << QByteArray("# stopped: time limit");
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("# stopped: signal 15");
    QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("# stopped: signal 2");
}

void TestDevsimLoopback::endsCleanly()
{
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, reason);
    SimulatorProcess run;
    run.Start({"--generate", "2", "--timeout", signalNumber == 0 ? "1" : "120"});
    QVERIFY(run.WaitReady());
    if (signalNumber != 0)
        QCOMPARE(::kill(pid_t(run.process.processId()), signalNumber), 0);
    QVERIFY(run.process.waitForFinished(kPatienceMs));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    // A run that ends normally removes its ready file.
    QVERIFY(!QFile::exists(run.ReadyPath()));
    QFile log(run.LogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // trimmed() drops the final newline, so the stop note with its reason must be the last line of
    // the log.
    QVERIFY2(log.readAll().trimmed().endsWith(reason), qPrintable(run.LogPath()));
}

QTEST_GUILESS_MAIN(TestDevsimLoopback)
#include "test_devsim_loopback.moc"
