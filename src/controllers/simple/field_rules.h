#pragma once
// Rules that run when the user leaves a field of the simple view: the new password's
// confirmation must match it, and leaving the IP address field enables "Refresh".

#include <QObject>

class QFocusEvent;

namespace netvora {

class Simple2Panel;

constexpr const char *kInvalidConfirmText = "Invalid confirm password!";

class FieldRules : public QObject
{
    Q_OBJECT
public:
    explicit FieldRules(Simple2Panel &panel, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False (after saying so) while the confirmation differs from the new password.
    bool confirmationMatches();
    // Whether the confirmation field lost the focus to another field of the same window.
    bool movedToAnotherField(const QFocusEvent &event) const;

    Simple2Panel &m_panel;
    bool m_reporting = false;
};

} // namespace netvora
