#pragma once
// The main window: assembles the panels and the controllers of every area of behaviour.

#include "state/tool_state.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTimer;

namespace netvora {

struct RunState;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(RunState &runState, const QString &programFolder, QWidget *parent = nullptr);

    // False when the window was created after closing had begun and closed itself at once.
    bool IsInitialised() const { return m_initialised; }
    ToolState &State() { return m_tool; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    void Initialise();
    void CloseEndpoints();

    RunState &m_run;
    ToolState m_tool;
    QString m_programFolder;
    bool m_initialised = false;

    QTimer *Timer1;  // drives a search cycle, 300 ms
    QTimer *Timer3;  // watches the cycle, 1000 ms
    QGroupBox *Frame14;
    QGroupBox *Frame5;
    QComboBox *cmbSckMode;
    QGroupBox *Frame6;
    QPushButton *Command12;
};

} // namespace netvora
