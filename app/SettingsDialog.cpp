// SettingsDialog: the dialog's layout, its filling from the settings registry, Find the unit, and
// Apply through IniWriter. The players are asked of the bus on a thread of their own, so that a
// stalled bus never holds up the window.
#include "SettingsDialog.h"

#include "IniWriter.h"
#include "LoginStart.h"
#include "MachinePorts.h"
#include "PeloxIni.h"
#include "PlayerNames.h"
#include "RemoteThread.h"
#include "SettingsRegistry.h"
#include "ThreadStart.h"
#include "UserIniPath.h"
#include "maindialogImpl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <mutex>

namespace {
// The item data of a port in the list: its name, and what Find the unit said.
constexpr int PortRole = Qt::UserRole;
constexpr int AnswerRole = Qt::UserRole + 1;

// The three players' settings, in the order of the dialog's boxes.
const Setting PlayerSettings[] = { Setting::Player, Setting::MediaPlayer, Setting::Tv };

// The language box's entries: what is written, and the text shown.
struct LanguageChoice
{
    // The text that goes into the file; the empty one stands for the system's language.
    const char *value;
    // Only marked for translation here and translated by tr() when the box is built, so the
    // context in the macro has to stay the class's name.
    const char *text;
};
const LanguageChoice Languages[] = {
    { "", QT_TRANSLATE_NOOP("SettingsDialog", "celle du système") },
    { "fr", QT_TRANSLATE_NOOP("SettingsDialog", "Français") },
    { "en", QT_TRANSLATE_NOOP("SettingsDialog", "English") },
};

// Reads a numeric setting, falling back to the registry's default when the text is no whole number
// ("12x") or lies outside minimum to maximum.
int intOf(Setting setting)
{
    bool ok = false;
    const int value = settingText(setting).toInt(&ok);
    const SettingInfo &info = settingInfo(setting);
    return ok && value >= info.minimum && value <= info.maximum
        ? value
        : QString::fromLatin1(info.defaultValue).toInt();
}
} // namespace

// What apply() compares against to find the user's changes. Each half is brought up to date as
// soon as its own write succeeds, so a second Apply does not write the same thing again.
struct SettingsDialog::Initial
{
    std::map<Setting, QString> values; // as the dialog showed them when it was filled
    bool atLogin = false;
};

// The order matters: build() creates the widgets that fill() and setPorts() write into. With a
// parent that is no main window, or one without a worker, portApplied is not connected here.
SettingsDialog::SettingsDialog(const QString &portInUse, QWidget *parent)
    : QDialog(parent)
    , m_portInUse(portInUse)
    , m_initial(std::make_unique<Initial>())
{
    setWindowTitle(tr("Réglages de Pelox"));
    setObjectName(QStringLiteral("SettingsDialog"));
    build();
    fill();
    setPorts(machineSerialPorts());
    // Opened over the running main window, a port applied goes to its worker at once.
    if (auto *window = qobject_cast<maindialogImpl *>(parent))
        if (RemoteThread *worker = window->worker())
            usePortsApplied(*this, *worker);
}

// Defined here because Initial is complete only in this file, and the unique_ptr holding it needs
// the complete type to delete it.
SettingsDialog::~SettingsDialog() = default;

// Creates and connects the widgets; the settings' values come later, from fill().
void SettingsDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    setMinimumWidth(560);

    auto *serial = new QGroupBox(tr("Port série"), this);
    auto *serialLayout = new QVBoxLayout(serial);
    m_portList = new QListWidget(serial);
    m_portList->setObjectName(QStringLiteral("portList"));
    m_portList->setMinimumHeight(110);
    serialLayout->addWidget(m_portList);
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(tr("Port :"), serial));
    m_port = new QLineEdit(serial);
    m_port->setObjectName(QStringLiteral("port"));
    portRow->addWidget(m_port, 1);
    m_find = new QPushButton(tr("Trouver l'afficheur"), serial);
    m_find->setObjectName(QStringLiteral("findUnit"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the port field could
    // start a search.
    m_find->setAutoDefault(false);
    portRow->addWidget(m_find);
    serialLayout->addLayout(portRow);
    layout->addWidget(serial);
    connect(m_find, &QPushButton::clicked, this, &SettingsDialog::findUnit);
    connect(m_portList, &QListWidget::itemClicked, this, &SettingsDialog::choosePort);

    // On a platform that does not name its players the boxes are not created, which is why the
    // other methods test the entries of m_players for null.
    if (playersAreNamed()) {
        auto *players = new QGroupBox(tr("Lecteurs"), this);
        auto *form = new QFormLayout(players);
        // Same order as PlayerSettings, since one index serves both arrays and m_players.
        const char *const labels[] = { QT_TR_NOOP("Lecteur (Winamp) :"),
            QT_TR_NOOP("Media Player :"), QT_TR_NOOP("Télévision :") };
        for (int i = 0; i < 3; ++i) {
            m_players[i] = new QComboBox(players);
            // Editable, so that a player that is not running now can still be named.
            m_players[i]->setEditable(true);
            m_players[i]->setObjectName(QLatin1String(settingInfo(PlayerSettings[i]).key));
            form->addRow(tr(labels[i]), m_players[i]);
        }
        layout->addWidget(players);
    }

    auto *general = new QGroupBox(tr("Démarrage"), this);
    auto *form = new QFormLayout(general);
    m_language = new QComboBox(general);
    m_language->setObjectName(QStringLiteral("language"));
    // The value to write travels as item data, so shownValues() does not depend on the translated
    // text.
    for (const LanguageChoice &choice : Languages)
        m_language->addItem(tr(choice.text), QString::fromLatin1(choice.value));
    form->addRow(tr("Langue (au prochain démarrage) :"), m_language);
    m_startHidden = new QCheckBox(tr("Démarrer caché (l'icône seulement)"), general);
    m_startHidden->setObjectName(QStringLiteral("startHidden"));
    form->addRow(m_startHidden);
    m_startAtLogin = new QCheckBox(tr("Démarrer à l'ouverture de session"), general);
    m_startAtLogin->setObjectName(QStringLiteral("startAtLogin"));
    m_startAtLogin->setToolTip(loginStartPlace());
    form->addRow(m_startAtLogin);
    m_keySample = new QSpinBox(general);
    m_keySample->setObjectName(QStringLiteral("keySampleMs"));
    const SettingInfo &sampling = settingInfo(Setting::KeySampleMs);
    m_keySample->setRange(sampling.minimum, sampling.maximum);
    m_keySample->setSuffix(QStringLiteral(" ms"));
    // Qt shows this text in place of the number when the box stands at its minimum.
    m_keySample->setSpecialValueText(tr("une lecture par cycle"));
    form->addRow(tr("Lecture des touches (au prochain démarrage) :"), m_keySample);
    layout->addWidget(general);

    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("file"));
    m_file->setWordWrap(true);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_file);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Apply)->setText(tr("Appliquer"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    buttons->button(QDialogButtonBox::Apply)->setObjectName(QStringLiteral("apply"));
    // Apply does not trigger the button box's accepted signal, so it needs a connection of its
    // own.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
        &SettingsDialog::apply);
    // The dialog closes only after a successful apply(); on failure it stays open with the reason
    // in the status line.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (apply())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

namespace {
// The players' names as the lookup thread found them, handed to the GUI thread.
struct FoundPlayers
{
    std::mutex mutex;
    QStringList names;
};
} // namespace

// Loads the widgets from the settings, records that state as the baseline for apply(), then starts
// the players' lookup. The baseline has to come after the widgets are filled and before the user
// can edit them.
void SettingsDialog::fill()
{
    m_initial->atLogin = startsAtLogin();
    m_port->setText(settingText(Setting::SerialPort));
    // Trimmed and lower-cased to match the entries' data, so " EN" selects "en"; an unknown
    // language selects entry 0, the system's.
    const int language = m_language->findData(settingText(Setting::Language).trimmed().toLower());
    m_language->setCurrentIndex(language < 0 ? 0 : language);
    m_startHidden->setChecked(settingBool(Setting::StartHidden));
    m_startAtLogin->setChecked(m_initial->atLogin);
    m_keySample->setValue(intOf(Setting::KeySampleMs));
    // A first pass without names shows the configured players at once, before the bus has
    // answered, and puts them into the baseline below.
    fillPlayers({});
    // Read back from the widgets rather than from the settings, so both sides of the later
    // comparison have the same form: a "yes" shown as a tick is "1" here and "1" again in apply(),
    // hence no change.
    m_initial->values = shownValues();
    if (m_players[0]) {
        // The bus is asked on a thread of its own; the answer fills the boxes when it comes. The
        // names reach the GUI thread through Qt's event queue, and also pass a lock of our own,
        // so that the order is stated where the thread checkers see it (they do not see into
        // Qt).
        QPointer<SettingsDialog> self(this);
        // Shared ownership keeps the result alive for whichever finishes last, the thread or the
        // queued call, even when the dialog is gone.
        auto found = std::make_shared<FoundPlayers>();
        // The thread gets no parent: closing the dialog must not destroy a QThread that is still
        // running. It deletes itself through finished instead.
        QThread *lookup = QThread::create([self, found] {
            const QStringList names = playerNames();
            {
                std::lock_guard<std::mutex> lock(found->mutex);
                found->names = names;
            }
            // Posted to qApp, not to the dialog, because the dialog may be deleted during the
            // lookup. The pointer is tested only in the GUI thread, where widgets are deleted too,
            // so the dialog cannot vanish between the test and the call.
            QMetaObject::invokeMethod(qApp, [self, found] {
                QStringList names;
                {
                    std::lock_guard<std::mutex> lock(found->mutex);
                    names = found->names;
                }
                if (self)
                    self->fillPlayers(names);
            });
        });
        lookup->setObjectName(QStringLiteral("pelox-players"));
        connect(lookup, &QThread::finished, lookup, &QObject::deleteLater);
        startThreadOrEnd(*lookup, "the players' lookup thread");
    }

    say(peloxIniProblem()); // a file in use that is refused: the dialog will not overwrite it
    m_writePath = peloxIniWritePath();
    // The file written to may be another than the user's own; the label then names both.
    const bool own = m_writePath == peloxUserIniPath();
    const QString path = QDir::toNativeSeparators(m_writePath);
    m_file->setText(own ? tr("Fichier des réglages : %1").arg(path)
                        : tr("Fichier des réglages : %1 (celui en usage, à la place de %2)")
                              .arg(path, QDir::toNativeSeparators(peloxUserIniPath())));
}

// Runs once with no names and again when the bus answers. The second run rebuilds the lists but
// keeps what each box shows, including anything typed in the meantime.
void SettingsDialog::fillPlayers(const QStringList &names)
{
    for (int i = 0; i < 3; ++i) {
        QComboBox *box = m_players[i];
        if (!box)
            continue;
        // An empty box means the first run, so the text comes from the settings; later the box
        // itself has the latest word.
        const QString current = box->count() ? box->currentText() : settingText(PlayerSettings[i]);
        const QString emptyText = i == 0 ? tr("celui qui joue") : tr("aucun");
        box->clear();
        box->addItem(emptyText, QString());
        for (const QString &name : names)
            box->addItem(name, name);
        // With "vlc" configured, the first run finds only the placeholder, gets -1 and puts "vlc"
        // in as free text. If the bus then lists "vlc", the second run selects that entry.
        // shownValues() gives "vlc" both times, so the lookup does not count as a change.
        const int index = current.isEmpty() || current == emptyText ? 0 : box->findText(current);
        if (index >= 0)
            box->setCurrentIndex(index);
        else
            box->setEditText(current);
    }
}

void SettingsDialog::setPorts(const QStringList &ports)
{
    m_portList->clear();
    m_found.clear();
    for (const QString &port : ports) {
        // Constructing the item with the list as its parent appends it and gives the list
        // ownership.
        auto *item = new QListWidgetItem(port, m_portList);
        // The bare name is kept apart because the visible text gets remarks added; choosePort(),
        // findUnit() and showAnswer() go by this data.
        item->setData(PortRole, port);
        if (UnitFinder::samePort(port, m_portInUse))
            item->setText(tr("%1 — le port en usage").arg(port));
    }
}

void SettingsDialog::choosePort(QListWidgetItem *item)
{
    m_port->setText(item->data(PortRole).toString());
}

// Searches the listed ports plus the one typed. Results come back through showAnswer(), port by
// port, and searchFinished() closes the search.
void SettingsDialog::findUnit()
{
    // Created and connected once, then reused: connecting on every click would deliver each answer
    // several times.
    if (!m_finder) {
        m_finder = new UnitFinder(this);
        connect(m_finder, &UnitFinder::answered, this, &SettingsDialog::showAnswer);
        connect(m_finder, &UnitFinder::finished, this, &SettingsDialog::searchFinished);
    }
    QStringList ports;
    for (int i = 0; i < m_portList->count(); ++i)
        ports << m_portList->item(i)->data(PortRole).toString();
    const QString typed = m_port->text().trimmed();
    // A typed port that is not listed gets a row of its own, because showAnswer() can only mark
    // rows that exist.
    if (!typed.isEmpty() && !ports.contains(typed)) {
        auto *item = new QListWidgetItem(typed, m_portList);
        item->setData(PortRole, typed);
        ports << typed;
    }
    // Emptied before the start, so that the summary counts this search's finds and not an earlier
    // one's.
    m_found.clear();
    if (!m_finder->start(ports, m_portInUse))
        return;
    // Stays disabled until searchFinished(). When start() returns false this line is not reached,
    // and the button remains usable.
    m_find->setEnabled(false);
    say(tr("Recherche de l'afficheur sur %1 ports…").arg(ports.size()));
}

void SettingsDialog::showAnswer(
    const QString &port, UnitFinder::Answer answer, const QString &detail)
{
    for (int i = 0; i < m_portList->count(); ++i) {
        QListWidgetItem *item = m_portList->item(i);
        if (item->data(PortRole).toString() != port)
            continue;
        item->setData(AnswerRole, int(answer));
        QString mark;
        switch (answer) {
        case UnitFinder::Answer::Unit:
            mark = tr("afficheur trouvé (%1)").arg(detail);
            break;
        case UnitFinder::Answer::Silent:
            mark = tr("pas d'afficheur");
            break;
        case UnitFinder::Answer::Held:
            mark = tr("occupé par un autre programme");
            break;
        case UnitFinder::Answer::Unavailable:
            mark = tr("ne s'ouvre pas : %1").arg(detail);
            break;
        case UnitFinder::Answer::InUse:
            mark = tr("le port en usage");
            break;
        }
        // Rebuilt from the bare port name, so a new search replaces the old remark instead of
        // adding to it.
        item->setText(port + QStringLiteral(" — ") + mark);
        item->setToolTip(item->text());
        QFont font = item->font();
        // Set for every answer, not just for a find, so that a row made bold by an earlier search
        // turns normal again.
        font.setBold(answer == UnitFinder::Answer::Unit);
        item->setFont(font);
    }
    // Kept outside the loop, so a port is recorded once per answer however many rows match it.
    if (answer == UnitFinder::Answer::Unit)
        m_found << port;
}

void SettingsDialog::searchFinished()
{
    m_find->setEnabled(true);
    if (m_found.isEmpty()) {
        say(tr("Aucun afficheur n'a répondu."));
        return;
    }
    say(tr("Afficheur trouvé sur %1.").arg(m_found.join(QStringLiteral(", "))));
    // Only a single find is filled in; with two or more the user has to pick. The field alone
    // changes, and nothing is written before Apply or OK.
    if (m_found.size() == 1)
        m_port->setText(m_found.constFirst());
}

void SettingsDialog::say(const QString &text)
{
    m_status->setText(text);
}

// Gives the widgets' state in the form the file takes. It serves for both the baseline and the
// comparison in apply(), so a setting added here is tracked for changes without further code.
std::map<Setting, QString> SettingsDialog::shownValues() const
{
    std::map<Setting, QString> values;
    values[Setting::SerialPort] = m_port->text().trimmed();
    values[Setting::Language] = m_language->currentData().toString();
    values[Setting::StartHidden]
        = m_startHidden->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    values[Setting::KeySampleMs] = QString::number(m_keySample->value());
    for (int i = 0; i < 3; ++i) {
        // Leaves players out of the map where there are no boxes, so apply() never touches their
        // settings there.
        if (!m_players[i])
            continue;
        // Looked up by text, because typing into an editable box need not move its current index.
        // The placeholder maps to its empty data and not to its translated words; a name not in
        // the list is taken as typed, trimmed.
        const int index = m_players[i]->findText(m_players[i]->currentText());
        values[PlayerSettings[i]] = index >= 0 ? m_players[i]->itemData(index).toString()
                                               : m_players[i]->currentText().trimmed();
    }
    return values;
}

// Works in three steps: the settings file, the start at login, then the port. A failure in either
// of the first two shows the reason, returns false and skips what follows, so the worker is not
// sent to a new port after a failed write.
bool SettingsDialog::apply()
{
    // Only what the user changed is written: a value the dialog merely shows in its own form
    // ("EN" as "en", "yes" as a tick) stays as it is in the file.
    const std::map<Setting, QString> values = shownValues();
    std::vector<IniChange> changes;
    for (const auto &[setting, value] : values) {
        if (value == m_initial->values[setting])
            continue;
        const SettingInfo &info = settingInfo(setting);
        changes.push_back({ QLatin1String(info.section), QLatin1String(info.key), value });
    }
    const QString path = QDir::toNativeSeparators(m_writePath);
    if (!changes.empty()) {
        const IniWriteResult written = writeIniChanges(m_writePath, changes);
        if (!written.ok) {
            say(tr("Impossible d'écrire %1 : %2. Rien n'a été changé.").arg(path, written.error));
            return false;
        }
        // Moved forward right after the write, so if the login step below fails, the next Apply
        // retries only that step.
        m_initial->values = values;
    }
    QString loginError;
    // Tracked apart from the values because this choice lives in the system's login entry and not
    // in the settings file.
    if (m_startAtLogin->isChecked() != m_initial->atLogin) {
        if (!setStartAtLogin(m_startAtLogin->isChecked(), &loginError)) {
            say(tr("Démarrage à l'ouverture de session : %1").arg(loginError));
            return false;
        }
        m_initial->atLogin = m_startAtLogin->isChecked();
    }
    const QString port = values.at(Setting::SerialPort);
    // Compared with the port in use, not with the baseline: if the field already held another port
    // when the dialog opened, Apply sends that port to the worker even though nothing is written
    // to the file.
    const bool newPort = !UnitFinder::samePort(port, m_portInUse) && port != m_portInUse;
    say(changes.empty() ? tr("Rien à enregistrer.") : tr("Enregistré dans %1.").arg(path));
    if (newPort) {
        // Updated before the signal, so a repeated Apply does not announce the same port again and
        // the next search is given the new one.
        m_portInUse = port;
        emit portApplied(port);
    }
    return true;
}

// The worker is the connection's context object, so Qt drops the connection when either side is
// destroyed and the captured reference does not outlive the worker. encodeName() turns the port's
// name into the bytes the system uses for file names.
void usePortsApplied(SettingsDialog &dialog, RemoteThread &worker)
{
    QObject::connect(&dialog, &SettingsDialog::portApplied, &worker,
        [&worker](const QString &port) { worker.usePort(QFile::encodeName(port)); });
}
