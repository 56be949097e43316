// The emulator window: layout, the keypad built from the key table, the controls wired to the
// unit, and the periodic refresh (LCD, lamp, counters, log, script steps).
#include "MainWindow.h"

#include "FrameLogText.h"
#include "LcdImage.h"
#include "LcdWidget.h"
#include "RemoteKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The period of the timer that calls refresh(). Script steps run only from there, so a step that
// falls due between two ticks waits for the later one.
constexpr int RefreshMs = 30;
constexpr int KeypadColumns = 3; // groups of keys side by side
// These are positions for setCurrentIndex() and must match the order of the addTab() calls in the
// constructor.
constexpr int KeypadTab = 0; // the tabs below the LCD
constexpr int UnitTab = 1;
// A click reports its code for at least this long, however short: a remote always sends at
// least one whole frame, and the unit reports it until the remote has been quiet for about a
// frame's time.
constexpr auto MinimumPress = std::chrono::milliseconds(110);
// The lamp shows traffic for this long after the last byte, and red for this long after a
// frame that was not acknowledged.
constexpr auto LampMemory = std::chrono::milliseconds(3000);

// The rates the line control offers; a rate given on the command line joins them.
constexpr std::uint32_t BaudChoices[]
    = { 0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };

// A key code as the keypad's tool tips and the unit's reports write it: 0x and eight hex digits.
QString codeText(std::uint32_t code)
{
    // The code is padded with zeros to eight digits, then the whole string is put in upper case,
    // which also turns the prefix into 0X; the last step puts that back. 0x2018000 becomes
    // "0x02018000".
    return QStringLiteral("0x%1")
        .arg(code, 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

// One to eight hexadecimal digits, with or without 0x; false for anything else.
bool parseCode(const QString &text, std::uint32_t &code)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Eight hex digits reach at most FFFFFFFF, so the conversion below cannot overflow 32 bits. A
    // bare "0x" is empty by now and is refused here, with code left untouched.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    bool ok = false;
    code = digits.toUInt(&ok, 16);
    return ok;
}

// The box has no parent yet; the form row it is added to gives it one. It keeps two decimals, so
// applyFaults() reads back the rounded figure: 0.126 becomes 0.13.
QDoubleSpinBox *probabilityBox(double value)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0.0, 1.0);
    box->setSingleStep(0.05);
    box->setDecimals(2);
    box->setValue(value);
    return box;
}

} // namespace

// The unit and the link are held by reference and must outlive the window, whose destructor still
// uses the unit. The widgets and the script runner must exist before the closing refresh(), which
// uses them without checking for null.
MainWindow::MainWindow(EmulatedUnit &unit, PtyLink &link, const EmulatorOptions &options,
    std::vector<ScriptStep> steps)
    : m_unit(unit)
    , m_link(link)
    , m_options(options)
    , m_start(EmulatedUnit::Clock::now())
{
    setWindowTitle(QStringLiteral("Pelox display unit emulator"));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    m_lcd = new LcdWidget;
    // The keyboard's shortcuts go to the LCD from the start, and a click on it takes them back
    // from a field that had them.
    m_lcd->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_lcd, 1);

    auto *statusRow = new QHBoxLayout;
    m_linkLamp = new QLabel;
    m_linkLamp->setFixedSize(14, 14);
    m_linkText = new QLabel;
    m_counters = new QLabel;
    statusRow->addWidget(m_linkLamp);
    statusRow->addWidget(m_linkText);
    statusRow->addStretch(1);
    statusRow->addWidget(m_counters);
    statusRow->addWidget(buildLogToggle());
    layout->addLayout(statusRow);

    // The keypad and the unit's settings share the space below the LCD, so that the window
    // fits a 1280 x 800 screen beside Pelox's own window.
    m_tabs = new QTabWidget;
    // The tab bar, the keypad's buttons and the log toggle refuse the focus, so clicking them does
    // not take the keyboard away from the LCD and the shortcuts go on working.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->addTab(buildKeypad(), QStringLiteral("Keypad"));
    m_tabs->addTab(buildControls(), QStringLiteral("Unit and line"));
    layout->addWidget(m_tabs);

    m_log = new QPlainTextEdit;
    m_log->setReadOnly(true);
    // Beyond 2000 lines the oldest are dropped, so a long session does not grow the log without
    // end.
    m_log->setMaximumBlockCount(2000);
    m_log->setFont(QFont(QStringLiteral("monospace"), 8));
    m_log->setMinimumHeight(120);
    m_log->setVisible(false);
    layout->addWidget(m_log, 1);
    setCentralWidget(central);
    statusBar()->showMessage(QStringLiteral("Link: %1").arg(QString::fromStdString(link.path())));

    ScriptRunner::Hooks hooks;
    // grabTo() stands on the left of && so that it runs even after an earlier failure. Once
    // m_dumpsOk is false it stays false.
    hooks.grab = [this](const std::string &file) {
        m_dumpsOk = grabTo(QString::fromStdString(file)) && m_dumpsOk;
    };
    hooks.quit = [this] { close(); };
    // What a script step changes comes to the front, so that a grab shows it.
    hooks.baud = [this](std::uint32_t baud) {
        // The link takes both timing values together, so a step that changes one passes the
        // other's current value along.
        setLine(baud, m_link.replyLatencyMs());
        m_tabs->setCurrentIndex(UnitTab);
    };
    hooks.replyLatency = [this](int ms) {
        setLine(m_link.baud(), ms);
        m_tabs->setCurrentIndex(UnitTab);
    };
    hooks.typeCode = [this](std::uint32_t code) { typeAndHold(code); };
    // A code held by a 'type' step is let go like the user would, its button's released()
    // releasing the key; a key held by a 'press' step is released directly.
    hooks.release = [this] {
        if (m_sendCode->isDown())
            clickCodeButton(QEvent::MouseButtonRelease);
        else
            m_unit.releaseKey();
    };
    m_runner = std::make_unique<ScriptRunner>(unit, std::move(steps), hooks);
    m_lcd->setFocus();
    // Script time counts from here, after the widgets are built. The frame log's zero, m_start,
    // was taken earlier, at the start of construction, so the two scales differ slightly.
    m_clock.start();

    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::refresh);
    timer->start(RefreshMs);
    if (options.exitAfterMs >= 0)
        QTimer::singleShot(static_cast<int>(options.exitAfterMs), this, &QWidget::close);
    // Fills the LCD, lamp and counters at once instead of leaving them blank until the first tick.
    refresh();
}

// The unit outlives the window, so a key still held here would otherwise stay pressed in it. The
// release is immediate and does not wait for MinimumPress.
MainWindow::~MainWindow()
{
    m_unit.releaseKey();
}

// Makes one button per row of the key table and fills m_shortcuts on the way. A group box is
// created when its name first turns up, so the groups appear in table order and the rows of one
// group need not be adjacent.
QWidget *MainWindow::buildKeypad()
{
    auto *pad = new QWidget;
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    int count = 0;
    const RemoteKey *keys = remoteKeys(count);
    QMap<QString, QGridLayout *> groups;
    QStringList order;
    for (int i = 0; i < count; ++i) {
        const RemoteKey &key = keys[i];
        const QString group = QString::fromLatin1(key.group);
        if (!groups.contains(group)) {
            auto *box = new QGroupBox(group);
            groups[group] = new QGridLayout(box);
            groups[group]->setContentsMargins(4, 4, 4, 4);
            groups[group]->setSpacing(4);
            // The number of groups so far gives the next free cell, so the box must be placed
            // before its name is appended. With three columns the fifth group (size 4) lands in
            // row 1, column 1.
            grid->addWidget(box, order.size() / KeypadColumns, order.size() % KeypadColumns);
            order << group;
        }
        QGridLayout *g = groups[group];
        // The layout's item count is the number of buttons already in this group. With three per
        // row, the tenth digit button has index 9 and goes to row 3, column 0.
        const int index = g->count();
        const int perRow = group == QLatin1String("Digits") ? 3 : 2;
        auto *button = new QPushButton(QString::fromLatin1(key.label));
        button->setFocusPolicy(Qt::NoFocus);
        QString tip = codeText(key.code);
        // A shortcut of 0 means the key has none. If two rows name the same shortcut, the later
        // one wins in the map.
        if (key.shortcut) {
            tip += QStringLiteral("  [%1]").arg(QKeySequence(key.shortcut).toString());
            m_shortcuts[key.shortcut] = key.code;
        }
        button->setToolTip(tip);
        const std::uint32_t code = key.code;
        connect(button, &QPushButton::pressed, this, [this, code] { pressCode(code); });
        connect(button, &QPushButton::released, this, &MainWindow::releaseCode);
        g->addWidget(button, index / perRow, index % perRow);
    }
    m_shortcuts[Qt::Key_Equal] = 0x02018000; // '+' without shift
    // The list has stopped growing, so its size now points at the cell after the last group, which
    // the free code field takes.
    grid->addWidget(buildCodeField(), order.size() / KeypadColumns, order.size() % KeypadColumns);
    return pad;
}

QWidget *MainWindow::buildCodeField()
{
    auto *box = new QGroupBox(QStringLiteral("Any code"));
    auto *form = new QVBoxLayout(box);
    m_code = new QLineEdit;
    m_code->setPlaceholderText(QStringLiteral("0x800F0420"));
    // Only a click gives it the keyboard, so that the keypad's shortcuts keep working.
    m_code->setFocusPolicy(Qt::ClickFocus);
    m_code->setToolTip(QStringLiteral("A 32-bit key code in hexadecimal, with or without 0x"));
    // The validator has to let unfinished input such as "" or "0x" through while the user types.
    // parseCode() refuses those, and that keeps the button disabled.
    m_code->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*(0[xX])?[0-9A-Fa-f]{0,8}\\s*")), m_code));
    m_sendCode = new QPushButton(QStringLiteral("Hold to send"));
    m_sendCode->setFocusPolicy(Qt::NoFocus);
    m_sendCode->setEnabled(false);
    form->addWidget(m_code);
    form->addWidget(m_sendCode);
    // textChanged also fires for setText(), so a code put in by typeAndHold() enables the button
    // just as typing does.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        std::uint32_t code = 0;
        m_sendCode->setEnabled(parseCode(text, code));
    });
    // The text is parsed again at the moment of the press, so the code sent is the one in the
    // field then.
    connect(m_sendCode, &QPushButton::pressed, this, [this] {
        std::uint32_t code = 0;
        if (!parseCode(m_code->text(), code))
            return;
        pressCode(code);
        statusBar()->showMessage(QStringLiteral("Sending %1").arg(codeText(code)));
    });
    connect(m_sendCode, &QPushButton::released, this, [this] {
        releaseCode();
        statusBar()->showMessage(
            QStringLiteral("Link: %1").arg(QString::fromStdString(m_link.path())));
    });
    return box;
}

// What a user does with the mouse: the code typed into the field, its button pressed and held.
void MainWindow::typeAndHold(std::uint32_t code)
{
    // The order matters: setting the text enables the button through the textChanged handler, and
    // a disabled button would ignore the press that follows.
    m_tabs->setCurrentIndex(KeypadTab);
    m_code->setText(codeText(code));
    clickCodeButton(QEvent::MouseButtonPress);
}

// Delivers a mouse event straight to the button. sendEvent() is synchronous, so the pressed() or
// released() handler has run by the time this returns. After a press the button stays down until
// the matching release, which is what the script's release hook tests with isDown().
void MainWindow::clickCodeButton(QEvent::Type type)
{
    const QPointF centre = QRectF(m_sendCode->rect()).center();
    // The centre is used because a button reacts only to a press that hits it. The second button
    // argument is the state after the event: left held after a press, none after a release.
    QMouseEvent event(type, centre, m_sendCode->mapToGlobal(centre), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_sendCode, &event);
}

QWidget *MainWindow::buildLineControls()
{
    auto *box = new QGroupBox(QStringLiteral("Line"));
    auto *form = new QFormLayout(box);
    m_baud = new QComboBox;
    // Each entry carries its rate as item data. applyLine() and setLine() work with that data, so
    // the text shown, such as "off (instant)", can change freely.
    for (std::uint32_t rate : BaudChoices)
        m_baud->addItem(rate == 0 ? QStringLiteral("off (instant)") : QString::number(rate), rate);
    m_baud->setToolTip(QStringLiteral("Bytes each way take 10 bits at this rate (8N1)"));
    m_replyLatency = new QSpinBox;
    m_replyLatency->setRange(0, 255);
    m_replyLatency->setSuffix(QStringLiteral(" ms"));
    m_replyLatency->setSpecialValueText(QStringLiteral("off"));
    m_replyLatency->setToolTip(QStringLiteral(
        "A USB adapter's latency timer: replies wait this long after their first byte, or "
        "until 62 bytes wait (FTDI adapters: 16 ms unless told otherwise)"));
    form->addRow(QStringLiteral("Baud"), m_baud);
    form->addRow(QStringLiteral("Reply latency"), m_replyLatency);
    // Runs once both widgets exist and before the signals are connected, so showing the link's
    // present timing does not count as a change by the user.
    setLine(m_link.baud(), m_link.replyLatencyMs());
    connect(m_baud, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::applyLine);
    connect(m_replyLatency, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::applyLine);
    return box;
}

// Serves both controls: whichever changed, the two values go to the link as a pair, read from the
// widgets.
void MainWindow::applyLine()
{
    m_link.setLine(m_baud->currentData().toUInt(), m_replyLatency->value());
}

// Used when the timing comes from the link or a script step and not from the user. The link is set
// first and the widgets are then filled from what it reports, so they show its values.
void MainWindow::setLine(std::uint32_t baud, int replyLatencyMs)
{
    m_link.setLine(baud, replyLatencyMs);
    // Without the blockers, setCurrentIndex() would call applyLine() while the latency box still
    // held its old value. Going from 57600 with 0 ms to 9600 with 16 ms, that call would set the
    // link back to 0 ms before the box was updated. The signals come back when the function
    // returns.
    const QSignalBlocker baudQuiet(m_baud);
    const QSignalBlocker latencyQuiet(m_replyLatency);
    int index = m_baud->findData(m_link.baud());
    // A rate outside the list, say 14400, is appended at the end, and later calls find it there.
    if (index < 0) {
        m_baud->addItem(QString::number(m_link.baud()), m_link.baud());
        index = m_baud->count() - 1;
    }
    m_baud->setCurrentIndex(index);
    m_replyLatency->setValue(m_link.replyLatencyMs());
}

QWidget *MainWindow::buildControls()
{
    auto *panel = new QWidget;
    auto *columns = new QHBoxLayout(panel);
    auto *column = new QVBoxLayout;
    columns->addLayout(column);

    auto *temperature = new QGroupBox(QStringLiteral("Temperature"));
    auto *tform = new QFormLayout(temperature);
    m_sensor = new QSpinBox;
    m_sensor->setRange(0, EmulatedUnit::SensorCount - 1);
    m_degrees = new QSpinBox;
    m_degrees->setRange(-128, 127);
    m_degrees->setSuffix(QStringLiteral(" \u00B0C"));
    m_degrees->setValue(m_unit.temperature(0));
    tform->addRow(QStringLiteral("Sensor"), m_sensor);
    tform->addRow(QStringLiteral("Reads"), m_degrees);
    // The spin box already holds the new sensor when this runs. If the reading differs, setValue()
    // triggers the handler below, which only writes the value just read back to the same sensor.
    connect(m_sensor, qOverload<int>(&QSpinBox::valueChanged), this,
        [this](int sensor) { m_degrees->setValue(m_unit.temperature(sensor)); });
    connect(m_degrees, qOverload<int>(&QSpinBox::valueChanged), this,
        [this](int degrees) { m_unit.setTemperature(m_sensor->value(), degrees); });
    column->addWidget(temperature);

    // A copy of the unit's settings, used to fill the boxes with what the command line may have
    // set.
    const EmulatedUnit::FaultConfig faults = m_unit.faults();
    auto *faultBox = new QGroupBox(QStringLiteral("Faults"));
    auto *fform = new QFormLayout(faultBox);
    m_seed = new QSpinBox;
    m_seed->setRange(0, 1 << 30);
    m_seed->setValue(static_cast<int>(faults.seed));
    m_lost = probabilityBox(faults.lostAck);
    m_late = probabilityBox(faults.lateAck);
    m_wrong = probabilityBox(faults.wrongAck);
    m_lostBytes = probabilityBox(faults.lostReplyByte);
    m_lostIn = probabilityBox(faults.lostIncomingByte);
    m_flippedIn = probabilityBox(faults.flippedIncomingByte);
    m_silent = new QCheckBox(QStringLiteral("Silent unit"));
    fform->addRow(QStringLiteral("Seed"), m_seed);
    fform->addRow(QStringLiteral("Lost ack"), m_lost);
    fform->addRow(QStringLiteral("Late ack"), m_late);
    fform->addRow(QStringLiteral("Wrong ack"), m_wrong);
    fform->addRow(QStringLiteral("Lost reply byte"), m_lostBytes);
    fform->addRow(QStringLiteral("Lost byte in"), m_lostIn);
    fform->addRow(QStringLiteral("Flipped byte in"), m_flippedIn);
    fform->addRow(m_silent);
    // The seed and the probabilities reach the unit only through this button, as one set. The
    // silent box, the temperature and the line controls act as soon as they change.
    auto *apply = new QPushButton(QStringLiteral("Apply (restart seed)"));
    fform->addRow(apply);
    connect(apply, &QPushButton::clicked, this, &MainWindow::applyFaults);
    connect(m_silent, &QCheckBox::toggled, this, [this](bool on) { m_unit.setSilent(on); });
    column->addWidget(buildLineControls());
    column->addStretch(1);
    columns->addWidget(faultBox, 1);
    return panel;
}

// The constructor calls this before it creates m_log. That works because the handler reads the
// pointer only when the button is toggled, so nothing may toggle it before the log exists.
QWidget *MainWindow::buildLogToggle()
{
    m_logToggle = new QPushButton(QStringLiteral("Show frame log"));
    m_logToggle->setCheckable(true);
    m_logToggle->setFocusPolicy(Qt::NoFocus);
    connect(m_logToggle, &QPushButton::toggled, this, [this](bool on) {
        m_log->setVisible(on);
        m_logToggle->setText(
            on ? QStringLiteral("Hide frame log") : QStringLiteral("Show frame log"));
    });
    return m_logToggle;
}

void MainWindow::applyFaults()
{
    // Starts from the unit's present settings so that fields without a control here, such as
    // lateDelay, keep their values.
    EmulatedUnit::FaultConfig config = m_unit.faults();
    config.seed = static_cast<std::uint64_t>(m_seed->value());
    config.lostAck = m_lost->value();
    config.lateAck = m_late->value();
    config.wrongAck = m_wrong->value();
    config.lostReplyByte = m_lostBytes->value();
    config.lostIncomingByte = m_lostIn->value();
    config.flippedIncomingByte = m_flippedIn->value();
    m_unit.setFaults(config);
}

void MainWindow::pressCode(std::uint32_t code)
{
    // The start of the press, from which releaseCode() works out the earliest release. Keypad
    // buttons, the code field and the shortcuts all come through here.
    m_pressedAt = EmulatedUnit::Clock::now();
    m_unit.pressKey(code);
}

void MainWindow::releaseCode()
{
    // A click let go after 30 ms releases the key 110 ms after the press; after a hold of 500 ms
    // that moment has already gone by. changeEvent() can also call this with no key down.
    m_unit.releaseKeyAt(m_pressedAt + MinimumPress);
}

void MainWindow::placeWithinScreen(int x, int y)
{
    // Moves first so that screen() can name the screen the window was asked to be on. The clamping
    // below then uses that screen's free area.
    move(x, y);
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    const QRect frame = frameGeometry();
    // QRect::right() is the last column inside the area, hence the + 1. On an area from 0 to 1279
    // with a frame 700 wide, x = 900 becomes 1280 - 700 = 580. The lower bound is applied last, so
    // a window wider than the area keeps its left edge visible.
    const int left = std::max(area.left(), std::min(x, area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(y, area.bottom() + 1 - frame.height()));
    move(left, top);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Looks up the key alone, without regard to modifiers. Keys that are not shortcuts go on to
    // the base class.
    const auto found = m_shortcuts.constFind(event->key());
    if (found == m_shortcuts.constEnd()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // A repeat must not count as a new press, since that would move m_pressedAt forward during a
    // hold. It is still accepted, so it goes no further.
    if (!event->isAutoRepeat())
        pressCode(found.value());
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    // While a key is held, some platforms send release and press pairs marked as repeats. Acting
    // on those releases would end the hold early.
    if (!m_shortcuts.contains(event->key()) || event->isAutoRepeat()) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    releaseCode();
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    // A key held from the keyboard would never see its release once the window loses focus.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseCode();
    QMainWindow::changeEvent(event);
}

bool MainWindow::grabTo(const QString &file)
{
    // Brings the widgets up to date first, so that the picture does not lag behind the unit by up
    // to a timer tick.
    refresh();
    if (writePng(grab().toImage(), file))
        return true;
    qWarning("pelox-emulator: cannot write %s", qPrintable(file));
    return false;
}

void MainWindow::refresh()
{
    // Steps run first, so their effects show in this same pass. The grab hook may clear m_dumpsOk
    // during runDue(); the right side of && is read afterwards and so keeps that failure.
    m_dumpsOk = m_runner->runDue(m_clock.elapsed()) && m_dumpsOk;

    // The revision is read before the dots. If the link thread changes the display in between, the
    // remembered number is already out of date and the next refresh draws again. m_revision starts
    // with all bits set, so the first pass draws.
    const std::uint64_t revision = m_unit.revision();
    if (revision != m_revision) {
        m_revision = revision;
        m_lcd->setState(m_unit.dots(), m_unit.level(), m_unit.contrast());
    }

    const auto now = EmulatedUnit::Clock::now();
    for (const auto &record : m_unit.framesSince(m_logged)) {
        // Remembering the last number makes the next call ask only for newer frames, so each one
        // is logged once.
        m_logged = record.number;
        if (!record.acknowledged)
            m_lastUnacknowledged = record.time;
        const std::string line = frameLogLine(record, m_start);
        m_log->appendPlainText(QString::fromStdString(line));
        if (m_options.log)
            std::printf("%s\n", line.c_str());
    }

    QString colour = QStringLiteral("#808080");
    QString text = QStringLiteral("no traffic");
    // The lamp is grey when no byte came in the last 3 seconds. Otherwise a frame refused 2
    // seconds ago makes it red, and one refused 4 seconds ago leaves it green.
    if (now - m_link.lastReceived() < LampMemory) {
        const bool bad = now - m_lastUnacknowledged < LampMemory;
        colour = bad ? QStringLiteral("#d03020") : QStringLiteral("#20b040");
        text = bad ? QStringLiteral("unacknowledged") : QStringLiteral("frames flowing");
    }
    m_linkLamp->setStyleSheet(
        QStringLiteral("background:%1; border-radius:7px; border:1px solid #303030;").arg(colour));
    m_linkText->setText(text);
    m_counters->setText(QStringLiteral("frames %1   not acknowledged %2   key polls %3   level %4")
                            .arg(m_unit.frameCount())
                            .arg(m_unit.unacknowledgedCount())
                            .arg(m_unit.keyPollCount())
                            .arg(m_unit.level()));
}
