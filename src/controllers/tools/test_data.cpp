#include "controllers/tools/test_data.h"

#include "controllers/advanced/parameter_editor.h"
#include "controllers/latin1.h"
#include "core/service/data_sets.h"
#include "state/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

namespace netvora {
namespace {

// A fill goes on past a value the editor refuses, so the other values still arrive; the refused
// ones are named once at the end, by their keys in the data-set file, where they can be mended.
QString RefusedSummary(const QList<int> &refused, int dataSet)
{
    QStringList keys;
    for (int slot : refused)
        keys << QString::number(slot);
    const bool one = refused.size() == 1;
    return QString("Filled: %1 %2 refused and left unchanged (%3 %4 of %5).")
        .arg(QString::number(refused.size()), one ? "value" : "values", one ? "key" : "keys",
             keys.join(", "), Latin1(DataSetFileName(dataSet)));
}

} // namespace

TestData::TestData(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    for (const FillButton &fill : kFillButtons) {
        auto *button = m_.advanced.Frame6->findChild<QPushButton *>(Latin1(fill.button));
        Q_ASSERT(button);
        connect(button, &QPushButton::clicked, this,
                [this, fill] { Fill(fill.dataSet, fill.modelText); });
    }
    connect(m_.simple2.Command39, &QPushButton::clicked, this, &TestData::Fake);
}

void TestData::Fill(int dataSet, std::string_view modelText)
{
    if (m_.advanced.Frame7->List1->currentRow() < 0)
        return;
    const QList<int> refused = FillFromDataSet(dataSet);
    // The model stamp is applied like a typed value, whatever the data set gave that row.
    if (!modelText.empty())
        m_.editor.EditRow(kModelNumberSlot, Latin1(modelText));
    if (!refused.isEmpty())
        m_.advanced.Label1->setText(RefusedSummary(refused, dataSet));
}

QList<int> TestData::FillFromDataSet(int dataSet)
{
    const QString path = QDir(m_.programFolder).filePath(Latin1(DataSetFileName(dataSet)));
    const IniDocument file = IniDocument::Load(QFile::encodeName(path).toStdString());
    const int rows = m_.advanced.Frame1->List5->count();
    QList<int> refused;
    for (const SlotValue &value :
         ReadDataSetValues(file, dataSet, rows, m_.state.parameterTexts[kMacAddressSlot])) {
        if (!m_.editor.EditRow(value.slot, Latin1(value.text)))
            refused << value.slot;
    }
    return refused;
}

void TestData::Fake()
{
    Simple2Panel &panel = m_.simple2;
    panel.Command39->hide();
    for (std::string_view mac : kFakeMacTexts)
        panel.List7->addItem(Latin1(mac));
    panel.Label54[1]->setText(Latin1(kFakeStatusText));
    panel.Text12[0]->setText(Latin1(kFakeIpAddress));
    panel.Text12[1]->setText(Latin1(kFakeNetmask));
    panel.Text12[2]->setText(Latin1(kFakeGateway));
    panel.Text12[6]->setText(Latin1(kFakeGroupName));
    panel.Text12[7]->setText(Latin1(kFakeLevelName));
}

} // namespace netvora
