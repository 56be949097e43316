// pelox-testplayer: a stand-in MPRIS player for the tests and the demo. It claims
// org.mpris.MediaPlayer2.<name> on the session bus, plays a made-up playlist (nothing is heard),
// and writes one line per call it receives to standard output or to the --log file.
#include "InvalidationFlood.h"
#include "MprisService.h"
#include "TestPlayer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QUrl>

#include <cstdio>

namespace {
// Pairs the text accepted by --status with the status it selects.
struct StartStatus
{
    const char *name;
    TestPlayer::Status status;
};
const StartStatus StartStatuses[] = {
    { "Playing", TestPlayer::Status::Playing },
    { "Paused", TestPlayer::Status::Paused },
    { "Stopped", TestPlayer::Status::Stopped },
};

// Compares without regard to case, so "paused" selects Paused. Returns false on an unknown word
// and then leaves status untouched.
bool parseStatus(const QString &text, TestPlayer::Status &status)
{
    for (const StartStatus &row : StartStatuses) {
        if (text.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            status = row.status;
            return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    // Made before the parser, the bus connection and the player, because the arguments, D-Bus and
    // the player's timer all depend on the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelox-testplayer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A stand-in MPRIS media player: a made-up playlist, a status, a position and a volume, "
        "answered on the session bus, with a log of every call received."));
    parser.addHelpOption();
    const QCommandLineOption nameOption(QStringLiteral("name"),
        QStringLiteral("Bus-name suffix: org.mpris.MediaPlayer2.<name>."), QStringLiteral("name"),
        QStringLiteral("pelox_testplayer"));
    const QCommandLineOption logOption(QStringLiteral("log"),
        QStringLiteral("Append the call log to <file> instead of "
                       "standard output."),
        QStringLiteral("file"));
    const QCommandLineOption timesOption(QStringLiteral("times"),
        QStringLiteral("Begin every log line with the time of the call (milliseconds of the "
                       "steady clock, CLOCK_MONOTONIC)."));
    const QCommandLineOption statusOption(QStringLiteral("status"),
        QStringLiteral("Start status: Playing, Paused or Stopped."), QStringLiteral("status"),
        QStringLiteral("Playing"));
    const QCommandLineOption trackOption(QStringLiteral("track"),
        QStringLiteral("Start at playlist entry <n>, from 1."), QStringLiteral("n"),
        QStringLiteral("1"));
    const QCommandLineOption noTrackListOption(
        QStringLiteral("no-tracklist"), QStringLiteral("Do not publish the TrackList interface."));
    const QCommandLineOption plainOption(QStringLiteral("plain"),
        QStringLiteral("Publish no TrackList, no track numbers and no "
                       "audio figures (sample rate, bit rate, channels)."));
    const QCommandLineOption noSignalsOption(QStringLiteral("no-signals"),
        QStringLiteral("Send no PropertiesChanged, Seeked or TrackListReplaced signal, as some "
                       "players do not."));
    const QCommandLineOption noVolumeSignalOption(QStringLiteral("no-volume-signal"),
        QStringLiteral("Announce no change of Volume (the other signals still go), as some "
                       "players do not."));
    const QCommandLineOption volumeOption(QStringLiteral("volume"),
        QStringLiteral("Start volume, from 0 to 1."), QStringLiteral("volume"),
        QStringLiteral("1"));
    const QCommandLineOption urlOption(QStringLiteral("url"),
        QStringLiteral("The xesam:url of the tracks, in turn (give it more than once); a plain "
                       "path is a local file."),
        QStringLiteral("url"));
    const QCommandLineOption versionOption(
        QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    const QCommandLineOption neverAnswerOption(QStringLiteral("never-answer"),
        QStringLiteral("Claim the bus name, log every call and answer none, as a hung player."));
    // The help text lists the row names from hostileValueNames(), the same list that the error
    // message for an unknown name prints.
    const QCommandLineOption hostileOption(QStringLiteral("hostile"),
        QStringLiteral("Publish the hostile values of table row <name>: %1.")
            .arg(hostileValueNames().join(QStringLiteral(", "))),
        QStringLiteral("name"));
    const QCommandLineOption floodOption(QStringLiteral("flood-invalidated"),
        QStringLiteral("Send <rate> PropertiesChanged signals a second that list Metadata as "
                       "invalidated and give no value."),
        QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption floodAfterOption(QStringLiteral("flood-after"),
        QStringLiteral("Start the flood <ms> milliseconds after start-up."), QStringLiteral("ms"),
        QStringLiteral("0"));
    const QCommandLineOption floodForOption(QStringLiteral("flood-for"),
        QStringLiteral("Stop the flood after <ms> milliseconds (0: never)."), QStringLiteral("ms"),
        QStringLiteral("0"));
    // parse() reports an option that is not registered here as unknown, so a new option has to be
    // added to one of these two lists.
    parser.addOptions({ nameOption, logOption, timesOption, statusOption, trackOption,
        noTrackListOption, plainOption, noSignalsOption, noVolumeSignalOption, volumeOption,
        urlOption, versionOption });
    parser.addOptions(
        { neverAnswerOption, hostileOption, floodOption, floodAfterOption, floodForOption });
    // An unknown option ends with status 2, as pelox and pelox-emulator do.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "pelox-testplayer: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // parse() does not act on the help option as process() would, so it is handled here.
    // showHelp() ends the process and does not return.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    // Answered before the values are checked, so --version works even beside an invalid --status
    // or --volume.
    if (parser.isSet(versionOption)) {
        std::printf("pelox-testplayer %s\n", PELOX_VERSION);
        return 0;
    }

    TestPlayer::Status status = TestPlayer::Status::Playing;
    // Bad option values end with status 2, like an unknown option; failures of the log or the bus
    // further down end with status 1.
    if (!parseStatus(parser.value(statusOption), status)) {
        std::fprintf(stderr, "pelox-testplayer: unknown status %s\n",
            qPrintable(parser.value(statusOption)));
        return 2;
    }
    MprisService::Options options;
    // --plain implies --no-tracklist, so the interface is published when neither is given. Track
    // numbers and audio figures depend on --plain alone.
    options.trackList = !parser.isSet(noTrackListOption) && !parser.isSet(plainOption);
    options.trackNumbers = !parser.isSet(plainOption);
    options.audioFigures = !parser.isSet(plainOption);
    options.sendsSignals = !parser.isSet(noSignalsOption);
    options.volumeSignal = !parser.isSet(noVolumeSignalOption);
    for (const QString &url : parser.values(urlOption))
        options.urls << (url.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(url).toString()
                                                          : url);
    bool volumeOk = false;
    // Text that is not a number sets volumeOk to false. The range is checked here as well, because
    // setVolume() would silently clamp 1.5 to 1 instead of reporting it.
    const double volume = parser.value(volumeOption).toDouble(&volumeOk);
    if (!volumeOk || volume < 0 || volume > 1) {
        std::fprintf(stderr, "pelox-testplayer: the volume is a number from 0 to 1\n");
        return 2;
    }
    options.answers = !parser.isSet(neverAnswerOption);
    if (parser.isSet(hostileOption)) {
        // A null result means that no row has this name. It has to be refused here, since a null
        // hostile pointer stands for the player's own values.
        options.hostile = findHostileValues(parser.value(hostileOption));
        if (!options.hostile) {
            std::fprintf(stderr, "pelox-testplayer: no hostile values named %s (known: %s)\n",
                qPrintable(parser.value(hostileOption)),
                qPrintable(hostileValueNames().join(QStringLiteral(", "))));
            return 2;
        }
    }
    // Declared before the table below, which stores the addresses of its fields.
    InvalidationFlood::Options flood;
    // Each row ties an option to the field that takes its number, so the three options share one
    // check and one error message.
    const struct
    {
        const QCommandLineOption *option;
        int *value;
    } floodNumbers[] = { { &floodOption, &flood.perSecond }, { &floodAfterOption, &flood.afterMs },
        { &floodForOption, &flood.forMs } };
    for (const auto &row : floodNumbers) {
        bool ok = false;
        *row.value = parser.value(*row.option).toInt(&ok);
        // Both "12x" and "-5" are refused. An option that was not given passes, because its
        // default text is "0".
        if (!ok || *row.value < 0) {
            std::fprintf(stderr, "pelox-testplayer: --%s takes a whole number from 0, not %s\n",
                qPrintable(row.option->names().first()), qPrintable(parser.value(*row.option)));
            return 2;
        }
    }

    // log, player and service are declared in this order because the service holds references to
    // the other two; locals are destroyed in reverse, so the service goes first.
    CallLog log;
    // Without --log the value is empty, which open() takes as standard output.
    if (!log.open(parser.value(logOption))) {
        std::fprintf(stderr, "pelox-testplayer: cannot open the log %s\n",
            qPrintable(parser.value(logOption)));
        return 1;
    }
    log.setTimes(parser.isSet(timesOption));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "pelox-testplayer: no session bus: %s\n",
            qPrintable(bus.lastError().message()));
        return 1;
    }
    // The option counts from 1 and the playlist from 0, so "3" starts at index 2. Text that is not
    // a number converts to 0, gives -1 and is clamped to the first track, as "99" is clamped to
    // the last.
    TestPlayer player(status, parser.value(trackOption).toInt() - 1);
    // Set before the service exists, so the start volume is in place when the service is built and
    // its change is not announced on the bus.
    player.setVolume(volume);
    MprisService service(player, options, log);
    // Connects the player's changes to the bus before the name is claimed, so that no change after
    // the claim goes unannounced when signals are on.
    service.publishOn(bus);
    // The object is registered before the name: a client that reacts to the name appearing can
    // then call the object at once.
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &service)) {
        std::fprintf(stderr, "pelox-testplayer: cannot register the player object\n");
        return 1;
    }
    const QString busName = QStringLiteral("org.mpris.MediaPlayer2.") + parser.value(nameOption);
    // Fails when the name cannot be had, for example because another process owns it. Two players
    // side by side therefore need different --name values.
    if (!bus.registerService(busName)) {
        std::fprintf(stderr, "pelox-testplayer: cannot claim %s: %s\n", qPrintable(busName),
            qPrintable(bus.lastError().message()));
        return 1;
    }
    // Goes to standard error, because standard output may carry the call log. It is printed once
    // the name is held, so whoever starts the player can wait for this line.
    std::fprintf(stderr, "pelox-testplayer: %s ready\n", qPrintable(busName));
    InvalidationFlood flooder(bus, flood);
    flooder.start();
    // Incoming calls and the player's end-of-track timer are served by this loop; a timer armed in
    // the constructor cannot fire before it runs.
    return app.exec();
}
