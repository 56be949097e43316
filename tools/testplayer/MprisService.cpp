// Answers the MPRIS calls for the stand-in player: one table maps (interface, member) to a
// handler, properties come from one map per interface, and every call is logged first.
#include "MprisService.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TrackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString TestInterface = QStringLiteral("org.pelox.TestPlayer");
// The number after the prefix is the track index plus one: index 0 is ".../Track/1".
// trackIndexOf() turns it back, so the two must change together.
const QString TrackIdPrefix = QStringLiteral("/org/pelox/TestPlayer/Track/");

struct ShortName
{
    const char *interface;
    const char *shortName;
};
// The names the call log uses for the interfaces.
const ShortName ShortNames[] = {
    { "org.mpris.MediaPlayer2", "MediaPlayer2" },
    { "org.mpris.MediaPlayer2.Player", "Player" },
    { "org.mpris.MediaPlayer2.TrackList", "TrackList" },
    { "org.pelox.TestPlayer", "TestPlayer" },
    { "org.freedesktop.DBus.Properties", "Properties" },
    { "org.freedesktop.DBus.Introspectable", "Introspectable" },
};

// An interface outside the table comes back in full, so the log still shows what the caller asked
// for.
QString shortName(const QString &interface)
{
    for (const ShortName &row : ShortNames) {
        if (interface == QLatin1String(row.interface))
            return QString::fromLatin1(row.shortName);
    }
    return interface;
}
} // namespace

// The result is that of QFile::open, so the caller learns of a path that cannot be written. An
// empty path selects standard output.
bool CallLog::open(const QString &path)
{
    if (path.isEmpty())
        return m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Text);
    m_file.setFileName(path);
    // Append keeps the lines of earlier runs that used the same path.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void CallLog::write(const QString &line)
{
    if (m_times) {
        // The steady clock does not jump when the system time is set, so the difference between
        // two stamps is a true interval. The stamp is in milliseconds with three decimals, as in
        // "81234.567 Player.Play", and is not a time of day.
        const double now = std::chrono::duration<double, std::milli>(
            std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        m_file.write(QByteArray::number(now, 'f', 3) + ' ');
    }
    m_file.write(line.toUtf8() + '\n');
    // Flushed line by line, so a reader following the log sees a call at once, even when the
    // handler then blocks in hang().
    m_file.flush();
}

namespace {
// Turns one call argument into log text. The D-Bus wrapper types need their own branches because
// QVariant::toString() gives an empty string for them.
QString argumentText(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // The value of a Set call arrives boxed in a variant; the recursion also opens a variant
    // inside a variant.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return argumentText(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        // Only an array of object paths can be read by the cast below. Another container is logged
        // by its signature, for example "[a{sv}]", and its content is left unread.
        if (arg.currentSignature() != QLatin1String("ao"))
            return QStringLiteral("[%1]").arg(arg.currentSignature());
        QStringList paths;
        for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(arg))
            paths.append(path.path());
        return QLatin1Char('[') + paths.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return value.toString();
}

// "Player.Seek -5000000", "Get Player.Position", "Set Player.Volume 0.5", "GetAll Player".
QString logLine(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    // For a Properties call the interesting interface is the first argument, not the one the call
    // was sent to. Without arguments there is nothing to name, so the line takes the general form,
    // such as "Properties.GetAll".
    if (call.interface() == PropertiesInterface && !args.isEmpty()) {
        QString line = call.member() + QLatin1Char(' ') + shortName(args[0].toString());
        if (args.size() > 1)
            line += QLatin1Char('.') + args[1].toString();
        // Starts at 2 because the interface and the property name are already in the line; for Set
        // this adds the new value.
        for (int i = 2; i < args.size(); ++i)
            line += QLatin1Char(' ') + argumentText(args[i]);
        return line;
    }
    QString line = shortName(call.interface()) + QLatin1Char('.') + call.member();
    for (const QVariant &arg : args)
        line += QLatin1Char(' ') + argumentText(arg);
    return line;
}

// Picks the named entries out of a full property map. Names should be keys of that map: a name it
// lacks is still inserted, with an invalid QVariant as its value.
QVariantMap filtered(const QVariantMap &all, const QStringList &names)
{
    QVariantMap out;
    for (const QString &name : names)
        out.insert(name, all.value(name));
    return out;
}
} // namespace

// Keeps references to the player and the log, so both must outlive this object. The connection
// held at first is a placeholder until publishOn() supplies the one to send on.
MprisService::MprisService(TestPlayer &player, Options options, CallLog &log, QObject *parent)
    : QDBusVirtualObject(parent)
    , m_player(player)
    , m_options(options)
    , m_log(log)
    , m_connection(QString())
{
    // Qt D-Bus can only marshal a list of maps (aa{sv}) once the type is registered; the reply of
    // getTracksMetadata() depends on it.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    // The player reports names only; the values are read here, when the signal is built. They come
    // from playerProperties(), so hostile overrides show up in signals as well as in Get replies.
    // The list is taken by value because the handler may shorten it.
    connect(&m_player, &TestPlayer::changed, this, [this](QStringList names) {
        if (!m_options.volumeSignal)
            names.removeAll(QStringLiteral("Volume"));
        // If Volume was the only change and its signal is switched off, nothing is left to
        // announce, and an empty PropertiesChanged is avoided.
        if (!names.isEmpty())
            emitChanged(PlayerInterface, filtered(playerProperties(), names));
    });
    connect(&m_player, &TestPlayer::seeked, this, [this](qint64 us) { emitSeeked(us); });
}

// Stores the connection that signals and the early answer of hang() go out on. It registers
// neither the object nor a service name, and it should run before the player starts to change, or
// those signals do not reach the bus.
void MprisService::publishOn(const QDBusConnection &connection)
{
    m_connection = connection;
}

// Fullscreen is state of this service, changed through set(), while HasTrackList follows the
// option that also switches the TrackList interface on.
QVariantMap MprisService::rootProperties() const
{
    return {
        { QStringLiteral("CanQuit"), true },
        { QStringLiteral("CanRaise"), false },
        { QStringLiteral("CanSetFullscreen"), true },
        { QStringLiteral("Fullscreen"), m_fullscreen },
        { QStringLiteral("HasTrackList"), m_options.trackList },
        { QStringLiteral("Identity"), QStringLiteral("Pelox test player") },
        { QStringLiteral("SupportedUriSchemes"), QStringList { QStringLiteral("file") } },
        { QStringLiteral("SupportedMimeTypes"), QStringList { QStringLiteral("audio/flac") } },
    };
}

// Built afresh on each call, so status, position and volume are those of the player at that
// moment. Get, GetAll and PropertiesChanged all take their Player values from here.
QVariantMap MprisService::playerProperties() const
{
    QVariantMap properties {
        { QStringLiteral("PlaybackStatus"), m_player.statusName() },
        { QStringLiteral("LoopStatus"), QStringLiteral("Playlist") },
        { QStringLiteral("Rate"), 1.0 },
        { QStringLiteral("Shuffle"), false },
        { QStringLiteral("Metadata"), metadata(m_player.currentTrack()) },
        { QStringLiteral("Volume"), m_player.volume() },
        { QStringLiteral("Position"), m_player.positionUs() },
        { QStringLiteral("MinimumRate"), 1.0 },
        { QStringLiteral("MaximumRate"), 1.0 },
        { QStringLiteral("CanGoNext"), true },
        { QStringLiteral("CanGoPrevious"), true },
        { QStringLiteral("CanPlay"), true },
        { QStringLiteral("CanPause"), true },
        { QStringLiteral("CanSeek"), true },
        { QStringLiteral("CanControl"), true },
    };
    // Must come last: inserting a map replaces the entries with the same key. With the row
    // "nan-volume", Volume reads as NaN while the player keeps its real volume, and the other
    // properties stay as they were.
    if (m_options.hostile)
        properties.insert(m_options.hostile->properties());
    return properties;
}

// Lists the ids in published order. Reversal turns only this list around, not the numbering: three
// tracks give 3, 2, 1, and ".../Track/3" still means index 2.
QList<QDBusObjectPath> MprisService::trackIds() const
{
    QList<QDBusObjectPath> tracks;
    for (int i = 0; i < TestPlayer::trackCount(); ++i)
        tracks.append(QDBusObjectPath(TrackIdPrefix + QString::number(i + 1)));
    if (m_reversed)
        std::reverse(tracks.begin(), tracks.end());
    return tracks;
}

QVariantMap MprisService::trackListProperties() const
{
    return {
        { QStringLiteral("Tracks"), QVariant::fromValue(trackIds()) },
        { QStringLiteral("CanEditTracks"), false },
    };
}

// Looks up the property map of an interface. The flag known separates an interface that is not
// offered from one with an empty map; without the track list option, TrackList counts as unknown,
// just as its methods do.
QVariantMap MprisService::properties(const QString &interface, bool *known) const
{
    *known = true;
    if (interface == RootInterface)
        return rootProperties();
    if (interface == PlayerInterface)
        return playerProperties();
    if (interface == TrackListInterface && m_options.trackList)
        return trackListProperties();
    *known = false;
    return {};
}

// Describes one track by its zero-based index, which must be valid because it is not checked here;
// getTracksMetadata() filters out -1 before it calls this.
QVariantMap MprisService::metadata(int index) const
{
    const TestTrack &t = TestPlayer::track(index);
    // The length goes from seconds to microseconds, widened before the multiplication: 2148
    // seconds would already overflow a 32-bit int. Given URLs are reused in turn, so with two of
    // them index 2 gets the first again; without them, index 0 gives "test-01.flac".
    QVariantMap m {
        { QStringLiteral("mpris:trackid"),
            QVariant::fromValue(QDBusObjectPath(TrackIdPrefix + QString::number(index + 1))) },
        { QStringLiteral("mpris:length"), qlonglong(t.lengthSeconds) * 1000000 },
        { QStringLiteral("xesam:title"), QString::fromUtf8(t.title) },
        { QStringLiteral("xesam:artist"), QStringList { QString::fromUtf8(t.artist) } },
        { QStringLiteral("xesam:album"), QStringLiteral("Pelox Test Tones") },
        { QStringLiteral("xesam:url"),
            m_options.urls.isEmpty() ? QStringLiteral("file:///usr/share/pelox/test-%1.flac")
                                           .arg(index + 1, 2, 10, QLatin1Char('0'))
                                     : m_options.urls[index % m_options.urls.size()] },
    };
    if (m_options.trackNumbers)
        m.insert(QStringLiteral("xesam:trackNumber"), index + 1);
    // Without this option the three keys are absent rather than zero, so a client sees a player
    // that does not report them.
    if (m_options.audioFigures) {
        m.insert(QStringLiteral("xesam:audioSampleRate"), t.sampleRateHz);
        m.insert(QStringLiteral("xesam:audioBitrate"), t.bitRate);
        m.insert(QStringLiteral("xesam:audioChannels"), t.channels);
    }
    // Merged after the optional entries so that a hostile figure also replaces a track number or
    // stream figure set above. It applies to whichever track is asked for.
    if (m_options.hostile)
        m.insert(m_options.hostile->metadata());
    return m;
}

// Gives the zero-based index for a track id, or -1 if the id is not one of this playlist:
// ".../Track/1" gives 0, while ".../Track/0", ".../Track/x" and a number above the track count
// give -1.
int MprisService::trackIndexOf(const QString &trackId) const
{
    if (!trackId.startsWith(TrackIdPrefix))
        return -1;
    bool ok = false;
    const int n = trackId.mid(TrackIdPrefix.size()).toInt(&ok);
    return ok && n >= 1 && n <= TestPlayer::trackCount() ? n - 1 : -1;
}

// Answers one property from the full map of its interface, so Get and GetAll cannot disagree on
// how a value is made. An unknown interface and an unknown property get different errors.
QDBusMessage MprisService::get(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    if (args.size() != 2)
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Get takes (ss)"));
    bool known = false;
    const QVariantMap all = properties(args[0].toString(), &known);
    if (!known)
        return call.createErrorReply(QDBusError::UnknownInterface, args[0].toString());
    if (!all.contains(args[1].toString()))
        return call.createErrorReply(QDBusError::UnknownProperty, args[1].toString());
    // Get is declared to return a variant (v), so the value has to be boxed; a bare value would go
    // out under its own type, such as d for Volume.
    return call.createReply(QVariant::fromValue(QDBusVariant(all.value(args[1].toString()))));
}

QDBusMessage MprisService::getAll(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    if (args.size() != 1)
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("GetAll takes (s)"));
    bool known = false;
    const QVariantMap all = properties(args[0].toString(), &known);
    if (!known)
        return call.createErrorReply(QDBusError::UnknownInterface, args[0].toString());
    // The map is sent as a{sv}, which boxes each value by itself, so no QDBusVariant is needed
    // here.
    return call.createReply(all);
}

// Only Volume and Fullscreen can be written. Everything else is answered with PropertyReadOnly,
// including names that do not exist, as no look-up is made.
QDBusMessage MprisService::set(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    if (args.size() != 3 || args[2].userType() != qMetaTypeId<QDBusVariant>())
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Set takes (ssv)"));
    const QVariant value = args[2].value<QDBusVariant>().variant();
    if (args[0].toString() == PlayerInterface && args[1].toString() == QLatin1String("Volume")) {
        bool ok = false;
        // The conversion also accepts integers and numeric text, so "0.5" sent as a string works;
        // text that is not a number is refused.
        const double volume = value.toDouble(&ok);
        if (!ok)
            return call.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("Volume is a double"));
        // Nothing is emitted here: the announcement of a new volume runs through the player's
        // changed signal and the handler in the constructor, which can suppress it.
        m_player.setVolume(volume);
        return call.createReply();
    }
    if (args[0].toString() == RootInterface && args[1].toString() == QLatin1String("Fullscreen")) {
        // The type is checked instead of converted because QVariant would turn numbers and strings
        // into a bool as well.
        if (value.userType() != QMetaType::Bool)
            return call.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("Fullscreen is a boolean"));
        // Setting the current value again succeeds without a signal. On a real change the signal
        // goes out before the reply, since handleMessage() sends the reply only after this
        // returns.
        if (value.toBool() != m_fullscreen) {
            m_fullscreen = value.toBool();
            emitChanged(RootInterface, { { QStringLiteral("Fullscreen"), m_fullscreen } });
        }
        return call.createReply();
    }
    return call.createErrorReply(QDBusError::PropertyReadOnly, args[1].toString());
}

// Accepts the call and does nothing, in line with CanRaise being false.
QDBusMessage MprisService::raise(const QDBusMessage &call)
{
    return call.createReply();
}

QDBusMessage MprisService::quit(const QDBusMessage &call)
{
    // Quitting is put off to the next turn of the event loop, so that handleMessage() can still
    // send the reply first. Both Quit routes end here.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return call.createReply();
}

// This and the five handlers after it pass the command on and answer with an empty reply. They
// emit no signals themselves; those follow from the player's changed and seeked signals.
QDBusMessage MprisService::play(const QDBusMessage &call)
{
    m_player.play();
    return call.createReply();
}

QDBusMessage MprisService::pause(const QDBusMessage &call)
{
    m_player.pause();
    return call.createReply();
}

QDBusMessage MprisService::playPause(const QDBusMessage &call)
{
    m_player.playPause();
    return call.createReply();
}

QDBusMessage MprisService::stop(const QDBusMessage &call)
{
    m_player.stop();
    return call.createReply();
}

QDBusMessage MprisService::next(const QDBusMessage &call)
{
    m_player.next();
    return call.createReply();
}

QDBusMessage MprisService::previous(const QDBusMessage &call)
{
    m_player.previous();
    return call.createReply();
}

QDBusMessage MprisService::seek(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    bool ok = false;
    // With a wrong number of arguments toLongLong() is not called and ok stays false, so a bad
    // count and a bad value share one error. The offset is relative and may be negative, as in
    // "Player.Seek -5000000" for five seconds back.
    const qint64 offset = args.size() == 1 ? args[0].toLongLong(&ok) : 0;
    if (!ok)
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Seek takes (x)"));
    m_player.seek(offset);
    return call.createReply();
}

QDBusMessage MprisService::setPosition(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    // Both types must match exactly: a position sent as a 32-bit integer or as text is refused,
    // unlike the offset of Seek, which is converted.
    if (args.size() != 2 || args[0].userType() != qMetaTypeId<QDBusObjectPath>()
        || args[1].userType() != QMetaType::LongLong)
        return call.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("SetPosition takes (ox)"));
    // An id outside the playlist reaches the player as -1, and the caller still gets an empty
    // reply rather than an error.
    m_player.setPosition(
        trackIndexOf(args[0].value<QDBusObjectPath>().path()), args[1].toLongLong());
    return call.createReply();
}

QDBusMessage MprisService::openUri(const QDBusMessage &call)
{
    return call.createErrorReply(QDBusError::NotSupported, QStringLiteral("The playlist is fixed"));
}

QDBusMessage MprisService::getTracksMetadata(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    // Qt hands over an array of object paths still marshalled, as a QDBusArgument, so this is the
    // type to expect before the cast.
    if (args.size() != 1 || args[0].userType() != qMetaTypeId<QDBusArgument>())
        return call.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("GetTracksMetadata takes (ao)"));
    const auto ids = qdbus_cast<QList<QDBusObjectPath>>(args[0]);
    QList<QVariantMap> out;
    // Results follow the order of the request and repeat for repeated ids. Unknown ids are left
    // out, so the reply can be shorter than the request; a client has to match entries by
    // mpris:trackid, not by place.
    for (const QDBusObjectPath &id : ids) {
        const int index = trackIndexOf(id.path());
        if (index >= 0)
            out.append(metadata(index));
    }
    return call.createReply(QVariant::fromValue(out));
}

QDBusMessage MprisService::goTo(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    if (args.size() != 1 || args[0].userType() != qMetaTypeId<QDBusObjectPath>())
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("GoTo takes (o)"));
    // As in setPosition(), an unknown id is passed on as -1 and the reply is empty all the same.
    m_player.goTo(trackIndexOf(args[0].value<QDBusObjectPath>().path()));
    return call.createReply();
}

// Stops answering for the given number of seconds, after this call's own answer has gone out:
// the event loop blocks, so every call that arrives meanwhile waits. Returns no message, as the
// answer has been sent already.
QDBusMessage MprisService::hang(const QDBusMessage &call)
{
    const QList<QVariant> args = call.arguments();
    bool ok = false;
    const unsigned seconds = args.size() == 1 ? args[0].toUInt(&ok) : 0;
    if (!ok)
        return call.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Hang takes (u)"));
    // Sent directly because handleMessage() would send a returned reply only after the sleep. It
    // uses the stored connection, so publishOn() must have run.
    m_connection.send(call.createReply());
    QThread::sleep(seconds);
    // A default-made message has the type InvalidMessage, which tells handleMessage() not to send
    // a second answer.
    return {};
}

// Turns the track list around and says so with TrackListReplaced; the playing order stays.
QDBusMessage MprisService::reverse(const QDBusMessage &call)
{
    if (!m_options.trackList)
        return call.createErrorReply(QDBusError::NotSupported, QStringLiteral("No track list"));
    // A toggle: a second call restores the first order. The flag is flipped before the signal is
    // built because emitTrackListReplaced() reads the new order through trackIds().
    m_reversed = !m_reversed;
    emitTrackListReplaced();
    return call.createReply();
}

// Builds the whole introspection document. introspect() describes only the player's own
// interfaces, so the standard ones are added here, and the node element is opened and closed
// around both parts.
QDBusMessage MprisService::introspectNode(const QDBusMessage &call)
{
    static const char *const Standard = R"(
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml_data" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="values" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)";
    const QString xml = QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object "
                                       "Introspection 1.0//EN\"\n \"http://www.freedesktop.org/"
                                       "standards/dbus/1.0/introspect.dtd\">\n<node>")
        + QString::fromLatin1(Standard) + introspect(call.path()) + QStringLiteral("</node>\n");
    return call.createReply(xml);
}

void MprisService::emitChanged(const QString &interface, const QVariantMap &changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        ObjectPath, PropertiesInterface, QStringLiteral("PropertiesChanged"));
    // The signal carries sa{sv}as, so the list of invalidated names has to be there even when
    // empty; changes are sent with their values.
    signal << interface << changed << QStringList();
    send(signal);
}

void MprisService::emitSeeked(qint64 positionUs)
{
    QDBusMessage signal
        = QDBusMessage::createSignal(ObjectPath, PlayerInterface, QStringLiteral("Seeked"));
    signal << qlonglong(positionUs);
    send(signal);
}

// Sends the new order and the id of the current track. That id comes from the player's index,
// which reversal does not touch, so it names the same track before and after.
void MprisService::emitTrackListReplaced()
{
    QDBusMessage signal = QDBusMessage::createSignal(
        ObjectPath, TrackListInterface, QStringLiteral("TrackListReplaced"));
    signal << QVariant::fromValue(trackIds())
           << QVariant::fromValue(
                  QDBusObjectPath(TrackIdPrefix + QString::number(m_player.currentTrack() + 1)));
    send(signal);
}

// The one place where signals can be silenced. Method replies do not pass through here, so a
// player without signals still answers calls.
void MprisService::send(const QDBusMessage &signal)
{
    if (m_options.sendsSignals)
        m_connection.send(signal);
}

// Every call the player answers; a call to anything else gets UnknownMethod.
const MprisService::Route MprisService::Routes[] = {
    { "org.freedesktop.DBus.Introspectable", "Introspect", &MprisService::introspectNode },
    { "org.freedesktop.DBus.Properties", "Get", &MprisService::get },
    { "org.freedesktop.DBus.Properties", "GetAll", &MprisService::getAll },
    { "org.freedesktop.DBus.Properties", "Set", &MprisService::set },
    { "org.mpris.MediaPlayer2", "Raise", &MprisService::raise },
    { "org.mpris.MediaPlayer2", "Quit", &MprisService::quit },
    { "org.mpris.MediaPlayer2.Player", "Play", &MprisService::play },
    { "org.mpris.MediaPlayer2.Player", "Pause", &MprisService::pause },
    { "org.mpris.MediaPlayer2.Player", "PlayPause", &MprisService::playPause },
    { "org.mpris.MediaPlayer2.Player", "Stop", &MprisService::stop },
    { "org.mpris.MediaPlayer2.Player", "Next", &MprisService::next },
    { "org.mpris.MediaPlayer2.Player", "Previous", &MprisService::previous },
    { "org.mpris.MediaPlayer2.Player", "Seek", &MprisService::seek },
    { "org.mpris.MediaPlayer2.Player", "SetPosition", &MprisService::setPosition },
    { "org.mpris.MediaPlayer2.Player", "OpenUri", &MprisService::openUri },
    { "org.mpris.MediaPlayer2.TrackList", "GetTracksMetadata", &MprisService::getTracksMetadata },
    { "org.mpris.MediaPlayer2.TrackList", "GoTo", &MprisService::goTo },
    { "org.pelox.TestPlayer", "Hang", &MprisService::hang },
    { "org.pelox.TestPlayer", "Reverse", &MprisService::reverse },
    { "org.pelox.TestPlayer", "Quit", &MprisService::quit },
};

// Takes method calls only and returns false for other messages. For a call the result is true even
// if the method is unknown, as the error reply is then sent from here.
bool MprisService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Logged before the options are looked at, so calls that get no answer, or an error, are in
    // the log too.
    m_log.write(logLine(message));
    // Returning true marks the call as handled, so Qt sends no error of its own and the caller
    // waits until its timeout, as with a frozen player.
    if (!m_options.answers)
        return true;
    // The error is prepared first and stands unless a route replaces it.
    QDBusMessage reply = message.createErrorReply(QDBusError::UnknownMethod,
        QStringLiteral("No method %1.%2").arg(message.interface(), message.member()));
    for (const Route &r : Routes) {
        // D-Bus lets a caller leave out the interface; then the member name alone decides and the
        // first row wins. A bare "Quit" therefore takes the MediaPlayer2 row, so the order of the
        // table matters.
        const bool interfaceMatches
            = message.interface().isEmpty() || message.interface() == QLatin1String(r.interface);
        if (interfaceMatches && message.member() == QLatin1String(r.member)) {
            // Leaves the loop with the UnknownMethod error in place, so a player without a track
            // list looks as if it did not have the interface.
            if (QLatin1String(r.interface) == TrackListInterface && !m_options.trackList)
                break;
            reply = (this->*r.handler)(message);
            break;
        }
    }
    // Callers can flag that they want no reply, and hang() returns an invalid message once it has
    // answered by itself; in both cases nothing is sent.
    if (message.isReplyRequired() && reply.type() != QDBusMessage::InvalidMessage)
        connection.send(reply);
    return true;
}

// The path is ignored, so the same interfaces are described for whichever path is asked. The text
// is written by hand: a change to the routes, the property maps or the signals has to be repeated
// here.
QString MprisService::introspect(const QString &) const
{
    static const char *const Xml = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="CanSetFullscreen" type="b" access="read"/>
    <property name="Fullscreen" type="b" access="readwrite"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Shuffle" type="b" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="org.pelox.TestPlayer">
    <method name="Hang"><arg name="Seconds" type="u" direction="in"/></method>
    <method name="Quit"/>
    <method name="Reverse"/>
  </interface>
)";
    static const char *const TrackListXml = R"(
  <interface name="org.mpris.MediaPlayer2.TrackList">
    <method name="GetTracksMetadata">
      <arg name="TrackIds" type="ao" direction="in"/>
      <arg name="Metadata" type="aa{sv}" direction="out"/>
    </method>
    <method name="GoTo"><arg name="TrackId" type="o" direction="in"/></method>
    <signal name="TrackListReplaced">
      <arg name="Tracks" type="ao"/>
      <arg name="CurrentTrack" type="o"/>
    </signal>
    <property name="Tracks" type="ao" access="read"/>
    <property name="CanEditTracks" type="b" access="read"/>
  </interface>
)";
    QString xml = QString::fromLatin1(Xml);
    // Described only when the option is on, in step with HasTrackList, properties() and the check
    // in handleMessage().
    if (m_options.trackList)
        xml += QString::fromLatin1(TrackListXml);
    return xml;
}
