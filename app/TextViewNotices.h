// The notices of the main window's text view: each kind (the wait for a player, a player or the
// session bus gone, the lost line,
// the silent unit, a settings file or lines of it refused) is shown or withdrawn on its own, and
// the view shows those in force, one paragraph each, in a fixed order; with none it is empty.
#pragma once

#include <QString>

#include <map>

class QTextBrowser;

class TextViewNotices
{
public:
    enum class Kind {
        WaitingForPlayer,
        PlayerGone,
        LineLost,
        UnitSilent,
        SettingsFileRefused,
        SettingsRefused
    };

    explicit TextViewNotices(QTextBrowser *view);

    void show(Kind kind, const QString &text);
    void withdraw(Kind kind);
    bool shown(Kind kind) const { return m_texts.count(kind) != 0; }

private:
    void render();

    QTextBrowser *m_view;
    std::map<Kind, QString> m_texts; // ordered by kind
};
