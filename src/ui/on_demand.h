#pragma once
// A panel built the first time something needs it rather than with the window, so the panels a
// person opens rarely or never, and those the view at start-up does not show, cost nothing at
// start-up. The controllers that handle its controls connect to them in WhenBuilt; reaching a
// control through -> builds the panel.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace netvora {

template <typename Panel> class OnDemand
{
public:
    explicit OnDemand(QWidget *parent) : m_parent(parent) {}
    OnDemand(const OnDemand &) = delete;
    OnDemand &operator=(const OnDemand &) = delete;

    // The panel (a child of the parent given above), built hidden on the first call.
    Panel &Get()
    {
        if (!m_panel) {
            m_panel = new Panel(m_parent);
            // In the stacking order it would have had when built with the window.
            if (m_above)
                m_panel->stackUnder(m_above);
            // Hidden explicitly: a child made after its parent was shown would otherwise come up
            // the next time the parent is shown again (a view switch).
            m_panel->hide();
            std::vector<Wiring> wirings = std::exchange(m_wirings, {});
            for (const Wiring &wiring : wirings) {
                if (wiring.context)
                    wiring.wire(*m_panel);
            }
        }
        return *m_panel;
    }

    Panel *operator->() { return &Get(); }
    Panel &operator*() { return Get(); }

    // The panel where it has been built, else nothing; never builds it.
    Panel *Built() const { return m_panel; }

    // The sibling, built with the window, that lies above the panel once it is built.
    void StackUnder(QWidget *above) { m_above = above; }

    // The parent the panel will be built in, where it is not the one given above; only before
    // the panel is built.
    void BuildIn(QWidget *parent)
    {
        if (!m_panel)
            m_parent = parent;
    }

    // Runs `wire` on the panel once it is built, at once if it is already; not after `context` is
    // gone.
    void WhenBuilt(QObject *context, std::function<void(Panel &)> wire)
    {
        if (m_panel)
            wire(*m_panel);
        else
            m_wirings.push_back({context, std::move(wire)});
    }

private:
    struct Wiring
    {
        QPointer<QObject> context;
        std::function<void(Panel &)> wire;
    };

    QWidget *m_parent;
    QPointer<QWidget> m_above;
    Panel *m_panel = nullptr; // owned by m_parent
    std::vector<Wiring> m_wirings;
};

} // namespace netvora
