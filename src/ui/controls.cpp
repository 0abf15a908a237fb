/*
 * Creates each control with its parent, gives it its object name and places it in twips, with
 * every builder passing through Named and PlaceNamed. It also overrides one style hint per widget
 * through a proxy style parented to that widget. It keeps a label's colour code as a dynamic
 * property next to its palette, and it shows message boxes and tool tips as plain text.
 */
#include "ui/controls.h"

#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>

namespace netvora {
namespace {

// The dynamic property that keeps the colour code, so ForeColour reads back what SetForeColour was
// given.
constexpr const char *kForeColourProperty = "foreColour";

// The application's style with one hint changed.
class HintStyle : public QProxyStyle
{
public:
    HintStyle(QStyle::StyleHint hint, int value) : m_hint(hint), m_value(value) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the chosen hint is answered here; every other hint goes to the style behind the
        // proxy.
        return hint == m_hint ? m_value : QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QStyle::StyleHint m_hint;
    int m_value;
};

// Returns the widget with its own type, so a builder hands back a QLabel, a QLineEdit and so on.
template <typename W> W *Named(W *widget, const QString &name, TwipsRect at)
{
    PlaceNamed(widget, name, at);
    return widget;
}

} // namespace

void PlaceNamed(QWidget *widget, const QString &name, TwipsRect at)
{
    widget->setObjectName(name);
    PlaceTwips(widget, at);
}

QGroupBox *MakeFrame(QWidget *parent, const QString &name, const QString &caption, TwipsRect at)
{
    return Named(new QGroupBox(caption, parent), name, at);
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, TwipsRect at)
{
    return Named(new QPushButton(caption, parent), name, at);
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, TwipsRect at)
{
    auto *label = Named(new QLabel(caption, parent), name, at);
    // A caption such as "<b>x</b>" shows as typed, never as bold text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit *MakeTextField(QWidget *parent, const QString &name, const QString &text, TwipsRect at)
{
    return Named(new QLineEdit(text, parent), name, at);
}

QListWidget *MakeList(QWidget *parent, const QString &name, TwipsRect at)
{
    return Named(new QListWidget(parent), name, at);
}

QComboBox *MakeCombo(QWidget *parent, const QString &name, TwipsRect at)
{
    return Named(new QComboBox(parent), name, at);
}

QCheckBox *MakeCheckBox(QWidget *parent, const QString &name, const QString &caption, TwipsRect at)
{
    return Named(new QCheckBox(caption, parent), name, at);
}

QRadioButton *MakeOption(QWidget *parent, const QString &name, const QString &caption, TwipsRect at)
{
    auto *option = Named(new QRadioButton(caption, parent), name, at);
    // Radio buttons with the same parent deselect each other.
    option->setAutoExclusive(true);
    return option;
}

QFrame *MakeLine(QWidget *parent, const QString &name, TwipsRect at)
{
    auto *line = Named(new QFrame(parent), name, at);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void OverrideStyleHint(QWidget *widget, QStyle::StyleHint hint, int value)
{
    // The widget owns its style; should the style go first, the widget falls back to the
    // application's.
    auto *style = new HintStyle(hint, value);
    style->setParent(widget);
    widget->setStyle(style);
}

QString ArrayName(const char *name, int index)
{
    // For example, ArrayName("Label16", 3) gives "Label16(3)".
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

void SetForeColour(QLabel *label, int colour)
{
    label->setProperty(kForeColourProperty, colour);
    QPalette palette = label->palette();
    // Any code other than kColourRed paints black, while the property keeps the number as it was
    // given.
    palette.setColor(QPalette::WindowText, colour == kColourRed ? Qt::red : Qt::black);
    label->setPalette(palette);
}

int ForeColour(const QLabel *label)
{
    // A label never passed to SetForeColour has no such property, so the invalid value gives 0,
    // which is kColourBlack.
    return label->property(kForeColourProperty).toInt();
}

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon,
                                           const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title.isEmpty() ? QString(kToolTitle) : title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // With NoButton, QMessageBox chooses its default button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString PlainToolTip(const QString &text)
{
    // Escaping turns characters such as < and & into entities, and white-space:pre keeps line
    // breaks and runs of spaces.
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

} // namespace netvora
