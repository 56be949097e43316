// SettingsDialog: the window in which the user edits PELOX.INI without a text editor: the serial
// port (the machine's ports, a search for the unit, or free text), the players followed, the
// language, starting hidden or at login, and the key sampling. Apply writes the file in use (or
// the user's own one) keeping every other line, and reports a new port through portApplied so
// that the worker can switch to it at once (opened over the running main window, the dialog
// hands it to that window's worker itself).
#pragma once

#include "SettingsRegistry.h"
#include "UnitFinder.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class RemoteThread;

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // portInUse: the port the worker has open now (never asked by Find the unit); may be empty.
    explicit SettingsDialog(const QString &portInUse, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // The ports listed, in place of the machine's (machineSerialPorts()).
    void setPorts(const QStringList &ports);
    // Writes the settings changed (and the login entry); false, with the reason shown, when the
    // file could not be written.
    bool apply();

signals:
    // Emitted after Apply wrote a port different from the one in use.
    void portApplied(const QString &port);

private:
    void build();
    void fill();
    void findUnit();
    void showAnswer(const QString &port, UnitFinder::Answer answer, const QString &detail);
    void searchFinished();
    void choosePort(QListWidgetItem *item);
    void fillPlayers(const QStringList &names);
    void say(const QString &text);
    // Each setting as the dialog's boxes show it now.
    std::map<Setting, QString> shownValues() const;

    QString m_portInUse;
    QString m_writePath;
    QListWidget *m_portList = nullptr;
    QLineEdit *m_port = nullptr;
    QPushButton *m_find = nullptr;
    QComboBox *m_players[3] = {};
    QComboBox *m_language = nullptr;
    QCheckBox *m_startHidden = nullptr;
    QCheckBox *m_startAtLogin = nullptr;
    QSpinBox *m_keySample = nullptr;
    QLabel *m_file = nullptr;
    QLabel *m_status = nullptr;
    UnitFinder *m_finder = nullptr;
    QStringList m_found;
    // What the file said when the dialog opened, so that only what the user changed is written.
    struct Initial;
    std::unique_ptr<Initial> m_initial;
};

// The worker takes every port the dialog applies, at once.
void usePortsApplied(SettingsDialog &dialog, RemoteThread &worker);
