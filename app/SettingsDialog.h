// SettingsDialog: the window in which the user edits PELOX.INI without a text editor: the serial
// port (the machine's ports, a search for the unit, or free text), the players followed, the
// language, starting hidden or at login, and the key sampling. Apply writes the file in use (or
// the user's own one) keeping every other line, and reports a new port through portApplied so
// that the worker can switch to it at once.
#pragma once

#include <QDialog>
#include <QString>

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // portInUse: the port the worker has open now (never probed by Find the unit); may be empty.
    explicit SettingsDialog(const QString &portInUse, QWidget *parent = nullptr);
    ~SettingsDialog() override;

signals:
    // Emitted after Apply wrote a port different from the one in use.
    void portApplied(const QString &port);

private:
    QString m_portInUse;
};
