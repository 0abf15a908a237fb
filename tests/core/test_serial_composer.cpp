// Serial-number composer: serial number, model code and the running-number button.

#include "core/service/serial_composer.h"

#include <QTest>

using namespace netvora;

// Data-driven cases for ComposeSerial, AdvanceRunningNumber and DateText. Each *_data slot fills a
// table, and the slot of the same name without the suffix runs once for every row of that table.
class TestSerialComposer : public QObject
{
    Q_OBJECT

private slots:
    void compose_data();
    void compose();
    void advance_data();
    void advance();
    void dateText_data();
    void dateText();
};

void TestSerialComposer::compose_data()
{
    // The QByteArray columns compare byte for byte, so the 8-bit serial character in the high-year
    // row needs no text encoding to be checked.
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("modelCode");

    // These are the type list entries. The serial takes each entry's leading character, and the
    // model code takes a per-entry prefix, which the rows below show as "LAN", "Un", "LPK" or
    // "WIFI".
    const QByteArray unknown = "0) Unknow Device";
    const QByteArray lan = "4) LAN Module (Catx)";
    const QByteArray wifi = "5) LAN Module (WIFI)";
    const QByteArray linkPuck = "6) LinkPuck";

    // Worked case: the serial is the type character '4', then one character each for the year in
    // the century, the month and the day, then the four-digit number. Each date character is its
    // value plus the code of '0': 26 gives 'J', 12 gives '<' and 08 gives '8'.
    QTest::newRow("LAN example") << lan << QByteArray("20261208") << QByteArray("0001")
                                 << QByteArray("4J<80001") << QByteArray("LAN-20261208-0001");
    QTest::newRow("unknown device") << unknown << QByteArray("20261208") << QByteArray("0001")
                                    << QByteArray("0J<80001") << QByteArray("Un-20261208-0001");
    // A single-digit month or day becomes a digit character: month 01 gives '1' and day 02 gives
    // '2', so the serial reads "6J12".
    QTest::newRow("LinkPuck") << linkPuck << QByteArray("20260102") << QByteArray("0042")
                              << QByteArray("6J120042") << QByteArray("LPK-20260102-0042");
    // Year 00 gives '0', month 10 gives ':' and day 31 gives 'O'. The number "7" is padded to
    // "0007" in both outputs.
    QTest::newRow("WIFI, day 31, month 10")
        << wifi << QByteArray("20001031") << QByteArray("7") << QByteArray("50:O0007")
        << QByteArray("WIFI-20001031-0007");
    // Year 99 plus 48 is 147, which is past 127, so the year character is the byte 0x93 rather
    // than an ASCII character.
    QTest::newRow("years above 79 give 8-bit characters")
        << lan << QByteArray("20991231") << QByteArray("1") << QByteArray("4\x93<O0001")
        << QByteArray("LAN-20991231-0001");

    // Date not exactly 8 digits: left out of the serial, shown as typed in the model code.
    QTest::newRow("7-character date") << lan << QByteArray("2026128") << QByteArray("0001")
                                      << QByteArray("40001") << QByteArray("LAN-2026128-0001");
    // Any date text that is not exactly eight digits loses all three date characters. The serial
    // then holds only the type character and the number.
    QTest::newRow("9-character date") << lan << QByteArray("202612080") << QByteArray("0001")
                                      << QByteArray("40001") << QByteArray("LAN-202612080-0001");
    QTest::newRow("letter in date") << lan << QByteArray("2026120A") << QByteArray("0001")
                                    << QByteArray("40001") << QByteArray("LAN-2026120A-0001");
    // Dates are not trimmed, unlike running numbers. The leading space makes the date fail the
    // check, and the space is kept in the model code.
    QTest::newRow("spaces around date") << lan << QByteArray(" 20261208") << QByteArray("0001")
                                        << QByteArray("40001") << QByteArray("LAN- 20261208-0001");
    QTest::newRow("empty date") << lan << QByteArray("") << QByteArray("0001")
                                << QByteArray("40001") << QByteArray("LAN--0001");

    // Running number: the last four digits of the zero-padded value.
    QTest::newRow("five digits keep the last four")
        << lan << QByteArray("20261208") << QByteArray("12345") << QByteArray("4J<82345")
        << QByteArray("LAN-20261208-2345");
    // Nine digits are still accepted. The value 42 is then padded back to four places.
    QTest::newRow("leading zeros beyond four")
        << lan << QByteArray("20261208") << QByteArray("000000042") << QByteArray("4J<80042")
        << QByteArray("LAN-20261208-0042");
    QTest::newRow("zero") << lan << QByteArray("20261208") << QByteArray("0")
                          << QByteArray("4J<80000") << QByteArray("LAN-20261208-0000");
    // Running numbers are trimmed before the digit check, so " 42 " reads as 42.
    QTest::newRow("spaces around number")
        << lan << QByteArray("20261208") << QByteArray(" 42 ") << QByteArray("4J<80042")
        << QByteArray("LAN-20261208-0042");

    // Not a running number: left out of the serial, shown as typed in the model code.
    QTest::newRow("letters") << lan << QByteArray("20261208") << QByteArray("abc")
                             << QByteArray("4J<8") << QByteArray("LAN-20261208-abc");
    QTest::newRow("empty number") << lan << QByteArray("20261208") << QByteArray("")
                                  << QByteArray("4J<8") << QByteArray("LAN-20261208-");
    // A sign is not a digit, so "-1" is refused. The model code then shows two hyphens in a row.
    QTest::newRow("sign") << lan << QByteArray("20261208") << QByteArray("-1") << QByteArray("4J<8")
                          << QByteArray("LAN-20261208--1");
    QTest::newRow("decimal point") << lan << QByteArray("20261208") << QByteArray("1.5")
                                   << QByteArray("4J<8") << QByteArray("LAN-20261208-1.5");
    // Ten digits is one more than the accepted length. The serial drops its number part, but the
    // model code still shows the number as typed.
    QTest::newRow("ten digits") << lan << QByteArray("20261208") << QByteArray("1234567890")
                                << QByteArray("4J<8") << QByteArray("LAN-20261208-1234567890");

    // No selection, or an entry without a prefix.
    QTest::newRow("no type selected")
        << QByteArray("") << QByteArray("20261208") << QByteArray("0001") << QByteArray("J<80001")
        << QByteArray("-20261208-0001");
    // The entry's leading '9' still opens the serial. With no known prefix, the model code starts
    // with its hyphen.
    QTest::newRow("type without prefix")
        << QByteArray("9) Other") << QByteArray("20261208") << QByteArray("0001")
        << QByteArray("9J<80001") << QByteArray("-20261208-0001");
}

void TestSerialComposer::compose()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, date);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, modelCode);
    // The result carries serial and modelCode as separate strings, and each is checked on its own.
    const auto composed =
        ComposeSerial(type.toStdString(), date.toStdString(), number.toStdString());
    QCOMPARE(QByteArray::fromStdString(composed.serial), serial);
    QCOMPARE(QByteArray::fromStdString(composed.modelCode), modelCode);
}

void TestSerialComposer::advance_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("advanced");
    QTest::newRow("start value") << QByteArray("0001") << QByteArray("0002");
    QTest::newRow("carry") << QByteArray("0009") << QByteArray("0010");
    // 9999 plus one is 10000, and keeping its last four digits gives 0000.
    QTest::newRow("wraps after 9999") << QByteArray("9999") << QByteArray("0000");
    QTest::newRow("short text padded") << QByteArray("7") << QByteArray("0008");
    // 12345 plus one is 12346, which is cut to its last four digits.
    QTest::newRow("five digits cut to four") << QByteArray("12345") << QByteArray("2346");
    // 32767 plus one is 32768, and its last four digits are 2768.
    QTest::newRow("largest 16-bit value") << QByteArray("32767") << QByteArray("2768");
    // 999999999 is the longest number accepted. Plus one it becomes 1000000000, whose last four
    // digits are 0000.
    QTest::newRow("largest running number") << QByteArray("999999999") << QByteArray("0000");
    // The text is trimmed before it is advanced, so " 41 " becomes "0042".
    QTest::newRow("spaces around") << QByteArray(" 41 ") << QByteArray("0042");
    // Text that does not read as a running number is returned unchanged, so pressing the button
    // changes nothing.
    QTest::newRow("letters left as typed") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("empty left empty") << QByteArray("") << QByteArray("");
    QTest::newRow("sign left as typed") << QByteArray("-1") << QByteArray("-1");
    // Twenty digits are past the nine-digit limit, so the text comes back as typed and is never
    // converted to a number.
    QTest::newRow("too long left as typed")
        << QByteArray("99999999999999999999") << QByteArray("99999999999999999999");
}

void TestSerialComposer::advance()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, advanced);
    QCOMPARE(QByteArray::fromStdString(AdvanceRunningNumber(number.toStdString())), advanced);
}

void TestSerialComposer::dateText_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QByteArray>("text");
    // DateText zero-pads month and day to two digits after the four-digit year, which gives the
    // eight-digit form that ComposeSerial accepts.
    QTest::newRow("two-digit fields") << 2026 << 12 << 31 << QByteArray("20261231");
    QTest::newRow("single digits padded") << 2027 << 1 << 2 << QByteArray("20270102");
}

void TestSerialComposer::dateText()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(DateText(year, month, day)), text);
}

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication; none of these cases needs
// one.
QTEST_APPLESS_MAIN(TestSerialComposer)
#include "test_serial_composer.moc"
