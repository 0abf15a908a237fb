#pragma once
// Small builders for the named controls of the windows: every control gets its name as
// objectName and its place in twips.

#include "ui/twips.h"

#include <QMessageBox>
#include <QString>
#include <QStyle>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace netvora {

// Names a widget and places it, in twips.
void PlaceNamed(QWidget *widget, const QString &name, TwipsRect at);

QGroupBox *MakeFrame(QWidget *parent, const QString &name, const QString &caption, TwipsRect at);
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, TwipsRect at);
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, TwipsRect at);
QLineEdit *MakeTextField(QWidget *parent, const QString &name, const QString &text, TwipsRect at);
QListWidget *MakeList(QWidget *parent, const QString &name, TwipsRect at);
QComboBox *MakeCombo(QWidget *parent, const QString &name, TwipsRect at);
QCheckBox *MakeCheckBox(QWidget *parent, const QString &name, const QString &caption, TwipsRect at);
QRadioButton *MakeOption(QWidget *parent, const QString &name, const QString &caption,
                         TwipsRect at);
QFrame *MakeLine(QWidget *parent, const QString &name, TwipsRect at);

// Gives one control a value of its own for one hint of the style, keeping everything else of the
// style: the mask character of a password field ("*" where most styles show a bullet), or how a
// list box opens.
void OverrideStyleHint(QWidget *widget, QStyle::StyleHint hint, int value);

// The name of element i of a control array: "Text6(4)".
QString ArrayName(const char *name, int index);

// Colours of the status lines: 255 is red, 0 is black.
constexpr int kColourRed = 255;
constexpr int kColourBlack = 0;
void SetForeColour(QLabel *label, int colour);

// The title of the tool's message boxes that have none of their own.
constexpr const char *kToolTitle = "Netvora utility";

// A message box that shows its text as it is, never as rich text (the text may hold what a
// device or a person typed); the button pressed. An empty title gives the box the tool's title.
QMessageBox::StandardButton
ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A tool tip that shows the text as it is: Qt takes a tool tip that looks like markup for rich
// text, so the text goes escaped into a paragraph that keeps its line breaks.
QString PlainToolTip(const QString &text);
int ForeColour(const QLabel *label);

} // namespace netvora
