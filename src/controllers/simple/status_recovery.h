#pragma once
// The simple view's status line after a refusal or a request: the status text it replaced is
// kept, and comes back in black once the user has done what it asks. A refusal of Save or OK that
// names a field gives way when the user edits that field (an edit of another field leaves it);
// the request for the password, and any refusal, gives way when a picked device fills the simple
// fields. Whatever else writes the status line in the meantime stays: only the refusal still
// shown is replaced.

#include <QObject>
#include <QString>
#include <string_view>
#include <vector>

namespace netvora {

class Simple2Panel;

// The simple fields (Text12 indices) that a refusal's text names: an address, the name or
// location, the password typed for Save, the new password; none for a text naming no field.
std::vector<int> FieldsNamedBy(std::string_view refusal);

class StatusRecovery : public QObject
{
    Q_OBJECT
public:
    explicit StatusRecovery(Simple2Panel &panel, QObject *parent = nullptr);

    // Shows the refusal on the status line, red or in the colour the line has, until the user
    // edits a field it names (FieldsNamedBy, and `fields` besides).
    void showRefusal(const QString &text, bool red, const std::vector<int> &fields = {});
    // The device selection is about to show `request` on the status line, asking for the
    // password.
    void passwordRequested(const QString &request);
    // A picked device filled the simple fields: a refusal or request still shown gives way.
    void fieldsFilled();

private:
    // Keeps the status text that a refusal replaces, unless a refusal is shown already.
    void keep();
    void restore();
    void fieldEdited(int field);

    Simple2Panel &m_panel;
    QString m_kept;            // the view's status text before the refusal
    QString m_shown;           // the refusal on the status line; empty when none
    std::vector<int> m_fields; // the fields whose edit answers it
};

} // namespace netvora
