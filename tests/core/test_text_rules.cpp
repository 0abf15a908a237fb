// Tables of cases for the character-class and length check of typed texts.

#include "core/validation/text_rules.h"

#include <QByteArray>
#include <QTest>
#include <string_view>

using namespace netvora;

// Table-driven check of ValidateText(text, classCode, minLength, maxLength); each row gives the
// expected true or false.
class TestTextRules : public QObject
{
    Q_OBJECT

private slots:
    void validateText_data();
    void validateText();
};

void TestTextRules::validateText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("classCode");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("valid");

    // Any text: no length or character check at all.
    QTest::newRow("any: empty") << QByteArray() << 0 << 0 << 0 << true;
    // With class code 0, even an empty text passes against a minimum of 4.
    QTest::newRow("any: empty below a minimum") << QByteArray() << 0 << 4 << 16 << true;
    QTest::newRow("any: over the maximum") << QByteArray("abcdef") << 0 << 1 << 3 << true;
    QTest::newRow("any: control and Latin-1 bytes")
        << QByteArray("\t#\"\\\xe9\x7f") << 0 << 0 << 0 << true;

    // Length bounds, checked on a class every character of the texts belongs to.
    QTest::newRow("bounds: empty without bounds") << QByteArray() << 1 << 0 << 0 << false;
    // With class 1, an empty text fails even when both bounds are zero, while a single character
    // passes.
    QTest::newRow("bounds: one character without bounds") << QByteArray("a") << 1 << 0 << 0 << true;
    // A maximum of 0 means no upper limit, so 300 characters pass.
    QTest::newRow("bounds: no upper bound") << QByteArray(300, 'x') << 1 << 0 << 0 << true;
    QTest::newRow("bounds: exactly the minimum") << QByteArray("abcd") << 1 << 4 << 16 << true;
    QTest::newRow("bounds: one below the minimum") << QByteArray("abc") << 1 << 4 << 16 << false;
    QTest::newRow("bounds: exactly the maximum") << QByteArray(16, 'x') << 1 << 4 << 16 << true;
    QTest::newRow("bounds: one over the maximum") << QByteArray(17, 'x') << 1 << 4 << 16 << false;
    // Each bound works alone: here a maximum of 3 with no minimum rejects 4 characters, and the
    // next row's minimum of 3 with no maximum rejects 2.
    QTest::newRow("bounds: maximum only") << QByteArray("abcd") << 1 << 0 << 3 << false;
    QTest::newRow("bounds: minimum only") << QByteArray("ab") << 1 << 3 << 0 << false;
    // A minimum of 0 does not make an empty text acceptable for class 1.
    QTest::newRow("bounds: empty with minimum 0 and a maximum")
        << QByteArray() << 1 << 0 << 16 << false;

    // Printable: 32..126.
    QTest::newRow("printable: space and tilde") << QByteArray("a ~ Z") << 1 << 0 << 0 << true;
    QTest::newRow("printable: only a space") << QByteArray(" ") << 1 << 0 << 0 << true;
    QTest::newRow("printable: tab") << QByteArray("a\tb") << 1 << 0 << 0 << false;
    QTest::newRow("printable: DEL 127") << QByteArray("ab\x7f") << 1 << 0 << 0 << false;
    QTest::newRow("printable: Latin-1 letter") << QByteArray("caf\xe9") << 1 << 0 << 0 << false;
    // The explicit size 3 keeps the NUL inside the array; the view built from size() passes it on
    // rather than ending the text at "a".
    QTest::newRow("printable: NUL inside") << QByteArray("a\0b", 3) << 1 << 0 << 0 << false;

    // Printable without space: 33..126.
    QTest::newRow("no space: ! and ~") << QByteArray("!a~") << 2 << 0 << 0 << true;
    QTest::newRow("no space: space") << QByteArray("a b") << 2 << 0 << 0 << false;

    QTest::newRow("digits: all ten") << QByteArray("0123456789") << 3 << 0 << 0 << true;
    QTest::newRow("digits: letter") << QByteArray("12a") << 3 << 0 << 0 << false;
    // A minus sign is refused, so digits-only texts cannot carry a sign.
    QTest::newRow("digits: sign") << QByteArray("-12") << 3 << 0 << 0 << false;

    QTest::newRow("upper: A to Z") << QByteArray("AZQ") << 4 << 0 << 0 << true;
    QTest::newRow("upper: lower-case letter") << QByteArray("ABc") << 4 << 0 << 0 << false;
    // '@' and '[' are the neighbours of 'A' and 'Z', so these rows check both ends of the range.
    QTest::newRow("upper: @ just below A") << QByteArray("A@") << 4 << 0 << 0 << false;
    QTest::newRow("upper: [ just above Z") << QByteArray("Z[") << 4 << 0 << 0 << false;

    QTest::newRow("lower: a to z") << QByteArray("azq") << 5 << 0 << 0 << true;
    QTest::newRow("lower: upper-case letter") << QByteArray("aB") << 5 << 0 << 0 << false;
    QTest::newRow("lower: ` just below a") << QByteArray("a`") << 5 << 0 << 0 << false;
    QTest::newRow("lower: { just above z") << QByteArray("z{") << 5 << 0 << 0 << false;

    QTest::newRow("letters: both cases") << QByteArray("AbZz") << 6 << 0 << 0 << true;
    QTest::newRow("letters: digit") << QByteArray("Ab1") << 6 << 0 << 0 << false;

    QTest::newRow("alphanumeric: mixed") << QByteArray("Ab09Zz") << 7 << 0 << 0 << true;
    QTest::newRow("alphanumeric: space") << QByteArray("Ab 9") << 7 << 0 << 0 << false;
    // The underscore is refused, so alphanumeric means letters and digits only.
    QTest::newRow("alphanumeric: underscore") << QByteArray("Ab_9") << 7 << 0 << 0 << false;

    QTest::newRow("alphanumeric space: space") << QByteArray("Rack 9") << 8 << 0 << 0 << true;
    QTest::newRow("alphanumeric space: dash") << QByteArray("Rack-9") << 8 << 0 << 0 << false;

    // Email: characters, then the shape.
    QTest::newRow("email: plain address")
        << QByteArray("john.doe@example.com") << 9 << 0 << 0 << true;
    QTest::newRow("email: shortest shape") << QByteArray("a@b.c") << 9 << 0 << 0 << true;
    QTest::newRow("email: extras inside") << QByteArray("a_b-c@d-e.f_g") << 9 << 0 << 0 << true;
    // A dot anywhere satisfies the dot rule, even before the @; "ab@cd" in the no-dot row fails
    // because it has no dot at all.
    QTest::newRow("email: dot before the @") << QByteArray("a.b@cd") << 9 << 0 << 0 << true;
    QTest::newRow("email: two @") << QByteArray("a@b@c.d") << 9 << 0 << 0 << false;
    QTest::newRow("email: no @") << QByteArray("ab.cd") << 9 << 0 << 0 << false;
    QTest::newRow("email: no dot") << QByteArray("ab@cd") << 9 << 0 << 0 << false;
    // The next eight rows show that @, dot, dash and underscore may neither start nor end the
    // address.
    QTest::newRow("email: leading @") << QByteArray("@ab.c") << 9 << 0 << 0 << false;
    QTest::newRow("email: trailing @") << QByteArray("ab.c@") << 9 << 0 << 0 << false;
    QTest::newRow("email: leading dot") << QByteArray(".a@b.c") << 9 << 0 << 0 << false;
    QTest::newRow("email: trailing dot") << QByteArray("a@b.c.") << 9 << 0 << 0 << false;
    QTest::newRow("email: leading dash") << QByteArray("-a@b.c") << 9 << 0 << 0 << false;
    QTest::newRow("email: trailing dash") << QByteArray("a@b.c-") << 9 << 0 << 0 << false;
    QTest::newRow("email: leading underscore") << QByteArray("_a@b.c") << 9 << 0 << 0 << false;
    QTest::newRow("email: trailing underscore") << QByteArray("a@b.c_") << 9 << 0 << 0 << false;
    QTest::newRow("email: plus sign") << QByteArray("a+b@c.d") << 9 << 0 << 0 << false;
    QTest::newRow("email: space") << QByteArray("a b@c.d") << 9 << 0 << 0 << false;
    QTest::newRow("email: good shape over the maximum")
        << QByteArray("a@b.cd") << 9 << 0 << 5 << false;

    // The phone class allows only digits, space, '*', '#' and '-'; '+', brackets and letters are
    // refused.
    QTest::newRow("phone: every allowed character")
        << QByteArray("0123456789 *#-") << 10 << 0 << 0 << true;
    QTest::newRow("phone: plus sign") << QByteArray("+49 30") << 10 << 0 << 0 << false;
    QTest::newRow("phone: brackets") << QByteArray("(030)") << 10 << 0 << 0 << false;
    QTest::newRow("phone: letter") << QByteArray("555-CALL") << 10 << 0 << 0 << false;

    QTest::newRow("upper alphanumeric: mixed") << QByteArray("AB12Z9") << 11 << 0 << 0 << true;
    QTest::newRow("upper alphanumeric: lower case") << QByteArray("Ab12") << 11 << 0 << 0 << false;
    QTest::newRow("upper alphanumeric: space") << QByteArray("AB 1") << 11 << 0 << 0 << false;

    // Safe text, as the simple view uses it for names, locations and passwords (4..16).
    QTest::newRow("safe: four letters") << QByteArray("Rack") << 12 << 4 << 16 << true;
    // All of these punctuation marks pass; the refused ones are space, '#', '&', ';', single and
    // double quote and backslash, plus tab and bytes above 126.
    QTest::newRow("safe: every other punctuation mark")
        << QByteArray("!$%()*+,-./:<=>?@[]^_`{|}~") << 12 << 0 << 0 << true;
    QTest::newRow("safe: sixteen characters")
        << QByteArray("Rack-01.Floor_2!") << 12 << 4 << 16 << true;
    QTest::newRow("safe: seventeen characters")
        << QByteArray("Rack-01.Floor_2!x") << 12 << 4 << 16 << false;
    QTest::newRow("safe: three characters") << QByteArray("Rck") << 12 << 4 << 16 << false;
    QTest::newRow("safe: empty") << QByteArray() << 12 << 4 << 16 << false;
    QTest::newRow("safe: space") << QByteArray("My Rack") << 12 << 4 << 16 << false;
    QTest::newRow("safe: #") << QByteArray("Rack#1") << 12 << 4 << 16 << false;
    QTest::newRow("safe: &") << QByteArray("R&D-Lab") << 12 << 4 << 16 << false;
    QTest::newRow("safe: ;") << QByteArray("Lab;1") << 12 << 4 << 16 << false;
    QTest::newRow("safe: '") << QByteArray("Bob's") << 12 << 4 << 16 << false;
    QTest::newRow("safe: double quote") << QByteArray("Rack\"1\"") << 12 << 4 << 16 << false;
    QTest::newRow("safe: backslash") << QByteArray("Lab\\A") << 12 << 4 << 16 << false;
    // The refused ';' comes last, after a run of valid characters, so every character is checked
    // and not just the first ones.
    QTest::newRow("safe: refused character last")
        << QByteArray("Rack1234;") << 12 << 4 << 16 << false;
    QTest::newRow("safe: tab") << QByteArray("Rack\t1") << 12 << 4 << 16 << false;
    QTest::newRow("safe: Latin-1 letter") << QByteArray("Caf\xe9") << 12 << 4 << 16 << false;

    // Codes outside 0..12 allow no character.
    QTest::newRow("code 13: letters") << QByteArray("abc") << 13 << 0 << 0 << false;
    QTest::newRow("code 13: digits") << QByteArray("123") << 13 << 0 << 0 << false;
    QTest::newRow("code -1: letters") << QByteArray("abc") << -1 << 0 << 0 << false;
    QTest::newRow("code 255: empty") << QByteArray() << 255 << 0 << 0 << false;
}

void TestTextRules::validateText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, classCode);
    QFETCH(int, minLength);
    QFETCH(int, maxLength);
    QFETCH(bool, valid);
    // The view gets the byte count explicitly, so embedded NULs and bytes above 127 reach
    // ValidateText unchanged.
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    QCOMPARE(ValidateText(view, classCode, minLength, maxLength), valid);
}

// Expands to a main() that runs the test slots without creating any application object.
QTEST_APPLESS_MAIN(TestTextRules)
#include "test_text_rules.moc"
