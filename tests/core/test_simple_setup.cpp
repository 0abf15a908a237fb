// Tables of cases for the simple setup view's rules: the LinkPuck Save check, the save step's
// checks and copy, and the network settings check and parameter edits of Update.

#include "core/devices/simple_setup.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QTest>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace netvora;

// Declaring these types as metatypes lets them be QTest columns. QCOMPARE on DeviceSettingsFields
// also relies on that type's operator==.
Q_DECLARE_METATYPE(netvora::SimpleFields)
Q_DECLARE_METATYPE(netvora::DeviceSettingsFields)

namespace {

// The password the device holds in these cases. Passing rows type this same text, so the
// authentication checks succeed.
constexpr const char *kDevicePassword = "secret12";

// Converts a column's bytes into the std::string that the checks take.
std::string S(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// Takes the explicit size of the view, so the view need not end in a null character.
QByteArray B(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Casts the enum to int so it fits an int column and QCOMPARE can print it.
int Display(RejectionDisplay display)
{
    return static_cast<int>(display);
}

using FieldsChange = void (*)(SimpleFields &);

// A LinkPuck whose Save check passes: the right password, fair names, good addresses.
SimpleFields LinkPuckFields(FieldsChange change = nullptr)
{
    SimpleFields fields;
    fields.ipAddress = "192.168.1.10";
    fields.subnetMask = "255.255.255.0";
    fields.gateway = "192.168.1.1";
    fields.name = "Puck-01";
    fields.location = "Lab-2";
    fields.password = kDevicePassword;
    // The change runs after the defaults are set, so a row states only what differs from the
    // passing case. A lambda with no capture converts to FieldsChange.
    if (change != nullptr) {
        change(fields);
    }
    return fields;
}

// The fields the save step reads once Save or OK copied the new password into Text12(4)/(5).
SimpleFields SetupFields(FieldsChange change = nullptr)
{
    // Starts from the LinkPuck fields, so names and addresses also pass. The super user password
    // then equals the stored one, and the new pair matches.
    SimpleFields fields = LinkPuckFields();
    fields.superPassword = kDevicePassword;
    fields.newSuperPassword = "newpass99";
    fields.confirmSuperPassword = "newpass99";
    if (change != nullptr) {
        change(fields);
    }
    return fields;
}

using PanelChange = void (*)(DeviceSettingsFields &);

// The panel as the device selection loads it from LoadedParameters().
DeviceSettingsFields LoadedPanel(PanelChange change = nullptr)
{
    // Each value equals the text at the matching position in LoadedParameters, so planning edits
    // for an unchanged panel gives none.
    DeviceSettingsFields panel;
    panel.ipAddress = "192.168.1.10";
    panel.subnet = "255.255.255.0";
    panel.gateway = "192.168.1.1";
    panel.password = kDevicePassword;
    panel.confirmPassword = kDevicePassword;
    panel.serialNumber = "SN-0001";
    panel.deviceName = "Puck-01";
    panel.location = "Lab-2";
    panel.dhcp = "Disable";
    if (change != nullptr) {
        change(panel);
    }
    return panel;
}

// The 33 parameter texts of a segmented record. Positions the panel does not hold read "slot k",
// so comparing a field with the wrong position shows as an extra edit.
QByteArrayList LoadedParameters(std::initializer_list<std::pair<int, const char *>> changes = {})
{
    // The panel uses these positions: 0 name, 2 password, 3 DHCP, 4 IP, 5 subnet, 6 gateway, 30
    // location and 31 serial number.
    QByteArrayList parameters;
    for (int k = 0; k < 33; ++k) {
        parameters << "slot " + QByteArray::number(k);
    }
    parameters[0] = "Puck-01";
    parameters[2] = kDevicePassword;
    parameters[3] = "Disable";
    parameters[4] = "192.168.1.10";
    parameters[5] = "255.255.255.0";
    parameters[6] = "192.168.1.1";
    parameters[30] = "Lab-2";
    parameters[31] = "SN-0001";
    // Changes are applied after the base texts; for example, {{3, "Enable"}} turns DHCP on in the
    // device record.
    for (const auto &[position, text] : changes) {
        parameters[position] = text;
    }
    return parameters;
}

} // namespace

// Runs the simple setup rules as pure functions on plain field structs. Each check returns at most
// one Rejection, and Update's edits come back as an ordered list.
class TestSimpleSetup : public QObject
{
    Q_OBJECT

private slots:
    void linkPuckSaveInput_data();
    void linkPuckSaveInput();
    void applySimpleSetupChecks_data();
    void applySimpleSetupChecks();
    void copySimpleFieldsToPanel_data();
    void copySimpleFieldsToPanel();
    void networkSettings_data();
    void networkSettings();
    void parameterEdits_data();
    void parameterEdits();
    void settingsLoadedFromParameters_data();
    void settingsLoadedFromParameters();
};

void TestSimpleSetup::linkPuckSaveInput_data()
{
    // CheckLinkPuckSaveInput stops at the first failing check. The order is: password, name and
    // location length, name and location characters, new password, IP address, subnet and gateway.
    QTest::addColumn<SimpleFields>("fields");
    QTest::addColumn<QByteArray>("devicePassword");
    QTest::addColumn<QByteArray>("message"); // empty: the check passes
    QTest::addColumn<QByteArray>("title");

    const QByteArray password = kDevicePassword;
    const QByteArray auth = "Please enter the password for authentication!";
    const QByteArray authTitle = "Password Authentication";
    const QByteArray invalid = "Invalid Input";
    const QByteArray nameMinimum = "<Name>, <Location> requires a minimum 4 characters.";
    const QByteArray nameCharacters = "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters "
                                      "are not allowed for <Name>, <Location>.";
    const QByteArray newMinimum =
        "<New password> and <Confirm new password> requires a minimum 8 characters.";
    const QByteArray newCharacters = "( # ),( ' ),( \" ),( ; ),( & ),( \\ ) and Space characters "
                                     "are not allowed for <New password>, <Confirm new password>.";
    const QByteArray badIp = "Invalid IP address.";
    const QByteArray badSubnet = "Invalid subnet address.";
    const QByteArray badGateway = "Invalid gateway address.";

    QTest::newRow("all good") << LinkPuckFields() << password << QByteArray() << QByteArray();
    // Passwords are compared as plain text, so an empty typed password matches an empty stored
    // one.
    QTest::newRow("empty password matches an empty stored password")
        << LinkPuckFields([](SimpleFields &f) { f.password.clear(); }) << QByteArray()
        << QByteArray() << QByteArray();

    // 1: authentication comes first.
    QTest::newRow("wrong password")
        << LinkPuckFields([](SimpleFields &f) { f.password = "secret13"; }) << password << auth
        << authTitle;
    // The comparison is case-sensitive, so "SECRET12" fails.
    QTest::newRow("password in another case")
        << LinkPuckFields([](SimpleFields &f) { f.password = "SECRET12"; }) << password << auth
        << authTitle;
    QTest::newRow("empty password, device has one")
        << LinkPuckFields([](SimpleFields &f) { f.password.clear(); }) << password << auth
        << authTitle;
    // Every later field is wrong as well, yet only the authentication message comes out, because
    // the checks stop at the first failure.
    QTest::newRow("wrong password before the length checks") << LinkPuckFields([](SimpleFields &f) {
        f.password = "nope";
        f.name = "abc";
        f.newPassword = "short";
        f.ipAddress = "192.168.1.255";
    }) << password << auth << authTitle;

    // 2 and 3: name and location.
    QTest::newRow("three-character name") << LinkPuckFields([](SimpleFields &f) { f.name = "P01"; })
                                          << password << nameMinimum << invalid;
    QTest::newRow("three-character location")
        << LinkPuckFields([](SimpleFields &f) { f.location = "Lab"; }) << password << nameMinimum
        << invalid;
    // An empty location is simply too short and gets the same message as a three-character one.
    QTest::newRow("empty location") << LinkPuckFields([](SimpleFields &f) { f.location.clear(); })
                                    << password << nameMinimum << invalid;
    // The length of both fields is checked before the characters of either one.
    QTest::newRow("short name before a refused character") << LinkPuckFields([](SimpleFields &f) {
        f.name = "P1";
        f.location = "Lab #2";
    }) << password << nameMinimum << invalid;
    // Four characters is the shortest length that passes.
    QTest::newRow("four-character name and location") << LinkPuckFields([](SimpleFields &f) {
        f.name = "P001";
        f.location = "Lab2";
    }) << password << QByteArray() << QByteArray();
    QTest::newRow("sixteen-character name")
        << LinkPuckFields([](SimpleFields &f) { f.name = "Puck-0123456789A"; }) << password
        << QByteArray() << QByteArray();
    // Sixteen characters pass, but twenty get the characters message rather than a length message.
    // The upper limit is part of the character check.
    QTest::newRow("twenty-character name")
        << LinkPuckFields([](SimpleFields &f) { f.name = "Puck-0123456789ABCDE"; }) << password
        << nameCharacters << invalid;
    // Seventeen characters in the location already fail, so the upper limit is sixteen.
    QTest::newRow("seventeen-character location")
        << LinkPuckFields([](SimpleFields &f) { f.location = "Building-7-Room-9"; }) << password
        << nameCharacters << invalid;
    QTest::newRow("space in the name")
        << LinkPuckFields([](SimpleFields &f) { f.name = "Puck 01"; }) << password << nameCharacters
        << invalid;
    QTest::newRow("double quote in the location")
        << LinkPuckFields([](SimpleFields &f) { f.location = "Lab\"2\""; }) << password
        << nameCharacters << invalid;
    QTest::newRow("backslash in the location")
        << LinkPuckFields([](SimpleFields &f) { f.location = "Lab\\2"; }) << password
        << nameCharacters << invalid;
    // The name check runs before the new password check.
    QTest::newRow("name characters before the new password") << LinkPuckFields([](SimpleFields &f) {
        f.name = "Puck;01";
        f.newPassword = "short";
    }) << password << nameCharacters << invalid;

    // 4: the new password, only when one of its fields is filled.
    QTest::newRow("both new password fields empty") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword.clear();
        f.confirmNewPassword.clear();
    }) << password << QByteArray() << QByteArray();
    // When both fields are filled, seven characters is below the minimum.
    QTest::newRow("seven-character new password") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword = "abc1234";
        f.confirmNewPassword = "abc1234";
    }) << password << newMinimum << invalid;
    // Filling either field starts the check, and the empty field then counts as too short.
    QTest::newRow("new password without confirmation")
        << LinkPuckFields([](SimpleFields &f) { f.newPassword = "abcd1234"; }) << password
        << newMinimum << invalid;
    QTest::newRow("confirmation without new password")
        << LinkPuckFields([](SimpleFields &f) { f.confirmNewPassword = "abcd1234"; }) << password
        << newMinimum << invalid;
    // Eight characters in each field pass even though the two differ, because this check never
    // compares them.
    QTest::newRow("eight characters, different confirmation")
        << LinkPuckFields([](SimpleFields &f) {
               f.newPassword = "abcd1234";
               f.confirmNewPassword = "wxyz9876";
           })
        << password << QByteArray() << QByteArray();
    QTest::newRow("sixteen-character new password") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword = "abcdefgh12345678";
        f.confirmNewPassword = "abcdefgh12345678";
    }) << password << QByteArray() << QByteArray();
    // Seventeen characters get the characters message, just as in the name check.
    QTest::newRow("seventeen-character new password") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword = "abcdefgh123456789";
        f.confirmNewPassword = "abcdefgh123456789";
    }) << password << newCharacters << invalid;
    QTest::newRow("space in the confirmation") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword = "abcd1234";
        f.confirmNewPassword = "abcd 1234";
    }) << password << newCharacters << invalid;
    QTest::newRow("ampersand in the new password") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword = "abcd&1234";
        f.confirmNewPassword = "abcd&1234";
    }) << password << newCharacters << invalid;
    // The new password check comes before the address checks.
    QTest::newRow("short new password before a bad address") << LinkPuckFields([](SimpleFields &f) {
        f.newPassword = "abc";
        f.ipAddress = "192.168.1.0";
    }) << password << newMinimum << invalid;

    // 5: addresses.
    QTest::newRow("broadcast IP address")
        << LinkPuckFields([](SimpleFields &f) { f.ipAddress = "192.168.1.255"; }) << password
        << badIp << invalid;
    // An IP address that ends in .0 is refused, just as one ending in .255 is.
    QTest::newRow("network IP address")
        << LinkPuckFields([](SimpleFields &f) { f.ipAddress = "192.168.1.0"; }) << password << badIp
        << invalid;
    QTest::newRow("three-part IP address")
        << LinkPuckFields([](SimpleFields &f) { f.ipAddress = "192.168.1"; }) << password << badIp
        << invalid;
    // The IP address is checked before the subnet.
    QTest::newRow("bad IP address before a bad subnet") << LinkPuckFields([](SimpleFields &f) {
        f.ipAddress = "192.168.1.256";
        f.subnetMask = "mask";
    }) << password << badIp << invalid;
    QTest::newRow("subnet part over 255")
        << LinkPuckFields([](SimpleFields &f) { f.subnetMask = "255.255.256.0"; }) << password
        << badSubnet << invalid;
    // A mask of all 255s is accepted, although an IP address ending in .255 would not be.
    QTest::newRow("subnet of 255s allowed")
        << LinkPuckFields([](SimpleFields &f) { f.subnetMask = "255.255.255.255"; }) << password
        << QByteArray() << QByteArray();
    // The subnet is checked before the gateway.
    QTest::newRow("bad subnet before a bad gateway") << LinkPuckFields([](SimpleFields &f) {
        f.subnetMask = "255.255.255";
        f.gateway = "";
    }) << password << badSubnet << invalid;
    // This check refuses a gateway ending in .0, whereas ValidateNetworkSettings accepts one.
    QTest::newRow("gateway ending in .0")
        << LinkPuckFields([](SimpleFields &f) { f.gateway = "192.168.1.0"; }) << password
        << badGateway << invalid;
    QTest::newRow("empty gateway") << LinkPuckFields([](SimpleFields &f) { f.gateway.clear(); })
                                   << password << badGateway << invalid;
}

void TestSimpleSetup::linkPuckSaveInput()
{
    QFETCH(SimpleFields, fields);
    QFETCH(QByteArray, devicePassword);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, title);

    // The stored password is passed as std::string.
    const std::optional<Rejection> rejection = CheckLinkPuckSaveInput(fields, S(devicePassword));
    if (message.isEmpty()) {
        // If a rejection comes back unexpectedly, QVERIFY2 prints its message.
        QVERIFY2(!rejection, rejection ? B(rejection->message).constData() : "");
        return;
    }
    QVERIFY(rejection);
    QCOMPARE(B(rejection->message), message);
    QCOMPARE(B(rejection->title), title);
    // Every LinkPuck rejection is shown both in the status line and in an error box.
    QCOMPARE(Display(rejection->display), Display(RejectionDisplay::StatusAndErrorBox));
}

void TestSimpleSetup::applySimpleSetupChecks_data()
{
    // CheckApplySimpleSetup takes the fields, the stored password, the ShowPassword flag and
    // whether a device is selected. Its order is: super user password, confirmation, length, then
    // selection.
    QTest::addColumn<SimpleFields>("fields");
    QTest::addColumn<bool>("showPassword");
    QTest::addColumn<bool>("deviceSelected");
    QTest::addColumn<QByteArray>("message"); // empty: the checks pass
    QTest::addColumn<int>("display");

    const int box = Display(RejectionDisplay::PlainBox);
    const QByteArray hidden = "Invalid configuration!";
    const QByteArray authentication = "Please enter password authentication for the setup device!";
    const QByteArray mismatch = "Please enter a valid password.\r\n(8 characters)";
    const QByteArray tooLong = "Please enter new password and enter passwrod(confirm)!\r\n"
                               "(Leave it blank to update network configuration only!)";
    const QByteArray select = "Please select a device to setup";

    const auto wrongSuper = [](SimpleFields &f) { f.superPassword = "secret13"; };
    const auto mismatched = [](SimpleFields &f) { f.confirmSuperPassword = "newpass98"; };
    const auto seventeen = [](SimpleFields &f) {
        f.newSuperPassword = "abcdefgh123456789";
        f.confirmSuperPassword = "abcdefgh123456789";
    };

    // Each case runs with both ShowPassword values. With the value off, every password failure
    // gives the same "Invalid configuration!" text. The selection message does not depend on the
    // flag.
    for (const bool show : {true, false}) {
        const QByteArray tag = show ? "ShowPassword 1: " : "ShowPassword 0: ";
        QTest::newRow(tag + "all good") << SetupFields() << show << true << QByteArray() << 0;
        QTest::newRow(tag + "wrong super user password")
            << SetupFields(wrongSuper) << show << true << (show ? authentication : hidden) << box;
        QTest::newRow(tag + "confirmation differs")
            << SetupFields(mismatched) << show << true << (show ? mismatch : hidden) << box;
        QTest::newRow(tag + "seventeen-character new password")
            << SetupFields(seventeen) << show << true << (show ? tooLong : hidden) << box;
        // A missing selection is shown in a red status line, not in a box.
        QTest::newRow(tag + "no device selected")
            << SetupFields() << show << false << select << Display(RejectionDisplay::RedStatusLine);
    }

    // The super user password is compared case by case, just as the LinkPuck password is.
    QTest::newRow("super user password in another case")
        << SetupFields([](SimpleFields &f) { f.superPassword = "Secret12"; }) << true << true
        << authentication << box;
    // An empty super user password fails first, ahead of the mismatch and the missing selection.
    QTest::newRow("authentication before a mismatch and no selection")
        << SetupFields([](SimpleFields &f) {
               f.superPassword.clear();
               f.confirmSuperPassword = "other";
           })
        << true << false << authentication << box;
    // A seventeen-character password whose confirmation differs gets the mismatch message, not the
    // length message.
    QTest::newRow("mismatch before the length") << SetupFields([](SimpleFields &f) {
        f.newSuperPassword = "abcdefgh123456789";
        f.confirmSuperPassword = "abcdefgh12345678";
    }) << true << true << mismatch << box;
    // The length check comes before the selection check.
    QTest::newRow("long new password before no selection")
        << SetupFields(seventeen) << true << false << tooLong << box;
    QTest::newRow("sixteen-character new password") << SetupFields([](SimpleFields &f) {
        f.newSuperPassword = "abcdefgh12345678";
        f.confirmSuperPassword = "abcdefgh12345678";
    }) << true << true << QByteArray() << 0;
    // KyraBox Save with an empty "Password" copies it into both new password fields.
    QTest::newRow("both new password fields empty") << SetupFields([](SimpleFields &f) {
        f.newSuperPassword.clear();
        f.confirmSuperPassword.clear();
    }) << true << true << QByteArray() << 0;
    // The "(8 characters)" of the mismatch message is not checked by this step.
    QTest::newRow("short new password that matches") << SetupFields([](SimpleFields &f) {
        f.newSuperPassword = "abc";
        f.confirmSuperPassword = "abc";
    }) << true << true << QByteArray() << 0;
    // An empty super user password does not match the stored one.
    QTest::newRow("empty super user password")
        << SetupFields([](SimpleFields &f) { f.superPassword.clear(); }) << true << true
        << authentication << box;
}

void TestSimpleSetup::applySimpleSetupChecks()
{
    QFETCH(SimpleFields, fields);
    QFETCH(bool, showPassword);
    QFETCH(bool, deviceSelected);
    QFETCH(QByteArray, message);
    QFETCH(int, display);

    // The stored password goes in as a const char*, which becomes a string at the call.
    const std::optional<Rejection> rejection =
        CheckApplySimpleSetup(fields, kDevicePassword, showPassword, deviceSelected);
    if (message.isEmpty()) {
        QVERIFY2(!rejection, rejection ? B(rejection->message).constData() : "");
        return;
    }
    QVERIFY(rejection);
    QCOMPARE(B(rejection->message), message);
    QCOMPARE(Display(rejection->display), display);
    // These rejections carry no title, unlike the LinkPuck ones.
    QVERIFY2(rejection->title.empty(), B(rejection->title).constData());
}

void TestSimpleSetup::copySimpleFieldsToPanel_data()
{
    // A true dhcpOption writes "Enable" into the panel and false writes "Disable". An empty new
    // password leaves the panel's password and confirmation as they were loaded.
    QTest::addColumn<QByteArray>("newPassword");
    QTest::addColumn<QByteArray>("confirmation");
    QTest::addColumn<bool>("dhcpOption");
    QTest::addColumn<QByteArray>("panelPassword");
    QTest::addColumn<QByteArray>("panelConfirmation");
    QTest::addColumn<QByteArray>("panelDhcp");

    QTest::newRow("new password, static IP")
        << QByteArray("newpass99") << QByteArray("newpass99") << false << QByteArray("newpass99")
        << QByteArray("newpass99") << QByteArray("Disable");
    QTest::newRow("new password, DHCP")
        << QByteArray("newpass99") << QByteArray("newpass99") << true << QByteArray("newpass99")
        << QByteArray("newpass99") << QByteArray("Enable");
    QTest::newRow("empty new password keeps the device password")
        << QByteArray() << QByteArray() << false << QByteArray(kDevicePassword)
        << QByteArray(kDevicePassword) << QByteArray("Disable");
}

void TestSimpleSetup::copySimpleFieldsToPanel()
{
    QFETCH(QByteArray, newPassword);
    QFETCH(QByteArray, confirmation);
    QFETCH(bool, dhcpOption);
    QFETCH(QByteArray, panelPassword);
    QFETCH(QByteArray, panelConfirmation);
    QFETCH(QByteArray, panelDhcp);

    // The names and addresses differ from LoadedPanel, so each copied field can be told apart from
    // the loaded one.
    SimpleFields fields;
    fields.ipAddress = "10.0.0.100";
    fields.subnetMask = "255.0.0.0";
    fields.gateway = "10.0.0.1";
    fields.name = "Rack-7";
    fields.location = "Hall-B";
    fields.newSuperPassword = S(newPassword);
    fields.confirmSuperPassword = S(confirmation);
    // These two fields get texts of their own, so the panel password can only have come from the
    // new super user password pair.
    fields.password = "typed-for-save";
    fields.newPassword = "typed-new";
    DeviceSettingsFields panel = LoadedPanel();
    panel.dhcp = dhcpOption ? "Disable" : "Enable"; // the copy must overwrite it either way

    CopySimpleFieldsToPanel(fields, dhcpOption, panel);

    QCOMPARE(B(panel.ipAddress), QByteArray("10.0.0.100"));
    QCOMPARE(B(panel.subnet), QByteArray("255.0.0.0"));
    QCOMPARE(B(panel.gateway), QByteArray("10.0.0.1"));
    QCOMPARE(B(panel.deviceName), QByteArray("Rack-7"));
    QCOMPARE(B(panel.location), QByteArray("Hall-B"));
    // The serial number is not among the copied fields, so it stays as loaded.
    QCOMPARE(B(panel.serialNumber), QByteArray("SN-0001"));
    QCOMPARE(B(panel.password), panelPassword);
    QCOMPARE(B(panel.confirmPassword), panelConfirmation);
    QCOMPARE(B(panel.dhcp), panelDhcp);
}

void TestSimpleSetup::networkSettings_data()
{
    // ValidateNetworkSettings works on text. It needs four dotted parts of at most 255 each for
    // all three addresses, and it adds rules on the IP address alone.
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("subnet");
    QTest::addColumn<QByteArray>("gateway");
    QTest::addColumn<bool>("valid");

    const QByteArray mask = "255.255.255.0";
    const QByteArray gw = "192.168.1.1";

    QTest::newRow("ordinary address") << QByteArray("192.168.1.10") << mask << gw << true;
    // Last parts of "100" here and "155" below still pass, so the endings refused are whole parts,
    // not trailing characters.
    QTest::newRow("ends in 100") << QByteArray("10.0.0.100") << QByteArray("255.0.0.0")
                                 << QByteArray("10.0.0.1") << true;
    QTest::newRow("ends in 155") << QByteArray("192.168.1.155") << mask << gw << true;
    // A 255 in a middle part is allowed.
    QTest::newRow("255 not at the end") << QByteArray("10.255.0.7") << mask << gw << true;
    QTest::newRow("other loopback address") << QByteArray("127.0.0.2") << mask << gw << true;
    QTest::newRow("subnet and gateway of 255s")
        << QByteArray("192.168.1.10") << QByteArray("255.255.255.255")
        << QByteArray("192.168.1.255") << true;
    QTest::newRow("gateway ending in .0")
        << QByteArray("192.168.1.10") << mask << QByteArray("192.168.1.0") << true;
    QTest::newRow("gateway 127.0.0.1")
        << QByteArray("192.168.1.10") << mask << QByteArray("127.0.0.1") << true;
    // The rules read the text: a host written "00" is not caught by the ".0" ending.
    QTest::newRow("host written 00") << QByteArray("192.168.1.00") << mask << gw << true;

    QTest::newRow("broadcast address") << QByteArray("192.168.1.255") << mask << gw << false;
    QTest::newRow("network address") << QByteArray("192.168.1.0") << mask << gw << false;
    QTest::newRow("loopback") << QByteArray("127.0.0.1") << mask << gw << false;
    // An address of all zeros is refused.
    QTest::newRow("all zeros") << QByteArray("0.0.0.0") << mask << gw << false;
    QTest::newRow("part over 255") << QByteArray("192.168.1.300") << mask << gw << false;
    QTest::newRow("three-part address") << QByteArray("192.168.1") << mask << gw << false;
    QTest::newRow("empty address") << QByteArray() << mask << gw << false;
    QTest::newRow("bad subnet") << QByteArray("192.168.1.10") << QByteArray("255.255.255") << gw
                                << false;
    QTest::newRow("empty subnet") << QByteArray("192.168.1.10") << QByteArray() << gw << false;
    // Five parts are refused just as three are.
    QTest::newRow("bad gateway") << QByteArray("192.168.1.10") << mask
                                 << QByteArray("192.168.1.1.1") << false;
    QTest::newRow("empty gateway") << QByteArray("192.168.1.10") << mask << QByteArray() << false;
}

void TestSimpleSetup::networkSettings()
{
    QFETCH(QByteArray, ip);
    QFETCH(QByteArray, subnet);
    QFETCH(QByteArray, gateway);
    QFETCH(bool, valid);
    // The address texts go in as std::string.
    QCOMPARE(ValidateNetworkSettings(S(ip), S(subnet), S(gateway)), valid);
}

void TestSimpleSetup::parameterEdits_data()
{
    // PlanParameterEdits compares each panel field with the parameter text at its position. Edits
    // come out in a fixed order: name (0), location (30), password (2), DHCP (3), IP (4), subnet
    // (5), gateway (6), serial number (31).
    QTest::addColumn<DeviceSettingsFields>("panel");
    QTest::addColumn<QByteArrayList>("parameters");
    QTest::addColumn<QByteArrayList>("edits"); // "position:text", in order

    QTest::newRow("nothing changed") << LoadedPanel() << LoadedParameters() << QByteArrayList();
    QTest::newRow("only the name")
        << LoadedPanel([](DeviceSettingsFields &p) { p.deviceName = "Puck-02"; })
        << LoadedParameters() << QByteArrayList{"0:Puck-02"};
    // The comparison is case-sensitive, so a change only in case is still an edit.
    QTest::newRow("name differs only in case")
        << LoadedPanel([](DeviceSettingsFields &p) { p.deviceName = "puck-01"; })
        << LoadedParameters() << QByteArrayList{"0:puck-01"};
    // No trimming is done, so a trailing space makes an edit.
    QTest::newRow("name with a trailing space")
        << LoadedPanel([](DeviceSettingsFields &p) { p.deviceName = "Puck-01 "; })
        << LoadedParameters() << QByteArrayList{"0:Puck-01 "};
    QTest::newRow("only the location")
        << LoadedPanel([](DeviceSettingsFields &p) { p.location = "Lab-3"; }) << LoadedParameters()
        << QByteArrayList{"30:Lab-3"};
    // The password is written only when the confirmation equals it.
    QTest::newRow("confirmed password") << LoadedPanel([](DeviceSettingsFields &p) {
        p.password = "newpass99";
        p.confirmPassword = "newpass99";
    }) << LoadedParameters() << QByteArrayList{"2:newpass99"};
    // With a mismatched confirmation, the password edit is left out.
    QTest::newRow("password with a different confirmation")
        << LoadedPanel([](DeviceSettingsFields &p) {
               p.password = "newpass99";
               p.confirmPassword = "newpass98";
           })
        << LoadedParameters() << QByteArrayList();
    // An unconfirmed password drops only its own edit, and the other edits are still planned.
    QTest::newRow("unconfirmed password, other changes still made")
        << LoadedPanel([](DeviceSettingsFields &p) {
               p.password = "newpass99";
               p.confirmPassword.clear();
               p.deviceName = "Puck-02";
               p.gateway = "192.168.1.254";
           })
        << LoadedParameters() << QByteArrayList{"0:Puck-02", "6:192.168.1.254"};

    // Static addressing.
    QTest::newRow("static: new address")
        << LoadedPanel([](DeviceSettingsFields &p) { p.ipAddress = "192.168.1.20"; })
        << LoadedParameters() << QByteArrayList{"4:192.168.1.20"};
    QTest::newRow("static: address, mask, gateway and serial number")
        << LoadedPanel([](DeviceSettingsFields &p) {
               p.ipAddress = "10.0.0.100";
               p.subnet = "255.0.0.0";
               p.gateway = "10.0.0.1";
               p.serialNumber = "SN-0002";
           })
        << LoadedParameters()
        << QByteArrayList{"4:10.0.0.100", "5:255.0.0.0", "6:10.0.0.1", "31:SN-0002"};
    // The panel says "Disable" and the device "Enable", so switching DHCP off is planned.
    QTest::newRow("static: DHCP switched off")
        << LoadedPanel() << LoadedParameters({{3, "Enable"}}) << QByteArrayList{"3:Disable"};
    QTest::newRow("static: DHCP switched off with a new address")
        << LoadedPanel([](DeviceSettingsFields &p) { p.ipAddress = "192.168.1.20"; })
        << LoadedParameters({{3, "Enable"}}) << QByteArrayList{"3:Disable", "4:192.168.1.20"};
    // An empty DHCP text counts as "Disable".
    QTest::newRow("no DHCP entry selected counts as Disable")
        << LoadedPanel([](DeviceSettingsFields &p) { p.dhcp.clear(); })
        << LoadedParameters({{3, "Enable"}}) << QByteArrayList{"3:Disable"};
    // An empty DHCP text against a device that already reads "Disable" gives no edit.
    QTest::newRow("no DHCP entry selected, device already static")
        << LoadedPanel([](DeviceSettingsFields &p) { p.dhcp.clear(); }) << LoadedParameters()
        << QByteArrayList();

    // DHCP: the static settings are left alone.
    QTest::newRow("DHCP switched on with a new address")
        << LoadedPanel([](DeviceSettingsFields &p) {
               p.dhcp = "Enable";
               p.ipAddress = "192.168.1.20";
           })
        << LoadedParameters() << QByteArrayList{"3:Enable"};
    // With DHCP on, IP, subnet, gateway and serial number are not compared, so their changes give
    // no edits.
    QTest::newRow("DHCP already on, new address and serial number")
        << LoadedPanel([](DeviceSettingsFields &p) {
               p.dhcp = "Enable";
               p.ipAddress = "192.168.1.20";
               p.serialNumber = "SN-0002";
           })
        << LoadedParameters({{3, "Enable"}}) << QByteArrayList();
    // The changed subnet is skipped under DHCP, but the name edit is still planned.
    QTest::newRow("DHCP already on, new name") << LoadedPanel([](DeviceSettingsFields &p) {
        p.dhcp = "Enable";
        p.deviceName = "Puck-02";
        p.subnet = "255.255.0.0";
    }) << LoadedParameters({{3, "Enable"}}) << QByteArrayList{"0:Puck-02"};

    // The order the editor must apply them in.
    QTest::newRow("everything changed, static")
        << LoadedPanel([](DeviceSettingsFields &p) {
               p.deviceName = "Puck-02";
               p.location = "Lab-3";
               p.password = "newpass99";
               p.confirmPassword = "newpass99";
               p.ipAddress = "10.0.0.100";
               p.subnet = "255.0.0.0";
               p.gateway = "10.0.0.1";
               p.serialNumber = "SN-0002";
           })
        << LoadedParameters({{3, "Enable"}})
        << QByteArrayList{"0:Puck-02",    "30:Lab-3",    "2:newpass99", "3:Disable",
                          "4:10.0.0.100", "5:255.0.0.0", "6:10.0.0.1",  "31:SN-0002"};
    // With DHCP on, only name, location, password and DHCP can appear.
    QTest::newRow("everything changed, DHCP") << LoadedPanel([](DeviceSettingsFields &p) {
        p.deviceName = "Puck-02";
        p.location = "Lab-3";
        p.password = "newpass99";
        p.confirmPassword = "newpass99";
        p.dhcp = "Enable";
        p.ipAddress = "10.0.0.100";
    }) << LoadedParameters() << QByteArrayList{"0:Puck-02", "30:Lab-3", "2:newpass99", "3:Enable"};

    // A compact record lists 11 rows; positions past them read as empty.
    QByteArrayList compact = LoadedParameters().mid(0, 11);
    // Here positions 2 and 3 hold other data, so the password and DHCP edits show up. Positions 30
    // and 31 lie past the end and read as empty, so location and serial number differ. Positions 4
    // to 6 still match.
    compact[2] = "SN-C1";
    compact[3] = "00:11:22:33:44:55";
    QTest::newRow("short parameter list")
        << LoadedPanel() << compact
        << QByteArrayList{"30:Lab-2", "2:secret12", "3:Disable", "31:SN-0001"};
    // When the panel's location and serial number are empty, they match the empty past-the-end
    // texts, so no edits are planned for them.
    QTest::newRow("short list, empty panel texts") << LoadedPanel([](DeviceSettingsFields &p) {
        p.location.clear();
        p.serialNumber.clear();
    }) << compact << QByteArrayList{"2:secret12", "3:Disable"};
}

void TestSimpleSetup::parameterEdits()
{
    QFETCH(DeviceSettingsFields, panel);
    QFETCH(QByteArrayList, parameters);
    QFETCH(QByteArrayList, edits);

    std::vector<std::string> texts;
    for (const QByteArray &parameter : parameters) {
        texts.push_back(S(parameter));
    }
    QByteArrayList planned;
    for (const ParameterEdit &edit : PlanParameterEdits(panel, texts)) {
        // Each edit is written as "position:text" so that the comparison covers the texts and
        // their order.
        planned << QByteArray::number(edit.position) + ':' + B(edit.text);
    }
    QCOMPARE(planned, edits);
}

void TestSimpleSetup::settingsLoadedFromParameters_data()
{
    // SettingsFieldsOf builds the panel from the texts. The unchanged column states whether
    // planning edits on that panel gives none.
    QTest::addColumn<QByteArrayList>("parameters");
    QTest::addColumn<DeviceSettingsFields>("panel");
    // Update on the loaded panel edits nothing (a DHCP text the box cannot show is written back
    // as "Disable").
    QTest::addColumn<bool>("unchanged");

    QTest::newRow("segmented record") << LoadedParameters() << LoadedPanel() << true;
    QTest::newRow("DHCP enabled") << LoadedParameters({{3, "Enable"}})
                                  << LoadedPanel([](DeviceSettingsFields &p) { p.dhcp = "Enable"; })
                                  << true;
    // Only "Enable" in that exact case selects Enable, so the panel shows "Disable" and an edit is
    // planned.
    QTest::newRow("DHCP in another case is not enabled")
        << LoadedParameters({{3, "enable"}}) << LoadedPanel() << false;
    // A compact listing has 11 rows: the serial number and location lie past its end and read
    // empty; its row 2 (serial number) and 3 (MAC address) are read as they are.
    QByteArrayList compact = LoadedParameters().mid(0, 11);
    // The MAC address at position 3 becomes "Disable" in the panel. Planning therefore finds a
    // DHCP edit, and the record does not read as unchanged.
    compact[3] = "00:1A:2B:3C:4D:5E";
    QTest::newRow("compact listing") << compact << LoadedPanel([](DeviceSettingsFields &p) {
        p.serialNumber.clear();
        p.location.clear();
    }) << false;
}

// The panel as a device selection loads it, and Update on that panel edits nothing.
void TestSimpleSetup::settingsLoadedFromParameters()
{
    QFETCH(QByteArrayList, parameters);
    QFETCH(DeviceSettingsFields, panel);
    QFETCH(bool, unchanged);

    std::vector<std::string> texts;
    for (const QByteArray &parameter : parameters) {
        texts.push_back(S(parameter));
    }
    // Loading must give exactly the expected panel, field by field, through DeviceSettingsFields'
    // operator==.
    const DeviceSettingsFields loaded = SettingsFieldsOf(texts);
    QCOMPARE(loaded, panel);
    // Plans edits on the panel just loaded, against the same texts it was loaded from.
    QCOMPARE(PlanParameterEdits(loaded, texts).empty(), unchanged);
}

QTEST_APPLESS_MAIN(TestSimpleSetup)
#include "test_simple_setup.moc"
