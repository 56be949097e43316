// SettingsDialog: the dialog's layout, its filling from PELOX.INI and its Apply.
#include "SettingsDialog.h"

SettingsDialog::SettingsDialog(const QString &portInUse, QWidget *parent)
    : QDialog(parent)
    , m_portInUse(portInUse)
{
    setWindowTitle(tr("Pelox settings"));
}

SettingsDialog::~SettingsDialog() = default;
