// Captures the Qt messages (qWarning and the like) printed while an instance is alive, so a test
// can check exactly which placeholder or diagnostic texts were printed.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MessageCapture
{
public:
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_current && type == QtWarningMsg)
            s_current->warnings << text;
    }

    inline static MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous;
};
