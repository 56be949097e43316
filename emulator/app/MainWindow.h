// MainWindow: pelox-emulator's window around one EmulatedUnit served on a PtyLink: the LCD, the
// remote keypad (a button sends its code while held and for at least 110 ms, as a remote's
// shortest press; keyboard shortcuts do the same, the LCD holding the keyboard focus), the
// temperature control, the link indicator, the frame counter, the frame log that can be shown
// or hidden, the fault-injection controls, the line's timing (baud rate and an adapter's reply
// latency, applied at once) and a field for any key code, sent while its button is held, to try a
// remote the keypad does not know. A timer brings the widgets up to date with the unit, which the
// link thread changes.
#pragma once

#include "EmulatedUnit.h"
#include "Options.h"
#include "PtyLink.h"
#include "ScriptRunner.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMap>
#include <memory>

class LcdWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(EmulatedUnit &unit, PtyLink &link, const EmulatorOptions &options,
        std::vector<ScriptStep> steps);
    ~MainWindow() override;

    // Saves a picture of the whole window.
    bool grabTo(const QString &file);
    // Puts the window's top-left corner at x, y, or as near as keeps the whole window on its
    // screen's free area.
    void placeWithinScreen(int x, int y);
    bool dumpsOk() const { return m_dumpsOk; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildKeypad();
    QWidget *buildControls();
    QWidget *buildLineControls();
    QWidget *buildCodeField();
    QWidget *buildLogToggle();
    // Sets the link's timing and shows it in the line controls.
    void setLine(std::uint32_t baud, int replyLatencyMs);
    void applyLine();
    void typeAndHold(std::uint32_t code);
    void clickCodeButton(QEvent::Type type);
    void refresh();
    void applyFaults();
    void pressCode(std::uint32_t code);
    void releaseCode();

    EmulatedUnit &m_unit;
    PtyLink &m_link;
    EmulatorOptions m_options;
    std::unique_ptr<ScriptRunner> m_runner;
    QElapsedTimer m_clock;
    bool m_dumpsOk = true;

    LcdWidget *m_lcd = nullptr;
    QTabWidget *m_tabs = nullptr; // the keypad, and the unit's and the line's settings
    QLabel *m_linkLamp = nullptr;
    QLabel *m_linkText = nullptr;
    QLabel *m_counters = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_logToggle = nullptr;
    QSpinBox *m_sensor = nullptr;
    QSpinBox *m_degrees = nullptr;
    QSpinBox *m_seed = nullptr;
    QDoubleSpinBox *m_lost = nullptr;
    QDoubleSpinBox *m_late = nullptr;
    QDoubleSpinBox *m_wrong = nullptr;
    QDoubleSpinBox *m_lostBytes = nullptr;
    QDoubleSpinBox *m_lostIn = nullptr;
    QDoubleSpinBox *m_flippedIn = nullptr;
    QCheckBox *m_silent = nullptr;
    QComboBox *m_baud = nullptr;
    QSpinBox *m_replyLatency = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_sendCode = nullptr;

    QMap<int, std::uint32_t> m_shortcuts; // Qt key -> key code
    std::uint64_t m_revision = ~0ull;
    std::uint64_t m_logged = 0; // last frame number shown in the log
    EmulatedUnit::Clock::time_point m_lastUnacknowledged;
    EmulatedUnit::Clock::time_point m_start;
    EmulatedUnit::Clock::time_point m_pressedAt; // of the last keypad press, click or shortcut
};
