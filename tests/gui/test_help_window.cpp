// The help window per device family, opened the way the toolbar opens it (modally), and the
// tool's own pictures: the banner and the two wiring diagrams.

#include "app/help_window.h"
#include "app/version.h"
#include "engine/run_state.h"
#include "ui/pictures.h"
#include "ui/twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace netvora;

namespace {

// Checks the help window for each device family and the tool's generated pictures. Each help test
// constructs a HelpWindow for a family and either shows it or runs it modally through RunModally,
// then reads its named labels, pictures and buttons with Find and Text. Shown and Read capture
// what a load step decides, so two modal runs can be compared after the window has been disturbed.
// The picture tests render BannerPicture and the two wiring pictures and inspect pixels, using
// PixelRect to turn twips areas into pixel rectangles.
const QString kKyraBoxPc = "Administration PC with KyraSolution Netvora utility installed.";
const QString kLinkPuckPc = "Administration PC with KyraPower Netvora utility installed.";
const QString kCable = "Cat 5 straight cable";
const QString kKyraBoxNote = "*Olny 8 pcs of Kyrabox can be configured in one time";
const QString kLinkPuckNote = "*Olny 8 pcs of LinkPuck can be configured in one time";

// A missing control aborts the whole test run through qFatal instead of failing one test, since
// every check after it would dereference null.
template <typename T> T *Find(QWidget &window, const QString &name)
{
    T *widget = window.findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

QString Text(QWidget &window, const QString &name)
{
    return Find<QLabel>(window, name)->text();
}

// Opens the window modally, runs `whileOpen` once it is up and presses "Close". Returns false
// when the window did not come back from its modal run.
bool RunModally(HelpWindow &window, const std::function<void()> &whileOpen)
{
    // Set only inside the timer callback, so a true value shows the callback ran while the modal
    // loop was up.
    bool pressed = false;
    // A zero-delay timer fires once exec has started its event loop, so whileOpen sees the window
    // shown and modal.
    QTimer::singleShot(0, &window, [&] {
        whileOpen();
        Find<QPushButton>(window, "Command1")->click();
        pressed = true;
    });
    window.exec();
    // Success needs both: the callback ran and pressing Close hid the window, which also ended
    // exec.
    return pressed && !window.isVisible();
}

// What the window shows, as far as the load step decides it.
struct Shown
{
    bool picture1 = false;
    bool picture2 = false;
    QString label6;
    QString version;
    // Defaulted memberwise comparison, needing C++20.
    bool operator==(const Shown &) const = default;
};

Shown Read(HelpWindow &window)
{
    return {Find<QLabel>(window, "Picture1")->isVisible(),
            Find<QLabel>(window, "Picture2")->isVisible(), Text(window, "Label6"),
            Text(window, "labVer")};
}

// Pixels of `image` that differ from `background`.
int CountOtherThan(const QImage &image, QRgb background)
{
    // Compares exact QRgb values, so the image should be converted to one format first, as the
    // callers do with ARGB32.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

QRect PixelRect(TwipsRect area)
{
    // Each edge of a twips rectangle goes through Twips so it can index the pixel image.
    return QRect(Twips(area.left), Twips(area.top), Twips(area.width), Twips(area.height));
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void familyDiagram_data();
    void familyDiagram();
    void legend_data();
    void legend();
    void rulesAroundLegend();
    void versionLine();
    void secondOpening_data();
    void secondOpening();
    void closeButton();
    void bannerPicture_data();
    void bannerPicture();
    void wiringPictures_data();
    void wiringPictures();
};

void TestHelpWindow::familyDiagram_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("visiblePicture");
    QTest::addColumn<QString>("hiddenPicture");
    // Each entry is "name=text": section 0 is the label name and section 1 onwards the expected
    // text.
    QTest::addColumn<QStringList>("captions"); // name=text, shown with the visible picture
    QTest::addColumn<QStringList>("hiddenCaptions");

    QTest::newRow("LinkPuck") << int(kFamilyLinkPuck) << "Picture2"
                              << "Picture1"
                              << QStringList{"Label6=" + kLinkPuckPc, "Label7=" + kCable,
                                             "Label8=" + kLinkPuckNote}
                              << QStringList{"Label5", "Label4", "Label3"};
    QTest::newRow("KyraBox") << int(kFamilyKyraBox) << "Picture1"
                             << "Picture2"
                             << QStringList{"Label5=" + kKyraBoxPc, "Label4=" + kCable,
                                            "Label3=" + kKyraBoxNote}
                             << QStringList{"Label6", "Label7", "Label8"};
}

void TestHelpWindow::familyDiagram()
{
    QFETCH(int, family);
    QFETCH(QString, visiblePicture);
    QFETCH(QString, hiddenPicture);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, hiddenCaptions);

    // The family is carried as int in the test data and narrowed back to the constructor's type
    // here.
    HelpWindow window(static_cast<std::int16_t>(family));
    QCOMPARE(window.windowTitle(), QString("Help"));
    QVERIFY(RunModally(window, [&] {
        QCOMPARE(QApplication::activeModalWidget(), &window);
        QVERIFY(Find<QLabel>(window, visiblePicture)->isVisible());
        QVERIFY(!Find<QLabel>(window, hiddenPicture)->isVisible());
        for (const QString &caption : captions) {
            const QString name = caption.section('=', 0, 0);
            QLabel *label = Find<QLabel>(window, name);
            QCOMPARE(label->text(), caption.section('=', 1));
            QVERIFY2(label->isVisible(), qPrintable(name));
        }
        // The captions of the other family's diagram go away with it.
        for (const QString &name : hiddenCaptions)
            QVERIFY2(!Find<QLabel>(window, name)->isVisible(), qPrintable(name));
    }));

    // The picture shown is the diagram of the family, not the other one.
    const QPixmap expected =
        family == kFamilyLinkPuck ? LinkPuckWiringPicture() : KyraBoxWiringPicture();
    // Compared as images, since pixmaps do not compare by pixels.
    QCOMPARE(Find<QLabel>(window, visiblePicture)->pixmap().toImage(), expected.toImage());
}

void TestHelpWindow::legend_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("explanation");

    QTest::newRow("Scan") << 0 << "Scan :"
                          << "Broadcast scanning for connected device.";
    QTest::newRow("Refresh") << 1 << "Refresh :"
                             << "Read configuration by IP address.";
    QTest::newRow("Save") << 2 << "Save :"
                          << "Save configuration to the selected device";
    QTest::newRow("Close") << 3 << "Close :"
                           << "Close and discard changes.";
    QTest::newRow("Help") << 4 << "Help :"
                          << "Show this help message.";
}

void TestHelpWindow::legend()
{
    QFETCH(int, index);
    QFETCH(QString, button);
    QFETCH(QString, explanation);

    HelpWindow window(kFamilyKyraBox);
    window.show();
    auto *frame = Find<QGroupBox>(window, "Frame1");
    auto *name = Find<QLabel>(window, QString("Label1(%1)").arg(index));
    auto *text = Find<QLabel>(window, QString("Label2(%1)").arg(index));
    QCOMPARE(name->text(), button);
    QCOMPARE(text->text(), explanation);
    // The pairs belong to the Frame1 group box, not to the window directly.
    QVERIFY(frame->isAncestorOf(name));
    QVERIFY(frame->isAncestorOf(text));
    // A pair reads as one line: name and explanation side by side.
    QCOMPARE(name->y(), text->y());
    // The name's right edge ends left of the explanation's x, so the two do not overlap.
    QVERIFY(name->geometry().right() < text->x());
}

void TestHelpWindow::rulesAroundLegend()
{
    HelpWindow window(kFamilyLinkPuck);
    window.show();
    auto *frame = Find<QGroupBox>(window, "Frame1");
    auto *above = Find<QLabel>(window, "Label1(5)");
    auto *below = Find<QLabel>(window, "Label1(6)");
    for (QLabel *rule : {above, below}) {
        // Rows 5 and 6 of the Label1 array are the 74-character rules above and below the five
        // button rows 0..4.
        QCOMPARE(rule->text(), QString(74, '='));
        QVERIFY(frame->isAncestorOf(rule));
        // Measures the rule's text with the label's font, so a font too wide for the label fails
        // here.
        QVERIFY2(rule->fontMetrics().horizontalAdvance(rule->text()) <= rule->width(),
                 "the rule is cut off");
    }
    for (int i = 0; i < 5; ++i) {
        auto *name = Find<QLabel>(window, QString("Label1(%1)").arg(i));
        QVERIFY(above->y() < name->y());
        QVERIFY(name->y() < below->y());
    }
    QVERIFY(frame->isAncestorOf(Find<QLabel>(window, "labVer")));
    QVERIFY(frame->isAncestorOf(Find<QPushButton>(window, "Command1")));
}

void TestHelpWindow::versionLine()
{
    HelpWindow window(kFamilyKyraBox);
    window.show();
    const QString line = Text(window, "labVer");
    QCOMPARE(line,
             QString("Rev. %1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
    // Beyond matching the constants, each of the three parts must be all digits.
    QVERIFY2(QRegularExpression(R"(^Rev\. \d+\.\d+\.\d+$)").match(line).hasMatch(),
             qPrintable(line));
}

void TestHelpWindow::secondOpening_data()
{
    QTest::addColumn<int>("family");
    QTest::newRow("LinkPuck") << int(kFamilyLinkPuck);
    QTest::newRow("KyraBox") << int(kFamilyKyraBox);
}

void TestHelpWindow::secondOpening()
{
    QFETCH(int, family);
    HelpWindow window(static_cast<std::int16_t>(family));

    Shown first;
    QVERIFY(RunModally(window, [&] { first = Read(window); }));
    // Exactly one of the two diagrams is visible per family.
    QVERIFY(first.picture1 != first.picture2);
    QVERIFY(!first.version.isEmpty());

    // Between the openings something disturbs what the load step decides; opening again has
    // to put it right.
    Find<QLabel>(window, "Picture1")->setVisible(!first.picture1);
    Find<QLabel>(window, "Picture2")->setVisible(!first.picture2);
    Find<QLabel>(window, "Label6")->setText("stale");
    Find<QLabel>(window, "labVer")->setText("stale");

    Shown second;
    QVERIFY(RunModally(window, [&] { second = Read(window); }));
    QCOMPARE(second.picture1, first.picture1);
    QCOMPARE(second.picture2, first.picture2);
    QCOMPARE(second.version, first.version);
    // Only LinkPuck shows its PC caption in Label6, so the text is checked for that family alone.
    if (family == kFamilyLinkPuck)
        QCOMPARE(second.label6, kLinkPuckPc);
}

void TestHelpWindow::closeButton()
{
    HelpWindow window(kFamilyLinkPuck);
    auto *close = Find<QPushButton>(window, "Command1");
    QCOMPARE(close->text(), QString("Close"));
    // The window is modal from construction, before it is shown.
    QVERIFY(window.isModal());

    // Shown without a modal run, "Close" hides it as well.
    window.show();
    QVERIFY(window.isVisible());
    close->click();
    QVERIFY(!window.isVisible());

    // Shown modally, "Close" ends the modal run and gives control back.
    QVERIFY(RunModally(window, [] {}));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestHelpWindow::bannerPicture_data()
{
    QTest::addColumn<QSize>("size");
    // The main window's banner size in pixels, plus fixed sizes that test other widths and
    // heights.
    QTest::newRow("main window") << QSize(Twips(kBannerWidthTwips), Twips(kBannerHeightTwips));
    QTest::newRow("96 DPI") << QSize(740, 68);
    QTest::newRow("narrow") << QSize(300, 40);
    QTest::newRow("high") << QSize(1480, 136);
}

void TestHelpWindow::bannerPicture()
{
    QFETCH(QSize, size);
    const QPixmap banner = BannerPicture(size);
    QVERIFY(!banner.isNull());
    // Size in device-independent pixels, so a high-DPI device pixel ratio does not change the
    // comparison.
    QCOMPARE(banner.deviceIndependentSize().toSize(), size);

    const QImage image = banner.toImage().convertToFormat(QImage::Format_ARGB32);
    // It covers its whole place (no see-through gaps at any size) ...
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(qAlpha(image.pixel(x, y)) == 255,
                     qPrintable(QString("transparent at %1,%2").arg(x).arg(y)));
    // ... and carries the light title on its dark ground at the left.
    int light = 0;
    // Counts light pixels (grey level above 200) in the left half only, where the title sits on a
    // dark ground.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            if (qGray(image.pixel(x, y)) > 200)
                ++light;
    // At least 1% of the whole area must be light; at 740 x 68 that is over 503 pixels.
    QVERIFY2(light > image.width() * image.height() / 100, qPrintable(QString::number(light)));

    // The same picture every time.
    QCOMPARE(BannerPicture(size).toImage(), banner.toImage());
    // An empty size gives a null pixmap rather than a picture.
    QVERIFY(BannerPicture(QSize()).isNull());
}

void TestHelpWindow::wiringPictures_data()
{
    QTest::addColumn<QPixmap>("picture");
    QTest::addColumn<QPixmap>("again");
    QTest::addColumn<QPixmap>("otherFamily");
    // Each row renders its own family's picture twice and the other family's once, to test that
    // rendering repeats exactly and that the two diagrams differ.
    QTest::newRow("KyraBox") << KyraBoxWiringPicture() << KyraBoxWiringPicture()
                             << LinkPuckWiringPicture();
    QTest::newRow("LinkPuck") << LinkPuckWiringPicture() << LinkPuckWiringPicture()
                              << KyraBoxWiringPicture();
}

void TestHelpWindow::wiringPictures()
{
    QFETCH(QPixmap, picture);
    QFETCH(QPixmap, again);
    QFETCH(QPixmap, otherFamily);

    QVERIFY(!picture.isNull());
    QCOMPARE(picture.deviceIndependentSize().toSize(),
             QSize(Twips(kWiringWidthTwips), Twips(kWiringHeightTwips)));
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    // More than 5% of pixels must be something other than white.
    QVERIFY2(CountOtherThan(image, white) > image.width() * image.height() / 20,
             "the diagram is (nearly) blank");
    QCOMPARE(again.toImage(), picture.toImage());
    QVERIFY(otherFamily.toImage() != picture.toImage());

    // The places kept for the captions are left free, so the captions stay readable.
    for (TwipsRect area : {kWiringPcCaption, kWiringCableCaption, kWiringNoteCaption}) {
        // Every pixel of each caption area must be pure white.
        const QImage place = image.copy(PixelRect(area));
        QCOMPARE(CountOtherThan(place, white), 0);
    }
}

QTEST_MAIN(TestHelpWindow)
#include "test_help_window.moc"
