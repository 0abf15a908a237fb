#include "controllers/tools/test_data.h"

#include "controllers/advanced/parameter_editor.h"
#include "core/service/data_sets.h"
#include "core/settings/safe_file.h"
#include "engine/latin1.h"
#include "engine/tool_state.h"
#include "ui/advanced_panel.h"
#include "ui/simple_panels.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

namespace netvora {
namespace {

// A fill applies whole or not at all; a refused value is named by its row and by its key in the
// data-set file, where it can be mended.
QString RefusalText(const SlotEditRefusal &refusal, const QString &rowName, int dataSet)
{
    if (refusal.slot < 0) // not about one row (the list changed)
        return Latin1(refusal.message);
    QString name = rowName;
    if (name.endsWith(':'))
        name.chop(1);
    return QString("Nothing was filled: %1 (key %2 of %3) - %4")
        .arg(name, QString::number(refusal.slot), Latin1(DataSetFileName(dataSet)),
             Latin1(refusal.message));
}

} // namespace

TestData::TestData(const Parts &parts, QObject *parent) : QObject(parent), m_(parts)
{
    m_.advanced.WhenBuilt(this, [this](AdvancedPanel &advanced) {
        for (const FillButton &fillButton : kFillButtons) {
            auto *button = advanced.Frame6->findChild<QPushButton *>(Latin1(fillButton.button));
            Q_ASSERT(button);
            connect(button, &QPushButton::clicked, this,
                    [this, fillButton] { fill(fillButton.dataSet, fillButton.modelText); });
        }
    });
    connect(m_.simple2.Command39, &QPushButton::clicked, this, &TestData::fake);
}

void TestData::fill(int dataSet, std::string_view modelText)
{
    if (m_.advanced->Frame7->List1->currentRow() < 0)
        return;
    // The program folder's data set, else the installed example.
    const QString path = m_.files.find(Latin1(DataSetFileName(dataSet)));
    const LoadedIni file = LoadDataSet(QFile::encodeName(path).toStdString());
    if (!file.document) {
        // A data set that cannot be read fills nothing, model stamp included; the reason is in
        // the locale's encoding when the system gives it.
        m_.advanced->Label1->setText(
            QString::fromLocal8Bit(NotReadText(DataSetFileName(dataSet), file.reason)));
        return;
    }
    QListWidget *values = m_.advanced->Frame1->List5;
    const int rows = m_.state.listedRowCount;
    std::vector<ParameterEdit> edits;
    for (const SlotValue &value :
         ReadDataSetValues(*file.document, dataSet, rows, m_.state.parameterTexts[kMacAddressSlot]))
        edits.push_back({value.slot, value.text});
    // The model stamp is applied like a typed value, whatever the data set gave that row.
    const bool stamp = !modelText.empty() && kModelNumberSlot < rows;
    if (stamp)
        edits.push_back({kModelNumberSlot, std::string(modelText)});
    if (const auto refused = m_.editor.applyAll(edits)) {
        const QListWidgetItem *row = m_.advanced->Frame1->List4->item(refused->slot);
        m_.advanced->Label1->setText(RefusalText(*refused, row ? row->text() : QString(), dataSet));
        return;
    }
    // The values went straight into their rows: the selection stays where it was, and the
    // editor shows the new value of a selected row that was filled. A model stamp is typed into
    // the model number row, which it selects.
    if (stamp) {
        values->setCurrentRow(kModelNumberSlot);
        m_.advanced->Frame1->Text4->setText(Latin1(modelText));
        return;
    }
    const int selected = values->currentRow();
    if (std::any_of(edits.begin(), edits.end(),
                    [selected](const ParameterEdit &edit) { return edit.position == selected; }))
        m_.editor.prepareSelectedRow();
}

void TestData::fake()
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
