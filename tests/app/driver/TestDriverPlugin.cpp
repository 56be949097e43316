// A test stand-in for the person in front of the screen, loaded into the real pelox program
// through Qt's generic input plugin mechanism (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS), so
// the program itself carries nothing for the tests. It writes what a user would see to the file
// named by PELOX_TEST_DRIVER_LOG, one line per event:
//   shown <class> pos=<x>,<y> size=<w>x<h> title=<text>    a top-level window appeared
//   message title=<text> text=<text>                        a message box appeared
//   details <text>                                          its informative text, when it has one
//   buttons <text>|<text>...                                its buttons, when it has more than one
//   answered                                                Return was pressed on it
//   status <text>                                           the main window's lblTime changed
//   notice <text>                                           its text view (TxtEeprom) changed
//   slider <value>                                          Slider2's value, as the main window
//                                                           is shown and whenever it changes
//   closing                                                 the main window was closed
//   clicked <text>                                          it clicked the button named so
//   shown SettingsDialog ...                                (as any window) the settings dialog
// Texts have their line feeds written as \n. It presses Return on every message box, as a user
// dismisses it; with PELOX_TEST_DRIVER_BUTTON=<text> it clicks the first message box's button of
// that text instead. With PELOX_TEST_DRIVER_SETTINGS=<file>=<content> it answers the settings
// dialog by writing content (\n for line feeds) to file, as the dialog's Apply would, and closing
// the dialog. With PELOX_TEST_DRIVER_CLOSE=after-status it closes the main window as soon as the
// status label first changes, that is while the worker is in the middle of its first cycle.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

class TestDriver : public QObject
{
public:
    TestDriver()
        : m_logPath(qEnvironmentVariable("PELOX_TEST_DRIVER_LOG"))
        , m_closeAfterStatus(
              qEnvironmentVariable("PELOX_TEST_DRIVER_CLOSE") == QLatin1String("after-status"))
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(&m_statusPoll, &QTimer::timeout, this, &TestDriver::pollStatus);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The QWindow of a widget is shown right after the widget. Only window objects' events
        // are looked at: the main window also receives the worker's queued calls, events made
        // on the worker thread and handed over inside Qt, where a race detector cannot see it.
        if (watched->isWindowType() && event->type() == QEvent::Show) {
            if (QWidget *widget = widgetOf(static_cast<QWindow *>(watched)))
                windowShown(widget);
        }
        return false;
    }

private:
    static QWidget *widgetOf(const QWindow *window)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window)
                return widget;
        }
        return nullptr;
    }

    void windowShown(QWidget *window)
    {
        log(QStringLiteral("shown %1 pos=%2,%3 size=%4x%5 title=%6")
                .arg(QString::fromLatin1(window->metaObject()->className()))
                .arg(window->x())
                .arg(window->y())
                .arg(window->width())
                .arg(window->height())
                .arg(escaped(window->windowTitle())));
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            log(QStringLiteral("message title=%1 text=%2")
                    .arg(escaped(box->windowTitle()), escaped(box->text())));
            if (!box->informativeText().isEmpty())
                log(QStringLiteral("details %1").arg(escaped(box->informativeText())));
            const QList<QAbstractButton *> buttons = box->buttons();
            if (buttons.size() > 1) {
                QStringList labels;
                for (const QAbstractButton *button : buttons)
                    labels << button->text();
                log(QStringLiteral("buttons %1").arg(labels.join(QLatin1Char('|'))));
            }
            QPointer<QMessageBox> target(box);
            QTimer::singleShot(50, this, [this, target] { answer(target); });
        }
        if (window->inherits("SettingsDialog")) {
            QPointer<QWidget> target(window);
            QTimer::singleShot(50, this, [this, target] { answerSettings(target); });
        }
        if (window->inherits("maindialogBase") && !m_status) {
            m_mainWindow = window;
            m_status = window->findChild<QLabel *>(QStringLiteral("lblTime"));
            if (auto *slider = window->findChild<QSlider *>(QStringLiteral("Slider2"))) {
                log(QStringLiteral("slider %1").arg(slider->value()));
                connect(slider, &QSlider::valueChanged, this,
                    [this](int value) { log(QStringLiteral("slider %1").arg(value)); });
            }
            m_notice = window->findChild<QTextBrowser *>(QStringLiteral("TxtEeprom"));
            if (m_notice)
                m_lastNotice = m_notice->toPlainText();
            if (m_status) {
                m_lastStatus = m_status->text();
                m_statusPoll.start(5);
            }
        }
    }

    void answer(QPointer<QMessageBox> box)
    {
        if (!box)
            return;
        const QString wanted = qEnvironmentVariable("PELOX_TEST_DRIVER_BUTTON");
        if (!wanted.isEmpty() && !m_clicked) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == wanted) {
                    m_clicked = true;
                    log(QStringLiteral("clicked %1").arg(wanted));
                    button->click();
                    return;
                }
            }
        }
        pressReturn(box);
    }

    void answerSettings(QPointer<QWidget> dialog)
    {
        if (!dialog)
            return;
        const QString order = qEnvironmentVariable("PELOX_TEST_DRIVER_SETTINGS");
        const qsizetype equals = order.indexOf(QLatin1Char('='));
        if (equals > 0) {
            QFile file(order.left(equals));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(order.mid(equals + 1)
                               .replace(QLatin1String("\\n"), QLatin1String("\n"))
                               .toUtf8());
        }
        dialog->close();
    }

    void pressReturn(QPointer<QMessageBox> box)
    {
        if (!box)
            return;
        log(QStringLiteral("answered"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        if (box)
            QCoreApplication::sendEvent(box, &release);
    }

    void pollStatus()
    {
        if (!m_status) {
            m_statusPoll.stop();
            return;
        }
        if (m_notice && m_notice->toPlainText() != m_lastNotice) {
            m_lastNotice = m_notice->toPlainText();
            log(QStringLiteral("notice %1").arg(escaped(m_lastNotice)));
        }
        const QString text = m_status->text();
        if (text == m_lastStatus)
            return;
        m_lastStatus = text;
        log(QStringLiteral("status %1").arg(escaped(text)));
        if (m_closeAfterStatus && m_mainWindow) {
            log(QStringLiteral("closing"));
            m_statusPoll.stop();
            m_mainWindow->close();
        }
    }

    void log(const QString &line)
    {
        if (m_logPath.isEmpty())
            return;
        QFile file(m_logPath);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(line.toUtf8() + '\n');
    }

    const QString m_logPath;
    const bool m_closeAfterStatus;
    QTimer m_statusPoll;
    QPointer<QWidget> m_mainWindow;
    QPointer<QLabel> m_status;
    QString m_lastStatus;
    QPointer<QTextBrowser> m_notice;
    QString m_lastNotice;
    bool m_clicked = false;
};

} // namespace

class TestDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "peloxtestdriver.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("peloxtestdriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new TestDriver();
    }
};

#include "TestDriverPlugin.moc"
