#pragma once
// A panel that lies over other controls on purpose (the "More" panel over "Configuration", the
// raw byte view over "Set Value", the note over the found-device list) hides what it covers while
// it shows, so a person sees one of them whole and never both through each other; what it
// covered comes back when it hides.

#include <QObject>
#include <QWidgetList>

namespace netvora {

class CoveringPanel : public QObject
{
public:
    // Lives as long as `panel` (it becomes the panel's child).
    CoveringPanel(QWidget *panel, const QWidgetList &covered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Covering() const;
    void Apply();

    QWidget *m_panel;
    QWidgetList m_covered;
};

} // namespace netvora
