/*
 * Wires the device settings panel's ".." button to the serial composer panel, and the composer's
 * own controls once that panel is built. Every change recomposes through ComposeSerial: the type
 * box text, the date in Text9 and the running number in Text8 give the serial in txSNO and the
 * model code in Label47. open copies the settings panel's model field into Text7, composes, then
 * shows the panel. handOver writes the composed serial into the "Serial No.:" field, puts the
 * model code in its tooltip, and hides the panel.
 */
#include "controllers/tools/serial_composer.h"

#include "core/service/serial_composer.h"
#include "engine/latin1.h"
#include "ui/simple_panels.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace netvora {
namespace {

constexpr int kSerialField = 7; // Text6(7) "Serial No.:"
constexpr int kModelField = 8;  // Text6(8) "Model"

} // namespace

SerialComposer::SerialComposer(OnDemand<Simple1Panel> &simple1, QObject *parent)
    : QObject(parent), m_simple1(simple1)
{
    // The composer's connections are made only when Simple1Panel is built.
    m_simple1.WhenBuilt(this, [this](Simple1Panel &simple1) { wire(simple1); });
}

void SerialComposer::wire(Simple1Panel &simple1)
{
    connect(simple1.Frame13->Command32, &QPushButton::clicked, this, &SerialComposer::open);
    simple1.Frame18.WhenBuilt(this, [this](SerialComposerPanel &panel) {
        // A pick from code composes as a pick by the user does; picking the entry already chosen
        // composes too (after a hand edit of the date or the number).
        connect(panel.Combo16, &QComboBox::currentIndexChanged, this, &SerialComposer::compose);
        connect(panel.Combo16, &QComboBox::activated, this, &SerialComposer::compose);
        connect(panel.Command30, &QPushButton::clicked, this, [this, &panel] {
            const QDate today = QDate::currentDate();
            // Today's date is written in DateText's form into the date field, then the serial is
            // recomposed from it.
            panel.Text9->setText(Latin1(DateText(today.year(), today.month(), today.day())));
            compose();
        });
        connect(panel.Command29, &QPushButton::clicked, this, [this, &panel] {
            QLineEdit *number = panel.Text8;
            const std::string typed = ToLatin1(number->text());
            const std::string advanced = AdvanceRunningNumber(typed);
            // A field without a running number is left exactly as typed.
            if (advanced != typed)
                number->setText(Latin1(advanced));
            compose();
        });
        // Every button of Command33 hands the composed serial over in the same way.
        for (QPushButton *button : panel.Command33)
            connect(button, &QPushButton::clicked, this, &SerialComposer::handOver);
        // Closing with Command31 only hides the panel; the "Serial No.:" field keeps its text.
        connect(panel.Command31, &QPushButton::clicked, this, [&panel] { panel.hide(); });
    });
}

void SerialComposer::compose()
{
    SerialComposerPanel &panel = m_simple1->Frame18.Get();
    const ComposedSerial composed =
        ComposeSerial(ToLatin1(panel.Combo16->currentText()), ToLatin1(panel.Text9->text()),
                      ToLatin1(panel.Text8->text()));
    panel.txSNO->setText(Latin1(composed.serial));
    panel.Label47->setText(Latin1(composed.modelCode));
}

void SerialComposer::open()
{
    SerialComposerPanel &panel = m_simple1->Frame18.Get();
    // The composer shows the model text currently in the settings panel's model field.
    panel.Text7->setText(m_simple1->Text6[kModelField]->text());
    compose();
    panel.show();
}

void SerialComposer::handOver()
{
    SerialComposerPanel &panel = m_simple1->Frame18.Get();
    QLineEdit *serial = m_simple1->Text6[kSerialField];
    serial->setText(panel.txSNO->text());
    // The model code goes into the tooltip, so the field's own text is only the serial.
    serial->setToolTip(panel.Label47->text());
    panel.hide();
}

} // namespace netvora
