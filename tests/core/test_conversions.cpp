// Tables of cases for the byte and hexadecimal text conversions.

#include "core/record/conversions.h"

#include <QByteArray>
#include <QTest>
#include <string>

using namespace netvora;
using namespace std::string_literals;

namespace {

// Builds the array from the string's full length, so a zero byte inside the text, as in the rows
// made with the "s" suffix, stays in the array instead of ending it.
QByteArray Bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// Gives the routines under test a std::string holding every byte of the row, including zero bytes
// and bytes above 127 such as "\xFF".
std::string Text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

} // namespace

// QTest runs each test slot once for every row its _data slot adds, and QFETCH takes that row's
// columns by name, so the column names and types in each pair must agree or the fetch fails when
// the test runs.
class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void byteToHex_data();
    void byteToHex();
    void digitValue_data();
    void digitValue();
    void powerOrZero_data();
    void powerOrZero();
    void hexTextValue_data();
    void hexTextValue();
    void pairValue_data();
    void pairValue();
    void formatMacText_data();
    void formatMacText();
    void isHexPair_data();
    void isHexPair();
    void decodeHexEscapes_data();
    void decodeHexEscapes();
    void encodeHexEscapes_data();
    void encodeHexEscapes();
    void escapesRoundTrip_data();
    void escapesRoundTrip();
};

// Only 0 to 255 give two upper-case digits, with a leading zero where needed, as 10 gives "0A";
// every value outside that range, from -1 and 256 out to -32768 and 32767, gives the text "-1".
void TestConversions::byteToHex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << 0 << QByteArray("00");
    QTest::newRow("single digit is padded") << 5 << QByteArray("05");
    QTest::newRow("letter is upper case and padded") << 10 << QByteArray("0A");
    QTest::newRow("two digits") << 16 << QByteArray("10");
    QTest::newRow("mixed") << 171 << QByteArray("AB");
    QTest::newRow("largest byte") << 255 << QByteArray("FF");
    QTest::newRow("below a byte") << -1 << QByteArray("-1");
    QTest::newRow("above a byte") << 256 << QByteArray("-1");
    QTest::newRow("16-bit minimum") << -32768 << QByteArray("-1");
    QTest::newRow("16-bit maximum") << 32767 << QByteArray("-1");
}

void TestConversions::byteToHex()
{
    QFETCH(int, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(ByteToHex(value)), expected);
}

// Both digit routines on the same texts: they differ only on lower-case letters.
void TestConversions::digitValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("anyCase");
    QTest::addColumn<int>("upperOnly");

    QTest::newRow("0") << QByteArray("0") << 0 << 0;
    QTest::newRow("9") << QByteArray("9") << 9 << 9;
    QTest::newRow("A") << QByteArray("A") << 10 << 10;
    QTest::newRow("F") << QByteArray("F") << 15 << 15;
    // For "a" and "f" the any-case routine gives 10 and 15 while the upper-case one gives 255, the
    // value both routines return for anything that is not one hex digit.
    QTest::newRow("a") << QByteArray("a") << 10 << 255;
    QTest::newRow("f") << QByteArray("f") << 15 << 255;
    QTest::newRow("G") << QByteArray("G") << 255 << 255;
    QTest::newRow("g") << QByteArray("g") << 255 << 255;
    QTest::newRow("character before 0") << QByteArray("/") << 255 << 255;
    QTest::newRow("character after 9") << QByteArray(":") << 255 << 255;
    QTest::newRow("character before A") << QByteArray("@") << 255 << 255;
    // The text must be exactly one character: empty, "00" and "5 " all give 255, even where the
    // first character alone would be a digit.
    QTest::newRow("empty") << QByteArray() << 255 << 255;
    QTest::newRow("two digits") << QByteArray("00") << 255 << 255;
    QTest::newRow("digit and space") << QByteArray("5 ") << 255 << 255;
    // A single byte above 127 is not a digit either and gives 255 from both routines.
    QTest::newRow("high byte") << QByteArray("\xFF") << 255 << 255;
}

void TestConversions::digitValue()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anyCase);
    QFETCH(int, upperOnly);
    // The same text goes through both routines, so each row pins where they agree and where they
    // part.
    QCOMPARE(HexDigitValue(Text(text)), anyCase);
    QCOMPARE(UpperHexDigitValue(Text(text)), upperOnly);
}

void TestConversions::powerOrZero_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<double>("expected");

    // Exponent 0 gives 0.0, not 1.0, and a negative exponent also gives 0.0; from exponent 1 up
    // the plain power comes back, as 16 to the 3 gives 4096.
    QTest::newRow("exponent 0 is zero, not one") << 16 << 0 << 0.0;
    QTest::newRow("exponent 1") << 16 << 1 << 16.0;
    QTest::newRow("exponent 2") << 16 << 2 << 256.0;
    QTest::newRow("exponent 3") << 16 << 3 << 4096.0;
    // 16 to the 9 is 68719476736, beyond 32 bits, so the result has to come back as a double
    // without wrapping.
    QTest::newRow("beyond 32 bits") << 16 << 9 << 68719476736.0;
    // A negative base keeps its sign for an odd exponent: -2 cubed is -8.
    QTest::newRow("negative base") << -2 << 3 << -8.0;
    QTest::newRow("negative exponent") << 16 << -1 << 0.0;
}

void TestConversions::powerOrZero()
{
    QFETCH(int, base);
    QFETCH(int, exponent);
    QFETCH(double, expected);
    QCOMPARE(PowerOrZero(base, exponent), expected);
}

void TestConversions::hexTextValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("0") << QByteArray("0") << 0.0;
    QTest::newRow("A") << QByteArray("A") << 10.0;
    QTest::newRow("f") << QByteArray("f") << 15.0;
    QTest::newRow("10") << QByteArray("10") << 16.0;
    QTest::newRow("ff") << QByteArray("ff") << 255.0;
    QTest::newRow("0100") << QByteArray("0100") << 256.0;
    // Digits weigh by position, 16 times per place: "0FA0" is 0×4096 + 15×256 + 10×16 + 0 = 4000,
    // and upper, lower and mixed case read alike, as "aBcD" and "abcd" both give 43981.
    QTest::newRow("0FA0") << QByteArray("0FA0") << 4000.0;
    QTest::newRow("abcd") << QByteArray("abcd") << 43981.0;
    QTest::newRow("mixed case") << QByteArray("aBcD") << 43981.0;
    QTest::newRow("FFFF") << QByteArray("FFFF") << 65535.0;
    QTest::newRow("beyond 16 bits") << QByteArray("12345678") << 305419896.0;
    // A character that is not a hex digit still counts, as 255 in its place: "1G" is 1×16 + 255 =
    // 271, "G0" is 255×16 + 0 = 4080, and "G" alone is 255.
    QTest::newRow("bad last digit 1G") << QByteArray("1G") << 271.0;
    QTest::newRow("bad first digit G0") << QByteArray("G0") << 4080.0;
    QTest::newRow("lone bad digit") << QByteArray("G") << 255.0;
    // An empty text gives 0, the same value as "0".
    QTest::newRow("empty has no value, gives 0") << QByteArray() << 0.0;
}

void TestConversions::hexTextValue()
{
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QCOMPARE(HexTextValue(Text(text)), expected);
}

// Both pair routines on the same texts: they differ only on lower-case letters.
void TestConversions::pairValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("anyCase");
    QTest::addColumn<int>("upperOnly");

    QTest::newRow("00") << QByteArray("00") << 0 << 0;
    QTest::newRow("3C") << QByteArray("3C") << 60 << 60;
    QTest::newRow("FF") << QByteArray("FF") << 255 << 255;
    // The upper-case routine reads a lower-case letter as 255, so "3c" becomes 3×16 + 255 = 303
    // instead of 60, and "ff" becomes 255×16 + 255 = 4335.
    QTest::newRow("3c") << QByteArray("3c") << 60 << 3 * 16 + 255;
    QTest::newRow("ff") << QByteArray("ff") << 255 << 255 * 16 + 255;
    QTest::newRow("G0") << QByteArray("G0") << 4080 << 4080;
    // A missing character also reads as 255: "5" gives 5×16 + 255 = 335 and an empty text 255×16 +
    // 255 = 4335, while only the first two characters count, so "12Z" gives 1×16 + 2 = 18.
    QTest::newRow("one character 5") << QByteArray("5") << 335 << 335;
    QTest::newRow("empty") << QByteArray() << 4335 << 4335;
    QTest::newRow("third character ignored") << QByteArray("12Z") << 18 << 18;
}

void TestConversions::pairValue()
{
    QFETCH(QByteArray, text);
    QFETCH(int, anyCase);
    QFETCH(int, upperOnly);
    // Results run as high as 4335, more than a byte holds, so both sides are compared as int.
    QCOMPARE(int(HexPairValue(Text(text))), anyCase);
    QCOMPARE(int(UpperHexPairValue(Text(text))), upperOnly);
}

void TestConversions::formatMacText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("colon") << QByteArray("001122334455") << QByteArray(":")
                           << QByteArray("00:11:22:33:44:55");
    QTest::newRow("case kept") << QByteArray("aabbCCddEEff") << QByteArray(":")
                               << QByteArray("aa:bb:CC:dd:EE:ff");
    // Only the length is checked: any 12 characters are cut into six pairs as they stand, whatever
    // their case or content.
    QTest::newRow("pairs not checked")
        << QByteArray("zz-1..22 x y") << QByteArray(":") << QByteArray("zz:-1:..:22: x: y");
    QTest::newRow("other separator")
        << QByteArray("A0B1C2D3E4F5") << QByteArray("-") << QByteArray("A0-B1-C2-D3-E4-F5");
    // The expected texts match putting the separator after each of the six pairs and dropping the
    // final character: with ":" that is 18 − 1 = 17 characters, with "--" it is 24 − 1 = 23 and
    // keeps one "-" at the end, and with no separator it is 12 − 1 = 11, so the last digit goes.
    QTest::newRow("long separator loses one character only")
        << QByteArray("001122334455") << QByteArray("--") << QByteArray("00--11--22--33--44--55-");
    QTest::newRow("empty separator loses the last digit")
        << QByteArray("001122334455") << QByteArray() << QByteArray("00112233445");
    // Any length but 12, whether 11, 13 or empty, gives the text "N/A" whatever the separator.
    QTest::newRow("11 characters")
        << QByteArray("00112233445") << QByteArray(":") << QByteArray("N/A");
    QTest::newRow("13 characters")
        << QByteArray("0011223344556") << QByteArray(":") << QByteArray("N/A");
    QTest::newRow("empty") << QByteArray() << QByteArray(":") << QByteArray("N/A");
}

void TestConversions::formatMacText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(FormatMacText(Text(text), Text(separator))), expected);
}

void TestConversions::isHexPair_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("expected");

    // Rows pin that one upper-case digit passes alone and that a longer run of upper-case digits
    // passes, while a lower-case second digit, a letter past F, a leading space or an empty text
    // fail.
    QTest::newRow("5F") << QByteArray("5F") << true;
    QTest::newRow("00") << QByteArray("00") << true;
    QTest::newRow("one digit") << QByteArray("7") << true;
    QTest::newRow("longer text") << QByteArray("0123456789ABCDEF") << true;
    QTest::newRow("Z5") << QByteArray("Z5") << false;
    QTest::newRow("G1") << QByteArray("G1") << false;
    QTest::newRow("lower case") << QByteArray("5f") << false;
    QTest::newRow("space") << QByteArray(" 5") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestConversions::isHexPair()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, expected);
    QCOMPARE(IsHexPair(Text(text)), expected);
}

void TestConversions::decodeHexEscapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // Only "<", two upper-case hex digits and ">" together become a byte; lower-case or non-hex
    // digits, a missing or wrong closing character and a lone "<" stay as written.
    QTest::newRow("escape inside text") << QByteArray("A<42>C") << QByteArray("ABC");
    QTest::newRow("control characters") << QByteArray("<0D><0A>") << QByteArray("\r\n");
    // "\0"s makes a std::string of length 1, so the expected array holds one zero byte; built from
    // the plain literal it would be empty.
    QTest::newRow("zero byte") << QByteArray("<00>") << Bytes("\0"s);
    QTest::newRow("upper case FF") << QByteArray("<FF>") << QByteArray("\xFF");
    QTest::newRow("lower case ff stays") << QByteArray("<ff>") << QByteArray("<ff>");
    QTest::newRow("mixed case stays") << QByteArray("<4g>") << QByteArray("<4g>");
    QTest::newRow("cut short at the end") << QByteArray("<41") << QByteArray("<41");
    QTest::newRow("wrong closing character") << QByteArray("<41)") << QByteArray("<41)");
    // A "<" or ">" that does not belong to a full escape stays in place beside a decoded one:
    // "<<41>>" gives "<A>" and "<0D>>" gives a carriage return and then ">".
    QTest::newRow("nested") << QByteArray("<<41>>") << QByteArray("<A>");
    QTest::newRow("escape then lone <") << QByteArray("<41><") << QByteArray("A<");
    QTest::newRow("escape then >") << QByteArray("<0D>>") << QByteArray("\r>");
    QTest::newRow("escapes back to back") << QByteArray("<3C><3E>") << QByteArray("<>");
    QTest::newRow("lone <") << QByteArray("<") << QByteArray("<");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestConversions::decodeHexEscapes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(DecodeHexEscapes(Text(text))), expected);
}

void TestConversions::encodeHexEscapes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Bytes 33 to 126 stay as they are; every other byte, space and 127 included, becomes "<", two
    // upper-case hex digits and ">", as "\r\n" becomes "<0D><0A>".
    QTest::newRow("printable unchanged") << QByteArray("Abc-1.2") << QByteArray("Abc-1.2");
    QTest::newRow("zero byte") << Bytes("\0"s) << QByteArray("<00>");
    QTest::newRow("line end") << QByteArray("\r\n") << QByteArray("<0D><0A>");
    QTest::newRow("space is escaped") << QByteArray("a b") << QByteArray("a<20>b");
    QTest::newRow("first printable, 33") << QByteArray("!") << QByteArray("!");
    QTest::newRow("last printable, 126") << QByteArray("~") << QByteArray("~");
    QTest::newRow("127") << QByteArray("\x7F") << QByteArray("<7F>");
    QTest::newRow("128") << QByteArray("\x80") << QByteArray("<80>");
    QTest::newRow("255") << QByteArray("\xFF") << QByteArray("<FF>");
    // Text that already looks like an escape is left alone, because "<", digits and ">" are all in
    // the kept range.
    QTest::newRow("escape-like text unchanged") << QByteArray("<41>") << QByteArray("<41>");
}

void TestConversions::encodeHexEscapes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(Bytes(EncodeHexEscapes(Text(text))), expected);
}

// Each of the 256 byte values gets a row alone and a row between "x" and "y", 512 rows, plus one
// text with every byte in order and two texts with brackets.
void TestConversions::escapesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");

    std::string allBytes;
    for (int value = 0; value < 256; ++value) {
        // Values above 127 still give a single byte with that bit pattern after the cast to char.
        const std::string single(1, static_cast<char>(value));
        QTest::addRow("byte %d", value) << Bytes(single);
        QTest::addRow("byte %d between letters", value) << Bytes("x" + single + "y");
        allBytes += single;
    }
    QTest::newRow("all bytes in one text") << Bytes(allBytes);
    // "<0d>" survives because encoding keeps it as printable text and decoding leaves lower-case
    // digits alone; "< >" encodes to "<<20>>", and decoding turns only the inner "<20>" back into
    // a space, which gives "< >" again.
    QTest::newRow("lower-case escape") << QByteArray("<0d>");
    QTest::newRow("brackets around a space") << QByteArray("< >");
}

void TestConversions::escapesRoundTrip()
{
    QFETCH(QByteArray, text);
    const std::string encoded = EncodeHexEscapes(Text(text));
    // Decoding the encoded text must give back exactly the bytes that went in.
    QCOMPARE(Bytes(DecodeHexEscapes(encoded)), text);
}

// The tests need no application object, so the main function runs them without one.
QTEST_APPLESS_MAIN(TestConversions)
#include "test_conversions.moc"
