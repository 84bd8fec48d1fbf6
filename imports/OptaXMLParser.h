#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

enum class OptaHalfType { unknown, first, second };
enum class OptaTeamType { unknown, home, away };

struct OptaTeam {
    std::optional<long long> id;
    std::optional<QString> name;
    std::optional<QString> country;
    OptaTeamType type = OptaTeamType::unknown;
};

struct OptaPlayer {
    std::optional<long long> id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> position;
    // Shared by every player of the team.
    std::shared_ptr<OptaTeam> team;

    // "<first> <last>"; nothing when either is missing.
    std::optional<QString> fullName() const;
};

struct OptaQualifier {
    std::optional<QString> name;
};

struct OptaEvent {
    OptaHalfType half = OptaHalfType::unknown;
    std::shared_ptr<OptaPlayer> player;
    std::optional<QString> name;
    // Match clock seconds; after the build, seconds on the project's video.
    double time = 0;
    std::vector<OptaQualifier> qualifiers;
};

// Reads a football match feed (the match, its teams and players) and its events feed (minute, second, player and
// qualifiers of each event) into a timeline record: the two half-start markers, a row per team and event type
// ("Rovers Pass") and one per player, each event a 20-second highlight on both with its qualifiers as events.
// Feeds that give no event (of another match, by number or by players) are refused with their reason; every event
// left out is counted, by its reason, for the import's report.
//
// Outside input: each file is read only up to `maximumFileBytes`, nesting is bounded and entity declarations are
// refused (XMLReading); parts that cannot be used (a player outside a team, an event of an unknown type or player,
// a time that is not finite or that a timeline cannot keep) are skipped and their events counted. The record is
// merged into the project by the timeline's JSON reader on the main thread: nothing here touches a model. One thread at
// a time; the import runs it on a background thread.
class OptaXMLParser {
public:
    enum class State { none, SoccerDocument, Team, Country, Name, Player, PersonName, First, Last, Game, Event, Q };
    enum class ParsingType { match, events };

    static constexpr std::int64_t maximumFileBytes = 64 * 1024 * 1024;
    static constexpr int maximumDepth = 64;

    // Tells the match feed ("<SoccerFeed") from the events feed ("<Games") among the files, in their order; a later
    // file of a kind replaces an earlier one, an unreadable or other file is passed over. Without both feeds (two
    // distinct files) the reader has nothing to parse.
    explicit OptaXMLParser(const QStringList& paths);
    // The same over files' bytes, each with its name (for tests and fuzzing).
    static OptaXMLParser fromFiles(const std::vector<std::pair<QString, QByteArray>>& files);

    bool hasFeeds() const { return m_matchFeed && m_eventsFeed && m_matchFeed->first != m_eventsFeed->first; }

    struct Settings {
        QColor homeTeamColor;
        QColor awayTeamColor;
        QColor homePlayerColor;
        QColor awayPlayerColor;
        // Video seconds at which each half starts; a second half at 0 starts at 45 minutes.
        double firstHalfStart = 0;
        double secondHalfStart = 0;
    };
    struct Result {
        // The alert of the stage that failed, or of feeds that give no event; then `timeline` is empty.
        std::optional<QString> error;
        QJsonObject timeline;
        // What the import left out, for its report: the events file's events that made no highlight, by reason.
        std::optional<QString> summary;
    };
    // Parses the match feed, then the events feed, then builds the record. `progress` (may be empty) gets 0-100 as
    // the events are placed.
    Result parse(const Settings& settings, const std::function<void(double percent)>& progress = {});

    // What the feeds held, for tests.
    const std::map<long long, std::shared_ptr<OptaPlayer>>& players() const { return m_players; }
    const std::map<long long, std::shared_ptr<OptaTeam>>& teams() const { return m_teams; }
    const std::vector<OptaEvent>& events() const { return m_events; }
    std::optional<long long> matchID() const { return m_matchID; }

    static QString matchFeedFailure();
    static QString matchIDFailure();
    static QString eventsFeedFailure();
    // The feeds of two matches: by their numbers, or by events of none of the match's players.
    static QString otherMatchFailure(long long eventsGame, long long match);
    static QString otherPlayersFailure();
    static QString noEventsFailure();

    // The events of the events feed that made no highlight, by reason.
    struct Skipped {
        int events = 0; // every event element of the feed
        std::map<long long, int> unknownTypes; // of a type without a name, by type
        int incomplete = 0; // without its minute, second or player
        int otherPlayers = 0; // of a player number the match feed does not hold ("-0" is player 0)
        int endlessTimes = 0; // at a time that is not a finite number, read or once moved by its half's start
        int unnamed = 0; // of a player with neither a name nor a named team, which makes no row
        int distantTimes = 0; // at a finite time a timeline cannot keep (TimelineJsonFile::maximumTime)
        int count() const;
    };
    const Skipped& skipped() const { return m_skipped; }
    // "Of the 12 events in “events.xml”, 3 were left out: 2 of type 43, a type without a name; 1 without its
    // minute, second or player." Nothing when none was.
    static std::optional<QString> skippedSummary(const Skipped& skipped, const QString& file);

private:
    OptaXMLParser() = default;
    void take(const QString& name, const QByteArray& bytes);
    bool parseMatch();
    bool parseEvents();
    QJsonObject buildTimeline(const Settings& settings, const std::function<void(double percent)>& progress);

    std::optional<std::pair<QString, QByteArray>> m_matchFeed;
    std::optional<std::pair<QString, QByteArray>> m_eventsFeed;
    std::optional<long long> m_matchID;
    std::shared_ptr<OptaPlayer> m_newPlayer;
    std::shared_ptr<OptaTeam> m_newTeam;
    std::optional<OptaEvent> m_newEvent;
    State m_state = State::none;
    std::map<long long, std::shared_ptr<OptaPlayer>> m_players;
    std::map<long long, std::shared_ptr<OptaTeam>> m_teams;
    std::vector<OptaEvent> m_events;
    std::optional<long long> m_otherGame;
    Skipped m_skipped;
    ParsingType m_currentlyParsing = ParsingType::match;
};
