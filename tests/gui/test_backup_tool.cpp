// Settings backup: "BackupSetting" asks for a file name and saves the selected device's record as
// hexadecimal lines into an INI file of the program folder; a name that cannot be used and a
// write that fails are told, and nothing is written then.

#include "app/main_window.h"
#include "core/record/device_record.h"
#include "core/service/backup.h"
#include "engine/run_state.h"
#include "net/device_transport.h"
#include "support/engine_parts.h"
#include "support/modal_answerer.h"
#include "support/replies.h"

#include <QDateTime>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>

using namespace netvora;
using namespace netvora::test;

namespace {

// What others than the file's owner may do with it.
constexpr QFileDevice::Permissions kOthersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;

// The same address in bytes and as text; the dump names its section and its NDX MAC key with the
// text form.
constexpr Mac kMac = {0x02, 0x00, 0x5E, 0x12, 0x34, 0x56};
constexpr const char *kMacText = "02:00:5E:12:34:56";

// What the input box showed when the answerer found it, before the answer was typed: its title,
// its label and its pre-filled text.
struct SeenInput
{
    QString title;
    QString label;
    QString initial;
};

// Answers the input box: types the answer and presses OK, or cancels when there is none.
class InputAnswerer : public QObject
{
public:
    // The timer keeps firing while the modal box runs its own event loop, so the answer arrives
    // from inside the button's click() call.
    explicit InputAnswerer(std::optional<QString> answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(20);
    }
    QList<SeenInput> seen;

private:
    void Answer()
    {
        // Ticks with no active input dialog do nothing, and the timer keeps running, so a second
        // box in the same run would also be answered.
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Recorded before setTextValue, so initial holds the program's proposed name and not the
        // answer.
        seen.append({box->windowTitle(), box->labelText(), box->textValue()});
        if (m_answer) {
            box->setTextValue(*m_answer);
            box->accept();
        } else {
            box->reject();
        }
    }

    std::optional<QString> m_answer;
    QTimer m_timer;
};

struct Section
{
    QString name;
    // In file order. Keys are trimmed, as every reader of the format does: the two spaces that
    // end a dump line's key do not survive in the file.
    QList<QPair<QString, QString>> keys;
};

// Reads an INI file into sections in file order; an unreadable file gives an empty list, and
// values are kept untrimmed so spaces in them stay visible to the comparisons.
QList<Section> ReadIni(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Section> sections;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The '\r' of a CRLF line was chopped first, so "[NDX]\r" still counts as a section
        // header.
        if (line.startsWith('[') && line.endsWith(']')) {
            sections.append({QString::fromLatin1(line.mid(1, line.size() - 2)), {}});
        } else if (const int eq = line.indexOf('='); eq >= 0 && !sections.isEmpty()) {
            sections.last().keys.append({QString::fromLatin1(line.left(eq).trimmed()),
                                         QString::fromLatin1(line.mid(eq + 1))});
        }
    }
    return sections;
}

// Hidden entries are included and the list is sorted by name, so a before-and-after comparison
// catches any new file, dot files included.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

} // namespace

class TestBackupTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void goldenLayout();
    void secondRunKeepsOtherSections();
    void nothingWritten_data();
    void nothingWritten();
    void acceptedName_data();
    void acceptedName();
    void refusedName_data();
    void refusedName();
    void failedWriteIsTold();

private:
    // Row 1 of the engine's found table, the device that init delivers.
    const DeviceRecord &Record()
    {
        return m_window->DeviceEngine().state().found.entries[1].DeviceRecord;
    }
    QString Folder() const { return m_dir->filePath("program"); }
    // Presses "BackupSetting" with the input box answered; returns what the box showed.
    QList<SeenInput> Backup(const std::optional<QString> &answer)
    {
        InputAnswerer input(answer);
        // The two buttons are pressed in this order, Misc. first, so that Command11 is on the
        // opened panel.
        m_window->findChild<QPushButton *>("Command26")->click(); // "Misc." opens the panel
        m_window->findChild<QPushButton *>("Command11")->click();
        return input.seen;
    }
    // Each key k carries up to 16 record bytes starting at k*16, so the last line holds only the
    // record's tail, shorter than a full line.
    void CheckDump(const QString &path)
    {
        const QList<Section> sections = ReadIni(path);
        QCOMPARE(sections.size(), 2);
        const Section &ndx = sections[0];
        QCOMPARE(ndx.name, QString("NDX"));
        QCOMPARE(ndx.keys, (QList<QPair<QString, QString>>{{"MAC", kMacText}, {"Bytes", "3000"}}));
        const Section &device = sections[1];
        QCOMPARE(device.name, QString(kMacText));
        QCOMPARE(device.keys.size(), 188);
        const QByteArray record(reinterpret_cast<const char *>(Record().data()), kRecordSize);
        for (int k = 0; k < 188; ++k) {
            // One-based three-digit index, then the offset as eight hex digits: k=187 gives "188)
            // Hx00000BB0", since 187*16 is 2992 or 0xBB0.
            QCOMPARE(device.keys[k].first, QString::asprintf("%03d) Hx%08X", k + 1, k * 16));
            // Uppercase hex of the slice, so a full 16-byte line is 32 characters.
            QCOMPARE(device.keys[k].second, QString(record.mid(k * 16, 16).toHex().toUpper()));
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    RunState m_run;
    std::unique_ptr<MainWindow> m_window;
};

void TestBackupTool::init()
{
    ::umask(0022); // Debian's default: a backup holds the device's password all the same
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir("program"));
    QFile settings(QDir(Folder()).filePath("Setting.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[RunMode]\nAdvancedMode=1\n");
    settings.close();
    // A fresh run state for every test, with the device family set before the window is built from
    // it.
    m_run = RunState{};
    m_run.deviceFamily = kFamilyKyraBox;
    m_window = std::make_unique<MainWindow>(m_run, ProgramFiles{Folder()});
    m_window->show();
    m_window->DeviceEngine().resetDevices();

    QByteArray f0 = Fragment(kMac, 0, 1008);
    // The name "ABC" shows up in the first dump line as 414243.
    f0[kDhcpOffset] = 1;
    Put(f0, kServerNameOffset, "ABC");
    QByteArray f1 = Fragment(kMac, 1, 982);
    // Leaves the first 8 bytes as Fragment made them and fills the rest with a k*7 pattern, so a
    // dump line read from the wrong offset would not match.
    for (int k = 8; k < f1.size(); ++k)
        f1[k] = static_cast<char>(k * 7);
    // Only fragments 0 and 1 are delivered; fragment 2 never is.
    DeliverDiscoveryReply(*m_window, f0);
    DeliverDiscoveryReply(*m_window, f1);
    // The end of the buffer, which no reply fills, is saved too.
    for (int k = 0; k < 9; ++k)
        SetRecordByte(m_window->DeviceEngine(), 1, 2992 + k, static_cast<std::uint8_t>(0xA0 + k));
    // List row 0 is the first listed device, which the engine counts as index 1.
    m_window->findChild<QListWidget *>("List1")->setCurrentRow(0);
    QCOMPARE(int(m_window->DeviceEngine().state().found.SelectedDeviceIndex), 1);
}

void TestBackupTool::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void TestBackupTool::goldenLayout()
{
    // The test expects no message box at all; any box shown during the backup lands in
    // boxes.boxes.
    ModalAnswerer boxes;
    const QDateTime before = QDateTime::currentDateTime();
    const QList<SeenInput> seen = Backup(QString("box1"));
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].title, QString("Backup setting"));
    QCOMPARE(seen[0].label, QString("Please enter setting file name for NDX (02:00:5E:12:34:56)"));
    // The proposed name is a 14-digit local time stamp, "-NDX", then the MAC with dashes in place
    // of colons.
    const QRegularExpression proposal("^(\\d{14})-NDX02-00-5E-12-34-56$");
    const QRegularExpressionMatch match = proposal.match(seen[0].initial);
    QVERIFY2(match.hasMatch(), qPrintable(seen[0].initial));
    const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyyMMddHHmmss");
    QVERIFY(stamp.isValid());
    // The stamp has whole seconds only, so before loses its milliseconds: with before at
    // 12:00:00.700, a stamp of 12:00:00 still passes.
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);

    const QString path = QDir(Folder()).filePath("box1.ini");
    CheckDump(path);
    const QList<Section> sections = ReadIni(path);
    QCOMPARE(sections[1].keys.first().first, QString("001) Hx00000000"));
    QCOMPARE(sections[1].keys.first().second, QString("5002005E123456000001414243000000"));
    QCOMPARE(sections[1].keys[1].first, QString("002) Hx00000010"));
    QCOMPARE(sections[1].keys.last().first, QString("188) Hx00000BB0"));
    QCOMPARE(sections[1].keys.last().second, QString("A0A1A2A3A4A5A6A7A8"));
    QCOMPARE(Entries(Folder()), (QStringList{"Setting.ini", "box1.ini"}));
    // No group or other bits, although the umask set in init would allow read access for them.
    QCOMPARE(QFile::permissions(path) & kOthersMay, QFileDevice::Permissions());
    QVERIFY(boxes.boxes.isEmpty()); // a saved backup is quiet
}

void TestBackupTool::secondRunKeepsOtherSections()
{
    const QString path = QDir(Folder()).filePath("box1.ini");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // A file left from another device: its NDX section has an extra Note key, and it has a section
    // for that other MAC.
    old.write("[NDX]\nMAC=AA:BB:CC:00:11:22\nBytes=3000\nNote=kept\n"
              "[AA:BB:CC:00:11:22]\n001) Hx00000000  =FFFF\n");
    old.close();
    // Kept from before, readable by others: told on the status line, its mode left.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));

    ModalAnswerer boxes;
    Backup(QString("box1"));
    SetRecordByte(m_window->DeviceEngine(), 1, 100, 0x5A); // the device changed meanwhile
    Backup(QString("box1"));

    const QList<Section> sections = ReadIni(path);
    // Three sections: the NDX section is updated in place, the other device's section is kept, and
    // this device's section appears once.
    QCOMPARE(sections.size(), 3);
    QCOMPARE(sections[0].name, QString("NDX"));
    // MAC now names this device while Note is kept, in its original position.
    QCOMPARE(sections[0].keys, (QList<QPair<QString, QString>>{
                                   {"MAC", kMacText}, {"Bytes", "3000"}, {"Note", "kept"}}));
    QCOMPARE(sections[1].name, QString("AA:BB:CC:00:11:22"));
    QCOMPARE(sections[1].keys, (QList<QPair<QString, QString>>{{"001) Hx00000000", "FFFF"}}));
    QCOMPARE(sections[2].name, QString(kMacText));
    QCOMPARE(sections[2].keys.size(), 188); // replaced, not added twice
    QCOMPARE(sections[2].keys[6].second.mid(8, 2), QString("5A"));
    QVERIFY(boxes.boxes.isEmpty());
    const QString status = m_window->findChild<QLabel *>("Label1")->text();
    // The existing file's mode is reported on the status label (Label1), and the permissions are
    // left as they were.
    QVERIFY2(status.startsWith(path + " can be read by other users (mode 0644"),
             qPrintable(status));
    QCOMPARE(QFile::permissions(path) & kOthersMay,
             QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void TestBackupTool::nothingWritten_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("deviceSelected");
    QTest::addColumn<QString>("prompt");

    const QString prompt = "Please enter setting file name for NDX (02:00:5E:12:34:56)";
    QTest::newRow("cancel") << std::optional<QString>() << true << prompt;
    QTest::newRow("empty answer") << std::optional<QString>("") << true << prompt;
    // With no selection the prompt's parentheses are empty, and the box is still shown; nothing
    // gets written after the answer.
    QTest::newRow("no device selected")
        << std::optional<QString>("box2") << false << "Please enter setting file name for NDX ()";
}

void TestBackupTool::nothingWritten()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, deviceSelected);
    QFETCH(QString, prompt);

    // Row -1 clears the list's selection.
    if (!deviceSelected)
        m_window->findChild<QListWidget *>("List1")->setCurrentRow(-1);
    ModalAnswerer boxes;
    const QStringList folder = Entries(Folder());
    const QList<SeenInput> seen = Backup(answer);
    QCOMPARE(seen.size(), 1); // the box is asked in every case
    QCOMPARE(seen[0].label, prompt);
    // The folder listing is unchanged, hidden files included.
    QCOMPARE(Entries(Folder()), folder);
    QVERIFY(boxes.boxes.isEmpty());
}

void TestBackupTool::refusedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    // The expected reasons are the backup service's own texts, compared exactly with the text of
    // the warning box.
    const QString separator = QString::fromLatin1(kBackupNameHasSeparator);
    QTest::newRow("parent folder") << "../x" << separator;
    QTest::newRow("sub folder") << "a/b" << separator;
    QTest::newRow("backslash") << "a\\b" << separator;
    QTest::newRow("control character") << "x\ty" << QString::fromLatin1(kBackupNameBadCharacter);
    QTest::newRow("reserved device name") << "con" << QString::fromLatin1(kBackupNameReserved);
    QTest::newRow("leading dot") << ".hidden" << QString::fromLatin1(kBackupNameLeadingDot);
    QTest::newRow("parent folder alone") << ".." << QString::fromLatin1(kBackupNameLeadingDot);
    QTest::newRow("spaces only") << "   " << QString::fromLatin1(kBackupNameEmpty);
    // 201 characters is too long by the name's own limit.
    QTest::newRow("too long") << QString(201, 'n') << QString::fromLatin1(kBackupNameTooLong);
    // 123 Greek capital omegas are 246 bytes of UTF-8: within the character limit but too long for
    // a file name, one letter past the 122 that acceptedName saves.
    QTest::newRow("too long for the file system")
        << QString(123, QChar(0x3A9)) << QString::fromLatin1(kBackupNameTooLongForFiles);
}

// Names of characters a file name may hold are saved under exactly that name.
void TestBackupTool::acceptedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("double dot inside") << "rack..1";
    QTest::newRow("colon and marks") << "rack:1 <a|b>?*";
    QTest::newRow("letters beyond Latin-1") << QString::fromUtf8("r\u00e9seau-\u03a9");
    // Characters are counted, not bytes: 122 Greek letters are 244 bytes of UTF-8, the most a
    // name can take beside ".ini" and the suffix of the file written first.
    QTest::newRow("122 two-byte letters") << QString(122, QChar(0x3A9));
}

// The folder must end with exactly Setting.ini and the new file, named as typed plus ".ini";
// nothing else may be left in it.
void TestBackupTool::acceptedName()
{
    QFETCH(QString, name);
    ModalAnswerer boxes;
    Backup(name);
    QVERIFY2(boxes.boxes.isEmpty(), boxes.boxes.isEmpty() ? "" : qPrintable(boxes.boxes[0].text));
    QCOMPARE(Entries(Folder()), (QStringList{"Setting.ini", name + ".ini"}));
    CheckDump(QDir(Folder()).filePath(name + ".ini"));
}

void TestBackupTool::refusedName()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    // With "a" present, "a/b" would reach a real sub folder if the name were used as a path.
    QDir(Folder()).mkdir("a"); // a sub folder that "a/b" could otherwise reach
    const QStringList folder = Entries(Folder());
    const QStringList parent = Entries(m_dir->path());
    ModalAnswerer boxes;
    Backup(name);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Backup setting"));
    QCOMPARE(boxes.boxes[0].text, reason);
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(Entries(Folder()), folder);
    // Neither the sub folder nor the parent of the program folder gains anything.
    QVERIFY(Entries(QDir(Folder()).filePath("a")).isEmpty());
    QCOMPARE(Entries(m_dir->path()), parent);
}

void TestBackupTool::failedWriteIsTold()
{
    // A folder stands where the backup file would go: the file cannot be written, not even by an
    // administrator.
    QVERIFY(QDir(Folder()).mkdir("box1.ini"));
    const QStringList folder = Entries(Folder());
    ModalAnswerer boxes;
    Backup(QString("box1"));
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Backup setting"));
    QCOMPARE(boxes.boxes[0].text, "The backup could not be saved to " +
                                      QDir(Folder()).filePath("box1.ini") +
                                      ": it is a folder, not a file.");
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Warning);
    // The listing is unchanged, so no temporary or partly written file is left behind.
    QCOMPARE(Entries(Folder()), folder); // no half-written file is left behind
    QVERIFY(QFileInfo(QDir(Folder()).filePath("box1.ini")).isDir());
    QVERIFY(Entries(QDir(Folder()).filePath("box1.ini")).isEmpty());
}

QTEST_MAIN(TestBackupTool)
#include "test_backup_tool.moc"
